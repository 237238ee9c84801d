#pragma once

#include "catalog.h"

#include <QString>
#include <QStringList>

#include <functional>

// The catalog module: owns the in-memory catalog, which the main window's
// lists show (the lists themselves are filled by cataloglists.h).
namespace SjCL {

// The module-wide catalog, rebuilt by every Load, with every category read.
const Catalog &catalog();

// The catalog with the category of List1 item row read (the others may not
// be yet): what a play request from the entry list needs, without the wait
// for the whole of a large catalog.
const Catalog &catalogWithCategory(int row);

// Rebuilds the catalog from the data-cache file's text. onCategory, when
// given, hears each category's name before that category's entries are read.
const Catalog &Load(QStringView text, const std::function<void(const QString &)> &onCategory = {});

// Rebuilds the catalog from the data-cache file's bytes (code page 936),
// as Load does from their text, but reads only the category names now: a
// category's entries are decoded and read when it is first asked for
// (CategoryAtRow, EntryAt, catalogWithCategory), and all of them by catalog().
// A catalog of 100,000 resources shows its first category at once.
void LoadBytes(const QByteArray &bytes,
               const std::function<void(const QString &)> &onCategory = {});

// The three fixed items for n categories: "n+1. 精彩推荐", "n+2. 我听过的",
// "n+3. 更多资源".
QStringList QtListItems(qsizetype categoryCount);

// Titles of a category's entries in file order (the entry list's texts).
QStringList EntryTitles(const CatalogCategory &category);

// The category of List1 item k, or nullptr when k is outside the catalog.
const CatalogCategory *CategoryAtRow(int row);

// The entry of List2 item k in the category of List1 item row, or nullptr.
const CatalogEntry *EntryAt(int categoryRow, int entryRow);

// Name of the data-cache file in the program folder.
inline QString dataCacheFileName()
{
    return QStringLiteral("LDsend.Dll");
}

} // namespace SjCL
