/*
 * Tests how the catalog module fills the main window's lists. A catalog with three categories, the
 * last one empty, is loaded from a file or from text into the ListBoxEx widgets that the Lists
 * fixture hands to SjCL. The tests then check the category rows, the entry rows, the stored
 * category name and the three fixed QtList items with their position. Other cases select another
 * List1 row and call ShowCategoryEntries, or load an empty text. SjCL keeps the parsed catalog
 * between calls, so catalog(), EntryAt and CategoryAtRow answer from the most recent load.
 */
#include "ansicodec.h"
#include "cataloglists.h"
#include "programfolder.h"
#include "quotes.h"

#include "listboxex.h"
#include <QFile>

#include <QTemporaryDir>
#include <QTest>

namespace {
// Reads every row's text in order, from row 0 to ListCount() - 1; an empty list gives an empty
// QStringList.
QStringList texts(const ListBoxEx &list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out.append(list.List(i));
    return out;
}

// The first title contains a dash and the third category has no data elements, so row 2 of List1
// checks the empty-entries case.
const char *const kThreeCategories =
    ("<?xml version='1.0'?><root>\n<category name='四大名著'><data id='1' "
     "title='三国演义-第一回'/><data id='2' title='水浒传'/></category>\n<category "
     "name='唐诗'><data id='3' title='静夜思'/></category>\n<category "
     "name='空分类'></category>\n</root>");
} // namespace

// The main window's lists, as the catalog module sees them.
class Lists
{
public:
    // QtList starts at y 0 with room for three 21-pixel rows, and List1 starts at y 10, so a move
    // of QtList after loading is visible. With three categories it should end at 10 + 3 * 21 = 73;
    // with none, at List1's own y of 10. ScListFrm is shown first so that hiding it can be
    // observed.
    Lists()
    {
        frame.resize(300, 600);
        List1 = new ListBoxEx(&frame);
        List1->setGeometry(0, 10, 100, 400);
        QtList = new ListBoxEx(&frame);
        QtList->setGeometry(0, 0, 100, 63);
        List2 = new ListBoxEx(&frame);
        ScListFrm = new QWidget(&frame);
        ScListFrm->show();
    }
    // Passes the widgets and the address of this fixture's 分类暂存, so the module writes the current
    // category name straight into the fixture; the Lists object must outlive every SjCL call that
    // uses it.
    SjCL::CatalogLists lists() { return {List1, QtList, List2, ScListFrm, &分类暂存}; }

    QWidget frame;
    ListBoxEx *List1;
    ListBoxEx *QtList;
    ListBoxEx *List2;
    QWidget *ScListFrm;
    QString 分类暂存;
};

class TestCatalogLists : public QObject
{
    Q_OBJECT

private slots:
    void loadsCatalogFileIntoLists()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("ldsend.dll"))); // names compare without case
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Ansi::encode(Q(kThreeCategories)));
        file.close();
        // Points the program folder at the temporary directory just for LoadCatalog, and clears it
        // again afterwards so that no later test reads this folder.
        ProgramFolder::setPath(dir.path());

        Lists w;
        // Loading selects the first category (ListIndex 0), so List2 shows its two entries and
        // 分类暂存 holds its name.
        SjCL::LoadCatalog(w.lists());
        ProgramFolder::setPath(QString());

        QCOMPARE(texts(*w.List1), (QStringList{"四大名著", "唐诗", "空分类"}));
        QCOMPARE(w.List1->ListIndex(), 0);
        QCOMPARE(texts(*w.List2), (QStringList{"三国演义-第一回", "水浒传"}));
        QCOMPARE(w.分类暂存, QStringLiteral("四大名著"));
        // QtList's numbers continue after the category count: three categories give 4, 5 and 6,
        // while the empty catalog gives 1, 2 and 3.
        QCOMPARE(texts(*w.QtList), (QStringList{"4. 精彩推荐", "5. 我听过的", "6. 更多资源"}));
        // Directly below the third category: List1's top plus three 21-pixel rows.
        QCOMPARE(w.QtList->y(), w.List1->y() + 3 * 21);
        QVERIFY(w.ScListFrm->isHidden());
    }

    // Each row gives the List1 row to select, the entries List2 must then show, and the category
    // name expected in 分类暂存.
    void selectingAnotherCategory_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("category");
        QTest::newRow("second") << 1 << QStringList{"静夜思"} << "唐诗";
        QTest::newRow("empty category") << 2 << QStringList{} << "空分类";
        QTest::newRow("back to first")
            << 0 << QStringList{"三国演义-第一回", "水浒传"} << "四大名著";
    }

    void selectingAnotherCategory()
    {
        QFETCH(int, row);
        QFETCH(QStringList, entries);
        QFETCH(QString, category);
        Lists w;
        SjCL::LoadCatalogText(Q(kThreeCategories), w.lists());
        // A stray line that ShowCategoryEntries must clear; without that, List2 would keep it
        // above the new entries.
        w.List2->AddItem(QStringLiteral("history line")); // whatever List2 showed before
        w.List1->setListIndex(row);
        SjCL::ShowCategoryEntries(w.lists());
        QCOMPARE(texts(*w.List2), entries);
        QCOMPARE(w.分类暂存, category);
        // EntryAt returns null for the empty category; in that case both sides become an empty
        // QString, because value(0) on an empty list gives a default QString.
        const CatalogEntry *first = SjCL::EntryAt(row, 0);
        QCOMPARE(first ? first->title : QString(), entries.value(0));
    }

    void emptyCatalog()
    {
        Lists w;
        w.List1->AddItem(QStringLiteral("old"));
        w.List2->AddItem(QStringLiteral("old entry"));
        // Loading an empty text clears the old rows of List1, leaves it with no selection (-1) and
        // moves QtList up to List1's top.
        SjCL::LoadCatalogText(QString(), w.lists());
        QCOMPARE(w.List1->ListCount(), 0);
        QCOMPARE(w.List1->ListIndex(), -1);
        QCOMPARE(texts(*w.QtList), (QStringList{"1. 精彩推荐", "2. 我听过的", "3. 更多资源"}));
        QCOMPARE(w.QtList->y(), w.List1->y());
        QCOMPARE(SjCL::catalog().categoryCount(), 0);
        // With no categories loaded, CategoryAtRow finds nothing even at row 0.
        QVERIFY(!SjCL::CategoryAtRow(0));
    }

    // With List1 cleared there is no selected category, so ShowCategoryEntries leaves List2 and
    // 分类暂存 as they were. It still hides ScListFrm and rebuilds QtList numbered from 1, because
    // List1 now has zero rows.
    void nothingSelectedOnlyRebuildsFixedItems()
    {
        Lists w;
        SjCL::LoadCatalogText(Q(kThreeCategories), w.lists());
        w.分类暂存 = QStringLiteral("kept");
        w.List1->Clear();
        w.List2->Clear();
        w.List2->AddItem(QStringLiteral("kept line"));
        w.ScListFrm->show();
        SjCL::ShowCategoryEntries(w.lists());
        QCOMPARE(texts(*w.List2), QStringList{"kept line"});
        QCOMPARE(w.分类暂存, QStringLiteral("kept"));
        QVERIFY(w.ScListFrm->isHidden());
        QCOMPARE(texts(*w.QtList), (QStringList{"1. 精彩推荐", "2. 我听过的", "3. 更多资源"}));
    }
};

QTEST_MAIN(TestCatalogLists)
#include "tst_cataloglists.moc"
