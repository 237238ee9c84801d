// The advertisement configuration (ad1.txt) as the main window reads it: the
// sections AD1, AD2, ... with their ADNAME and ADURL, and the pop-up's TOPAD
// and headad delays and addresses.
#include "fuzzinput.h"
#include "textnumber.h"

#include <QStringList>

#include <algorithm>

namespace {

// No configuration holds more texts than this, and a longer walk would only
// slow the fuzzer down.
constexpr int kMaxTexts = 32;

bool hasSection(const QStringList &sections, const QString &name)
{
    return std::any_of(sections.cbegin(), sections.cend(), [&name](const QString &section) {
        return section.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QString numbered(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = FuzzInput::write(QStringLiteral("ad1.txt"), FuzzInput::bytes(data, size));

    const QStringList sections = PrivateProfile::sections(file);
    for (int n = 1; n <= kMaxTexts && hasSection(sections, numbered("AD", n)); ++n) {
        FuzzInput::readIniString(file, numbered("AD", n), QStringLiteral("ADNAME"));
        FuzzInput::readIniString(file, numbered("ad", n), QStringLiteral("ADURL"));
    }

    for (const char *section : {"TOPAD", "headad"}) {
        const QString timer =
            FuzzInput::readIniString(file, QLatin1String(section), QStringLiteral("Timer"));
        const std::int32_t delay = TextNumber::toInt32OrZero(timer);
        const std::optional<std::int32_t> checked = TextNumber::toInt32(timer);
        if (delay != checked.value_or(0))
            FuzzInput::fail("the delay read two ways differs");
        FuzzInput::readIniString(file, QLatin1String(section), QStringLiteral("url"));
    }
    return 0;
}
