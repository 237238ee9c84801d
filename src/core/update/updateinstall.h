#pragma once

#include <QString>
#include <QStringList>

// Puts a downloaded, verified program in place of the running one, and rolls
// a new version back when it cannot start.
//
// Files in the folder "update" under the program folder:
//   Aurilo.new       the new program, staged on the executable's file system
//                    so that one rename() puts it in place;
//   Aurilo.previous  a hard link to the program that the last install replaced;
//   Aurilo.starts    the start marker: the number of starts of the newly
//                    installed program that have not reached the main window.
//
// The start guard: install() writes the marker as "0". Every start while the
// marker exists reads its number n (the earlier starts that never reached the
// main window). While n + 1 < kRollbackStart the start is counted (the marker
// becomes n + 1) and the new version runs. So start 1 writes "1" and start 2
// writes "2"; when neither reached the main window, start 3 (n = 2) does not
// run the new version again: it renames Aurilo.previous back over the
// executable, removes the marker and executes the previous program in its
// place. The first start that reaches the main window removes the marker, and
// later starts are not counted at all.
namespace UpdateInstall {

inline constexpr char kFolderName[] = "update";
inline constexpr char kStagedName[] = "Aurilo.new";
inline constexpr char kPreviousName[] = "Aurilo.previous";
inline constexpr char kStartsName[] = "Aurilo.starts";
// The start that rolls back: two failed starts are a broken version, not bad luck.
inline constexpr int kRollbackStart = 3;
// A marker text counts only as a decimal number of at most this many digits
// (blanks around it allowed); any other text counts as 0.
inline constexpr int kMarkerDigits = 3;

// The folder "update" under the program folder.
QString updateFolder(const QString &programFolder);

// Whether the listener may change the folder: tries to create (and then
// removes) a uniquely named file in it. Permissions alone do not tell (root
// writes anywhere except on a read-only mount).
bool folderWritable(const QString &folder);

enum class Result
{
    Installed,
    ReadOnlyFolder,
    Failed
};

// Puts the verified program file `download` in place of `executable` (a file
// in the program folder):
//  1. ReadOnlyFolder when the executable's folder is not writable: nothing
//     there is changed;
//  2. creates "update" if needed and stages the download there as Aurilo.new
//     (a rename on the same file system, else a copy renamed inside
//     "update"), mode 0755, flushed to disk;
//  3. hard-links the executable as Aurilo.previous (through a temporary name
//     and rename(), so an older previous is replaced, never lost first);
//  4. renames Aurilo.new over the executable: there is always an executable,
//     and a running process of the old one keeps its file;
//  5. writes the marker "0".
// Failed: nothing changed (a failed step 5 renames the previous back, so the
// executable is the old one again), staged files removed. The download is
// removed in every case.
Result install(const QString &download, const QString &executable);

// Starts the program detached, working directory its folder. True when it
// started.
bool launch(const QString &executable, const QStringList &arguments = {});

// The running executable: /proc/self/exe resolved, without the " (deleted)"
// that the kernel appends once the file was replaced. Needs no application
// object.
QString currentExecutable();

// The first call in main(), before any application object: when the marker
// exists beside `executable`, counts this start (see above), and at the
// rollback start puts the previous program back and execv()s it with argv;
// then it does not return. Without a previous program there is nothing to go
// back to: the marker is removed and the new version runs on. When the
// previous cannot be renamed back, the marker is left as it was (the next
// start tries again) and the new version runs. No marker: one stat(), nothing
// else.
void countStart(const QString &executable, char **argv);

// The main window came up: the new version works, the marker is removed.
void startSucceeded(const QString &executable);

} // namespace UpdateInstall
