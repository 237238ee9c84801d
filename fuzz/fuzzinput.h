#pragma once

#include "ansicodec.h"
#include "privateprofile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: most readers take a file name, so the input is
// written to a file in a folder of this process's own (made on first use,
// removed at exit) and the real function reads it from there.
namespace FuzzInput {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        fail("cannot make a temporary folder");
    return dir;
}

inline QByteArrayView bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the bytes to the named file in the folder (replacing what it held)
// and returns its path.
inline QString write(const QString &name, QByteArrayView bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        fail("cannot write the input file");
    return path;
}

// A value as the program's shell reads it from its INI files: a 255-byte
// buffer of the Windows call, the NULs taken out, then decoded from GBK.
inline QString readIniString(const QString &file, const QString &section, const QString &key)
{
    constexpr int kBufferSize = 255;
    QByteArray buffer(kBufferSize, '\0');
    const int copied =
        PrivateProfile::getPrivateProfileString(section, key, QString(), buffer, file);
    if (copied < 0 || copied > kBufferSize - 1)
        fail("a value read is longer than the buffer leaves room for");
    if (buffer.size() != kBufferSize || buffer.at(copied) != '\0')
        fail("a value read is not followed by a NUL inside the buffer");
    QByteArray value = buffer.left(copied);
    value.replace('\0', QByteArray());
    return Ansi::decode(value);
}

} // namespace FuzzInput
