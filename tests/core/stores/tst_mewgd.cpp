/*
 * Tests MeWgd's history store against a fresh StoreFolder for each test, with a DialogRecorder
 * catching any dialog. init turns any "still in use" warning into a failure. cleanup demands that
 * no dialog text appeared and no database connection is still open, so every MeWgd call must close
 * what it opens. The cases cover how history lines are shown and how a name's blanks decide
 * whether it is found. They also check that the history file and the favourites' file stay apart.
 */
#include "dialogrecorder.h"
#include "favoritemodule.h"
#include "mewgd.h"
#include "storetestsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>

namespace {
// Builds a record like sampleRecord(1) with only style and name replaced, since the history cases
// differ in no other field.
FavoriteRecord item(const QString &style, const QString &name)
{
    FavoriteRecord r = sampleRecord(1);
    r.style = style;
    r.name = name;
    return r;
}
} // namespace

class TestMeWgd : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFolder> m_folder;
    std::unique_ptr<DialogRecorder> m_dialogs;

private slots:
    void init()
    {
        // Set anew before each test, so a connection left open by a store operation makes that
        // test fail.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        m_folder = std::make_unique<StoreFolder>();
        m_dialogs = std::make_unique<DialogRecorder>();
    }

    void cleanup()
    {
        // These checks run before the recorder and folder are released, so they still see this
        // test's state.
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
        m_dialogs.reset();
        m_folder.reset();
    }

    void historyListTexts_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "评书"
                               << "三国演义"
                               << "评书 < 三国演义";
        QTest::newRow("leading blanks trimmed") << " 相声"
                                                << "  红楼梦"
                                                << "相声 < 红楼梦";
        // An empty style still keeps the separator, so the line starts with " < ".
        QTest::newRow("no style") << ""
                                  << "西游记"
                                  << " < 西游记";
        // The name goes through the 50-unit fixed width when stored, so 60 units show as 50.
        QTest::newRow("name cut to 50")
            << "小说" << QString(60, u'长') << "小说 < " + QString(50, u'长');
        QTest::newRow("inner blanks stay") << "外国 文学"
                                           << "A  B"
                                           << "外国 文学 < A  B";
        QTest::newRow("empty name") << "儿童"
                                    << ""
                                    << "儿童 < ";
    }

    void historyListTexts()
    {
        QFETCH(QString, style);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // A first row with the same style makes the result a two-line list. This also checks the
        // order: the earlier add comes first.
        QVERIFY(MeWgd::AddHistory(item(style, QStringLiteral("先"))));
        QVERIFY(MeWgd::AddHistory(item(style, name)));
        QList<FavoriteRecord> rows;
        QVERIFY(MeWgd::ReadHistory(rows));
        QCOMPARE(
            MeWgd::HistoryListTexts(rows),
            (QStringList{FavoriteRecord::trimBlanks(style) + QStringLiteral(" < 先"), expected}));
    }

    void untrimmedNameKeepsLeadingBlanks()
    {
        // The history stores the selection's name untrimmed and asks for it
        // untrimmed: trailing blanks do not make a second row, leading ones do.
        const QString name = QStringLiteral("  聊斋志异 ");
        bool found = true;
        // With no file, the lookup answers false and leaves found as it was passed, here true.
        QVERIFY(!MeWgd::HistoryExists(name, found)); // no file yet
        QVERIFY(found);
        QVERIFY(MeWgd::AddHistory(item(QStringLiteral("评书"), name)));
        QVERIFY(MeWgd::HistoryExists(name, found));
        QVERIFY(found);
        QVERIFY(MeWgd::HistoryExists(QStringLiteral("  聊斋志异"), found));
        QVERIFY(found);
        QVERIFY(MeWgd::HistoryExists(QStringLiteral("聊斋志异"), found));
        // The lookup itself succeeds but finds nothing: trailing blanks are ignored in the
        // comparison, leading ones are not.
        QVERIFY(!found);
        QList<FavoriteRecord> rows;
        QVERIFY(MeWgd::ReadHistory(rows));
        QCOMPARE(rows.size(), 1);
        // The row holds the name padded to 50, with its leading blanks kept.
        QCOMPARE(rows.at(0).name, FavoriteRecord::fixedWidth(name, 50));
    }

    void storesAreIndependent()
    {
        QVERIFY(
            FavoriteModule::AddFavorite(item(QStringLiteral("评书"), QStringLiteral("收藏甲"))));
        QVERIFY(MeWgd::AddHistory(item(QStringLiteral("相声"), QStringLiteral("听过乙"))));
        // Each store writes its own file: the favourites go to Favorite.mdb, the history to
        // iwdg.mdb.
        QCOMPARE(m_folder->entries(), (QStringList{"Favorite.mdb", "iwdg.mdb"}));

        bool found = true;
        QVERIFY(FavoriteModule::FavoriteExists(QStringLiteral("听过乙"), found));
        QVERIFY(!found);
        QVERIFY(MeWgd::HistoryExists(QStringLiteral("收藏甲"), found));
        QVERIFY(!found);

        // The clear command deletes the favourites' file; the history stays.
        QVERIFY(QFile::remove(FavoriteModule::databaseFile()));
        QList<FavoriteRecord> rows;
        QVERIFY(!FavoriteModule::ReadFavorites(rows));
        QVERIFY(MeWgd::ReadHistory(rows));
        QCOMPARE(MeWgd::HistoryListTexts(rows), QStringList{QStringLiteral("相声 < 听过乙")});

        QVERIFY(QFile::remove(MeWgd::databaseFile()));
        QVERIFY(
            FavoriteModule::AddFavorite(item(QStringLiteral("评书"), QStringLiteral("收藏丙"))));
        // Adding a favourite creates no history file, so reading the history now fails.
        QCOMPARE(m_folder->entries(), QStringList{"Favorite.mdb"});
        QVERIFY(!MeWgd::ReadHistory(rows));
    }
};

QTEST_GUILESS_MAIN(TestMeWgd)

#include "tst_mewgd.moc"
