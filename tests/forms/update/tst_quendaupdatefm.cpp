// The updater window against the real aurilo-httpd: its log, the retry, the
// close question, and the download that runs only when the site signed it.
#include "formtestmain.h"

#include "ansicodec.h"
#include "appversion.h"
#include "contentserver.h"
#include "dialogrecorder.h"
#include "download.h"
#include "formmain.h"
#include "httprequest.h"
#include "httpserver.h"
#include "modsl.h"
#include "programfolder.h"
#include "quendaupdatefm.h"
#include "testfiles.h"
#include "tray.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kReadMs = 20000; // a read and its three seconds of waits

QByteArray descriptor(const QString &version, const QString &url, const QString &qz,
                      const QString &beeName = QStringLiteral("Aurilo"))
{
    QString text = QStringLiteral("[Main]\r\nVersion=%1\r\nUrl= %2 \r\n").arg(version, url);
    if (qz != u"-")
        text += QStringLiteral("QzUpdate=%1\r\n").arg(qz);
    text += QStringLiteral("BeeName=%1\r\n").arg(beeName);
    return Ansi::encode(text);
}

// The log's lines with the stamps checked and taken off: "* " marks a
// stamped line.
QStringList unstamped(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const qsizetype gap = line.indexOf(QStringLiteral("    "));
        const QTime time =
            gap > 0 ? QLocale::system().toTime(line.left(gap), QLocale::ShortFormat) : QTime();
        out.append(time.isValid() ? QStringLiteral("* ") + line.mid(gap + 4) : line);
    }
    return out;
}

const QStringList kReadLog = {
    QStringLiteral("* 开始读取网络版本！"),
    QStringLiteral("* 开始写入数据，正在进行写入初始化！"),
    QStringLiteral("* 初始化完毕，开始写入！"),
    QStringLiteral("* 写入网络版本数据完毕，开始读取对比！"),
    QStringLiteral("当前程序版本号：1.0.1"),
    QStringLiteral("网络最新版本号：1.0.2"),
    QStringLiteral("* 查询该版本是否重要更新中......"),
};
const QString kImportant = QStringLiteral("* 该版本有重要更新内容，建议您立即更新到该版本！");
const QString kNotImportant =
    QStringLiteral("* 该版本并非重要更新，您可以选择不更新到该最新版本！");

QStringList retryLog()
{
    QStringList lines{QStringLiteral("* 读取出错，可能是因为网络原因！程序将在5秒后重试！")};
    for (int seconds = 5; seconds >= 1; --seconds)
        lines.append(QStringLiteral("* %1秒后程序将重新开始读取网络版本！").arg(seconds));
    lines.append(QStringLiteral("* 程序开始重新读取网络列表！"));
    return lines;
}

const QString kRefused = QStringLiteral(
    "升级文件校验失败，程序没有运行该文件。请重试，或者到官方网站上面重新下载，官方网站：");

} // namespace

