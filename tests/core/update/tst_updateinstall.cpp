// The installer swaps real files under a running program, and the start guard
// runs in real processes: startguardprobe (STARTGUARDPROBE) stands in for the
// program's main(), and small shell scripts stand in for other versions.
#include "updateinstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using UpdateInstall::Result;

namespace {
// The probe's path comes from the build; initTestCase reads its bytes once so that later tests can
// tell whether the installed executable is still the probe or was rolled back.
const QString kProbe = QStringLiteral(STARTGUARDPROBE);
// Every start that leaves the probe running to its end returns this, while a rollback runs the old
// script in the same process, and that script exits with 0.
constexpr int kDiedBeforeMainWindow = 3; // the probe's status for a failed start

// Writes "<its pid>\n<argument>\n..." to the file "old-ran" beside itself.
const QByteArray kOldVersion = "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$@\" > \"${0%/*}/old-ran\"\n";
// Writes "new" to the file named by its first argument.
const QByteArray kNewVersion = "#!/bin/sh\necho new > \"$1\"\n";

// A missing or unreadable file reads as an empty array, so a comparison with expected content
// fails instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open and a short write both count as failure; with executable false the file keeps the
// mode a new file gets, so a later 0755 can only come from the code under test.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// QFile::copy does not overwrite an existing target, so `to` must not exist yet; only the owner's
// execute bit is added to whatever mode the copy got.
bool copyExecutable(const QString &from, const QString &to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

// A path that cannot be stat'ed yields a zeroed structure with st_ino 0, so inode() of a missing
// file never equals the inode of an existing one.
struct stat statOf(const QString &path)
{
    struct stat status = {};
    // ::stat follows symbolic links, so for "/proc/<pid>/exe" it reports the file the process
    // runs, even after that file was renamed away from its old name.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

ino_t inode(const QString &path)
{
    return statOf(path).st_ino;
}

// Hidden and system entries are included and the list is sorted by name, so any stray temporary
// file breaks the exact comparisons; a missing folder lists as empty.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct Run
{
    int status = -1; // -1: did not start or did not end normally
    // Taken while the child still runs; rollback tests compare it with the pid the old script
    // wrote, which matches only if the old version was executed in the same process.
    qint64 pid = 0;
    // Standard output only; standard error stays unread.
    QByteArray out;
};

// Blocks until the child ends, for at most a minute; a failed start, a timeout or a crash leaves
// status at -1, which no expected exit code equals.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    Run result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return result;
    // QProcess reports pid 0 once the process has finished, so the pid must be read before
    // waiting.
    result.pid = process.processId();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    return result;
}
} // namespace

// Every test function gets a fresh temporary root holding a program folder and a downloads folder
// side by side; init() derives all paths from it and cleanup() deletes the whole tree.
class TestUpdateInstall : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;   // the program folder
    QString m_exe;       // its executable
    QString m_update;    // its folder "update"
    QString m_downloads; // where downloads arrive (the same file system)
    QByteArray m_probe;  // the probe's bytes: the "new version" of the guard tests

    QString inUpdate(const char *name) const { return m_update + u'/' + QLatin1String(name); }
    // The start-count marker: install writes "0", and each failed start that does not roll back
    // stores the count one higher, as the markerText rows trace.
    QString marker() const { return inUpdate(UpdateInstall::kStartsName); }
    QString previous() const { return inUpdate(UpdateInstall::kPreviousName); }
    // Only the old-version script writes this file, so its presence proves that a rollback
    // executed the previous program.
    QString oldRan() const { return m_program + QStringLiteral("/old-ran"); }

    // The probe as the newly installed version, the old script as its
    // previous, and the marker with `markerText` (none when null).
    bool setUpNewVersion(const QByteArray &markerText, bool withPrevious = true)
    {
        // Stops at the first failing step; a null markerText writes no marker at all, while an
        // empty non-null one, as in the "empty" row of markerText, writes an empty file.
        return copyExecutable(kProbe, m_exe) && QDir().mkpath(m_update) &&
               (!withPrevious || writeFile(previous(), kOldVersion, true)) &&
               (markerText.isNull() || writeFile(marker(), markerText));
    }

private slots:
    void initTestCase()
    {
        // Later checks that the executable is still the new version compare against these bytes,
        // so an empty read would make those checks meaningless.
        m_probe = readAll(kProbe);
        QVERIFY2(!m_probe.isEmpty(), qPrintable(kProbe));
    }

