// The advertisement configuration as the program takes it from the site: the
// download kept as ADConfig.dll in the program folder, the pop-up read from
// it, and the text lines under the player walked in turn (AD1, AD2, ... and
// back to AD1), then the configuration discarded.
#include "adconfig.h"
#include "fuzzinput.h"
#include "modslini.h"
#include "textnumber.h"

#include <limits>

namespace {

// No configuration holds more texts than this, and a longer walk would only
// slow the fuzzer down.
constexpr int kMaxTexts = 32;

// A delay read as the pop-up reads it against the same text read apart.
void checkDelay(const QString &file, const char *section, std::int32_t delay)
{
    const QString text =
        ModSl::ReadIniString(file, QLatin1String(section), QStringLiteral("Timer"));
    if (delay != TextNumber::toInt32(text).value_or(0))
        FuzzInput::fail("a delay is not the leading number of its text");
}

void checkPopUp(const QString &file)
{
    const AdConfig::PopUp popUp = AdConfig::ReadPopUp(file);
    checkDelay(file, "TOPAD", popUp.topTimer);
    checkDelay(file, "headad", popUp.headTimer);
    if (popUp.topUrl.size() > 254 || popUp.headUrl.size() > 254)
        FuzzInput::fail("an address is longer than its buffer leaves room for");
    if (popUp.shows() && (popUp.topTimer <= 0 ||
                          !popUp.topUrl.startsWith(QLatin1String("http"), Qt::CaseInsensitive)))
        FuzzInput::fail("the pop-up opens without a delay or without a web page");
}

bool same(const AdConfig::TextAd &a, const AdConfig::TextAd &b)
{
    return a.number == b.number && a.name == b.name && a.url == b.url;
}

void checkTexts(const QString &file)
{
    const std::optional<AdConfig::TextAd> first = AdConfig::NextText(file, 0);
    if (!first) {
        // Wherever the turns start from.
        for (const int current : {-1, std::numeric_limits<int>::max()}) {
            if (AdConfig::NextText(file, current))
                FuzzInput::fail("a text was shown without an AD1");
        }
        return;
    }
    if (first->number != 1)
        FuzzInput::fail("the first text is not AD1");

    int current = first->number;
    for (int shown = 1; shown <= kMaxTexts; ++shown) {
        const std::optional<AdConfig::TextAd> next = AdConfig::NextText(file, current);
        if (!next)
            FuzzInput::fail("the texts stopped after AD1 was shown");
        if (next->number == 1) {
            if (!same(*next, *first))
                FuzzInput::fail("AD1 reads differently the second time round");
            break;
        }
        if (next->number != current + 1)
            FuzzInput::fail("a text was skipped");
        current = next->number;
    }
    // Before the first text, and after a number no section can have, AD1.
    for (const int before : {-1, std::numeric_limits<int>::max()}) {
        const std::optional<AdConfig::TextAd> text = AdConfig::NextText(file, before);
        if (!text || !same(*text, *first))
            FuzzInput::fail("the texts do not start again at AD1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput::useProgramFolder();
    const QString download =
        FuzzInput::write(QStringLiteral("ad1.txt"), FuzzInput::bytes(data, size));
    if (!AdConfig::Keep(download))
        FuzzInput::fail("the download could not be kept");
    const QString file = AdConfig::file();

    checkPopUp(file);
    checkTexts(file);

    // An old configuration must not show once it is discarded.
    AdConfig::Discard();
    if (AdConfig::NextText(AdConfig::file(), 0) || AdConfig::ReadPopUp(AdConfig::file()).shows())
        FuzzInput::fail("a discarded configuration still shows");
    return 0;
}