class TestQuendaUpdateFm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_site;
    QTemporaryDir m_keys;
    QTemporaryDir m_temp; // the downloads' temporary files
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_row = 0;

    // A program folder whose Server.ini points at a part of the site.
    void useFolder(const QString &sitePart)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        writeFile(
            m_folder->filePath("Server.ini"),
            QStringLiteral("[Server]\r\nBaseUrl=%1\r\n").arg(m_server->url(sitePart)).toLatin1());
        ProgramFolder::setPath(m_folder->path());
    }

    // A site part of its own for the current test row.
    QString freshPart() { return QStringLiteral("/part%1").arg(++m_row); }

    bool minisign(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("minisign"), arguments);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning() << "minisign" << arguments << process.readAllStandardError();
            return false;
        }
        return true;
    }

    static QuendaUpdateFm &openUpdater()
    {
        QuendaUpdateFm &updater = QuendaUpdateFm::get();
        updater.showModeless();
        return updater;
    }

    // Closes the updater, answering its question with yes.
    static void letGo()
    {
        if (QuendaUpdateFm *updater = QuendaUpdateFm::existing(); updater && updater->isOpen()) {
            DialogRecorder yes({Dialogs::Answer::Yes});
            updater->close();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_site.isValid() && m_keys.isValid() && m_temp.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty())
            QFAIL("minisign is not installed (scripts/setup.sh installs it)");
        QCOMPARE(AppVersion::text(), QStringLiteral("1.0.1"));
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        m_server = std::make_unique<HttpServer>(m_site.path());
        QVERIFY2(m_server->isRunning(), "aurilo-httpd did not start");
        QVERIFY(minisign(
            {"-G", "-W", "-p", m_keys.filePath("other.pub"), "-s", m_keys.filePath("other.key")}));
    }

    void cleanup()
    {
        letGo();
        QuendaUpdateFm::setEnder({});
        delete QuendaUpdateFm::existing();
        ProgramFolder::setPath(QString());
        m_folder.reset();
        // No download is left behind, whatever the row did with it.
        QCOMPARE(QDir(m_temp.path()).entryList({QStringLiteral("*.part")}, QDir::Files),
                 QStringList());
    }

    void cleanupTestCase() { m_server.reset(); }

    void controls()
    {
        QuendaUpdateFm &updater = QuendaUpdateFm::get();
        QCOMPARE(updater.windowTitle(), QStringLiteral("Aurilo在线升级"));
        QCOMPARE(updater.objectName(), QStringLiteral("QuendaUpdateFm"));
        QCOMPARE(updater.Label2->text(), QStringLiteral("升级进度："));
        QCOMPARE(updater.BeginUpdate->text(), QStringLiteral("升级"));
        QCOMPARE(updater.JsUpdata->text(), QStringLiteral("关闭"));
        QCOMPARE(updater.PBar1->minimum(), 0);
        QCOMPARE(updater.PBar1->maximum(), 100);
        QVERIFY(!updater.BeginUpdate->isEnabled());
        QVERIFY(!updater.TopImG->pixmap().isNull());
        for (QWidget *control :
             std::initializer_list<QWidget *>{updater.Text1, updater.PBar1, updater.Label1})
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    void readLog_data()
    {
        QTest::addColumn<QString>("qz");
        QTest::addColumn<QString>("importance");
        QTest::newRow("QzUpdate 0") << "0" << kNotImportant;
        QTest::newRow("QzUpdate 10 contains a 0") << "10" << kNotImportant;
        QTest::newRow("QzUpdate 1") << "1" << kImportant;
        QTest::newRow("no QzUpdate") << "-" << kImportant;
    }

    void readLog()
    {
        QFETCH(QString, qz);
        QFETCH(QString, importance);
        const QString part = freshPart();
        const QString url = m_server->url(part + "/soft/Aurilo-1.0.2");
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"),
                  descriptor(QStringLiteral("1.0.2"), url, qz));
        useFolder(part);
        DialogRecorder dialogs;
        QuendaUpdateFm &updater = openUpdater();
        QCOMPARE(updater.Label1->text(), QStringLiteral("开始读取。"));
        QTRY_VERIFY_WITH_TIMEOUT(updater.BeginUpdate->isEnabled(), kReadMs);

        QCOMPARE(unstamped(updater.logLines()), kReadLog + QStringList{importance});
        QCOMPARE(updater.Label1->text(), QStringLiteral("读取完毕，"));
        QCOMPARE(updater.Appbb, QStringLiteral("1.0.2"));
        QCOMPARE(updater.AppUrl, url); // blanks trimmed
        QCOMPARE(updater.Qz, qz == u"-" ? QString() : qz);
        QCOMPARE(updater.GCqName, QStringLiteral("Aurilo"));
        QCOMPARE(readFile(m_folder->filePath("Update.dll")),
                 descriptor(QStringLiteral("1.0.2"), url, qz));
        QVERIFY(!updater.XMLSL->isRunning());
        QVERIFY(dialogs.texts().isEmpty());
    }

    void noAddressNoButton()
    {
        const QString part = freshPart();
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"),
                  descriptor(QStringLiteral("1.0.2"), QString(), QStringLiteral("1")));
        useFolder(part);
        QuendaUpdateFm &updater = openUpdater();
        QTRY_VERIFY_WITH_TIMEOUT(unstamped(updater.logLines()).contains(kImportant), kReadMs);
        QVERIFY(!updater.BeginUpdate->isEnabled());
        updater.BeginUpdate_Click(); // nothing to fetch
        QVERIFY(!updater.UpDownLoad->isReading());
    }

    // Without a Content-Length every piece is logged and turns the status's
    // sign; with one the status and the bar show the share.
    void progressOfTheRead()
    {
        const QString part = freshPart();
        QByteArray padding;
        for (int i = 0; i < 300; ++i)
            padding += "; ............................................................\r\n";
        const QByteArray body =
            padding +
            descriptor(QStringLiteral("1.0.2"), m_server->url(part + "/x"), QStringLiteral("1"));
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"), body);
        useFolder("/_fault/slownolength" + part);
        QuendaUpdateFm &updater = openUpdater();
        QStringList statuses;
        QSignalSpy pieces(updater.XMLSL, &HttpRequest::OnResponseDataAvailable);
        connect(updater.XMLSL, &HttpRequest::OnResponseDataAvailable, this,
                [&] { statuses.append(updater.Label1->text()); });
        QTRY_VERIFY_WITH_TIMEOUT(updater.BeginUpdate->isEnabled(), kReadMs);
        QVERIFY(pieces.size() > 1);
        const QStringList log = unstamped(updater.logLines());
        QCOMPARE(log.count(QStringLiteral("* 收到版本数据，开始加载！")), pieces.size());
        for (int i = 0; i < statuses.size(); ++i)
            QCOMPARE(statuses.at(i),
                     QStringLiteral("收到数据") + QStringLiteral("／＼－").at(i % 3));
        letGo();

        useFolder("/_fault/slow" + part);
        QuendaUpdateFm &again = openUpdater();
        QList<int> shares;
        connect(again.XMLSL, &HttpRequest::OnResponseDataAvailable, this, [&] {
            shares.append(again.PBar1->value());
            QCOMPARE(again.Label1->text(),
                     QStringLiteral("收到数据 %1%").arg(again.PBar1->value()));
        });
        QTRY_VERIFY_WITH_TIMEOUT(again.BeginUpdate->isEnabled(), kReadMs);
        QVERIFY(shares.size() > 1);
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(shares.constLast(), 100);
        QVERIFY(
            !unstamped(again.logLines()).contains(QStringLiteral("* 收到版本数据，开始加载！")));
    }

    // A failed read is logged, counted down and tried again at Update.html;
    // Update.dll keeps what it held.
    void faultsAreRetried_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("served");
        const QByteArray valid =
            descriptor(QStringLiteral("1.0.2"), QStringLiteral("http://x/y"), QStringLiteral("1"));
        QTest::newRow("404") << "/_fault/404" << valid;
        QTest::newRow("500") << "/_fault/500" << valid;
        QTest::newRow("error page with 200") << "" << QByteArray("<html><body>oops</body></html>");
        QTest::newRow("empty version")
            << "" << descriptor(QString(), QStringLiteral("http://x/y"), QStringLiteral("1"));
        QTest::newRow("truncated") << "/_fault/truncate" << valid;
        QTest::newRow("reset") << "/_fault/reset" << valid;
    }

    void faultsAreRetried()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, served);
        const QString part = freshPart();
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"), served);
        useFolder(fault + part);
        const QByteArray kept = "[Main]\r\nVersion=0.9\r\n";
        writeFile(m_folder->filePath("Update.dll"), kept);
        DialogRecorder dialogs;
        QuendaUpdateFm &updater = openUpdater();
        const QString retried = fault + part + "/soft/Update.html";
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->statuses(retried).isEmpty(), kReadMs);

        const QStringList log = unstamped(updater.logLines());
        QCOMPARE(log.mid(0, 8), QStringList{QStringLiteral("* 开始读取网络版本！")} + retryLog());
        QCOMPARE(updater.Label1->text().left(5), QStringLiteral("读取出错。").left(5));
        QVERIFY(!updater.BeginUpdate->isEnabled());
        QCOMPARE(readFile(m_folder->filePath("Update.dll")), kept);
        QVERIFY(dialogs.texts().isEmpty());
    }

    // The retry reads Update.html, and a good one ends the failure.
    void retryRecovers()
    {
        const QString part = freshPart();
        const QByteArray good =
            descriptor(QStringLiteral("1.0.2"), m_server->url(part + "/p"), QStringLiteral("0"));
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.html"), good);
        useFolder(part); // Update.txt is missing: 404
        QuendaUpdateFm &updater = openUpdater();
        QTRY_VERIFY_WITH_TIMEOUT(updater.BeginUpdate->isEnabled(), 2 * kReadMs);
        const QStringList log = unstamped(updater.logLines());
        QCOMPARE(log, QStringList{QStringLiteral("* 开始读取网络版本！")} + retryLog() +
                          kReadLog.mid(1) + QStringList{kNotImportant});
        QCOMPARE(readFile(m_folder->filePath("Update.dll")), good);
    }

    // Every close asks; no keeps the window; yes closes it and stops what
    // still runs; the next opening starts over.
    void closeQuestion()
    {
        const QString part = freshPart();
        useFolder(part); // nothing there: the read fails and is retried
        QuendaUpdateFm &updater = openUpdater();
        QTRY_VERIFY_WITH_TIMEOUT(updater.logLines().size() >= 3, kReadMs); // counting down

        {
            DialogRecorder no({Dialogs::Answer::No});
            QTest::mouseClick(updater.JsUpdata, Qt::LeftButton);
            QCOMPARE(no.texts(), QStringList{QStringLiteral("您要退出升级程序吗？")});
            QCOMPARE(no.requests().constFirst().buttons, Dialogs::Buttons::YesNo);
            QCOMPARE(no.requests().constFirst().icon, Dialogs::Icon::None);
            QVERIFY(updater.isVisible());
        }
        {
            DialogRecorder yes({Dialogs::Answer::Yes});
            QTest::keyClick(&updater, Qt::Key_Escape);
            QCOMPARE(yes.texts(), QStringList{QStringLiteral("您要退出升级程序吗？")});
            QVERIFY(!updater.isVisible());
        }
        // Opened again, it reads anew, and the countdown that was under way
        // stopped with the closed window: the log holds the new opening's
        // lines alone.
        updater.showModeless();
        QVERIFY(updater.isVisible());
        QCOMPARE(unstamped(updater.logLines()),
                 QStringList{QStringLiteral("* 开始读取网络版本！")});
        QTRY_VERIFY_WITH_TIMEOUT(
            unstamped(updater.logLines()).contains(QStringLiteral("* 程序开始重新读取网络列表！")),
            kReadMs);
        QCOMPARE(unstamped(updater.logLines()).mid(0, 8),
                 QStringList{QStringLiteral("* 开始读取网络版本！")} + retryLog());
    }

    // "升级": the download, its signature, and only then the new program in
    // place of this one.
    void install_data()
    {
        QTest::addColumn<QString>("announced"); // the descriptor's version
        QTest::addColumn<QString>("signedAs");  // the trusted comment; "-": no signature
        QTest::addColumn<QString>("key");       // "demo" or "other"
        QTest::addColumn<QString>("tamper");    // "": none, "file": changed after signing
        QTest::addColumn<QString>("beeName");
        QTest::addColumn<QString>("message"); // "": the new version starts
        const QString refused = kRefused;
        QTest::newRow("signed by the site") << "1.0.2"
                                            << "Aurilo 1.0.2"
                                            << "demo"
                                            << ""
                                            << "Aurilo"
                                            << "";
        QTest::newRow("no signature") << "1.0.2"
                                      << "-"
                                      << "demo"
                                      << ""
                                      << "Aurilo" << refused;
        QTest::newRow("changed after signing") << "1.0.2"
                                               << "Aurilo 1.0.2"
                                               << "demo"
                                               << "file"
                                               << "Aurilo" << refused;
        QTest::newRow("another key") << "1.0.2"
                                     << "Aurilo 1.0.2"
                                     << "other"
                                     << ""
                                     << "Aurilo" << refused;
        QTest::newRow("signed as another version") << "1.0.2"
                                                   << "Aurilo 1.0.3"
                                                   << "demo"
                                                   << ""
                                                   << "Aurilo" << refused;
        QTest::newRow("an old signed version") << "1.0.0"
                                               << "Aurilo 1.0.0"
                                               << "demo"
                                               << ""
                                               << "Aurilo" << refused;
        QTest::newRow("the running version") << "1.0.1"
                                             << "Aurilo 1.0.1"
                                             << "demo"
                                             << ""
                                             << "Aurilo" << refused;
        QTest::newRow("comment of another program") << "1.0.2"
                                                    << "Other 1.0.2"
                                                    << "demo"
                                                    << ""
                                                    << "Aurilo" << refused;
        QTest::newRow("no program name") << "1.0.2"
                                         << "Aurilo 1.0.2"
                                         << "demo"
                                         << ""
                                         << ""
                                         << "没有获取到新版本的名称参数，请重试！";
    }

    void install()
    {
        QFETCH(QString, announced);
        QFETCH(QString, signedAs);
        QFETCH(QString, key);
        QFETCH(QString, tamper);
        QFETCH(QString, beeName);
        QFETCH(QString, message);

        const QString part = freshPart();
        const QString program = m_site.filePath(part.mid(1) + "/soft/Aurilo-new");
        // The new version proves that it ran, and where.
        writeFile(program, "#!/bin/sh\npwd > started.txt\n");
        if (signedAs != u"-") {
            const QString secret = key == u"demo" ? QStringLiteral(AURILO_DEMO_SIGNING_KEY)
                                                  : m_keys.filePath("other.key");
            QVERIFY(minisign({"-S", "-s", secret, "-m", program, "-t", signedAs}));
        }
        if (tamper == u"file")
            writeFile(program, "#!/bin/sh\npwd > started.txt\n#\n");
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"),
                  descriptor(announced, m_server->url(part + "/soft/Aurilo-new"),
                             QStringLiteral("1"), beeName));
        useFolder(part);
        const QString executable = QuendaUpdateFm::executablePath();
        QCOMPARE(QFileInfo(executable).path(), m_folder->path());
        const QByteArray old = "#!/bin/sh\necho old\n";
        writeFile(executable, old);

        bool ended = false;
        QuendaUpdateFm::setEnder([&] { ended = true; });
        DialogRecorder dialogs;
        QuendaUpdateFm &updater = openUpdater();
        QTRY_VERIFY_WITH_TIMEOUT(updater.BeginUpdate->isEnabled(), kReadMs);
        QTest::mouseClick(updater.BeginUpdate, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ended || !dialogs.texts().isEmpty(), kReadMs);

        if (message.isEmpty()) {
            QVERIFY(dialogs.texts().isEmpty());
            QCOMPARE(readFile(executable), readFile(program));
            QVERIFY(QFileInfo(executable).isExecutable());
            QCOMPARE(readFile(m_folder->filePath("update/Aurilo.previous")), old);
            // Started from the program folder, where the listener's data is.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_folder->filePath("started.txt")), 10000);
            QCOMPARE(readFile(m_folder->filePath("started.txt")).trimmed(),
                     QFileInfo(m_folder->path()).canonicalFilePath().toLocal8Bit());
            return;
        }
        QVERIFY(!ended);
        QCOMPARE(dialogs.texts(),
                 QStringList{message == kRefused ? message + ContentServer::homePage().toString()
                                                 : message});
        QCOMPARE(dialogs.requests().constFirst().icon,
                 message == kRefused ? Dialogs::Icon::Warning : Dialogs::Icon::None);
        QCOMPARE(readFile(executable), old);
        QVERIFY(!QFileInfo::exists(m_folder->filePath("update/Aurilo.previous")));
        QVERIFY(!QFileInfo::exists(m_folder->filePath("started.txt")));
        // The listener may try again.
        QVERIFY(updater.BeginUpdate->isEnabled());
    }

    void failedDownloadLeavesTheWindow()
    {
        const QString part = freshPart();
        writeFile(m_site.filePath(part.mid(1) + "/soft/Update.txt"),
                  descriptor(QStringLiteral("1.0.2"), m_server->url(part + "/soft/missing"),
                             QStringLiteral("1")));
        useFolder(part);
        bool ended = false;
        QuendaUpdateFm::setEnder([&] { ended = true; });
        DialogRecorder dialogs;
        QuendaUpdateFm &updater = openUpdater();
        QTRY_VERIFY_WITH_TIMEOUT(updater.BeginUpdate->isEnabled(), kReadMs);
        QSignalSpy done(updater.UpDownLoad, &DownLoad::AsyncReadComplete);
        QTest::keyClick(updater.BeginUpdate, Qt::Key_Space);
        QVERIFY(done.wait(kReadMs));
        QVERIFY(done.constFirst().at(0).toBool());
        QVERIFY(updater.BeginUpdate->isEnabled());
        QVERIFY(dialogs.texts().isEmpty());
        QVERIFY(!ended);
        // The folder for updates is there all the same.
        QVERIFY(QFileInfo(m_folder->filePath("update")).isDir());
    }

    // The shutdown asks the open updater first: no cancels it before any
    // window went, yes lets it go on. Last: the shutdown ends the event loop.
    void shutdownAsks()
    {
        const QString part = freshPart();
        useFolder(part);
        auto main = std::make_unique<FormMain>();
        main->show();
        main->TP->Show();
        QuendaUpdateFm &updater = openUpdater();
        {
            DialogRecorder no({Dialogs::Answer::No});
            QVERIFY(!ModSl::ExitProgram());
            QCOMPARE(no.texts(), QStringList{QStringLiteral("您要退出升级程序吗？")});
            QVERIFY(updater.isVisible());
            QVERIFY(main->isVisible());
            QVERIFY(main->TP->isShown());
        }
        {
            DialogRecorder yes({Dialogs::Answer::Yes});
            QVERIFY(ModSl::ExitProgram());
            QCOMPARE(yes.texts(), QStringList{QStringLiteral("您要退出升级程序吗？")});
            QVERIFY(!updater.isVisible());
            QVERIFY(!main->TP->isShown());
        }
    }
};

AURILO_FORM_TEST_MAIN(TestQuendaUpdateFm)
#include "tst_quendaupdatefm.moc"
