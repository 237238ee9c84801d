#pragma once

#include <QString>
#include <QStringList>

// The INI readers of the shell's module ModSl, which every reader of the
// program's INI files shares (the rest of ModSl is the shell's own).
namespace ModSl {

// One value of an INI file: at most 254 bytes of it (a buffer of 255), NUL
// characters removed; missing file, section or key give "".
QString ReadIniString(const QString &file, const QString &section, const QString &key);

// The key names of one section in file order, into keys; returns the number of
// keys minus one (-1 for none, in which case keys holds two leftover pieces of
// the buffer). Names beyond a 1024-byte listing are cut off.
int ReadIniKeys(const QString &file, const QString &section, QStringList &keys);

} // namespace ModSl
