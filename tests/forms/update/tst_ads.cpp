// The main window's side of the advertisements: ADConfig.dll from the site,
// the pop-up it asks for, the text rotation in the player's footer and what a
// click on that text opens.
#include "adfrm.h"
#include "ansicodec.h"
#include "browserhost.h"
#include "desktopservices.h"
#include "dialogrecorder.h"
#include "download.h"
#include "flashfrm.h"
#include "formmain.h"
#include "formtestmain.h"
#include "httpserver.h"
#include "muenfrm.h"
#include "networkstate.h"
#include "programfolder.h"
#include "quendasz.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int kDownloadTimeoutMs = 30000;

// A configuration as the site writes it: CRLF lines, code page 936.
QByteArray ini(const QStringList &lines)
{
    return Ansi::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList kFiveSections = {
    QStringLiteral("[TOPAD]"),
    QStringLiteral("Timer=0"),
    QStringLiteral("url="),
    QStringLiteral("[headad]"),
    QStringLiteral("Timer=0"),
    QStringLiteral("url="),
    QStringLiteral("[AD1]"),
    QStringLiteral("ADNAME=听书季，好书免费听"),
    QStringLiteral("ADURL=http://ads.example/1"),
    QStringLiteral("[AD2]"),
    QStringLiteral("ADNAME=新书上架"),
    QStringLiteral("ADURL=http://ads.example/2"),
    QStringLiteral("[AD3]"),
    QStringLiteral("ADNAME=名家评书"),
    QStringLiteral("ADURL=https://ads.example/3"),
};

} // namespace

class TstAds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rotation_data();
    void rotation();
    void popup_data();
    void popup();
    void footerClickOpensOnlyWebAddresses_data();
    void footerClickOpensOnlyWebAddresses();
    void configurationFromTheSite();
    void siteWithoutConfiguration();
    void progressRemovesTheOldConfiguration();
    void missingConfigurationIsReported();

private:
    QString adConfig() const { return m_folder->filePath(QStringLiteral("ADConfig.dll")); }
    // The program's content server is the test server.
    void useTestServer();

    QTemporaryDir m_site;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    FormMain *m_main = nullptr;
    QList<std::pair<QUrl, DesktopServices::Show>> m_opened;
};

void TstAds::initTestCase()
{
    QVERIFY(m_site.isValid());
    writeFile(m_site.filePath(QStringLiteral("top.html")),
              "<!DOCTYPE html><html><body>top</body></html>");
    m_server = std::make_unique<HttpServer>(m_site.path());
    QVERIFY2(m_server->isRunning(), "aurilo-httpd (AURILO_HTTPD) did not start");
}

void TstAds::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    ProgramFolder::setPath(m_folder->path());
    NetworkState::setProbe([] { return true; });
    m_opened.clear();
    DesktopServices::setOpener([this](const QUrl &url, DesktopServices::Show show) {
        m_opened.append({url, show});
    });
    m_main = new FormMain;
}

void TstAds::cleanup()
{
    delete ADFrm::existing();
    delete m_main;
    delete MuenFrm::existing();
    delete QuendaSz::existing();
    delete FlashFrm::existing();
    DesktopServices::setOpener({});
    NetworkState::setProbe({});
    ProgramFolder::setPath(QString());
    m_folder.reset();
    QFile::remove(m_site.filePath(QStringLiteral("ad1.txt")));
}

void TstAds::useTestServer()
{
    writeFile(m_folder->filePath(QStringLiteral("Server.ini")),
              ini({QStringLiteral("[Server]"), QStringLiteral("BaseUrl=") + m_server->url({})}));
}

