#pragma once

#include "catalog.h"

#include <QString>
#include <QStringList>

#include <functional>

// The catalog module: owns the in-memory catalog, which the main window's
// lists show (the lists themselves are filled by cataloglists.h).
namespace SjCL {

// The module-wide catalog, rebuilt by every Load.
const Catalog &catalog();

// Rebuilds the catalog from the data-cache file's text. onCategory, when
// given, hears each category's name before that category's entries are read.
const Catalog &Load(QStringView text, const std::function<void(const QString &)> &onCategory = {});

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
