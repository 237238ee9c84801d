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

    void qtListItemsCountOn()
    {
        QCOMPARE(SjCL::QtListItems(12),
                 (QStringList{"13. 精彩推荐", "14. 我听过的", "15. 更多资源"}));
    }
};

QTEST_GUILESS_MAIN(TestSjCL)
#include "tst_sjcl.moc"
