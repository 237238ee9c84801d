/*
 * Connects the favourite and history stores to the windows. Loading reads a store into a
 * function-local list and fills a list box from the same records, so row i matches element i.
 * Choosing a record sets FormMain's current resource fields, fills the details window and the
 * player's description box through ShowDetails, and selects the record in MuenFrm. Only favourites
 * keep a copy of the record last shown, and FavoriteToPlayer hands that copy to the player.
 */
#include "storeviews.h"

#include "contentserver.h"
#include "favoritemodule.h"
#include "flashfrm.h"
#include "formmain.h"
#include "gamejsfrm.h"
#include "listboxex.h"
#include "mewgd.h"
#include "muenfrm.h"
#include "netpicture.h"
#include "programfolder.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Fields go in DetailsFill's order; the category is the record's style with surrounding blanks
// trimmed.
DetailsFill fillFrom(const FavoriteRecord &record)
{
    return {record.name,      record.style.trimmed(), record.size, record.flashsay,
            record.flash_ffa, record.pageurl,         record.image};
}

} // namespace

QString CoverAddress(const QString &image)
{
    // The base address, a slash, then the stored path without the blanks that pad the field.
    return ContentServer::baseUrl() + u'/' + FavoriteRecord::withoutPadding(image);
}

void ShowDetails(const DetailsFill &fill)
{
    // The description text fills both the player's box and the details window's jianjie.
    FlashFrm::get().GamejsLab->setPlainText(fill.flashsay);
    GameJsFrm &details = GameJsFrm::get();
    details.Label2->setText(fill.name);
    details.FLCAP->setText(fill.category);
    details.Label3->setText(fill.size);
    details.jianjie->setPlainText(fill.flashsay);
    details.Label1[1]->setText(fill.flash_ffa);
    details.Text4->setPlainText(fill.pageurl);
    // The placeholder shows while the cover loads, when the folder has one.
    if (ProgramFolder::exists(QStringLiteral("ImgLoading.gif")))
        details.NetPicture1->setDefaultPicture(
            ProgramFolder::file(QStringLiteral("ImgLoading.gif")));
    details.NetPicture1->setPictureURL(CoverAddress(fill.image));
}

namespace FavoriteModule {

namespace {
QList<FavoriteRecord> &storedFavorites()
{
    static QList<FavoriteRecord> records;
    return records;
}
FavoriteRecord &lastShown()
{
    static FavoriteRecord record;
    return record;
}
} // namespace

const QList<FavoriteRecord> &favorites()
{
    return storedFavorites();
}

void LoadFavoriteList()
{
    // When the read reports failure, List4 keeps its old rows.
    if (!ReadFavorites(storedFavorites()))
        return;
    ListBoxEx *list = FormMain::get().List4;
    list->Clear();
    // The texts are built from the same records in order, which keeps favorites() aligned with
    // List4's rows.
    list->AddItems(FavoriteListTexts(storedFavorites()));
}

void ShowFavorite(const FavoriteRecord &record)
{
    FormMain &main = FormMain::get();
    main.FlashUrlLsSL = record.flashurl;
    main.GameNameSL = record.name;
    // The category is the record's own: the row's text is made from it, and
    // cutting the text at its first "-" breaks a category name that has one.
    ShowDetails(fillFrom(record));
    // A copy, so a later read of the store does not change what FavoriteToPlayer plays; its style
    // is trimmed like the shown category.
    lastShown() = record;
    lastShown().style = record.style.trimmed();
    MuenFrm::get().select(record);
}

void FavoriteToPlayer()
{
    FlashFrm::get().play(lastShown(), NowPlayingRecord::PageUrl::Keep);
}

} // namespace FavoriteModule

namespace MeWgd {

namespace {
QList<FavoriteRecord> &storedHistory()
{
    static QList<FavoriteRecord> records;
    return records;
}
} // namespace

const QList<FavoriteRecord> &history()
{
    return storedHistory();
}

void LoadHistoryList()
{
    if (!ReadHistory(storedHistory()))
        return;
    FormMain::get().showHistoryLines(HistoryListTexts(storedHistory()));
}

void ShowHistoryItem(const FavoriteRecord &record)
{
    FormMain &main = FormMain::get();
    main.FlashUrlLsSL = record.flashurl;
    main.GameNameSL = record.name;
    // Unlike ShowFavorite, this leaves lastShown untouched, so FavoriteToPlayer still plays the
    // last favourite shown.
    ShowDetails(fillFrom(record));
    MuenFrm::get().select(record);
}

void RecordHistory()
{
    const MuenFrm &menus = MuenFrm::get();
    bool found = false;
    // Only the name is compared: a resource whose name is already in the history is not added
    // again, even if its other fields differ.
    HistoryExists(menus.GmName, found);
    if (found)
        return;
    AddHistory(menus.toRecord());
}

} // namespace MeWgd
