#include "cataloglists.h"

#include "catalogfile.h"
#include "listboxex.h"
#include "programfolder.h"

#include <QFile>
#include <QWidget>

namespace SjCL {

namespace {
void fillLists(const CatalogLists &lists, const QStringList &names)
{
    lists.List1->AddItems(names);
    if (lists.List1->ListCount() > 0)
        lists.List1->setListIndex(0); // a selection set by the program raises no click
    ShowCategoryEntries(lists);
}
} // namespace

void LoadCatalog(const CatalogLists &lists)
{
    lists.List1->Clear();
    QByteArray bytes;
    QFile file(ProgramFolder::file(dataCacheFileName()));
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Category names are collected while reading and added in one go; the
    // entries of a category are read when it is shown.
    QStringList names;
    LoadBytes(bytes, [&names](const QString &name) { names.append(name); });
    fillLists(lists, names);
}

void LoadCatalogText(QStringView text, const CatalogLists &lists)
{
    lists.List1->Clear();
    QStringList names;
    Load(text, [&names](const QString &name) { names.append(name); });
    fillLists(lists, names);
}

void ShowCategoryEntries(const CatalogLists &lists)
{
    // "Selected" means an index above Columns - 1; Columns is 0 for these lists.
    const int selected = lists.List1->ListIndex();
    if (selected > lists.List1->Columns() - 1) {
        lists.List2->Clear();
        if (const CatalogCategory *category = CategoryAtRow(selected))
            lists.List2->AddItems(EntryTitles(*category));
        *lists.分类暂存 = lists.List1->List(selected);
    }
    if (lists.ScListFrm)
        lists.ScListFrm->hide();
    lists.QtList->Clear();
    lists.QtList->AddItems(QtListItems(lists.List1->ListCount()));
    lists.QtList->move(lists.QtList->x(), lists.List1->y() + lists.List1->ListCount() * kRowHeight);
}

} // namespace SjCL
