/*
 * Keeps the site's advertisement INI in the program folder and reads its entries. A download
 * replaces the kept file in one step, or the kept file is removed while a new one is awaited. The
 * readers take the file path as an argument and read values through ModSl::ReadIniString. The text
 * lines' rotation first looks up section names with PrivateProfile::sections, so it can tell a
 * missing section from an empty value.
 */
#include "adconfig.h"

#include "filereplace.h"
#include "modslini.h"
#include "privateprofile.h"
#include "programfolder.h"
#include "textnumber.h"
#include "updatelogging.h"
#include "webaddress.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace AdConfig {

namespace {

// Whether the configuration has the section, its name compared as the
// private-profile reader compares it.
bool hasSection(const QStringList &sections, const QString &name)
{
    return std::any_of(sections.cbegin(), sections.cend(), [&name](const QString &section) {
        // Case is ignored, so a section written "ad2" still counts as AD2.
        return section.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString section(const char *prefix, int n)
{
    // For example ("AD", 3) gives "AD3".
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

QString file()
{
    return ProgramFolder::file(QLatin1String(kFileName));
}

bool Keep(const QString &download)
{
    const QString target = file();
    // The download is removed only when it could not take the file's place.
    if (FileReplace::replaceFile(download, target))
        return true;
    qCWarning(lcUpdate) << "cannot keep the advertisement configuration" << target;
    QFile::remove(download);
    return false;
}

void Discard()
{
    // Failures are of no consequence: a new configuration replaces the file.
    if (ProgramFolder::exists(QLatin1String(kFileName)))
        QFile::remove(file());
}

bool PopUp::shows() const
{
    // A pop-up with a positive delay but a relative or non-web address does not show, nor does a
    // valid address with delay 0.
    return WebAddress::isWebAddress(topUrl) && topTimer > 0;
}

PopUp ReadPopUp(const QString &file)
{
    PopUp popUp;
    // Text with no leading number reads as 0, and shows() treats that as no pop-up.
    popUp.topTimer = TextNumber::toInt32OrZero(
        ModSl::ReadIniString(file, QStringLiteral("TOPAD"), QStringLiteral("Timer")));
    popUp.topUrl = ModSl::ReadIniString(file, QStringLiteral("TOPAD"), QStringLiteral("url"));
    popUp.headTimer = TextNumber::toInt32OrZero(
        ModSl::ReadIniString(file, QStringLiteral("headad"), QStringLiteral("Timer")));
    popUp.headUrl = ModSl::ReadIniString(file, QStringLiteral("headad"), QStringLiteral("url"));
    return popUp;
}

std::optional<TextAd> NextText(const QString &file, int current)
{
    const QStringList sections = PrivateProfile::sections(file);
    // A negative current restarts at 1, as does INT_MAX, where current + 1 would overflow. For
    // example, current 2 tries AD3, and if AD3 is missing it falls back to AD1.
    int next = current < 0 || current == std::numeric_limits<int>::max() ? 1 : current + 1;
    if (!hasSection(sections, section("AD", next)))
        next = 1;
    if (!hasSection(sections, section("AD", next)))
        return std::nullopt;
    return TextAd{next, ModSl::ReadIniString(file, section("AD", next), QStringLiteral("ADNAME")),
                  ModSl::ReadIniString(file, section("ad", next), QStringLiteral("ADURL"))};
}

} // namespace AdConfig