void TstAds::rotation_data()
{
    QTest::addColumn<bool>("haveFile");
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<int>("startAt");       // zcsjsj before the first tick
    QTest::addColumn<QStringList>("shown"); // per tick "n|text|address"; empty: nothing changes

    const QString first = QStringLiteral("1|听书季，好书免费听|http://ads.example/1");
    const QString second = QStringLiteral("2|新书上架|http://ads.example/2");
    const QString third = QStringLiteral("3|名家评书|https://ads.example/3");
    QTest::newRow("TOPAD, headad, AD1 to AD3: round and round")
        << true << kFiveSections << 0 << QStringList{first, second, third, first, second};
    QTest::newRow("section names in any case")
        << true << QStringList{"[TOPAD]",          "Timer=0", "[AD1]",     "ADNAME=甲",
                               "ADURL=http://a/1", "[ad2]",   "adname=乙", "adurl=http://a/2"}
        << 0 << QStringList{"1|甲|http://a/1", "2|乙|http://a/2", "1|甲|http://a/1"};
    QTest::newRow("a gap ends the list")
        << true << QStringList{"[AD1]", "ADNAME=甲", "ADURL=http://a/1",
                               "[AD3]", "ADNAME=丙", "ADURL=http://a/3"}
        << 0 << QStringList{"1|甲|http://a/1", "1|甲|http://a/1", "1|甲|http://a/1"};
    QTest::newRow("a number past the new file's last starts over")
        << true << kFiveSections << 7 << QStringList{first, second};
    QTest::newRow("a text without an address") << true << QStringList{"[AD1]", "ADNAME=只有文字"}
                                               << 0 << QStringList{"1|只有文字|", "1|只有文字|"};
    QTest::newRow("markup is shown as text")
        << true
        << QStringList{"[AD1]", "ADNAME=<b>粗</b><img src=\"file:///etc/hostname\">",
                       "ADURL=http://a/1"}
        << 0 << QStringList{"1|<b>粗</b><img src=\"file:///etc/hostname\">|http://a/1"};
    QTest::newRow("no text section")
        << true << QStringList{"[TOPAD]", "Timer=0", "url="} << 0 << QStringList{};
    QTest::newRow("empty file") << true << QStringList{} << 0 << QStringList{};
    QTest::newRow("no file") << false << QStringList{} << 2 << QStringList{};
}

void TstAds::rotation()
{
    QFETCH(bool, haveFile);
    QFETCH(QStringList, config);
    QFETCH(int, startAt);
    QFETCH(QStringList, shown);
    if (haveFile)
        writeFile(adConfig(), config.isEmpty() ? QByteArray() : ini(config));
    QLabel *footer = FlashFrm::get().lblMsg;
    QCOMPARE(footer->textFormat(), Qt::PlainText);
    footer->setText(QStringLiteral("旧的广告"));
    m_main->zc1 = QStringLiteral("旧的广告");
    m_main->zc2 = QStringLiteral("http://old.example/");
    m_main->zcsjsj = startAt;

    if (shown.isEmpty()) {
        for (int tick = 0; tick < 3; ++tick)
            m_main->Timer1_Timer();
        QCOMPARE(footer->text(), QStringLiteral("旧的广告"));
        QCOMPARE(m_main->zc1, QStringLiteral("旧的广告"));
        QCOMPARE(m_main->zc2, QStringLiteral("http://old.example/"));
        QCOMPARE(m_main->zcsjsj, startAt);
        return;
    }
    for (const QString &expected : shown) {
        m_main->Timer1_Timer();
        const QStringList parts = expected.split(u'|');
        QCOMPARE(m_main->zcsjsj, parts.at(0).toInt());
        QCOMPARE(m_main->zc1, parts.at(1));
        QCOMPARE(footer->text(), parts.at(1));
        QCOMPARE(m_main->zc2, parts.at(2));
    }
}

void TstAds::popup_data()
{
    QTest::addColumn<QString>("timer");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("delay"); // TOPADTIMERZC read
    QTest::addColumn<bool>("shown");

    const QString page = QStringLiteral("/top.html");
    QTest::newRow("web page after its delay") << "300" << page << 300 << true;
    QTest::newRow("delay with a unit, half rounds to even") << "300.5ms" << page << 300 << true;
    QTest::newRow("https address") << "300"
                                   << "https://127.0.0.1:1/top.html" << 300 << true;
    QTest::newRow("empty address") << "300"
                                   << "" << 300 << false;
    QTest::newRow("no delay") << "0" << page << 0 << false;
    QTest::newRow("delay not a number") << "soon" << page << 0 << false;
    QTest::newRow("negative delay") << "-300" << page << -300 << false;
    QTest::newRow("local file") << "300"
                                << "file:///etc/passwd" << 300 << false;
    QTest::newRow("relative path") << "300"
                                   << "/ad/top.html" << 300 << false;
    QTest::newRow("script") << "300"
                            << "javascript:alert(1)" << 300 << false;
    QTest::newRow("web scheme without a host") << "300"
                                               << "http:///top.html" << 300 << false;
}

