/*
 * Shared helpers for the store tests. StoreFolder points the program folder at a new temporary
 * directory for the life of one test, then sets it back to empty, so it must exist before any
 * store call. Small helpers write, read and randomise raw file bytes, and sampleRecord and fixed
 * build records the way the stores write and read them. StoreOps bundles one store's functions and
 * messages so a data-driven test can run against either store. RawDatabase inspects a store file
 * over a separate read-only connection.
 */
#pragma once

#include "favoritemodule.h"
#include "favoriterecord.h"
#include "mewgd.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A fresh program folder for one test function.
class StoreFolder
{
public:
    // m_dir is declared first, so the temporary directory exists before m_path is built from it.
    // An empty subfolder means the directory itself is used, and any failure to create it stops
    // the whole run through qFatal.
    explicit StoreFolder(const QString &subfolder = QString())
    {
        m_path = subfolder.isEmpty() ? m_dir.path() : m_dir.filePath(subfolder);
        if (!m_dir.isValid() || !QDir().mkpath(m_path))
            qFatal("cannot make a program folder");
        ProgramFolder::setPath(m_path);
    }
    // This body runs before m_dir is destroyed, so the program path is cleared first. The
    // temporary directory is then removed along with everything the stores left in it.
    ~StoreFolder() { ProgramFolder::setPath(QString()); }
    // Not copyable, since a copy would reset the one shared program path a second time.
    StoreFolder(const StoreFolder &) = delete;
    StoreFolder &operator=(const StoreFolder &) = delete;

    QString path() const { return m_path; }
    QString file(const QString &name) const { return QDir(m_path).filePath(name); }
    // Lists only files, including hidden and system ones, sorted by name; folders are left out.
    QStringList entries() const
    {
        return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written; an existing file is truncated
    // first.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A failed read returns a marker text instead of empty bytes, so it is never mistaken for an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// A realistic catalog resource; "007" and "12.50" are texts that a numeric
// column would change.
inline FavoriteRecord sampleRecord(int i)
{
    FavoriteRecord r;
    r.style = QStringLiteral("评书");
    // i % 30000 keeps id inside the 16-bit range, and fid runs from 0 down to -299. For example, i
    // = 301 gives id 301, fid -1 and size 12.50, because odd i picks 12.50 and even i picks 007.
    r.id = std::int16_t(i % 30000);
    r.fid = std::int16_t(-(i % 300));
    r.name = QStringLiteral("三国演义 第%1回 '桃园'").arg(i);
    r.image = QStringLiteral("/uploads/allimg/%1.jpg").arg(i);
    r.size = i % 2 ? QStringLiteral("12.50") : QStringLiteral("007");
    r.flash_ffa = QStringLiteral("单田芳 播讲");
    r.flashurl = QStringLiteral("/flash/sanguo/%1.swf").arg(i);
    r.flashsay = QStringLiteral("宴桃园豪杰三结义，斩黄巾英雄首立功。%1").arg(i);
    r.keyword = QStringLiteral("三国 评书");
    return r;
}

// Failure output of QCOMPARE on records.
inline char *toString(const FavoriteRecord &r)
{
    // Each single arg fills the lowest marker still left, so style, id and fid take %1 to %3. The
    // eight-string arg then fills %4 to %11 in order, and pageurl is included.
    const QString text = QStringLiteral("[%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11]")
                             .arg(r.style)
                             .arg(r.id)
                             .arg(r.fid)
                             .arg(r.name, r.image, r.size, r.flash_ffa, r.flashurl, r.pageurl,
                                  r.flashsay, r.keyword);
    // QTest takes the returned heap copy and frees it after printing.
    return qstrdup(text.toUtf8().constData());
}

// Takes the record by value and returns it fitted to the field widths, which is the form the
// stores give back.
inline FavoriteRecord fixed(FavoriteRecord record)
{
    record.fixWidths();
    return record;
}

// The operations both stores share, so the file rules run against each.
struct StoreOps
{
    QString fileName;
    // Function pointers to each store's static functions, filled by favoriteOps and historyOps in
    // this member order.
    QString (*databaseFile)();
    bool (*createDb)();
    bool (*createTable)();
    bool (*exists)(const QString &, bool &);
    bool (*add)(const FavoriteRecord &);
    bool (*read)(QList<FavoriteRecord> &);
    QString message;      // the unreadable-file text, %1 the kept name
    QString newerMessage; // the text for a newer program's file that does not read
};
// Lets a StoreOps value be used as a QTest data column.
Q_DECLARE_METATYPE(StoreOps)

inline StoreOps favoriteOps()
{
    return {QStringLiteral("Favorite.mdb"),
            &FavoriteModule::databaseFile,
            &FavoriteModule::CreateFavoriteDb,
            &FavoriteModule::CreateFavoriteTable,
            &FavoriteModule::FavoriteExists,
            &FavoriteModule::AddFavorite,
            &FavoriteModule::ReadFavorites,
            QStringLiteral("收藏列表文件无法读取，已将原文件另存为“%1”，程序将使用新的收藏列表。"),
            QStringLiteral("收藏列表文件由较新版本的Aurilo保存，本版本无法读取，文件已原样保留。")};
}

inline StoreOps historyOps()
{
    return {QStringLiteral("iwdg.mdb"),
            &MeWgd::databaseFile,
            &MeWgd::CreateHistoryDb,
            &MeWgd::CreateHistoryTable,
            &MeWgd::HistoryExists,
            &MeWgd::AddHistory,
            &MeWgd::ReadHistory,
            QStringLiteral("收听记录文件无法读取，已将原文件另存为“%1”，程序将使用新的收听记录。"),
            QStringLiteral("收听记录文件由较新版本的Aurilo保存，本版本无法读取，文件已原样保留。")};
}

// Looks into a store file on a connection of the test's own, so what the
// stores wrote is checked independently of their reading code.
class RawDatabase
{
public:
    explicit RawDatabase(const QString &path)
    {
        // Uses a connection named raw so the stores' own connections are never touched; because
        // the name is fixed, only one RawDatabase may exist at a time. It is opened read-only so
        // inspecting cannot change the file, and a failed open shows up as <error> from column.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_db.open();
    }
    ~RawDatabase()
    {
        // The handle is released before removeDatabase, otherwise Qt warns that the connection is
        // still in use, and the favourites test turns that warning into a failure.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // The first column of every row of `sql`, as texts.
    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery query(m_db);
        // A failing statement returns the single item <error>, which differs from an empty result.
        if (!query.exec(sql))
            return {QStringLiteral("<error>")};
        while (query.next())
            out.append(query.value(0).toString());
        return out;
    }

private:
    QSqlDatabase m_db;
};
