// The catalog's version check and install as files of the program folder.
#include "ansicodec.h"
#include "catalogupdate.h"
#include "dialogrecorder.h"
#include "gameversiondb.h"
#include "programfolder.h"
#include "quotes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a version file as UTF-8 XML with the version and the update address inside root/data. The
// test later reads the version back through the /root/data/version path, so both must stay in that
// element.
QByteArray versionXml(const QString &version, const QString &address)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><data><version>%1"
                          "</version><updateurl>%2</updateurl></data></root>")
        .arg(version, address)
        .toUtf8();
}

// One category holding one entry, passed through Ansi::encode so the file holds the catalog's byte
// form rather than UTF-8. The category name is a parameter so an old and a new catalog differ byte
// for byte.
QByteArray catalogBytes(const QString &category)
{
    return Ansi::encode(
        Q("<root><category name='%1'><data id='1' title='静夜思'/></category></root>")
            .arg(category));
}

// True only when the file opened and every byte went out; callers wrap it in QVERIFY so a failed
// setup ends the row instead of testing a half-written folder.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A program folder, and a scratch folder for the downloads.
class Folders
{
public:
    // Both temporary directories must exist or qFatal stops the whole run. ProgramFolder is then
    // pointed at the program directory, so the catalog files that CatalogUpdate names resolve
    // inside it.
    Folders()
    {
        if (!m_program.isValid() || !m_downloads.isValid())
            qFatal("no temporary folder");
        ProgramFolder::setPath(m_program.path());
    }
    // Resets ProgramFolder to an empty path in the destructor body, which runs before the
    // QTemporaryDir members are destroyed and their directories removed.
    ~Folders() { ProgramFolder::setPath(QString()); }

    QString file(const QString &name) const { return m_program.filePath(name); }
    QString download(const QString &name) const { return m_downloads.filePath(name); }
    // Regular files only, sorted by name; the installCatalog comparisons against a QStringList
    // rely on that order.
    QStringList files() const { return QDir(m_program.path()).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_program;
    QTemporaryDir m_downloads;
};

} // namespace

class TestCatalogUpdate : public QObject
{
    Q_OBJECT

private slots:
    void versionArrived_data()
    {
        QTest::addColumn<bool>("catalog");  // LDsend.Dll held
        QTest::addColumn<QString>("held");  // VerTmp.Dll's version, "-" for no file
        QTest::addColumn<QString>("sent");  // the site's version
        QTest::addColumn<bool>("download"); // the catalog is fetched
        QTest::addColumn<QString>("heldAfter");
        QTest::addColumn<bool>("fetchedKept"); // VerSionIng.Dll stays for the install
        // With no catalog held, a download is chosen even when the versions match, and the fetched
        // file is kept as VerSionIng.Dll for the install.
        QTest::newRow("no catalog: fetched whatever the versions") << false << "12"
                                                                   << "12" << true << "12" << true;
        // No held version file but a catalog present: no download, and the site's file becomes the
        // held one, so its version "13" is read back afterwards.
        QTest::newRow("a catalog of unknown version: taken as the site's")
            << true << "-"
            << "13" << false << "13" << false;
        QTest::newRow("the same version") << true << "12"
                                          << "12" << false << "12" << false;
        // " 12 " counts as the same version as "12", so nothing is fetched. The held file still
        // ends up with the site's text, which is why " 12 " is read back.
        QTest::newRow("the same number, written otherwise") << true << "12"
                                                            << " 12 " << false << " 12 " << false;
        // Whenever a download is chosen, the held version stays the old one; VerSionIng.Dll keeps
        // the new version until the install.
        QTest::newRow("a newer version") << true << "12"
                                         << "13" << true << "12" << true;
        // Any difference counts: the site went back to an older catalog.
        QTest::newRow("an older version") << true << "12"
                                          << "11" << true << "12" << true;
    }

    // Lays out the program folder for a row, hands VersionArrived the downloaded version file, and
    // then checks the choice made, what VerTmp.Dll holds, and whether VerSionIng.Dll remains.
    void versionArrived()
    {
        QFETCH(bool, catalog);
        QFETCH(QString, held);
        QFETCH(QString, sent);
        QFETCH(bool, download);
        QFETCH(QString, heldAfter);
        QFETCH(bool, fetchedKept);
        Folders folders;
        DialogRecorder dialogs;
        if (catalog)
            QVERIFY(write(folders.file(QStringLiteral("LDsend.Dll")), catalogBytes(u"唐诗"_qs)));
        if (held != u"-")
            QVERIFY(write(folders.file(QStringLiteral("VerTmp.Dll")),
                          versionXml(held, QStringLiteral("http://h/old.xml"))));
        const QString downloaded = folders.download(QStringLiteral("version.tmp"));
        QVERIFY(write(downloaded, versionXml(sent, QStringLiteral("http://h/new.xml"))));

        const CatalogUpdate::Next next = CatalogUpdate::VersionArrived(downloaded);
        QCOMPARE(next == CatalogUpdate::Next::DownloadCatalog, download);
        // VersionArrived consumes the downloaded file in every row, whatever it decides.
        QVERIFY(!QFile::exists(downloaded));
        // The expected value is empty only when neither a held version file nor a catalog was
        // written; otherwise it is the row's heldAfter.
        QCOMPARE(GameVerSionDb::ReadXmlValue(CatalogUpdate::heldVersionFile(),
                                             QStringLiteral("/root/data/version")),
                 held == u"-" && !catalog ? QString() : heldAfter);
        QCOMPARE(QFile::exists(folders.file(QStringLiteral("VerSionIng.Dll"))), fetchedKept);
        // A download goes to the address of the version file just fetched.
        if (download)
            QCOMPARE(CatalogUpdate::CatalogAddress(),
                     std::optional<QString>(u"http://h/new.xml"_qs));
        // No row may raise a dialog; DialogRecorder collects any request made.
        QVERIFY(dialogs.requests().isEmpty());
    }