void TstAds::popup()
{
    QFETCH(QString, timer);
    QFETCH(QString, url);
    QFETCH(int, delay);
    QFETCH(bool, shown);
    const QString address = url.startsWith(u'/') && shown ? m_server->url(url) : url;
    writeFile(adConfig(),
              ini({QStringLiteral("[TOPAD]"), QStringLiteral("Timer=") + timer,
                   QStringLiteral("url=") + address, QStringLiteral("[headad]"),
                   QStringLiteral("Timer=12.5"), QStringLiteral("url=http://head.example/")}));

    // Events are handled during the wait, before the pop-up is there.
    bool handledDuringWait = false;
    bool popupDuringWait = true;
    QObject waiting; // no wait, no call: the test's variables are gone by then
    QTimer::singleShot(0, &waiting, [&] {
        handledDuringWait = true;
        popupDuringWait = ADFrm::existing() != nullptr;
    });
    m_main->CallADClick();

    QCOMPARE(m_main->TOPADTIMERZC, delay);
    QCOMPARE(m_main->TOPADURLZC, address);
    QCOMPARE(m_main->HEADRTIMERZC, 12);
    QCOMPARE(m_main->HEADRURLZC, QStringLiteral("http://head.example/"));
    ADFrm *popup = ADFrm::existing();
    if (!shown) {
        QVERIFY(!popup);
        return;
    }
    QVERIFY(handledDuringWait);
    QVERIFY(!popupDuringWait);
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->TOPAD1->LocationURL(), address);
}

void TstAds::footerClickOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("zc2");
    QTest::addColumn<int>("key"); // 0: a left click
    QTest::addColumn<QString>("opened");

    QTest::newRow("http") << "http://ads.example/a?x=1" << 0 << "http://ads.example/a?x=1";
    QTest::newRow("https") << "https://ads.example/b" << 0 << "https://ads.example/b";
    QTest::newRow("upper-case scheme") << "HTTP://ads.example/" << 0 << "http://ads.example/";
    QTest::newRow("Enter") << "http://ads.example/a" << int(Qt::Key_Return)
                           << "http://ads.example/a";
    QTest::newRow("Space") << "http://ads.example/a" << int(Qt::Key_Space)
                           << "http://ads.example/a";
    QTest::newRow("path on the site") << "/ad/x.html" << 0 << "";
    QTest::newRow("local file") << "file:///etc/passwd" << 0 << "";
    QTest::newRow("Windows program") << "C:\\x.exe" << 0 << "";
    QTest::newRow("host without a scheme") << "www.example.com" << 0 << "";
    QTest::newRow("script") << "javascript:alert(1)" << 0 << "";
    QTest::newRow("web scheme without a host") << "http://" << 0 << "";
    QTest::newRow("nothing read yet") << "" << 0 << "";
    QTest::newRow("nothing read yet, Enter") << "" << int(Qt::Key_Return) << "";
}

void TstAds::footerClickOpensOnlyWebAddresses()
{
    QFETCH(QString, zc2);
    QFETCH(int, key);
    QFETCH(QString, opened);
    FlashFrm &player = FlashFrm::get();
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    m_main->zc2 = zc2;
    player.lblMsg->setText(QStringLiteral("听书季"));
    if (key == 0) {
        QTest::mouseClick(player.lblMsg, Qt::LeftButton);
    } else {
        // Reached with Tab like the other links.
        QVERIFY(player.lblMsg->focusPolicy() & Qt::TabFocus);
        player.lblMsg->setFocus(Qt::TabFocusReason);
        QTest::keyClick(player.lblMsg, Qt::Key(key));
    }
    if (opened.isEmpty()) {
        QVERIFY(m_opened.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0).first.toString(), opened);
    QCOMPARE(m_opened.at(0).second, DesktopServices::Show::Normal);
}

