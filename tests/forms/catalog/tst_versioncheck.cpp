// The catalog version check at start-up, against the real aurilo-httpd.
#include "formtestmain.h"

#include "ansicodec.h"
#include "buttonex.h"
#include "dialogrecorder.h"
#include "download.h"
#include "flashfrm.h"
#include "formmain.h"
#include "gameversiondb.h"
#include "httpserver.h"
#include "listboxex.h"
#include "networkstate.h"
#include "programfolder.h"
#include "quendasz.h"
#include "quotes.h"
#include "testfiles.h"
#include "textnumber.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray versionXml(const QString &version, const QString &updateUrl)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><data><version>%1"
                          "</version><updateurl>%2</updateurl></data></root>")
        .arg(version, updateUrl)
        .toUtf8();
}

QByteArray catalog(const char *category)
{
    return Ansi::encode(
        Q("<root><category name='%1'><data id='1' title='静夜思'/></category></root>")
            .arg(QString::fromUtf8(category)));
}

const QString kNoCatalog = QStringLiteral("列表数据下载失败，下次启动本程序时将重新下载。");

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_site;
    std::unique_ptr<HttpServer> m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.isValid());
        // The served catalog's category is named 新目录 and the local one 旧目录, so the first list
        // entry afterwards tells which catalog the form ended up with.
        writeFile(m_site.filePath("flashxmlfile/LDsend.txt"), catalog("新目录"));
        // An HTML page with no catalog in it, which one row gives as the update address to check
        // that such a body is not taken as a catalog.
        writeFile(m_site.filePath("error.html"), "<html><body>502 Bad Gateway</body></html>");
        m_server = std::make_unique<HttpServer>(m_site.path());
        QVERIFY2(m_server->isRunning(), "aurilo-httpd did not start");
        // The network probe always reports online, so the start-up check runs in every row.
        NetworkState::setProbe([] { return true; });
    }

    void cleanupTestCase() { m_server.reset(); }

    void decisions_data()
    {
        QTest::addColumn<QString>("serverVersion");
        QTest::addColumn<QString>("localVersion"); // "-" : no VerTmp.Dll
        QTest::addColumn<bool>("haveCatalog");
        QTest::addColumn<QString>("catalogPath");
        QTest::addColumn<QString>("shown");    // first category afterwards
        QTest::addColumn<int>("versionAfter"); // number in VerTmp.Dll, -1: none
        QTest::addColumn<QStringList>("messages");
        // The catalog that initTestCase put on the server; the rows that use it expect the
        // download to succeed.
        const QString good = QStringLiteral("/flashxmlfile/LDsend.txt");
        QTest::newRow("same version") << "7"
                                      << "7" << true << good << "旧目录" << 7 << QStringList{};
        QTest::newRow("server newer") << "8"
                                      << "7" << true << good << "新目录" << 8 << QStringList{};
        // The row expects any difference between the two versions to bring the new catalog, even
        // when the server's number is lower.
        QTest::newRow("server older counts too")
            << "5"
            << "7" << true << good << "新目录" << 5 << QStringList{};
        QTest::newRow("blanks do not differ")
            << "12"
            << " 12 " << true << good << "旧目录" << 12 << QStringList{};
        // The row expects no download, so a server version of 1.5 counts as equal to a local 2.
        QTest::newRow("1.5 rounds to 2") << "1.5"
                                         << "2" << true << good << "旧目录" << 2 << QStringList{};
        // With a catalog but no VerTmp.Dll, the row expects no download, and the server's version
        // 9 is then written as the local one.
        QTest::newRow("no VerTmp.Dll: the catalog held is taken as current")
            << "9"
            << "-" << true << good << "旧目录" << 9 << QStringList{};
        QTest::newRow("no catalog: downloaded whatever the versions")
            << "7"
            << "7" << false << good << "新目录" << 7 << QStringList{};
        QTest::newRow("first start") << "3"
                                     << "-" << false << good << "新目录" << 3 << QStringList{};
        // The row expects a failed or invalid download to leave the old list and local version 7
        // in place, with no message.
        QTest::newRow("failed download keeps old catalog and version")
            << "8"
            << "7" << true << "/_fault/404/flashxmlfile/LDsend.txt"
            << "旧目录" << 7 << QStringList{};
        QTest::newRow("truncated download")
            << "8"
            << "7" << true << "/_fault/truncate/flashxmlfile/LDsend.txt"
            << "旧目录" << 7 << QStringList{};
        QTest::newRow("error page is no catalog") << "8"
                                                  << "7" << true << "/error.html"
                                                  << "旧目录" << 7 << QStringList{};
        // With no catalog to fall back on, the list stays empty, no VerTmp.Dll is written (-1) and
        // exactly one message is shown.
        QTest::newRow("first start, download fails")
            << "3"
            << "-" << false << "/_fault/500/flashxmlfile/LDsend.txt"
            << "" << -1 << QStringList{kNoCatalog};
        // "raw:" gives the version file's update address as it stands.
        QTest::newRow("first start, no update address: one message")
            << "3"
            << "-" << false << "raw:"
            << "" << -1 << QStringList{kNoCatalog};
        QTest::newRow("first start, update address unusable: one message")
            << "3"
            << "-" << false << "raw:ftp:/nowhere"
            << "" << -1 << QStringList{kNoCatalog};
    }

    void decisions()
    {
        QFETCH(QString, serverVersion);
        QFETCH(QString, localVersion);
        QFETCH(bool, haveCatalog);
        QFETCH(QString, catalogPath);
        QFETCH(QString, shown);
        QFETCH(int, versionAfter);
        QFETCH(QStringList, messages);

        const QString versionFile = m_site.filePath("flashxmlfile/version.xml");
        // A "raw:" path is written with its prefix stripped, so "raw:" gives an empty update
        // address and "raw:ftp:/nowhere" gives "ftp:/nowhere". Any other path becomes an absolute
        // URL on the test server.
        const QString updateUrl =
            catalogPath.startsWith(u"raw:") ? catalogPath.mid(4) : m_server->url(catalogPath);
        writeFile(versionFile, versionXml(serverVersion, updateUrl));
        // Each row's file is newer than the last one fetched, by more than the
        // one-second grain of Last-Modified, so no cached copy stands in for it.
        static int row = 0;
        QFile touched(versionFile);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // The static counter pushes each row further ahead: row 1 is 10 s ahead of now, row 2 is
        // 20 s ahead, so every row's time passes the last one even across the one-second grain.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10 * ++row),
                                    QFileDevice::FileModificationTime));
        touched.close();
        // Each row gets a fresh program folder, so no file from an earlier row changes the
        // decision.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Server.ini points BaseUrl at the test server's root, with CRLF line ends.
        writeFile(
            folder.filePath("Server.ini"),
            QStringLiteral("[Server]\r\nBaseUrl=%1\r\n").arg(m_server->url(QString())).toLatin1());
        if (haveCatalog)
            writeFile(folder.filePath("LDsend.Dll"), catalog("旧目录"));
        // The local version file reuses the same XML shape; its update address is never fetched,
        // so any text will do.
        if (localVersion != u"-")
            writeFile(folder.filePath("VerTmp.Dll"), versionXml(localVersion, QStringLiteral("x")));
        ProgramFolder::setPath(folder.path());

        // "Yes" to the first-start question, if it comes.
        DialogRecorder dialogs({Dialogs::Answer::Yes});
        // The form is built only after the program folder is set, so Form_Load reads this row's
        // files.
        auto main = std::make_unique<FormMain>();
        QVERIFY(main->Form_Load());
        // The check is over when neither download runs any more.
        QVERIFY(QTest::qWaitFor(
            [&] { return !main->VerDown->isReading() && !main->UpdateSLing->isReading(); }, 30000));
        // A short pause after both downloads stop, so that events still queued can run before the
        // checks.
        QTest::qWait(50);

        // An empty list compares as an empty string, which is what the failing first-start rows
        // expect.
        QCOMPARE(main->List1->ListCount() > 0 ? main->List1->List(0) : QString(), shown);
        const bool hasVersion = QFileInfo::exists(folder.filePath("VerTmp.Dll"));
        // With no VerTmp.Dll the value is -1; otherwise it is the version text as a number, or 0
        // if it does not parse.
        QCOMPARE(hasVersion
                     ? TextNumber::toInt32OrZero(GameVerSionDb::ReadXmlValue(
                           folder.filePath("VerTmp.Dll"), QStringLiteral("/root/data/version")))
                     : -1,
                 versionAfter);
        QVERIFY(!QFileInfo::exists(folder.filePath("VerSionIng.Dll")));
        QStringList shownMessages = dialogs.texts();
        // The first-start question is answered by the recorder and comes up only in some rows, so
        // it is removed first; only the other messages must match the row exactly.
        shownMessages.removeAll(QStringLiteral("本地的数据缓存文件不存在，需要重新到服务器上面下载"
                                               "数据缓存文件，这个等待的时间可能较长，是否继续？"));
        QCOMPARE(shownMessages, messages);
        // Whatever happened, the lists are usable again.
        QVERIFY(main->JZSJ->isHidden());
        // The lists are checked as enabled in every row, whether the check succeeded or failed.
        QVERIFY(main->YxList->isEnabled() && main->ScList->isEnabled() &&
                main->SbpLAY->isEnabled());
        // No temporary download is left behind in the program folder.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files);
        // A file ending in .new or .part would be a download left behind; its name is reported if
        // one is found.
        for (const QString &file : left)
            QVERIFY2(!file.endsWith(u".new") && !file.endsWith(u".part"), qPrintable(file));
        // The form and the two windows it may have created are destroyed, and the folder path is
        // cleared, so the next row starts from nothing.
        main.reset();
        delete QuendaSz::existing();
        delete FlashFrm::existing();
        ProgramFolder::setPath(QString());
    }
};

AURILO_FORM_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
