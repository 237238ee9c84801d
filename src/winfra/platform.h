#pragma once

#include <QString>

// What the program asks of the operating system about the user it runs as.
// One backend file per system (platform_posix.cpp here).
namespace Platform {

// Whether the program runs with the rights of the system's administrator.
bool runningAsAdministrator();

// A name for the user the program runs as, unique on this machine and fit
// for file and socket names.
QString userKey();

} // namespace Platform
