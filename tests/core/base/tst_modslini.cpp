/*
 * Checks ModSl's INI readers against one GBK-encoded file, written once in initTestCase and shared
 * by every row. ReadIniString finds a value by section and key, ignores case, trims blanks,
 * returns empty when anything is missing and cuts long values to a 255-byte buffer. ReadIniKeys
 * replaces the caller's list with the section's key names and returns the index of the last one.
 */
#include "ansicodec.h"
#include "modslini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The %1 on the last line is filled with 300 x's, more than the reader's buffer holds.
const char *const kIni = "; settings\r\n"
                         "[AD]\r\n"
                         "TopAdTimer = 15 \r\n"
                         "topadurl=http://127.0.0.1/a.html\r\n"
                         "标题=欢迎收听\r\n"
                         "[Empty]\r\n"
                         "[Long]\r\n"
                         "v=%1\r\n";
} // namespace

// The INI readers every reader of the program's INI files shares.
class TestModSlIni : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_ini;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("ADConfig.dll"));
        QFile file(m_ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Ansi::encode(QString::fromUtf8(kIni).arg(QString(300, u'x'))));
    }

    void readIniString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks trimmed") << "AD"
                                        << "TopAdTimer"
                                        << "15";
        QTest::newRow("names without case") << "ad"
                                            << "TOPADURL"
                                            << "http://127.0.0.1/a.html";
        QTest::newRow("chinese key and value") << "AD"
                                               << "标题"
                                               << "欢迎收听";
        QTest::newRow("missing key") << "AD"
                                     << "nothing"
                                     << "";
        QTest::newRow("missing section") << "None"
                                         << "v"
                                         << "";
        // The 255-byte buffer holds 254 characters plus the terminating NUL.
        QTest::newRow("cut to the 255-byte buffer") << "Long"
                                                    << "v" << QString(254, u'x');
    }

    void readIniString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ModSl::ReadIniString(m_ini, section, key), expected);
    }

    void readIniStringMissingFile()
    {
        QCOMPARE(ModSl::ReadIniString(m_dir.filePath("none.ini"), "AD", "TopAdTimer"), QString());
    }

    void readIniKeys_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("keys");
        // The count is the index of the last key: three keys give 2, and one key gives 0.
        QTest::newRow("three keys in file order")
            << "AD" << 2 << QStringList{"TopAdTimer", "topadurl", "标题"};
        QTest::newRow("one key") << "Long" << 0 << QStringList{"v"};
        // No keys: -1, and the array keeps the two pieces of the split buffer.
        QTest::newRow("empty section") << "Empty" << -1 << QStringList{"", QString(1023, u' ')};
        QTest::newRow("missing section") << "None" << -1 << QStringList{"", QString(1023, u' ')};
    }

    void readIniKeys()
    {
        QFETCH(QString, section);
        QFETCH(int, count);
        QFETCH(QStringList, keys);
        // Seeded with a stale entry, so the comparison shows that the list is replaced rather than
        // appended to.
        QStringList got{QStringLiteral("stale")};
        QCOMPARE(ModSl::ReadIniKeys(m_ini, section, got), count);
        QCOMPARE(got, keys);
    }
};

QTEST_GUILESS_MAIN(TestModSlIni)
#include "tst_modslini.moc"
