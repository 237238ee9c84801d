#pragma once

#include <QString>

// What the program asks of the operating system about the user it runs as.
// One backend file per system (useraccount_posix.cpp here).
namespace UserAccount {

// Whether the program runs with the rights of the system's administrator.
bool isAdministrator();

// A name for the user the program runs as, unique on this machine and fit
// for file and socket names.
QString key();

} // namespace UserAccount
