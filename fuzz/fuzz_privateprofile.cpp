// The INI reader over any file: the listings, then every listed key of the
// first sections through each of the reading calls.
#include "fuzzinput.h"

#include <QStringList>

namespace {

constexpr qsizetype kMaxSections = 8;
constexpr qsizetype kMaxKeys = 8;

// A listing (key or section names) of the Windows call in a buffer of the
// given size: the return leaves room for the two closing NULs.
void checkListing(const std::optional<QString> &section, qsizetype size, const QString &path)
{
    QByteArray buffer(size, 'x');
    const int length =
        PrivateProfile::getPrivateProfileString(section, std::nullopt, QString(), buffer, path);
    if (buffer.size() != size)
        FuzzInput::fail("a listing changed the buffer's size");
    if (length < 0 || length > std::max<qsizetype>(size - 2, 0))
        FuzzInput::fail("a listing's length is out of the buffer");
    if (size >= 2 && (buffer.at(length) != '\0' || buffer.at(length + 1) != '\0'))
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
        for (const QString &key : keys.mid(0, kMaxKeys))
            checkValue(section, key, path);
    }
    // A section and key no file names fall back to the default.
    if (PrivateProfile::readString(path, QStringLiteral("\n"), QStringLiteral("k"),
                                   QStringLiteral("none")) != QStringLiteral("none"))
        FuzzInput::fail("a section that cannot be written was found");
    return 0;
}
