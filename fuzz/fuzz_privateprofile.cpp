// The INI reader over any file: the listings, then every listed key of the
// first sections through each of the reading calls, the Windows call's and
// the shell's (ModSl) that every reader of the program's INI files uses.
#include "ansicodec.h"
#include "fuzzinput.h"
#include "modslini.h"
#include "privateprofile.h"

#include <QStringList>

namespace {

constexpr qsizetype kMaxSections = 8;
constexpr qsizetype kMaxKeys = 8;

// A listing (key or section names) of the Windows call in a buffer of the
// given size, closed by two NULs as Windows closes it: a listing that fits
// counts the names' NULs and stops before the final one (an empty listing is
// that one NUL); a listing that was cut counts size - 2, and the buffer ends
// with the two NULs.
void checkListing(const std::optional<QString> &section, qsizetype size, const QString &path)
{
    QByteArray buffer(size, 'x');
    const int length =
        PrivateProfile::getPrivateProfileString(section, std::nullopt, QString(), buffer, path);
    if (buffer.size() != size)
        FuzzInput::fail("a listing changed the buffer's size");
    if (length < 0 || length > std::max<qsizetype>(size - 1, 0))
        FuzzInput::fail("a listing's length is out of the buffer");
    if (size < 2)
        return;
    const bool fits = length == 0 || buffer.at(length - 1) == '\0';
    const bool cut = length == size - 2 && buffer.at(length + 1) == '\0';
    if (buffer.at(length) != '\0' || !(fits || cut))
        FuzzInput::fail("a listing does not end with two NULs");
}

// One key through the Windows call with small and large buffers, compared
// with the whole value.
void checkValue(const QString &section, const QString &key, const QString &path)
{
    const QByteArray whole = Ansi::encode(PrivateProfile::readString(path, section, key));
    for (const qsizetype size :
         {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(255), whole.size() + 1}) {
        QByteArray buffer(size, 'x');
        const int copied =
            PrivateProfile::getPrivateProfileString(section, key, QString(), buffer, path);
        if (buffer.size() != size || copied < 0 || copied > size - 1 || buffer.at(copied) != '\0')
            FuzzInput::fail("a value does not fit its buffer with its NUL");
        if (!whole.startsWith(buffer.left(copied)))
            FuzzInput::fail("a value cut to its buffer is not the start of the whole value");
        if (size == whole.size() + 1 && copied != whole.size())
            FuzzInput::fail("a value with room for it was cut");
    }
    // The shell's read: a 255-byte buffer, the NULs taken out. A value that
    // fits comes whole, any other is cut.
    const QString read = ModSl::ReadIniString(path, section, key);
    if (read.size() > 254)
        FuzzInput::fail("the shell read a value longer than its buffer leaves room for");
    if (whole.size() <= 254 && !whole.contains('\0') && read != Ansi::decode(whole))
        FuzzInput::fail("the shell read a value that fits its buffer differently");
}

// The shell's listing of a section's keys (a 1024-byte buffer): when every
// name fits, the names as written, else as many as the buffer held.
void checkShellKeys(const QString &section, const QStringList &keys, const QString &path)
{
    QStringList read{QStringLiteral("stale")};
    const int last = ModSl::ReadIniKeys(path, section, read);
    if (last < -1 || (last >= 0 && read.size() != last + 1) || (last == -1 && read.size() != 2))
        FuzzInput::fail("the shell's key count does not tell the keys it gave");

    QStringList expected;
    qsizetype listing = 1; // the closing NUL
    bool plain = true;
    for (const QString &key : keys) {
        const QByteArray name = Ansi::encode(key);
        listing += name.size() + 1;
        plain = plain && !name.contains('\0');
        expected.append(Ansi::decode(name));
    }
    // A name with a NUL in it reads as two.
    if (plain && last + 1 > keys.size())
        FuzzInput::fail("the shell listed more keys than the section has");
    if (plain && listing <= 1024 && !keys.isEmpty() && read != expected)
        FuzzInput::fail("the shell's listing of keys that fit is not the section's keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path =
        FuzzInput::write(QStringLiteral("settings.ini"), FuzzInput::bytes(data, size));

    for (const qsizetype bufferSize : {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(1024)})
        checkListing(std::nullopt, bufferSize, path);

    const QStringList sections = PrivateProfile::sections(path);
    for (const QString &section : sections.mid(0, kMaxSections)) {
        checkListing(section, 3, path);
        checkListing(section, 1024, path);
        const QStringList keys = PrivateProfile::keys(path, section);
        checkShellKeys(section, keys, path);
        for (const QString &key : keys.mid(0, kMaxKeys))
            checkValue(section, key, path);
    }
    // A section and key no file names fall back to the default.
    if (PrivateProfile::readString(path, QStringLiteral("\n"), QStringLiteral("k"),
                                   QStringLiteral("none")) != QStringLiteral("none"))
        FuzzInput::fail("a section that cannot be written was found");
    return 0;
}
