// Store files of another layout than this program's: an older one is brought
// up to the current layout by the first operation that opens it; a newer one
// (a newer program wrote it, and an update's rollback may bring this one back)
// is used as it is while its table reads, else left untouched and reported.
#include "dialogrecorder.h"
#include "recordstore.h"
#include "storetestsupport.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QTest>

namespace {

// What each case does to the store.
enum class Operation
{
    // Each value's position is its index into opNames in storesAndOperations, so both orders must
    // match.
    Read,
    Exists,
    Add,
    CreateTable
};

// Writes a store file by hand: `statements` on a fresh file, then the version.
bool makeFile(const QString &path, const QStringList &statements, int version)
{
    // ok holds the first failure; once it is false, no further statement runs and the version is
    // not written.
    bool ok = true;
    {
        // A named connection of its own, so the file can be made without going through the store.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        // user_version sits in SQLite's file header; these tests read it as the layout version. It
        // is set last, and only when every statement ran.
        ok = ok && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    // Removed only after db and query have left scope, since Qt warns that a connection is still
    // in use when it is removed while held.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return ok;
}

// The first layout's table, as every version of this program created it, and
// two rows.
const QStringList kLayoutZero{
    QStringLiteral("CREATE TABLE Favorite([Style] TEXT, id INTEGER, fid INTEGER, [name] TEXT, "
                   "[image] TEXT, [size] TEXT, flash_ffa TEXT, flashurl TEXT, flashsay TEXT, "
                   "keyword TEXT)"),
    QStringLiteral("INSERT INTO Favorite VALUES ('评书', 1, 2, '三国演义', 'i', 's', 'f', 'u', "
                   "'say', 'k')"),
    QStringLiteral(
        "INSERT INTO Favorite VALUES ('评书', 3, 4, '水浒传', 'i', 's', 'f', 'u', 'say', "
        "'k')"),
};

// Runs the operation; what it answered.
bool run(const StoreOps &store, Operation operation, QList<FavoriteRecord> *rows = nullptr)
{
    // Read copies the rows out only when asked. Exists counts as success only when the name is
    // found. Add and CreateTable answer as the store does.
    switch (operation) {
    case Operation::Read: {
        QList<FavoriteRecord> read;
        const bool ok = store.read(read);
        if (rows)
            *rows = read;
        return ok;
    }
    case Operation::Exists: {
        bool found = false;
        return store.exists(QStringLiteral("三国演义"), found) && found;
    }
    case Operation::Add:
        return store.add(sampleRecord(9));
    case Operation::CreateTable:
        return store.createTable();
    }
    // Reached only for a value outside the enum.
    return false;
}

// The stored names in read order with padding trimmed; a failed read gives an empty list.
QStringList names(const StoreOps &store)
{
    QList<FavoriteRecord> rows;
    store.read(rows);
    QStringList out;
    for (const FavoriteRecord &row : rows)
        out.append(FavoriteRecord::trimBlanks(row.name));
    return out;
}

} // namespace

// Lets Operation be a QTest data column.
Q_DECLARE_METATYPE(Operation)

class TestStoreLayouts : public QObject
{
    Q_OBJECT

    static void storesAndOperations(const QList<Operation> &operations)
    {
        // One row per store and operation, named by the store's file name and the operation.
        QTest::addColumn<StoreOps>("store");
        QTest::addColumn<Operation>("operation");
        const QStringList opNames{"read", "exists", "add", "create table"};
        for (const StoreOps &store : {favoriteOps(), historyOps()}) {
            for (Operation operation : operations)
                QTest::addRow("%s, %s", qPrintable(store.fileName),
                              qPrintable(opNames.at(int(operation))))
                    << store << operation;
        }
    }

private slots:
    // Every case must close all its connections, including the one makeFile opens.
    void cleanup() { QCOMPARE(QSqlDatabase::connectionNames(), QStringList()); }

    void olderLayoutIsBroughtUp_data()
    {
        storesAndOperations(
            {Operation::Read, Operation::Exists, Operation::Add, Operation::CreateTable});
    }

