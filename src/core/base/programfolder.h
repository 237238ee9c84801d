#pragma once

#include <QString>

// The program folder: where the program's data files live (the catalog, the
// version files, the settings, the stores, the advertisement and update
// files). In a portable folder, such as the demo's run/Aurilo/, that is the
// executable's own folder. Where the executable's folder cannot be written
// (a system install; found by trying to create a file there), it is the
// user's data folder, $XDG_DATA_HOME/Aurilo, made when missing. Tests point
// it at a temporary folder.
namespace ProgramFolder {

// The folder, without a trailing separator.
QString path();

// The executable's own folder (tests: the folder set). A new version of the
// program takes the old one's place there.
QString executableFolder();

// Whether the data files live beside the executable.
bool isPortable();

// Path of a data file in the program folder. File names are compared without
// regard to case ("VerTmp.Dll" and "VerTmp.dll" are one file): an existing
// file whose name differs only in case is returned instead of the given
// spelling, so the program never creates a second copy next to it.
QString file(const QString &name);

// Whether the data file exists (hidden files count).
bool exists(const QString &name);

// A file the listener may keep in the program folder and the install brings
// too (Server.ini): the program folder's when there is one, else the
// installed copy beside the program's other data (share/aurilo) outside a
// portable folder.
QString configurationFile(const QString &name);

// The program's installed read-only data (share/aurilo beside bin/), found
// from the executable's folder.
QString installedDataFolder();

// The program folder for an executable's folder: that folder when a file can
// be made there, else userDataFolder (made when missing).
QString choose(const QString &executableFolder, const QString &userDataFolder);

// Overrides the folder (tests); an empty path returns to the executable's.
void setPath(const QString &folder);

} // namespace ProgramFolder
