#pragma once

#include <QString>

// The program's start, from main(): the start guard of a new version, the
// browser engine's setup, the application object, the main window and the
// event loop. Shared by the executables built from the same libraries.
namespace Program {

struct Version
{
    QString fileVersion; // "1.0.0.1"
    QString text;        // "1.0.1", as the site's update descriptor names it
};

// Runs the program and returns its exit code.
int run(int argc, char *argv[], const Version &version);

} // namespace Program
