#pragma once

#include "programfolder.h"

#include <QByteArray>
#include <QDir>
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

// A broken invariant ends the run like a sanitizer report, so libFuzzer keeps
// the input.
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

// Points the program folder, where the program keeps the files it takes from
// the site, at a folder below this process's own, once.
inline void useProgramFolder()
{
    static const bool done = [] {
        const QString path = folder().filePath(QStringLiteral("program"));
        if (!QDir().mkpath(path))
            fail("cannot make the program folder");
        ProgramFolder::setPath(path);
        return true;
    }();
    (void)done;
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

} // namespace FuzzInput
