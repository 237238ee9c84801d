#pragma once

#include "sjcl.h"

class ListBoxEx;
class QWidget;

// The main window's lists as the catalog module fills them.
namespace SjCL {

// Height of one list row in pixels (315 twips).
constexpr int kRowHeight = 21;

// The lists and fields of the main window that the catalog fills.
struct CatalogLists
{
    ListBoxEx *List1 = nullptr;   // categories
    ListBoxEx *QtList = nullptr;  // the three fixed items under the categories
    ListBoxEx *List2 = nullptr;   // entries of the selected category
    QWidget *ScListFrm = nullptr; // favourites frame, hidden when a category shows
    QString *分类暂存 = nullptr;  // name of the category List2 shows
};

// Reads the data-cache file of the program folder, rebuilds the catalog, fills
// List1, selects the first category and shows its entries.
void LoadCatalog(const CatalogLists &lists);

// Same, from a given text (the data-cache file's content).
void LoadCatalogText(QStringView text, const CatalogLists &lists);

// Refills List2 from the category selected in List1 and rebuilds QtList.
void ShowCategoryEntries(const CatalogLists &lists);

} // namespace SjCL
