#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ProgramFolder {

namespace {

QString &overridden()
{
    static QString folder;
    return folder;
}

// Permissions alone do not tell: the administrator writes anywhere but on a
// read-only mount.
bool writable(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".aurilo-writable-XXXXXX")));
    return probe.open();
}

// The choice of this run, made once: the probe creates a file.
const QString &chosen()
{
    static const QString folder =
        choose(QCoreApplication::applicationDirPath(),
               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/Aurilo"));
    return folder;
}

} // namespace

QString choose(const QString &executableFolder, const QString &userDataFolder)
{
    if (writable(executableFolder))
        return QDir::cleanPath(executableFolder);
    QDir().mkpath(userDataFolder);
    return QDir::cleanPath(userDataFolder);
}

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    return chosen();
}

QString executableFolder()
{
    if (!overridden().isEmpty())
        return overridden();
    return QCoreApplication::applicationDirPath();
}

bool isPortable()
{
    return QDir::cleanPath(executableFolder()) == path();
}

QString file(const QString &name)
{
    const QDir dir(path());
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList all =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &candidate : all) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(candidate);
    }
    return exact;
}

bool exists(const QString &name)
{
    return QFileInfo(file(name)).isFile();
}

QString installedDataFolder()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(AURILO_DATA_FROM_BIN)));
}

QString configurationFile(const QString &name)
{
    if (exists(name) || isPortable())
        return file(name);
    return QDir(installedDataFolder()).filePath(name);
}

void setPath(const QString &folder)
{
    overridden() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

} // namespace ProgramFolder
