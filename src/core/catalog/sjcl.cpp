#include "sjcl.h"

#include "catalogfile.h"
#include "cataloglogging.h"

namespace SjCL {

namespace {
Catalog &storage()
{
    static Catalog theCatalog;
    return theCatalog;
}
} // namespace

const Catalog &catalog()
{
    return storage();
}

const Catalog &Load(QStringView text, const std::function<void(const QString &)> &onCategory)
{
    storage() = ParseCatalog(text, [&onCategory](const QString &name) {
        if (onCategory)
            onCategory(name);
    });
    qCDebug(lcCatalog) << "catalog loaded:" << storage().categoryCount() << "categories";
    return storage();
}

QStringList QtListItems(qsizetype categoryCount)
{
    return {QString::number(categoryCount + 1) + QStringLiteral(". 精彩推荐"),
            QString::number(categoryCount + 2) + QStringLiteral(". 我听过的"),
            QString::number(categoryCount + 3) + QStringLiteral(". 更多资源")};
}

QStringList EntryTitles(const CatalogCategory &category)
{
    QStringList titles;
    titles.reserve(category.entries.size() - 1);
    for (qsizetype j = 1; j < category.entries.size(); ++j)
        titles.append(category.entries.at(j).title);
    return titles;
}

const CatalogCategory *CategoryAtRow(int row)
{
    const auto &categories = storage().categories;
    if (row < 0 || row + 1 >= categories.size())
        return nullptr;
    return &categories.at(row + 1);
}

const CatalogEntry *EntryAt(int categoryRow, int entryRow)
{
    const CatalogCategory *category = CategoryAtRow(categoryRow);
    if (!category || entryRow < 0 || entryRow + 1 >= category->entries.size())
        return nullptr;
    return &category->entries.at(entryRow + 1);
}

} // namespace SjCL
