#pragma once

#include <QString>

namespace FileReplace {

// Puts the file at `from` in place of `to` in one step, so that a reader never
// sees half a file and a failure leaves the old one. A file on another file
// system (a download's temporary file) is first copied beside the target, as
// `to` + ".new", and renamed from there; `from` is then removed.
bool replaceFile(const QString &from, const QString &to);

} // namespace FileReplace