    void init()
    {
        // A new folder per test, so files left by one test never reach the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The canonical path resolves any symbolic link in the temporary location, so paths built
        // here equal those the children report through pwd -P or their resolved executable path.
        const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
        m_program = root + QStringLiteral("/program");
        m_exe = m_program + QStringLiteral("/Aurilo");
        // The folder comes from the code under test; the comparison below pins it to "update"
        // inside the program folder, which every entries() check assumes.
        m_update = UpdateInstall::updateFolder(m_program);
        m_downloads = root + QStringLiteral("/downloads");
        QVERIFY(QDir().mkpath(m_program) && QDir().mkpath(m_downloads));
        QCOMPARE(m_update, m_program + QStringLiteral("/update"));
    }

    // Deleting the QTemporaryDir removes the whole tree, including executables the test installed.
    void cleanup() { m_dir.reset(); }

    void folderWritable()
    {
        // Writable means a trial file could be made in the folder; a folder that does not exist
        // counts as not writable.
        QVERIFY(UpdateInstall::folderWritable(m_program));
        QCOMPARE(entries(m_program), QStringList{}); // the trial file is gone again
        QVERIFY(!UpdateInstall::folderWritable(m_program + QStringLiteral("/missing")));
    }

    // The old program is a copy of `sleep`, running while its file is
    // replaced: writing into a running executable fails (ETXTBSY), renaming a
    // new file over it does not disturb it.
    void installWhileOldRuns_data()
    {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("download on the same file system") << false;
        QTest::newRow("download on another file system") << true;
    }
    void installWhileOldRuns()
    {
        QFETCH(bool, otherFileSystem);
        // Created for both rows but used only when the download must sit on another file system,
        // where a plain rename into the program folder fails.
        QTemporaryDir shm(QStringLiteral("/dev/shm/tst_updateinstall-XXXXXX"));
        QString downloads = m_downloads;
        if (otherFileSystem) {
            // A failed folder or an equal device number means /dev/shm is no separate mount here,
            // so the cross-device case cannot be exercised.
            if (!shm.isValid() || statOf(shm.path()).st_dev == statOf(m_program).st_dev)
                QSKIP("/dev/shm is not another file system here");
            downloads = shm.path();
        }
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!sleep.isEmpty());
        QVERIFY(copyExecutable(sleep, m_exe));
        const QByteArray oldBytes = readAll(m_exe);
        // The inode identifies the old file across renames: the running process, the previous file
        // and the original name are all compared by it.
        const ino_t oldInode = inode(m_exe);

        QProcess old;
        // sleep 600 keeps the old process alive through the whole install; it is killed explicitly
        // further down.
        old.start(m_exe, {QStringLiteral("600")});
        QVERIFY(old.waitForStarted());
        const QString oldImage = QStringLiteral("/proc/%1/exe").arg(old.processId());
        // Confirms the process runs the file just copied, before install touches it.
        QCOMPARE(inode(oldImage), oldInode);

        const QString download = downloads + QStringLiteral("/Aurilo.download");
        QVERIFY(writeFile(download, kNewVersion)); // mode 0644, as downloads arrive
        // Recorded to show, on one file system, that the installed executable is this very file.
        const ino_t downloadInode = inode(download);
        QCOMPARE(UpdateInstall::install(download, m_exe), Result::Installed);
        // On one file system the download itself is renamed into place, never
        // copied over the executable's name.
        if (!otherFileSystem)
            QCOMPARE(inode(m_exe), downloadInode);

