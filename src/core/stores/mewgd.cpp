/*
 * Forwards each history operation to one RecordStore on iwdg.mdb, made on first use, and builds
 * the history list texts.
 */
#include "mewgd.h"

#include "recordstore.h"

namespace MeWgd {

namespace {
RecordStore &store()
{
    // Shared by every call, so this store's flags show the unreadable-file and newer-layout
    // messages at most once per process for the history file.
    static RecordStore history(
        QStringLiteral("iwdg.mdb"),
        QStringLiteral("收听记录文件无法读取，已将原文件另存为“%1”，程序将使用新的收听记录。"),
        QStringLiteral("收听记录文件由较新版本的Aurilo保存，本版本无法读取，文件已原样保留。"));
    return history;
}
} // namespace

QString databaseFile()
{
    return store().databaseFile();
}

bool CreateHistoryDb()
{
    return store().createDatabase();
}

bool CreateHistoryTable()
{
    return store().createTable();
}

bool HistoryExists(const QString &name, bool &found)
{
    return store().exists(name, found);
}

bool AddHistory(const FavoriteRecord &record)
{
    return store().add(record);
}

bool ReadHistory(QList<FavoriteRecord> &records)
{
    return store().read(records);
}

QStringList HistoryListTexts(const QList<FavoriteRecord> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const FavoriteRecord &record : records)
        texts.append(FavoriteRecord::trimBlanks(record.style) + QStringLiteral(" < ") +
                     FavoriteRecord::trimBlanks(record.name));
    return texts;
}

} // namespace MeWgd
