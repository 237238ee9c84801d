/*
 * Replaces a file by renaming it, and copies it beside the target and renames it from there when
 * the two paths are on different file systems.
 */
#include "filereplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace FileReplace {

namespace {
bool rename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
} // namespace

bool replaceFile(const QString &from, const QString &to)
{
    if (rename(from, to))
        return true;
    // Only EXDEV, another file system, calls for the copy; any other failure returns at once.
    if (errno != EXDEV)
        return false;
    const QString beside = to + QStringLiteral(".new");
    // A leftover .new would make QFile::copy fail, since it does not overwrite.
    QFile::remove(beside);
    if (!QFile::copy(from, beside))
        return false;
    if (!rename(beside, to)) {
        QFile::remove(beside);
        return false;
    }
    QFile::remove(from);
    return true;
}

} // namespace FileReplace
