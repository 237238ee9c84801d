#include "updateinstall.h"

#include "updatelogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateInstall {

namespace {

// A marker is a few digits; anything longer is not one of ours.
constexpr qint64 kMaxMarkerBytes = 32;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString errorText(int error)
{
    return qt_error_string(error);
}

QString inFolder(const QString &folder, const char *name)
{
    return folder + u'/' + QLatin1String(name);
}

// 0, or the errno of the failed rename.
int renamePath(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

bool renameLogged(const QString &from, const QString &to)
{
    const int error = renamePath(from, to);
    if (error != 0)
        qCWarning(lcUpdate) << "cannot rename" << from << "to" << to << errorText(error);
    return error == 0;
}

void removePath(const QString &path)
{
    ::unlink(native(path).constData());
}

// The earlier starts that never reached the main window.
int failedStarts(const QString &marker)
{
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray raw = file.read(kMaxMarkerBytes + 1);
    if (raw.size() > kMaxMarkerBytes)
        return 0;
    const QByteArray text = raw.trimmed();
    if (text.isEmpty() || text.size() > kMarkerDigits)
        return 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    return text.toInt();
}

// Through a temporary file renamed over the marker: a start that dies while
// writing leaves the old count, never half a number.
bool writeMarker(const QString &marker, int count)
{
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(count)) < 0 ||
        !file.commit()) {
        qCWarning(lcUpdate) << "cannot write the start marker" << marker << file.errorString();
        return false;
    }
    return true;
}

// Moves the download to `staged`: one rename on the same file system,
// otherwise a copy that appears under the staged name only when complete.
bool stage(const QString &download, const QString &staged)
{
    // Left by a copy that was cut short.
    const QString part = staged + QLatin1String(".part");
    removePath(part);
    const int error = renamePath(download, staged);
    if (error == 0)
        return true;
    if (error != EXDEV) {
        qCWarning(lcUpdate) << "cannot move the download" << download << "to" << staged
                            << errorText(error);
        return false;
    }
    if (!QFile::copy(download, part)) {
        qCWarning(lcUpdate) << "cannot copy the download" << download << "to" << part;
        removePath(part);
        return false;
    }
    if (!renameLogged(part, staged)) {
        removePath(part);
        return false;
    }
    return true;
}

// Mode 0755, and the bytes on disk before the rename makes the file the
// program: after a power cut an empty executable could not even roll back.
bool makeExecutable(const QString &staged)
{
    const int fd = ::open(native(staged).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcUpdate) << "cannot open" << staged << errorText(errno);
        return false;
    }
    const bool ok = ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok)
        qCWarning(lcUpdate) << "cannot make" << staged << "executable" << errorText(error);
    return ok;
}

// Aurilo.previous becomes a second name of the executable. The new link is
// made under a temporary name and renamed over the older previous, so a
// failure leaves the older one in place.
bool keepPrevious(const QString &executable, const QString &previous)
{
    const QString temp = previous + QLatin1String(".link");
    removePath(temp);
    if (::link(native(executable).constData(), native(temp).constData()) != 0) {
        qCWarning(lcUpdate) << "cannot link" << executable << "as" << temp << errorText(errno);
        return false;
    }
    if (!renameLogged(temp, previous)) {
        removePath(temp);
        return false;
    }
    return true;
}

Result installSteps(const QString &download, const QString &executable)
{
    const QString programFolder = QFileInfo(executable).absolutePath();
    if (!folderWritable(programFolder)) {
        qCWarning(lcUpdate) << "the program folder" << programFolder << "is not writable";
        return Result::ReadOnlyFolder;
    }
    if (!QFileInfo(download).isFile()) {
        qCWarning(lcUpdate) << "the download" << download << "is not a file";
        return Result::Failed;
    }
    const QString folder = updateFolder(programFolder);
    if (!QDir().mkpath(folder)) {
        qCWarning(lcUpdate) << "cannot create the folder" << folder;
        return Result::Failed;
    }
    const QString staged = inFolder(folder, kStagedName);
    if (!stage(download, staged))
        return Result::Failed;
    const QString previous = inFolder(folder, kPreviousName);
    if (!makeExecutable(staged) || !keepPrevious(executable, previous)) {
        removePath(staged);
        return Result::Failed;
    }
    if (!renameLogged(staged, executable)) {
        removePath(staged);
        return Result::Failed;
    }
    if (!writeMarker(inFolder(folder, kStartsName), 0)) {
        // An unguarded new version must not stay: the old one goes back.
        renameLogged(previous, executable);
        return Result::Failed;
    }
    return Result::Installed;
}

} // namespace

QString updateFolder(const QString &programFolder)
{
    return inFolder(programFolder, kFolderName);
}

bool folderWritable(const QString &folder)
{
    // Removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".aurilo-writable-XXXXXX")));
    return probe.open();
}

Result install(const QString &download, const QString &executable)
{
    const Result result = installSteps(download, QFileInfo(executable).absoluteFilePath());
    // Moved away on success; otherwise it is not wanted either.
    if (QFileInfo::exists(download) && !QFile::remove(download))
        qCWarning(lcUpdate) << "cannot remove the download" << download;
    return result;
}

bool launch(const QString &executable, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(executable).absolutePath());
    if (!process.startDetached()) {
        qCWarning(lcUpdate) << "cannot start" << executable << process.errorString();
        return false;
    }
    return true;
}

QString currentExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (size <= 0 || size == ssize_t(sizeof buffer))
        return QString();
    QString path = QFile::decodeName(QByteArray(buffer, size));
    // The kernel's mark of a path whose file was renamed over or removed.
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

void countStart(const QString &executable, char **argv)
{
    if (executable.isEmpty())
        return;
    const QString folder = updateFolder(QFileInfo(executable).absolutePath());
    const QString marker = inFolder(folder, kStartsName);
    struct stat status;
    if (::stat(native(marker).constData(), &status) != 0)
        return;

    const int failed = failedStarts(marker);
    if (failed + 1 < kRollbackStart) {
        writeMarker(marker, failed + 1);
        return;
    }

    const QString previous = inFolder(folder, kPreviousName);
    const int error = renamePath(previous, executable);
    if (error == ENOENT) {
        qCWarning(lcUpdate) << "the new version failed to start" << failed
                            << "times, but there is no previous version to go back to";
        QFile::remove(marker);
        return;
    }
    if (error != 0) {
        qCWarning(lcUpdate) << "cannot put" << previous << "back over" << executable
                            << errorText(error);
        return;
    }
    QFile::remove(marker);
    qCWarning(lcUpdate) << "the new version failed to start" << failed
                        << "times; the previous version is back";
    QByteArray path = native(executable);
    char *fallback[] = {path.data(), nullptr};
    ::execv(path.constData(), argv && argv[0] ? argv : fallback);
    qCWarning(lcUpdate) << "cannot start the previous version" << executable << errorText(errno);
}

void startSucceeded(const QString &executable)
{
    const QString marker =
        inFolder(updateFolder(QFileInfo(executable).absolutePath()), kStartsName);
    if (QFileInfo::exists(marker) && !QFile::remove(marker))
        qCWarning(lcUpdate) << "cannot remove the start marker" << marker;
}

} // namespace UpdateInstall
