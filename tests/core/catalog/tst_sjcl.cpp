#include "ansicodec.h"
#include "catalogfile.h"
#include "quotes.h"
#include "sjcl.h"

#include <QTest>

namespace {
const char *const kThreeCategories =
    ("<?xml version='1.0'?><root>\n<category name='四大名著'><data id='1' "
     "title='三国演义-第一回'/><data id='2' title='水浒传'/></category>\n<category "
     "name='唐诗'><data id='3' title='静夜思'/></category>\n<category "
     "name='空分类'></category>\n</root>");
} // namespace

// The module-wide catalog and how the lists' rows find their categories and
// entries in it.
class TestSjCL : public QObject
{
    Q_OBJECT

private slots:
    void loadTellsTheCategoriesInOrder()
    {
        QStringList told;
        const Catalog &catalog =
            SjCL::Load(Q(kThreeCategories), [&told](const QString &name) { told.append(name); });
        QCOMPARE(told, (QStringList{"四大名著", "唐诗", "空分类"}));
        QCOMPARE(&catalog, &SjCL::catalog());
        QCOMPARE(SjCL::EntryTitles(*SjCL::CategoryAtRow(0)),
                 (QStringList{"三国演义-第一回", "水浒传"}));
        QCOMPARE(SjCL::EntryTitles(*SjCL::CategoryAtRow(2)), QStringList());
        // A new text replaces the catalog whole.
        SjCL::Load(QString());
        QCOMPARE(SjCL::catalog().categoryCount(), 0);
        QVERIFY(!SjCL::CategoryAtRow(0));
    }

    void indexRuleSkipsElementZero()
    {
        SjCL::Load(Q(kThreeCategories));
        QCOMPARE(SjCL::CategoryAtRow(1)->name, QStringLiteral("唐诗"));
        QCOMPARE(SjCL::EntryAt(0, 1)->id, 2);
        QVERIFY(!SjCL::EntryAt(0, 2));
        QVERIFY(!SjCL::EntryAt(3, 0));
        QVERIFY(!SjCL::EntryAt(-1, 0));
    }

    // The file's bytes, read category by category when asked for, give what
    // its whole text gives: names, entries, and their order.
    void loadBytesReadsAsTheText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("three categories") << Ansi::encode(Q(kThreeCategories));
        // "啊" is 0xB0 0xA1 and "三" 0xC8 0xFD; 0xB0 0x6E ... has a second
        // byte that is the letter "n", and "\xB0name" is no attribute.
        QTest::newRow("second bytes that are letters")
            << (QByteArray("<category name=\"\xB0\xA1\">") +
                "<data id=\"1\" title=\"\xB0\xA1\" />" +
                "<category\xB0name=\"x\" name=\"\xC8\xFD\"><data id=\"2\" title=\"\xB9n\"/>");
        QTest::newRow("a name from an entry") << Ansi::encode(
            Q("<category id='1'><data name='三国' title='一'/></category><category name='二'>"));
        QTest::newRow("a name that starts without a quote")
            << Ansi::encode(Q("<category name=三国'x'><data title='一'/><category name='二'>"));
        QTest::newRow("lone first bytes before tags")
            << QByteArray("<category name=\"a\xB0\"\xB0<data title=\"\xB0\" \xB0<category "
                          "name=\"\xB0");
        QTest::newRow("no category") << QByteArray("<root><data title=\"x\"/></root>");
        QTest::newRow("empty") << QByteArray();
    }

    void loadBytesReadsAsTheText()
    {
        QFETCH(QByteArray, bytes);
        const QString text = Ansi::decode(bytes);
        QStringList toldByText;
        const Catalog expected = SjCL::ParseCatalog(
            text, [&toldByText](const QString &name) { toldByText.append(name); });

        QStringList told;
        SjCL::LoadBytes(bytes, [&told](const QString &name) { told.append(name); });
        QCOMPARE(told, toldByText);
        // One category at a time, the last first, then the whole.
        for (int row = int(expected.categoryCount()) - 1; row >= 0; --row) {
            QVERIFY(SjCL::CategoryAtRow(row));
            QCOMPARE(*SjCL::CategoryAtRow(row), expected.categories.at(row + 1));
        }
        QVERIFY(!SjCL::CategoryAtRow(int(expected.categoryCount())));
        SjCL::LoadBytes(bytes);
        QCOMPARE(SjCL::catalogWithCategory(0).categoryCount(), expected.categoryCount());
        QVERIFY(SjCL::catalog().categories == expected.categories);
    }

    void qtListItemsCountOn()
    {
        QCOMPARE(SjCL::QtListItems(12),
                 (QStringList{"13. 精彩推荐", "14. 我听过的", "15. 更多资源"}));
    }
};

QTEST_GUILESS_MAIN(TestSjCL)
#include "tst_sjcl.moc"
