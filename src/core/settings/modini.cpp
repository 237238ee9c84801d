/*
 * Keeps one INI path for the whole program and reads and writes keys in that file through the
 * private-profile functions.
 */
#include "modini.h"

#include "ansicodec.h"
#include "privateprofile.h"
#include "programfolder.h"

namespace ModIni {

namespace {
// This is a function-local static, so every caller shares the path, and it stays empty until
// SetIniFileName runs.
QString &iniPath()
{
    static QString path;
    return path;
}
} // namespace

void SetIniFileName(const QString &fileName)
{
    // The file as the program folder has it, whatever the case of its name.
    iniPath() = ProgramFolder::file(fileName);
}

QString IniFileName()
{
    return iniPath();
}

QString ReadIniValue(const QString &section, const QString &key, const QString &defaultValue)
{
    constexpr int kBufferSize = 255;
    QByteArray buffer(kBufferSize, '\0');
    const int copied =
        PrivateProfile::getPrivateProfileString(section, key, defaultValue, buffer, iniPath());
    // A copy of zero bytes returns an empty string without decoding.
    if (copied == 0)
        return QString();
    // The buffer keeps its full size, so the value ends at the first NUL; a buffer with no NUL is
    // decoded whole.
    const qsizetype end = buffer.indexOf('\0');
    return Ansi::decode(end < 0 ? buffer : buffer.left(end));
}

bool WriteIniValue(const QString &section, const QString &key, const QString &value)
{
    return PrivateProfile::writeString(iniPath(), section, key, value);
}

} // namespace ModIni
