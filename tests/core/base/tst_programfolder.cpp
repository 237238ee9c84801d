// Where the program keeps its data files: beside the executable in a portable
// folder, in the user's data folder where the executable's folder cannot be
// written; and where Server.ini comes from.
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void portableFolderKeepsItsData()
    {
        const QString executable = m_dir.filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(executable));
        const QString data = m_dir.filePath(QStringLiteral("data-unused/Aurilo"));
        QCOMPARE(ProgramFolder::choose(executable, data), executable);
        // The probe leaves nothing behind, and nothing is made for the data.
        QCOMPARE(QDir(executable).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QVERIFY(!QFileInfo::exists(data));
    }

    // A folder where no file can be made (read-only, or not there at all):
    // the user's data folder, made when missing. The real read-only case of
    // an installed program is in the package's end-to-end test.
    void unwritableFolderSendsTheDataToTheUser()
    {
        const QString executable = m_dir.filePath(QStringLiteral("no such folder"));
        const QString data = m_dir.filePath(QStringLiteral("home/.local/share/Aurilo"));
        QCOMPARE(ProgramFolder::choose(executable, data), data);
        QVERIFY(QFileInfo(data).isDir());
        QVERIFY(!QFileInfo::exists(executable));
    }

    void dataFilesFollowTheFolder()
    {
        ProgramFolder::setPath(m_dir.path());
        QCOMPARE(ProgramFolder::path(), m_dir.path());
        QCOMPARE(ProgramFolder::file(QStringLiteral("Config.dll")),
                 m_dir.filePath(QStringLiteral("Config.dll")));
        QVERIFY(ProgramFolder::isPortable());
        // A portable folder's Server.ini is its own, there or not.
        QCOMPARE(ProgramFolder::configurationFile(QStringLiteral("Server.ini")),
                 m_dir.filePath(QStringLiteral("Server.ini")));
        ProgramFolder::setPath(QString());
    }

    void installedDataBesideTheExecutable()
    {
        // bin/ and share/aurilo/ of one prefix.
        const QDir bin(QCoreApplication::applicationDirPath());
        QCOMPARE(ProgramFolder::installedDataFolder(),
                 QDir::cleanPath(bin.filePath(QStringLiteral("../share/aurilo"))));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
