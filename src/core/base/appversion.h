#pragma once

#include <QString>

// The running program's version. The build gives each executable its file
// version (four numbers: major, minor, build, revision) and the version text
// the site's update descriptor announces (major, minor, revision: "1.0.1" for
// the file version 1.0.0.1); main() sets them. Until then they are the
// project's.
namespace AppVersion {

// "1.0.0.1".
QString fileVersion();

// "1.0.1".
QString text();

// Sets both; tests use it to pose as another version.
void set(const QString &fileVersion, const QString &text);

} // namespace AppVersion