        QCOMPARE(readAll(m_exe), kNewVersion);
        // Masking with 07777 drops the file-type bits; the download arrived without execute bits,
        // so 0755 here shows install set the mode itself.
        QCOMPARE(statOf(m_exe).st_mode & 07777, mode_t(0755));
        // The previous file is the old executable moved aside by rename: same bytes and same
        // inode, not a copy.
        QCOMPARE(readAll(previous()), oldBytes);
        QCOMPARE(inode(previous()), oldInode);
        // A fresh install sets the start count to zero.
        QCOMPARE(readAll(marker()), QByteArray("0"));
        // Exactly these two entries: any temporary file left by the install would break the
        // comparison.
        QCOMPARE(entries(m_update),
                 QStringList({QStringLiteral("Aurilo.previous"), QStringLiteral("Aurilo.starts")}));
        // The download is consumed, whether it was renamed or copied across file systems.
        QVERIFY(!QFileInfo::exists(download));

        // The old process runs on, on its own file, now named Aurilo.previous.
        QCOMPARE(old.state(), QProcess::Running);
        // The old process's image still resolves to the old inode, so the swap never wrote into
        // the running file.
        QCOMPARE(inode(oldImage), oldInode);
        old.kill();
        QVERIFY(old.waitForFinished());

        // The new file is the program now, and runs.
        const QString out = m_downloads + QStringLiteral("/new-ran");
        QCOMPARE(run(m_exe, {out}).status, 0);
        QCOMPARE(readAll(out), QByteArray("new\n"));
    }

    // A second update: the older previous and the leftovers of an install
    // that was cut short are replaced, and the guard starts over.
    void secondInstallReplacesPrevious()
    {
        // An existing executable, "version 0", for the first install to move aside.
        QVERIFY(writeFile(m_exe, "version 0", true));
        const QString first = m_downloads + QStringLiteral("/first");
        QVERIFY(writeFile(first, "version 1"));
        QCOMPARE(UpdateInstall::install(first, m_exe), Result::Installed);
        // The first install's executable, which the second install must move to the previous name.
        const ino_t version1 = inode(m_exe);
        // A count of 1, as if one start had happened after the first install.
        QVERIFY(writeFile(marker(), "1"));
        // Files with names an interrupted install could leave in the update folder; the entries()
        // check below shows the second install removes them.
        for (const char *leftover : {"Aurilo.new", "Aurilo.new.part", "Aurilo.previous.link"})
            QVERIFY(writeFile(inUpdate(leftover), "stale"));

        const QString second = m_downloads + QStringLiteral("/second");
        QVERIFY(writeFile(second, "version 2"));
        QCOMPARE(UpdateInstall::install(second, m_exe), Result::Installed);

        QCOMPARE(readAll(m_exe), QByteArray("version 2"));
        QCOMPARE(readAll(previous()), QByteArray("version 1"));
        // The inode shows the previous file is the first install's executable, moved, while
        // "version 0" is gone.
        QCOMPARE(inode(previous()), version1);
        // The second install starts the count over at zero.
        QCOMPARE(readAll(marker()), QByteArray("0"));
        QCOMPARE(entries(m_update),
                 QStringList({QStringLiteral("Aurilo.previous"), QStringLiteral("Aurilo.starts")}));
        QVERIFY(!QFileInfo::exists(second));
    }

    void installFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("oldInPlace");    // else: there is no executable, as before
        QTest::addColumn<QStringList>("update"); // what "update" holds afterwards

        const QStringList older{QStringLiteral("Aurilo.previous")};
        // In "executable missing" there is no executable afterwards either, and the existing
        // previous file stays untouched.
        QTest::newRow("download missing") << "download missing" << true << older;
        QTest::newRow("executable missing") << "executable missing" << false << older;
        // With "update" being a plain file there are no entries to list; the test checks the
        // file's content instead.
        QTest::newRow("update is a file") << "update is a file" << true << QStringList{};
        // The swap happened, the marker could not be written: the old
        // program goes back, and with it the name Aurilo.previous.
        QTest::newRow("marker cannot be written")
            << "marker cannot be written" << true << QStringList{QStringLiteral("Aurilo.starts")};
    }
    void installFails()
    {
        QFETCH(QString, fault);
        QFETCH(bool, oldInPlace);
        QFETCH(QStringList, update);

        const QString download = m_downloads + QStringLiteral("/Aurilo.download");
        if (fault != QLatin1String("download missing"))
            QVERIFY(writeFile(download, kNewVersion));
        if (fault != QLatin1String("executable missing"))
            QVERIFY(writeFile(m_exe, kOldVersion, true));
        // With "executable missing" this is 0, and since oldInPlace is false it is never compared.
        const ino_t oldInode = inode(m_exe);
        if (fault == QLatin1String("update is a file")) {
            // A plain file where the update folder belongs, so nothing can be created inside it.
            QVERIFY(writeFile(m_update, "not a folder"));
        } else {
            QVERIFY(QDir().mkpath(m_update));
            // An older previous file, to show that a failed install does not overwrite it.
            QVERIFY(writeFile(previous(), "older"));
        }
        if (fault == QLatin1String("marker cannot be written"))
            QVERIFY(QDir().mkpath(marker() + QStringLiteral("/blocked")));

        // Every row fails; the checks below show what a failed install leaves behind.
        QCOMPARE(UpdateInstall::install(download, m_exe), Result::Failed);

        QCOMPARE(QFileInfo::exists(m_exe), oldInPlace);
        if (oldInPlace) {
            QCOMPARE(readAll(m_exe), kOldVersion);
            // Same inode: the old executable is back under its name, not rewritten as a copy.
            QCOMPARE(inode(m_exe), oldInode);
        }
        // The download is removed in every failing row too.
        QVERIFY(!QFileInfo::exists(download));
        if (fault == QLatin1String("update is a file")) {
            QCOMPARE(readAll(m_update), QByteArray("not a folder"));
        } else {
            QCOMPARE(entries(m_update), update);
            // Where the previous file is still listed it holds the older content, so nothing was
            // written over it.
            if (update.contains(QStringLiteral("Aurilo.previous")))
                QCOMPARE(readAll(previous()), QByteArray("older"));
        }
    }

    // Inside a mount namespace the program folder is bind-mounted read-only
    // (root writes anywhere else); the install runs in the probe there.
    void readOnlyFolderRefused_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("exeAfter");
        QTest::newRow("read-only")
            << true << QByteArray("writable=0 result=ReadOnlyFolder\n") << kOldVersion;
        QTest::newRow("writable") << false << QByteArray("writable=1 result=Installed\n")
                                  << kNewVersion;
    }
    void readOnlyFolderRefused()
    {
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, exeAfter);

        QProcess check;
        // unshare -m needs the right to create a mount namespace; without it the test is skipped
        // rather than failed.
        check.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
        if (!check.waitForFinished() || check.exitStatus() != QProcess::NormalExit ||
            check.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no mount namespace: ") + check.errorString() +
                             QString::fromLocal8Bit(check.readAllStandardError())));

        QVERIFY(writeFile(m_exe, kOldVersion, true));
        const QString download = m_downloads + QStringLiteral("/Aurilo.download");
        QVERIFY(writeFile(download, kNewVersion));

        // Positional parameters are $1 program folder, $2 "ro" or "rw", $3 probe, $4 download, $5
        // executable; the folder is bind-mounted onto itself so it can be remounted read-only, and
        // status 97 tells mount failures apart from the probe's own status.
        const QString script = QStringLiteral(
            "mount --bind \"$1\" \"$1\" || exit 97\n"
            "if [ \"$2\" = ro ]; then mount -o remount,bind,ro \"$1\" || exit 97; fi\n"
            "exec \"$3\" install \"$4\" \"$5\"\n");
        QProcess child;
        // The "sh" after the script becomes $0, so the remaining arguments start at $1.
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                     QStringLiteral("sh"), m_program,
                     readOnly ? QStringLiteral("ro") : QStringLiteral("rw"), kProbe, download,
                     m_exe});
        // exec hands the shell's process to the probe, so once mounting succeeded this exit code
        // is the probe's.
        QVERIFY(child.waitForFinished());
        const QByteArray errors = child.readAllStandardError();
        if (child.exitCode() == 97)
            QSKIP(qPrintable(QStringLiteral("cannot mount: ") + QString::fromLocal8Bit(errors)));
        QCOMPARE(child.exitCode(), 0);
        // The probe prints whether the folder tested writable and the install's result.
        QCOMPARE(child.readAllStandardOutput(), report);

        QCOMPARE(readAll(m_exe), exeAfter);
        QVERIFY(!QFileInfo::exists(download));
        // The read-only folder gets no update folder; the download lies outside the mounted folder
        // and is removed in both rows.
        QCOMPARE(QFileInfo::exists(m_update), !readOnly);
    }

    // The whole path: the probe installed as the new version over the old
    // script; it fails twice, and the third start is the old program,
    // executed in the same process with the same arguments.
    void thirdFailedStartRollsBack()
    {
        QVERIFY(writeFile(m_exe, kOldVersion, true));
        const QString download = m_downloads + QStringLiteral("/Aurilo.download");
        // Copying the probe keeps its execute bits, so the installed new version can be started.
        QVERIFY(QFile::copy(kProbe, download));
        QCOMPARE(UpdateInstall::install(download, m_exe), Result::Installed);
        // An argument with a blank shows that arguments reach the old version unsplit.
        const QStringList arguments{QStringLiteral("a b"), QStringLiteral("c")};

        // The first two starts fail before the main window; each raises the count and leaves the
        // probe as the executable.
        for (const char *count : {"1", "2"}) {
            QCOMPARE(run(m_exe, arguments).status, kDiedBeforeMainWindow);
            QCOMPARE(readAll(marker()), QByteArray(count));
            QCOMPARE(readAll(m_exe), m_probe);
            QVERIFY(!QFileInfo::exists(oldRan()));
        }

        // The third start rolls back: the old script runs in place of the probe.
        const Run third = run(m_exe, arguments);
        QCOMPARE(third.status, 0);
        // The pid of the started process shows the old version was executed within it, and the
        // lines after it show the arguments arrived unchanged.
        QCOMPARE(readAll(oldRan()),
                 QByteArray::number(third.pid) + "\n" + arguments.join(u'\n').toUtf8() + "\n");
        QCOMPARE(readAll(m_exe), kOldVersion);
        // The old script is the executable again, and both the previous file and the marker are
        // gone.
        QCOMPARE(entries(m_update), QStringList{});
    }

    void startSucceededEndsTheGuard()
    {
        // A marker holding 1, as after one failed start.
        QVERIFY(setUpNewVersion("1"));
        // With "shown" the probe reports a successful start, which removes the marker and so ends
        // the count.
        QCOMPARE(run(m_exe, {QStringLiteral("shown")}).status, 0);
        QVERIFY(!QFileInfo::exists(marker()));

        // kRollbackStart failing starts without a marker never roll back.
        for (int start = 0; start < UpdateInstall::kRollbackStart; ++start)
            QCOMPARE(run(m_exe, {}).status, kDiedBeforeMainWindow);
        QCOMPARE(readAll(m_exe), m_probe);
        // The previous file stays even after the guard has ended.
        QCOMPARE(entries(m_update), QStringList{QStringLiteral("Aurilo.previous")});
        QVERIFY(!QFileInfo::exists(oldRan()));
    }

    // One start with the marker's text; a null `after` means: rolled back.
    void markerText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("after");
        // A stored 0 becomes 1 after one failed start.
        QTest::newRow("0") << QByteArray("0") << QByteArray("1");
        QTest::newRow("1") << QByteArray("1") << QByteArray("2");
        // Blanks and a line end around the digits are accepted, so " 1\n" counts as 1 and becomes
        // 2.
        QTest::newRow("blanks around") << QByteArray(" 1\n") << QByteArray("2");
        // A stored count of 2 makes this the third start, which rolls back instead of counting.
        QTest::newRow("2: the third start") << QByteArray("2") << QByteArray();
        // Any count past the limit rolls back as well.
        QTest::newRow("beyond the limit") << QByteArray("7") << QByteArray();
        // Text that is not a plain count restarts the count: the start writes "1", as if the
        // marker had held 0.
        QTest::newRow("empty") << QByteArray("") << QByteArray("1");
        QTest::newRow("words") << QByteArray("two") << QByteArray("1");
        QTest::newRow("trailing junk") << QByteArray("2x") << QByteArray("1");
        QTest::newRow("negative") << QByteArray("-2") << QByteArray("1");
        // Leading zeros make the text unreadable, so "0002" restarts at 1 instead of rolling back.
        QTest::newRow("too many digits") << QByteArray("0002") << QByteArray("1");
        // Two raw bytes, one of them NUL; the explicit length keeps the NUL in the array.
        QTest::newRow("binary") << QByteArray("\x00\x02", 2) << QByteArray("1");
    }
    void markerText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, after);
        QVERIFY(setUpNewVersion(text));

        const Run start = run(m_exe, {QStringLiteral("x")});
        // A null `after` marks the rows that roll back to the old script.
        if (after.isNull()) {
            QCOMPARE(start.status, 0);
            QCOMPARE(readAll(oldRan()), QByteArray::number(start.pid) + "\nx\n");
            QCOMPARE(readAll(m_exe), kOldVersion);
            // After a rollback the update folder is empty.
            QCOMPARE(entries(m_update), QStringList{});
        } else {
            QCOMPARE(start.status, kDiedBeforeMainWindow);
            QCOMPARE(readAll(marker()), after);
            // Both files stay while the new version keeps counting.
            QCOMPARE(entries(m_update), QStringList({QStringLiteral("Aurilo.previous"),
                                                     QStringLiteral("Aurilo.starts")}));
        }
    }

    // Nothing to go back to: the new version runs on, and the marker goes,
    // since counting further could never change anything.
    void thirdStartWithoutPrevious()
    {
        // A count of 2, but no previous file to go back to.
        QVERIFY(setUpNewVersion("2", false));
        // The probe runs and fails as usual, since no previous version exists.
        QCOMPARE(run(m_exe, {}).status, kDiedBeforeMainWindow);
        QCOMPARE(readAll(m_exe), m_probe);
        // The marker is removed too, leaving the update folder empty.
        QCOMPARE(entries(m_update), QStringList{});
    }

    void noMarker_data()
    {
        QTest::addColumn<bool>("updateFolder");
        QTest::newRow("no update folder") << false;
        QTest::newRow("a previous, no marker") << true;
    }
    void noMarker()
    {
        QFETCH(bool, updateFolder);
        // Either the probe alone with no update folder, or an update folder with a previous file
        // but no marker.
        QVERIFY(updateFolder ? setUpNewVersion(QByteArray()) : copyExecutable(kProbe, m_exe));
        // Starts without a marker never count and never roll back, however many there are.
        for (int start = 0; start < UpdateInstall::kRollbackStart; ++start)
            QCOMPARE(run(m_exe, {}).status, kDiedBeforeMainWindow);
        QCOMPARE(readAll(m_exe), m_probe);
        // The guard creates no update folder where there was none.
        QCOMPARE(QFileInfo::exists(m_update), updateFolder);
        if (updateFolder)
            QCOMPARE(entries(m_update), QStringList{QStringLiteral("Aurilo.previous")});
    }

    // Every start pays for the guard: without a marker it is one stat().
    void noMarkerCostsOneStat()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QVERIFY(setUpNewVersion(QByteArray()));
        const QString trace = m_downloads + QStringLiteral("/trace");
        // A probe built with the address sanitizer cannot look for leaks
        // while strace traces it (the leak check itself needs ptrace).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Keeps any ASAN_OPTIONS already set; the split drops empty parts, so an unset variable
        // ends up as just "detect_leaks=0".
        QStringList asan =
            environment.value(QStringLiteral("ASAN_OPTIONS")).split(u':', Qt::SkipEmptyParts);
        asan.append(QStringLiteral("detect_leaks=0"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), asan.join(u':'));
        // -f follows child processes, -o writes the trace to a file, and -e limits it to calls
        // that take file names or descriptors.
        const Run start = run(strace,
                              {QStringLiteral("-f"), QStringLiteral("-o"), trace,
                               QStringLiteral("-e"), QStringLiteral("trace=%file,%desc"), m_exe},
                              environment);
        QCOMPARE(start.status, kDiedBeforeMainWindow);

        QStringList touched; // calls that name the program folder
        const QString log = QString::fromLocal8Bit(readAll(trace));
        // Confirms strace actually traced the probe's start.
        QVERIFY(log.contains(QStringLiteral("execve(")));
        for (const QString &line : log.split(u'\n')) {
            // execve lines name the executable itself and readlink lines are left out too; every
            // remaining line is an access to the program folder.
            if (line.contains(m_program) && !line.contains(QStringLiteral("execve(")) &&
                !line.contains(QStringLiteral("readlink")))
                touched.append(line);
        }
        // Exactly one such call.
        QCOMPARE(touched.size(), 1);
        // The closing quote after the marker path rules out a longer name that merely starts with
        // it.
        QVERIFY2(touched.at(0).contains(QStringLiteral("stat")) &&
                     touched.at(0).contains(marker() + u'"'),
                 qPrintable(touched.at(0)));
    }

    void currentExecutable_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("in place") << false;
        QTest::newRow("renamed over while running") << true; // "/proc/self/exe (deleted)"
    }
    void currentExecutable()
    {
        QFETCH(bool, replaced);
        // In the test process itself the function agrees with Qt's path of the application.
        QCOMPARE(UpdateInstall::currentExecutable(), QCoreApplication::applicationFilePath());

        QVERIFY(copyExecutable(kProbe, m_exe));
        // With "self" the probe prints the result of currentExecutable on its standard output.
        QStringList arguments{QStringLiteral("self")};
        if (replaced) {
            const QString replacement = m_program + QStringLiteral("/replacement");
            QVERIFY(QFile::copy(kProbe, replacement));
            // In the replaced row the probe also gets the path of a second copy of itself.
            arguments.append(replacement);
        }
        const Run self = run(m_exe, arguments);
        QCOMPARE(self.status, 0);
        // In both rows the printed path is the executable's name, without the " (deleted)" suffix
        // the kernel shows for a replaced file.
        QCOMPARE(self.out, m_exe.toLocal8Bit() + "\n");
    }

    void launch_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("started");
        QTest::newRow("a program") << "Aurilo" << true;
        QTest::newRow("missing") << "Missing" << false;
        QTest::newRow("not executable") << "Plain" << false;
    }
    void launch()
    {
        QFETCH(QString, program);
        QFETCH(bool, started);
        // The script writes its working directory, resolved with pwd -P, and then each argument on
        // its own line into "out" beside itself.
        const QByteArray body = "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > \"${0%/*}/out\"\n";
        QVERIFY(writeFile(m_exe, body, true));
        // The same script without execute bits.
        QVERIFY(writeFile(m_program + QStringLiteral("/Plain"), body));
        // The test's own folder must differ from the program folder, or the first line could not
        // show where launch started the program.
        QVERIFY(QDir::current().canonicalPath() != m_program);

        const QString out = m_program + QStringLiteral("/out");
        // launch returns whether the program started; "Missing" does not exist and "Plain" is not
        // executable.
        QCOMPARE(UpdateInstall::launch(m_program + u'/' + program, {QStringLiteral("a b")}),
                 started);
        if (started) {
            // launch returns without waiting, so the test polls until both lines have arrived.
            QTRY_VERIFY(readAll(out).endsWith('\n') && readAll(out).count('\n') == 2);
            // The working directory is the program folder, and "a b" arrives as one argument.
            QCOMPARE(readAll(out), m_program.toLocal8Bit() + "\na b\n");
        } else {
            // No start, no output file.
            QVERIFY(!QFileInfo::exists(out));
        }
    }
};

// A QCoreApplication without GUI is enough, and applicationFilePath in currentExecutable needs one
// to exist.
QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
