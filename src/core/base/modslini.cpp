/*
 * Wraps the Windows-style profile reader in the shell's fixed-size buffers and decodes the GBK
 * bytes to text.
 */
#include "modslini.h"

#include "ansicodec.h"
#include "privateprofile.h"

namespace ModSl {

QString ReadIniString(const QString &file, const QString &section, const QString &key)
{
    constexpr int kBufferSize = 255;
    QByteArray buffer(kBufferSize, '\0');
    const int copied =
        PrivateProfile::getPrivateProfileString(section, key, QString(), buffer, file);
    QByteArray value = buffer.left(copied);
    value.replace('\0', QByteArray());
    return Ansi::decode(value);
}

int ReadIniKeys(const QString &file, const QString &section, QStringList &keys)
{
    constexpr int kBufferSize = 1024;
    QByteArray buffer(kBufferSize, ' ');
    PrivateProfile::getPrivateProfileString(section, std::nullopt, QString(), buffer, file);
    keys.clear();
    for (const QByteArray &piece : buffer.split('\0'))
        keys.append(Ansi::decode(piece));
    // For "a\0b\0\0" followed by space filler, the split gives a, b, an empty piece and the
    // spaces: 4 pieces, so n = 1 and keys keeps a and b.
    const int n = int(keys.size() - 1) - 2;
    if (n >= 0)
        keys = keys.mid(0, n + 1);
    return n;
}

} // namespace ModSl
