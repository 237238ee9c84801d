// A stand-in for the program's main(), for tst_updateinstall. No application
// object is ever made, as in the real program's first call.
//
//   startguardprobe [shown] [args...]
//       counts this start as main() does; then ends as a start that never
//       reached the main window (status 3), or with "shown" first as one that
//       did (status 0);
//   startguardprobe install DOWNLOAD EXECUTABLE
//       prints "writable=<0|1> result=<name>" for the executable's folder;
//   startguardprobe self [REPLACEMENT]
//       renames REPLACEMENT over this program's own file, if given, then
//       prints the running executable.
#include "updateinstall.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kDiedBeforeMainWindow = 3;

const char *resultName(UpdateInstall::Result result)
{
    switch (result) {
    case UpdateInstall::Result::Installed:
        return "Installed";
    case UpdateInstall::Result::ReadOnlyFolder:
        return "ReadOnlyFolder";
    case UpdateInstall::Result::Failed:
        return "Failed";
    }
    return "?";
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "install") == 0) {
        const QString download = QString::fromLocal8Bit(argv[2]);
        const QString executable = QString::fromLocal8Bit(argv[3]);
        const bool writable = UpdateInstall::folderWritable(QFileInfo(executable).absolutePath());
        const UpdateInstall::Result result = UpdateInstall::install(download, executable);
        std::printf("writable=%d result=%s\n", writable ? 1 : 0, resultName(result));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "self") == 0) {
        if (argc == 3 && ::rename(argv[2], UpdateInstall::currentExecutable().toLocal8Bit()) != 0)
            return 1;
        std::printf("%s\n", qPrintable(UpdateInstall::currentExecutable()));
        return 0;
    }

    UpdateInstall::countStart(UpdateInstall::currentExecutable(), argv);
    if (argc >= 2 && std::strcmp(argv[1], "shown") == 0) {
        UpdateInstall::startSucceeded(UpdateInstall::currentExecutable());
        return 0;
    }
    return kDiedBeforeMainWindow;
}
