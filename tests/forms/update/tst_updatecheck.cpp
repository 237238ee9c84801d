// The program-update check five seconds after the start, against the real
// aurilo-httpd: what the site's answer asks the listener and what it leaves in
// Update.dll.
#include "formtestmain.h"

#include "ansicodec.h"
#include "appversion.h"
#include "dialogrecorder.h"
#include "flashfrm.h"
#include "formmain.h"
#include "httprequest.h"
#include "httpserver.h"
#include "networkstate.h"
#include "programfolder.h"
#include "quendasz.h"
#include "quendaupdatefm.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QByteArray descriptor(const QString &version, const QByteArray &padding = QByteArray())
{
    return padding +
           Ansi::encode(QStringLiteral("[Main]\r\nVersion=%1\r\nUrl=http://127.0.0.1/soft/"
                                       "Aurilo\r\nQzUpdate=1\r\nBeeName=Aurilo\r\n")
                            .arg(version));
}

const QString kQuestion = QStringLiteral("发现新版本！是否更新？");
// What Update.dll held before the check.
const QByteArray kKept = "[Main]\r\nVersion=0.9.9\r\nUrl=http://127.0.0.1/old-and-long-address\r\n"
                         "QzUpdate=0\r\nBeeName=Aurilo-with-a-long-name\r\n";

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_site;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;

    // A main window whose settings tick (or not) the update check, on a
    // program folder that holds kKept as Update.dll.
    std::unique_ptr<FormMain> mainWindow(const QString &baseSuffix, bool ticked)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        writeFile(m_folder->filePath("Server.ini"), QStringLiteral("[Server]\r\nBaseUrl=%1%2\r\n")
                                                        .arg(m_server->url(QString()), baseSuffix)
                                                        .toLatin1());
        writeFile(m_folder->filePath("Update.dll"), kKept);
        writeFile(m_folder->filePath("Config.dll"),
                  Ansi::encode(QStringLiteral("[用户设置]\r\n版本自动更新=%1\r\n开启启动=0\r\n"
                                              "欢迎动画=0\r\n自检测=0\r\n增加音量=0\r\n"
                                              "减少音量=0\r\n禁音=0\r\n")
                                   .arg(ticked ? 1 : 0)));
        ProgramFolder::setPath(m_folder->path());
        return std::make_unique<FormMain>();
    }

    static bool checkOver(const FormMain &main) { return !main.XMLSL || !main.XMLSL->isRunning(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.isValid());
        NetworkState::setProbe([] { return true; });
        QCOMPARE(AppVersion::text(), QStringLiteral("1.0.1"));
        m_server = std::make_unique<HttpServer>(m_site.path());
        QVERIFY2(m_server->isRunning(), "aurilo-httpd did not start");
    }

    void cleanup()
    {
        delete QuendaUpdateFm::existing();
        delete QuendaSz::existing();
        delete FlashFrm::existing();
        ProgramFolder::setPath(QString());
        m_folder.reset();
    }

    void cleanupTestCase() { m_server.reset(); }

    // The check starts on its own five seconds after the start, and only once.
    void timerRunsTheCheckOnce()
    {
        writeFile(m_site.filePath("soft/Update.txt"), descriptor(QStringLiteral("1.0.1")));
        auto main = mainWindow(QString(), true);
        QCOMPARE(main->Timer3->interval(), 5000);
        DialogRecorder dialogs;
        QSignalSpy sent(main->Timer3, &QTimer::timeout);
        main->Timer3->start();
        QVERIFY(sent.wait(10000));
        QVERIFY(!main->Timer3->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->statuses("/soft/Update.txt").size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(checkOver(*main), 10000);
        QCOMPARE(readFile(m_folder->filePath("Update.dll")), descriptor(QStringLiteral("1.0.1")));
        QVERIFY(dialogs.texts().isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("baseSuffix"); // a fault of the server, or none
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QByteArray>("updateDll");

        const QByteArray newer = descriptor(QStringLiteral("1.0.2"));
        const QByteArray same = descriptor(QStringLiteral("1.0.1"));
        const QByteArray errorPage = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        QTest::newRow("newer version asks") << "" << newer << true << newer;
        QTest::newRow("same version asks nothing") << "" << same << false << same;
        QTest::newRow("the file version is no version text")
            << "" << descriptor(QStringLiteral("1.0.0.1")) << true
            << descriptor(QStringLiteral("1.0.0.1"));
        QTest::newRow("404") << "/_fault/404" << newer << false << kKept;
        QTest::newRow("500") << "/_fault/500" << newer << false << kKept;
        QTest::newRow("error page with 200") << "" << errorPage << false << kKept;
        QTest::newRow("empty version") << "" << descriptor(QString()) << false << kKept;
        QTest::newRow("truncated body") << "/_fault/truncate" << newer << false << kKept;
        QTest::newRow("connection reset") << "/_fault/reset" << newer << false << kKept;
        QTest::newRow("no Content-Length still asks")
            << "/_fault/nolength" << newer << true << newer;
        QTest::newRow("a shorter descriptor leaves nothing of the longer")
            << "" << QByteArray("[Main]\nVersion=2\n") << true << QByteArray("[Main]\nVersion=2\n");
    }

    void answers()
    {
        QFETCH(QString, baseSuffix);
        QFETCH(QByteArray, served);
        QFETCH(bool, asked);
        QFETCH(QByteArray, updateDll);

        writeFile(m_site.filePath("soft/Update.txt"), served);
        auto main = mainWindow(baseSuffix, true);
        DialogRecorder dialogs({Dialogs::Answer::No});
        main->Timer3_Timer();
        QVERIFY(main->XMLSL);
        QTRY_VERIFY_WITH_TIMEOUT(checkOver(*main), 20000);

        QCOMPARE(dialogs.texts(), asked ? QStringList{kQuestion} : QStringList{});
        if (asked) {
            const Dialogs::Request &request = dialogs.requests().constFirst();
            QCOMPARE(request.buttons, Dialogs::Buttons::YesNo);
            QCOMPARE(request.icon, Dialogs::Icon::None);
        }
        QCOMPARE(readFile(m_folder->filePath("Update.dll")), updateDll);
        // No leaves everything as it was: no updater.
        QVERIFY(!QuendaUpdateFm::existing() || QuendaUpdateFm::existing()->isHidden());
        // Nothing is left beside Update.dll.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files),
                 (QStringList{"Config.dll", "Server.ini", "Update.dll"}));
    }

    void yesOpensTheUpdater()
    {
        writeFile(m_site.filePath("soft/Update.txt"), descriptor(QStringLiteral("1.0.2")));
        auto main = mainWindow(QString(), true);
        DialogRecorder dialogs({Dialogs::Answer::Yes});
        main->Timer3_Timer();
        QTRY_VERIFY_WITH_TIMEOUT(
            QuendaUpdateFm::existing() && QuendaUpdateFm::existing()->isVisible(), 20000);
        QCOMPARE(dialogs.texts(), QStringList{kQuestion});
        // The updater answers its own close question; let it go.
        QuendaUpdateFm::existing()->hide();
    }

    void untickedSendsNothing()
    {
        writeFile(m_site.filePath("soft/Update.txt"), descriptor(QStringLiteral("1.0.2")));
        auto main = mainWindow(QStringLiteral("/unticked"), false);
        QVERIFY(!QuendaSz::get().版本自动更新->isChecked());
        DialogRecorder dialogs;
        main->Timer3->start();
        main->Timer3_Timer();
        QVERIFY(!main->Timer3->isActive());
        // No request object, so nothing was sent.
        QVERIFY(!main->XMLSL);
        QVERIFY(m_server->statuses("/unticked/soft/Update.txt").isEmpty());
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(readFile(m_folder->filePath("Update.dll")), kKept);
    }

    // Without a Content-Length the footer grows by one sign of the cycle for
    // every piece that arrives.
    void footerCycleWithoutLength()
    {
        // Trickled in pieces of a few kilobytes.
        QByteArray padding;
        for (int i = 0; i < 300; ++i)
            padding += "; ............................................................\r\n";
        writeFile(m_site.filePath("soft/Update.txt"), descriptor(QStringLiteral("1.0.1"), padding));
        auto main = mainWindow(QStringLiteral("/_fault/slownolength"), true);
        DialogRecorder dialogs;
        QLabel *footer = FlashFrm::get().lblMsg;
        footer->setText(QStringLiteral("广告"));
        main->Timer3_Timer();
        QSignalSpy pieces(main->XMLSL, &HttpRequest::OnResponseDataAvailable);
        QTRY_VERIFY_WITH_TIMEOUT(checkOver(*main), 20000);
        QVERIFY(pieces.size() > 1);
        const QString cycle = QStringLiteral("／＼－");
        QString expected = QStringLiteral("广告");
        for (int i = 0; i < pieces.size(); ++i)
            expected += cycle.at(i % 3);
        QCOMPARE(footer->text(), expected);
        QVERIFY(dialogs.texts().isEmpty());

        // With a length nothing is shown.
        main.reset();
        footer->setText(QStringLiteral("广告"));
        auto withLength = mainWindow(QString(), true);
        withLength->Timer3_Timer();
        QTRY_VERIFY_WITH_TIMEOUT(checkOver(*withLength), 20000);
        QCOMPARE(footer->text(), QStringLiteral("广告"));
    }
};

AURILO_FORM_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