    void olderLayoutIsBroughtUp()
    {
        QFETCH(StoreOps, store);
        QFETCH(Operation, operation);
        StoreFolder folder;
        DialogRecorder dialogs;
        // A version-0 file holding the first layout and two rows.
        QVERIFY(makeFile(folder.file(store.fileName), kLayoutZero, 0));

        // The table exists: creating it answers false, the rest as usual.
        QCOMPARE(run(store, operation), operation != Operation::CreateTable);
        {
            RawDatabase raw(folder.file(store.fileName));
            // Brought up means version 1 and a FavoriteName index on Favorite.
            QCOMPARE(raw.column(QStringLiteral("PRAGMA user_version")), QStringList{"1"});
            QCOMPARE(raw.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                               "'index' AND tbl_name = 'Favorite'")),
                     QStringList{"FavoriteName"});
        }
        QStringList expected{QStringLiteral("三国演义"), QStringLiteral("水浒传")};
        // Add appends sampleRecord(9) after the two old rows, compared by its trimmed stored name.
        if (operation == Operation::Add)
            expected.append(FavoriteRecord::trimBlanks(fixed(sampleRecord(9)).name));
        QCOMPARE(names(store), expected);
        QCOMPARE(folder.entries(), QStringList{store.fileName});
        // Bringing a file up asks nothing of the user.
        QVERIFY(dialogs.requests().isEmpty());
    }

    // A new file and a brought-up one end the same.
    void newFileHasTheCurrentLayout_data() { storesAndOperations({Operation::Add}); }
    void newFileHasTheCurrentLayout()
    {
        QFETCH(StoreOps, store);
        StoreFolder folder;
        QVERIFY(store.add(sampleRecord(1)));
        RawDatabase raw(folder.file(store.fileName));
        QCOMPARE(raw.column(QStringLiteral("PRAGMA user_version")), QStringList{"1"});
        // The index is on the name with trailing spaces stripped, the same rule the history
        // lookups show: trailing blanks ignored, leading ones kept.
        QCOMPARE(raw.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index'")),
                 QStringList{"CREATE INDEX FavoriteName ON Favorite(rtrim([name], ' '))"});
    }

    // An empty file (a store made but never written) has no layout yet.
    void emptyFileGetsItsLayoutWithItsTable_data() { storesAndOperations({Operation::Read}); }
    void emptyFileGetsItsLayoutWithItsTable()
    {
        QFETCH(StoreOps, store);
        StoreFolder folder;
        // createDb leaves a zero-byte file.
        QVERIFY(store.createDb());
        QList<FavoriteRecord> rows;
        // The read fails on the empty file and writes nothing into it, so its bytes stay empty.
        QVERIFY(!store.read(rows));
        QCOMPARE(readBytes(folder.file(store.fileName)), QByteArray());
        // createTable then gives the file its table and version 1 together.
        QVERIFY(store.createTable());
        RawDatabase raw(folder.file(store.fileName));
        QCOMPARE(raw.column(QStringLiteral("PRAGMA user_version")), QStringList{"1"});
    }

    void newerLayoutThatReadsIsUsedAsItIs_data()
    {
        storesAndOperations({Operation::Read, Operation::Exists, Operation::Add});
    }

    void newerLayoutThatReadsIsUsedAsItIs()
    {
        QFETCH(StoreOps, store);
        QFETCH(Operation, operation);
        StoreFolder folder;
        DialogRecorder dialogs;
        // A newer program added a column of its own.
        QStringList newer = kLayoutZero;
        // A column with a default leaves every column this program uses in place, so reads and
        // inserts still work.
        newer.append(QStringLiteral("ALTER TABLE Favorite ADD COLUMN rating INTEGER DEFAULT 0"));
        // Version 7 is above the current layout, 1.
        QVERIFY(makeFile(folder.file(store.fileName), newer, 7));

        QList<FavoriteRecord> rows;
        // Add must succeed too, with the extra column taking its default.
        QVERIFY(run(store, operation, &rows));
        if (operation == Operation::Read)
            QCOMPARE(rows.size(), 2);
        RawDatabase raw(folder.file(store.fileName));
        // The file keeps version 7 and its extra column, and no index is added: a newer file is
        // not changed to this program's layout.
        QCOMPARE(raw.column(QStringLiteral("PRAGMA user_version")), QStringList{"7"});
        QCOMPARE(raw.column(QStringLiteral("SELECT count(*) FROM pragma_table_info('Favorite') "
                                           "WHERE name = 'rating'")),
                 QStringList{"1"});
        QCOMPARE(raw.column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'index'")),
                 QStringList{"0"});
        QCOMPARE(folder.entries(), QStringList{store.fileName});
        QVERIFY(dialogs.requests().isEmpty());
    }

    void newerLayoutThatDoesNotReadIsLeftAlone_data()
    {
        QTest::addColumn<StoreOps>("store");
        QTest::addColumn<QStringList>("layout");
        // No Favorite table at all.
        const QStringList renamedTable{
            QStringLiteral("CREATE TABLE Resources(style TEXT, name TEXT)"),
            QStringLiteral("INSERT INTO Resources VALUES ('评书', '三国演义')")};
        // Favorite exists, but its name column is now called title, so the columns this program
        // reads are not all there.
        const QStringList renamedColumn{
            QStringLiteral("CREATE TABLE Favorite([Style] TEXT, id INTEGER, fid INTEGER, title "
                           "TEXT, [image] TEXT, [size] TEXT, flash_ffa TEXT, flashurl TEXT, "
                           "flashsay TEXT, keyword TEXT)"),
            QStringLiteral("INSERT INTO Favorite(title) VALUES ('三国演义')")};
        for (const StoreOps &store : {favoriteOps(), historyOps()}) {
            QTest::addRow("%s, another table", qPrintable(store.fileName)) << store << renamedTable;
            QTest::addRow("%s, a column renamed", qPrintable(store.fileName))
                << store << renamedColumn;
        }
    }

    void newerLayoutThatDoesNotReadIsLeftAlone()
    {
        QFETCH(StoreOps, store);
        QFETCH(QStringList, layout);
        StoreFolder folder;
        DialogRecorder dialogs;
        const QString path = folder.file(store.fileName);
        QVERIFY(makeFile(path, layout, 7));
        // The raw bytes are kept so the check below can prove no operation wrote to the file.
        const QByteArray before = readBytes(path);

        // Marks the store's "newer program" warning as expected output for this row.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("newer program")));
        for (Operation operation :
             {Operation::Read, Operation::Exists, Operation::Add, Operation::CreateTable}) {
            // Every operation fails, CreateTable included, since the file's layout cannot be used.
            QVERIFY(!run(store, operation));
        }
        // Untouched, and never set aside as unreadable.
        QCOMPARE(readBytes(path), before);
        QCOMPARE(folder.entries(), QStringList{store.fileName});
        // Told at most once in the whole run (see toldOncePerRun), in the store's words.
        for (const QString &text : dialogs.texts())
            QCOMPARE(text, store.newerMessage);
    }

    // The listener hears of a newer program's file once, however often the
    // program tries it.
    void toldOncePerRun()
    {
        StoreFolder folder;
        DialogRecorder dialogs;
        // A store built directly, with its file name, an unreadable-file text with a placeholder,
        // and the text for a newer program's file.
        RecordStore store(QStringLiteral("x.mdb"), QStringLiteral("unreadable %1"),
                          QStringLiteral("a newer program's file"));
        QVERIFY(makeFile(folder.file(QStringLiteral("x.mdb")),
                         {QStringLiteral("CREATE TABLE Other(a TEXT)")}, 2));
        QList<FavoriteRecord> rows;
        bool found = false;
        // Three rounds give nine failing operations on the same file.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!store.read(rows));
            QVERIFY(!store.exists(QStringLiteral("三国演义"), found));
            QVERIFY(!store.add(sampleRecord(i)));
        }
        // Only one dialog for all nine operations, and it is shown as a warning.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("a newer program's file")});
        QCOMPARE(dialogs.requests().first().icon, Dialogs::Icon::Warning);
    }
};

QTEST_GUILESS_MAIN(TestStoreLayouts)
#include "tst_storelayouts.moc"
