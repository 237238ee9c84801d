/*
 * Routes every favourites operation to a single RecordStore on Favorite.mdb, built on first use
 * with the two warnings it may show. It also provides the menus' add command, which looks for a
 * duplicate name before adding and then tells the listener how it went.
 */
#include "favoritemodule.h"

#include "dialogservice.h"
#include "recordstore.h"

namespace FavoriteModule {

namespace {
RecordStore &store()
{
    // A function-local static: the store and its once-per-process message flags are made on the
    // first call and shared by all later ones.
    static RecordStore favorites(
        QStringLiteral("Favorite.mdb"),
        QStringLiteral("收藏列表文件无法读取，已将原文件另存为“%1”，程序将使用新的收藏列表。"),
        QStringLiteral("收藏列表文件由较新版本的Aurilo保存，本版本无法读取，文件已原样保留。"));
    return favorites;
}
} // namespace

QString databaseFile()
{
    return store().databaseFile();
}

bool CreateFavoriteDb()
{
    return store().createDatabase();
}

bool CreateFavoriteTable()
{
    return store().createTable();
}

bool FavoriteExists(const QString &name, bool &found)
{
    return store().exists(name, found);
}

bool AddFavorite(const FavoriteRecord &record)
{
    return store().add(record);
}

bool DeleteFavorite(const QString &name)
{
    return store().remove(name);
}

void AddToFavorites(const FavoriteRecord &record, const QString &duplicateMessage, QObject *parent)
{
    bool found = false;
    // The return value is ignored: on failure found stays false, so the add goes ahead and
    // AddFavorite reports its own failure.
    FavoriteExists(record.name, found);
    if (found) {
        Dialogs::show(duplicateMessage, Dialogs::Buttons::Ok, Dialogs::Icon::Stop, parent);
        return;
    }
    if (AddFavorite(record)) {
        Dialogs::show(QStringLiteral("《") + record.style + u'-' + record.name.trimmed() +
                          QStringLiteral("》已经成功添加至收藏列表！请到收藏列表中查看！"),
                      Dialogs::Buttons::Ok, Dialogs::Icon::Question, parent);
    } else {
        Dialogs::show(QStringLiteral("添加至收藏失败！"), Dialogs::Buttons::Ok, Dialogs::Icon::None,
                      parent);
    }
}

Cleared ClearFavorites()
{
    // Maps the store's outcome one to one; the return after the switch also covers a value outside
    // the three cases.
    switch (store().clear()) {
    case RecordStore::Cleared::Done:
        return Cleared::Done;
    case RecordStore::Cleared::Missing:
        return Cleared::Missing;
    case RecordStore::Cleared::Failed:
        break;
    }
    return Cleared::Failed;
}

bool ReadFavorites(QList<FavoriteRecord> &records)
{
    return store().read(records);
}

QStringList FavoriteListTexts(const QList<FavoriteRecord> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const FavoriteRecord &record : records)
        texts.append(FavoriteRecord::trimBlanks(record.style) + u'-' + record.name);
    return texts;
}

} // namespace FavoriteModule
