// The favourites' add command, shared by the menus and the player window, and
// clearing the favourites.
#include "dialogrecorder.h"
#include "favoritemodule.h"
#include "storetestsupport.h"

#include <QObject>
#include <QTest>

class TestFavoriteAdding : public QObject
{
    Q_OBJECT

private slots:
    void addTellsTheListener_data()
    {
        QTest::addColumn<QStringList>("kept"); // names stored before
        QTest::addColumn<QString>("name");     // the name added
        QTest::addColumn<bool>("writable");    // the program folder can be written
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("after"); // names stored after
        const QString added =
            QStringLiteral("《评书-三国演义》已经成功添加至收藏列表！请到收藏列表中查看！");
        const QString twice = QStringLiteral("该资源已经存在于收藏列表了，请勿重复添加！");
        QTest::newRow("new") << QStringList{} << "三国演义" << true << added << 32
                             << QStringList{"三国演义"};
        QTest::newRow("beside another") << QStringList{"水浒传"} << "三国演义" << true << added
                                        << 32 << QStringList{"水浒传", "三国演义"};
        QTest::newRow("the same name") << QStringList{"三国演义"} << "三国演义" << true << twice
                                       << 16 << QStringList{"三国演义"};
        // Trailing blanks are the padding of the stored field: the same name.
        QTest::newRow("the same name padded") << QStringList{"三国演义"} << "三国演义   " << true
                                              << twice << 16 << QStringList{"三国演义"};
        // The message shows the name trimmed, as the player's name may be padded.
        QTest::newRow("padded, new")
            << QStringList{} << "三国演义  " << true << added << 32 << QStringList{"三国演义"};
        QTest::newRow("cannot be written")
            << QStringList{} << "三国演义" << false << "添加至收藏失败！" << 0 << QStringList{};
    }

    void addTellsTheListener()
    {
        QFETCH(QStringList, kept);
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QStringList, after);
        StoreFolder folder;
        for (const QString &keptName : kept) {
            FavoriteRecord r = sampleRecord(1);
            r.name = keptName;
            QVERIFY(FavoriteModule::AddFavorite(r));
        }
        if (!writable)
            ProgramFolder::setPath(folder.file(QStringLiteral("no such folder")));
        FavoriteRecord record = sampleRecord(2);
        record.style = QStringLiteral("评书");
        record.name = name;
        QObject owner;
        DialogRecorder dialogs;
        FavoriteModule::AddToFavorites(
            record, QStringLiteral("该资源已经存在于收藏列表了，请勿重复添加！"), &owner);
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(int(dialogs.requests().first().icon), icon);
        QCOMPARE(dialogs.requests().first().buttons, Dialogs::Buttons::Ok);
        QCOMPARE(dialogs.requests().first().parent, &owner);
        ProgramFolder::setPath(folder.path());
        QList<FavoriteRecord> stored;
        FavoriteModule::ReadFavorites(stored);
        QStringList names;
        for (const FavoriteRecord &r : stored)
            names.append(FavoriteRecord::trimBlanks(r.name));
        QCOMPARE(names, after);
    }

    void clearing_data()
    {
        QTest::addColumn<QString>("before"); // "store", "store and journal", "none", "folder"
        QTest::addColumn<int>("cleared");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a store") << "store" << int(FavoriteModule::Cleared::Done) << QStringList{};
        // A journal left by a crash belongs to the old file; played back into
        // a new one it would bring old rows back.
        QTest::newRow("a store and its journal")
            << "store and journal" << int(FavoriteModule::Cleared::Done) << QStringList{};
        QTest::newRow("nothing stored yet")
            << "none" << int(FavoriteModule::Cleared::Missing) << QStringList{};
        // Something the file system will not delete as a file.
        QTest::newRow("a folder of that name")
            << "folder" << int(FavoriteModule::Cleared::Failed) << QStringList{"Favorite.mdb"};
    }

    void clearing()
    {
        QFETCH(QString, before);
        QFETCH(int, cleared);
        QFETCH(QStringList, left);
        StoreFolder folder;
        if (before.startsWith(u"store"))
            QVERIFY(FavoriteModule::AddFavorite(sampleRecord(1)));
        if (before == u"store and journal")
            QVERIFY(writeBytes(folder.file(QStringLiteral("Favorite.mdb-journal")), "journal"));
        if (before == u"folder")
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Favorite.mdb")));
        if (before == u"folder")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot delete")));
        QCOMPARE(int(FavoriteModule::ClearFavorites()), cleared);
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            left);
        if (cleared == int(FavoriteModule::Cleared::Done)) {
            // Made anew when needed: the first add after the clear finds nothing old.
            QVERIFY(FavoriteModule::AddFavorite(sampleRecord(2)));
            QList<FavoriteRecord> stored;
            QVERIFY(FavoriteModule::ReadFavorites(stored));
            QCOMPARE(stored.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestFavoriteAdding)
#include "tst_favoriteadding.moc"
