// The site's advertisement configuration: the pop-up's entries and the turns
// of the text lines.
#include "adconfig.h"
#include "ansicodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Encodes the text with Ansi::encode and writes it to ADConfig.dll in the shared folder, then
// returns that path. Truncating matters because every row reuses the one file name, so a shorter
// text must not leave the previous row's tail behind. If the file cannot be opened, the whole run
// stops, since no row could be checked.
QString writeConfig(const QTemporaryDir &dir, const QString &text)
{
    const QString path = dir.filePath(QStringLiteral("ADConfig.dll"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the configuration");
    file.write(Ansi::encode(text));
    return path;
}

} // namespace

// Writes configuration texts into one temporary folder that lives as long as the object, and
// checks what AdConfig::ReadPopUp and AdConfig::NextText read back from them; each row overwrites
// the file the row before it wrote.
class TestAdConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each row gives the file text, the delays and addresses expected as read, and whether the
    // pop-up shows. The read values are expected even where shows is false, so parsing and the
    // decision to show are checked apart.
    void popUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("topTimer");
        QTest::addColumn<QString>("topUrl");
        QTest::addColumn<int>("headTimer");
        QTest::addColumn<QString>("headUrl");
        QTest::addColumn<bool>("shows");
        QTest::newRow("both") << "[TOPAD]\r\nTimer=3000\r\nurl=http://h/top.html\r\n"
                                 "[headad]\r\nTimer=20\r\nurl=http://h/head.html\r\n"
                              << 3000 << "http://h/top.html" << 20 << "http://h/head.html" << true;
        // Section and key names match in any case, and blanks around keys and values are dropped;
        // a missing [headad] section leaves a head delay of 0 and an empty address.
        QTest::newRow("names without case, blanks trimmed")
            << "[topad]\r\n TIMER = 15 \r\nURL = https://h/a \r\n"
            << 15 << "https://h/a" << 0 << "" << true;
        // Only the leading digits of a delay count, so "2500ms" reads as 2500.
        QTest::newRow("a delay's leading number") << "[TOPAD]\r\nTimer=2500ms\r\nurl=http://h/\r\n"
                                                  << 2500 << "http://h/" << 0 << "" << true;
        // Showing needs a positive delay: a missing key reads as 0, "0" stays 0, and "-5" keeps
        // its sign, yet none of these show.
        QTest::newRow("no delay") << "[TOPAD]\r\nurl=http://h/\r\n"
                                  << 0 << "http://h/" << 0 << "" << false;
        QTest::newRow("a delay of 0") << "[TOPAD]\r\nTimer=0\r\nurl=http://h/\r\n"
                                      << 0 << "http://h/" << 0 << "" << false;
        QTest::newRow("a negative delay") << "[TOPAD]\r\nTimer=-5\r\nurl=http://h/\r\n"
                                          << -5 << "http://h/" << 0 << "" << false;
        // A delay without an address reads fine but does not show.
        QTest::newRow("no address") << "[TOPAD]\r\nTimer=5\r\n" << 5 << "" << 0 << "" << false;
        // Only a web page goes to the pop-up's browser.
        QTest::newRow("a relative address") << "[TOPAD]\r\nTimer=5\r\nurl=/top.html\r\n"
                                            << 5 << "/top.html" << 0 << "" << false;
        // Addresses are kept exactly as written even when they block showing, so only shows()
        // tells a web page from a local file, a script or, at 290, an http address with an empty
        // host.
        QTest::newRow("a local file") << "[TOPAD]\r\nTimer=5\r\nurl=file:///etc/passwd\r\n"
                                      << 5 << "file:///etc/passwd" << 0 << "" << false;
        QTest::newRow("a script") << "[TOPAD]\r\nTimer=5\r\nurl=javascript:alert(1)\r\n"
                                  << 5 << "javascript:alert(1)" << 0 << "" << false;
        QTest::newRow("no host") << "[TOPAD]\r\nTimer=5\r\nurl=http:///x\r\n"
                                 << 5 << "http:///x" << 0 << "" << false;
        // An empty file gives every field its zero value.
        QTest::newRow("empty file") << "" << 0 << "" << 0 << "" << false;
    }

    void popUp()
    {
        QFETCH(QString, text);
        QFETCH(int, topTimer);
        QFETCH(QString, topUrl);
        QFETCH(int, headTimer);
        QFETCH(QString, headUrl);
        QFETCH(bool, shows);
        const AdConfig::PopUp popUp = AdConfig::ReadPopUp(writeConfig(m_dir, text));
        QCOMPARE(popUp.topTimer, topTimer);
        QCOMPARE(popUp.topUrl, topUrl);
        QCOMPARE(popUp.headTimer, headTimer);
        QCOMPARE(popUp.headUrl, headUrl);
        QCOMPARE(popUp.shows(), shows);
    }

    // A path with no file behaves like an empty configuration: no pop-up, and no text even when
    // starting from 0.
    void missingFileShowsNothing()
    {
        const AdConfig::PopUp popUp = AdConfig::ReadPopUp(m_dir.filePath(QStringLiteral("none")));
        QVERIFY(!popUp.shows());
        QVERIFY(!AdConfig::NextText(m_dir.filePath(QStringLiteral("none")), 0));
    }

    // current is the number of the text shown last; number is the AD section expected next, or 0
    // when NextText must return nothing.
    void textsTakeTurns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("number"); // 0: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        // Three texts, the third written in lower case, so the turn order is 1, 2, 3.
        const QString three = QStringLiteral("[AD1]\r\nADNAME=第一\r\nADURL=http://h/"
                                             "1\r\n[AD2]\r\nADNAME=第二\r\nADURL=http://h/2\r\n"
                                             "[ad3]\r\nadname=第三\r\nadurl=http://h/3\r\n");
        QTest::newRow("the first") << three << 0 << 1 << "第一"
                                   << "http://h/1";
        QTest::newRow("the next") << three << 1 << 2 << "第二"
                                  << "http://h/2";
        QTest::newRow("names without case") << three << 2 << 3 << "第三"
                                            << "http://h/3";
        // Any current at or past the last number, or below zero, starts again at AD1: with three
        // texts, 3, 40, -7 and the largest int all give 1.
        QTest::newRow("after the last, the first again") << three << 3 << 1 << "第一"
                                                         << "http://h/1";
        QTest::newRow("a number past them all") << three << 40 << 1 << "第一"
                                                << "http://h/1";
        QTest::newRow("a negative number") << three << -7 << 1 << "第一"
                                           << "http://h/1";
        QTest::newRow("the largest number")
            << three << std::numeric_limits<int>::max() << 1 << "第一"
            << "http://h/1";
        // Counted up to the first number missing: AD3 after a gap is never shown.
        QTest::newRow("a gap ends the turns") << "[AD1]\r\nADNAME=一\r\n[AD3]\r\nADNAME=三\r\n"
                                              << 1 << 1 << "一"
                                              << "";
        // Without AD1 there is nothing to count, so no text is returned, even though AD2 and a
        // TOPAD section are present.
        QTest::newRow("no AD1: no text") << "[AD2]\r\nADNAME=二\r\n[TOPAD]\r\nTimer=1\r\n"
                                         << 0 << 0 << ""
                                         << "";
        // A text without ADURL is still returned, with an empty address.
        QTest::newRow("a text without address") << "[AD1]\r\nADNAME=只有文字\r\n"
                                                << 0 << 1 << "只有文字"
                                                << "";
    }

    // has_value must agree with number != 0; when nothing is returned there are no fields to
    // compare, so the row ends there.
    void textsTakeTurns()
    {
        QFETCH(QString, text);
        QFETCH(int, current);
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, url);
        const std::optional<AdConfig::TextAd> next =
            AdConfig::NextText(writeConfig(m_dir, text), current);
        QCOMPARE(next.has_value(), number != 0);
        if (!next)
            return;
        QCOMPARE(next->number, number);
        QCOMPARE(next->name, name);
        QCOMPARE(next->url, url);
    }
};

QTEST_GUILESS_MAIN(TestAdConfig)
#include "tst_adconfig.moc"