void TstAds::configurationFromTheSite()
{
    useTestServer();
    // A catalog is there: the version check has nothing to say of its own.
    writeFile(m_folder->filePath(QStringLiteral("LDsend.Dll")), "<root/>");
    writeFile(adConfig(), ini({QStringLiteral("[AD1]"), QStringLiteral("ADNAME=上次的广告")}));
    const QString top = m_server->url(QStringLiteral("/top.html"));
    QStringList served = kFiveSections;
    served[1] = QStringLiteral("Timer=300");
    served[2] = QStringLiteral("url=") + top;
    const QByteArray config = ini(served);
    writeFile(m_site.filePath(QStringLiteral("ad1.txt")), config);
    DialogRecorder dialogs;
    QSignalSpy completed(m_main->ADDOWNLOAD, &DownLoad::AsyncReadComplete);
    const qsizetype asked = m_server->statuses(QStringLiteral("/ad1.txt")).size();

    // The end of the version check, whatever it found.
    m_main->VerDown_AsyncReadComplete(true, QString());
    QVERIFY(!QFile::exists(adConfig())); // last run's is gone at once
    QVERIFY(completed.wait(kDownloadTimeoutMs));
    QCOMPARE(completed.at(0).at(0).toBool(), false);

    QCOMPARE(readFile(adConfig()), config);
    QVERIFY(m_main->Timer1->isActive());
    QCOMPARE(m_main->Timer1->interval(), 15000);
    QCOMPARE(m_main->zcsjsj, 1);
    QCOMPARE(FlashFrm::get().lblMsg->text(), QStringLiteral("听书季，好书免费听"));
    QCOMPARE(m_main->zc2, QStringLiteral("http://ads.example/1"));
    ADFrm *popup = ADFrm::existing();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->TOPAD1->LocationURL(), top);
    QCOMPARE(m_server->statuses(QStringLiteral("/ad1.txt")).mid(asked), QList<int>{200});
    QVERIFY(dialogs.texts().isEmpty());

    // Once the rotation runs, a new configuration does not advance it.
    m_main->ADDOWNLOAD->OpenUrl(m_server->url(QStringLiteral("/ad1.txt")));
    QVERIFY(completed.wait(kDownloadTimeoutMs));
    QCOMPARE(m_main->zcsjsj, 1);
    QVERIFY(m_main->Timer1->isActive());
    QCOMPARE(readFile(adConfig()), config);

    // The rotation's own ticks, shortened, bring the next text.
    QSignalSpy ticked(m_main->Timer1, &QTimer::timeout);
    m_main->Timer1->setInterval(20);
    QVERIFY(ticked.wait());
    QCOMPARE(FlashFrm::get().lblMsg->text(), QStringLiteral("新书上架"));
}

void TstAds::siteWithoutConfiguration()
{
    useTestServer();
    writeFile(m_folder->filePath(QStringLiteral("LDsend.Dll")), "<root/>");
    writeFile(adConfig(), ini({QStringLiteral("[AD1]"), QStringLiteral("ADNAME=上次的广告")}));
    FlashFrm::get().lblMsg->setText(QStringLiteral("旧的广告"));
    DialogRecorder dialogs;
    QSignalSpy completed(m_main->ADDOWNLOAD, &DownLoad::AsyncReadComplete);

    m_main->VerDown_AsyncReadComplete(true, QString());
    QVERIFY(completed.wait(kDownloadTimeoutMs));
    QCOMPARE(completed.at(0).at(0).toBool(), true);
    const QList<int> answers = m_server->statuses(QStringLiteral("/ad1.txt"));
    QVERIFY(!answers.isEmpty());
    QCOMPARE(answers.constLast(), 404);

    QVERIFY(!QFile::exists(adConfig()));
    QVERIFY(!m_main->Timer1->isActive());
    QCOMPARE(m_main->zcsjsj, 0);
    QCOMPARE(FlashFrm::get().lblMsg->text(), QStringLiteral("旧的广告"));
    QVERIFY(!ADFrm::existing());
    QVERIFY(dialogs.texts().isEmpty());
}

void TstAds::progressRemovesTheOldConfiguration()
{
    // Any spelling of the name is the same file.
    const QString old = m_folder->filePath(QStringLiteral("adconfig.DLL"));
    writeFile(old, ini({QStringLiteral("[AD1]"), QStringLiteral("ADNAME=上次的广告")}));
    emit m_main->ADDOWNLOAD->AsyncReadProgress(100, 0);
    QVERIFY(!QFile::exists(old));
    // Nothing there: nothing to do.
    m_main->ADDOWNLOAD_AsyncReadProgress(200, 400);
    QVERIFY(!QFile::exists(adConfig()));
}

void TstAds::missingConfigurationIsReported()
{
    DialogRecorder dialogs;
    m_main->ADDOWNLOAD_AsyncReadComplete(false, m_folder->filePath(QStringLiteral("gone.tmp")));
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("广告数据文件不存在")});
    QCOMPARE(dialogs.requests().at(0).icon, Dialogs::Icon::None);
    QCOMPARE(dialogs.requests().at(0).buttons, Dialogs::Buttons::Ok);
    QVERIFY(!m_main->Timer1->isActive());
    QVERIFY(!ADFrm::existing());
}

AURILO_FORM_TEST_MAIN(TstAds)
#include "tst_ads.moc"