    void catalogAddress_data()
    {
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("held");
        QTest::addColumn<std::optional<QString>>("address");
        // The fetched VerSionIng.Dll takes precedence over the held VerTmp.Dll when both exist.
        QTest::newRow("the fetched version file's first")
            << true << true << std::optional<QString>(u"http://h/new.xml"_qs);
        QTest::newRow("else the held one's")
            << false << true << std::optional<QString>(u"http://h/old.xml"_qs);
        // With neither file present, CatalogAddress gives an empty optional rather than an empty
        // string.
        QTest::newRow("no version file at all") << false << false << std::optional<QString>();
    }

    void catalogAddress()
    {
        QFETCH(bool, fetched);
        QFETCH(bool, held);
        QFETCH(std::optional<QString>, address);
        Folders folders;
        if (fetched)
            QVERIFY(write(folders.file(QStringLiteral("VerSionIng.Dll")),
                          versionXml(u"13"_qs, u"http://h/new.xml"_qs)));
        if (held)
            QVERIFY(write(folders.file(QStringLiteral("vertmp.dll")), // names compare without case
                          versionXml(u"12"_qs, u"http://h/old.xml"_qs)));
        QCOMPARE(CatalogUpdate::CatalogAddress(), address);
    }

    // Only a file that reads as a catalog replaces the one held.
    void installCatalog_data()
    {
        QTest::addColumn<QByteArray>("downloaded");
        QTest::addColumn<bool>("installed");
        QTest::newRow("a catalog") << catalogBytes(u"宋词"_qs) << true;
        QTest::newRow("an error page") << QByteArray("<html><body>404</body></html>") << false;
        // XML cut off before any category tag is not taken as a catalog.
        QTest::newRow("cut before its first category")
            << QByteArray("<?xml version='1.0'?><ro") << false;
        // An empty download is rejected as well.
        QTest::newRow("empty") << QByteArray() << false;
    }

    void installCatalog()
    {
        QFETCH(QByteArray, downloaded);
        QFETCH(bool, installed);
        // Starts from an old catalog at held version 12 and a fetched version file at 13, as
        // VersionArrived leaves them when it chooses a download.
        Folders folders;
        const QByteArray old = catalogBytes(u"唐诗"_qs);
        QVERIFY(write(folders.file(QStringLiteral("LDsend.Dll")), old));
        QVERIFY(write(folders.file(QStringLiteral("VerTmp.Dll")), versionXml(u"12"_qs, u"a"_qs)));
        QVERIFY(
            write(folders.file(QStringLiteral("VerSionIng.Dll")), versionXml(u"13"_qs, u"b"_qs)));
        const QString download = folders.download(QStringLiteral("catalog.tmp"));
        QVERIFY(write(download, downloaded));

        QCOMPARE(CatalogUpdate::InstallCatalog(download), installed);
        // The downloaded file is removed whether or not it was installed.
        QVERIFY(!QFile::exists(download));
        QCOMPARE(read(folders.file(QStringLiteral("LDsend.Dll"))), installed ? downloaded : old);
        if (installed) {
            // The new catalog's version is now the held one.
            QCOMPARE(read(folders.file(QStringLiteral("VerTmp.Dll"))),
                     versionXml(u"13"_qs, u"b"_qs));
            // After an install, VerSionIng.Dll is gone and only the catalog and the held version
            // file remain.
            QCOMPARE(folders.files(), (QStringList{"LDsend.Dll", "VerTmp.Dll"}));
        } else {
            // A rejected file leaves both the old catalog and the held version untouched.
            QCOMPARE(read(folders.file(QStringLiteral("VerTmp.Dll"))),
                     versionXml(u"12"_qs, u"a"_qs));
            // The next start asks again.
            CatalogUpdate::DropFetchedVersion();
            // The check that only two files remain comes after DropFetchedVersion has been called.
            QCOMPARE(folders.files(), (QStringList{"LDsend.Dll", "VerTmp.Dll"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogUpdate)
#include "tst_catalogupdate.moc"
