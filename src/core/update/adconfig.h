#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The site's advertisement configuration, fetched from "/ad1.txt" at every
// start and kept as ADConfig.dll in the program folder: an INI file in the
// ANSI code page.
//   [TOPAD]  Timer, url    the pop-up: its delay in milliseconds and its page
//   [headad] Timer, url    kept with the pop-up's
//   [AD1], [AD2], ...      ADNAME, ADURL: the text lines under the player, in turn
namespace AdConfig {

inline constexpr char kFileName[] = "ADConfig.dll";

// ADConfig.dll in the program folder.
QString file();

// Takes a downloaded configuration in place of the one kept, in one step;
// false (and the download removed) when it cannot.
bool Keep(const QString &download);

// Removes the configuration kept: an old one must not show while a new one is
// on its way, nor stay when the site has none.
void Discard();

// The pop-up's and the header's entries. A delay is the leading number of its
// text, no number reading as 0.
struct PopUp
{
    std::int32_t topTimer = 0;
    QString topUrl;
    std::int32_t headTimer = 0;
    QString headUrl;

    // The pop-up opens only for a web page (an absolute http or https
    // address) after a delay above 0.
    bool shows() const;
};
PopUp ReadPopUp(const QString &file);

// One text line under the player.
struct TextAd
{
    int number = 0; // n of its section ADn
    QString name;   // ADNAME, the text shown
    QString url;    // ADURL, what a click opens
};

// The text after line `current` (0 before the first): the section ADn+1 when
// it exists, else AD1 again, so the lines take turns up to the first number
// missing (names compared without regard to case). Empty when neither
// exists: no empty text is ever shown.
std::optional<TextAd> NextText(const QString &file, int current);

} // namespace AdConfig
