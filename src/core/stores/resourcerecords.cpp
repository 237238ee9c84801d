/*
 * Copies one resource's fields between its stored and catalog shapes and the two window records,
 * and back into a FavoriteRecord for the stores. Each select or play overwrites the record field
 * by field. toRecord reads the record back with the category trimmed. The catalog overloads take
 * the category as a separate argument, while a stored record brings it in its style field.
 */
#include "resourcerecords.h"

// Every field listed is replaced, even by an empty value from the entry, so nothing of the earlier
// selection survives in them.
void SelectionRecord::select(const CatalogEntry &entry, const QString &category)
{
    GmStyle = category;
    GmFid = entry.fid;
    GmFlash_FFa = entry.flash_fangfa;
    GmFlashSay = entry.flashsay;
    GmFlashUrl = entry.flashurl;
    GmPageUrl = entry.pageurl;
    GmId = entry.id;
    GmImage = entry.litpic;
    GmKeyBoard = entry.keyboard;
    GmName = entry.title;
    GmSize = entry.filesize;
    GmZtid = entry.ztid;
}

void SelectionRecord::select(const FavoriteRecord &record)
{
    // Trimmed here and again in toRecord, so a select followed by toRecord gives the same style.
    GmStyle = record.style.trimmed();
    GmFid = record.fid;
    GmFlash_FFa = record.flash_ffa;
    GmFlashSay = record.flashsay;
    GmFlashUrl = record.flashurl;
    // Cleared so that a page address or subject left by an earlier catalog selection does not pass
    // to a stored record's selection.
    GmPageUrl.clear();
    GmId = record.id;
    GmImage = record.image;
    GmKeyBoard = record.keyword;
    GmName = record.name;
    GmSize = record.size;
    GmOnclick.clear();
    GmZtid.clear();
    GmDelGameName = record.name;
}

// GmPageUrl, GmOnclick, GmZtid and GmDelGameName are not carried over, so a record made from a
// selection gets no page address from it.
FavoriteRecord SelectionRecord::toRecord() const
{
    FavoriteRecord record;
    record.image = GmImage;
    record.flashurl = GmFlashUrl;
    record.flash_ffa = GmFlash_FFa;
    record.flashsay = GmFlashSay;
    record.name = GmName;
    record.fid = GmFid;
    record.id = GmId;
    record.keyword = GmKeyBoard;
    record.size = GmSize;
    record.style = GmStyle.trimmed();
    return record;
}

void NowPlayingRecord::play(const CatalogEntry &entry, const QString &category)
{
    QuendaStyle = category;
    QuendaId = entry.id;
    QuendaFid = entry.fid;
    QuendaName = entry.title;
    QuendaImage = entry.litpic;
    QuendaSize = entry.filesize;
    QuendaFlash_FFa = entry.flash_fangfa;
    QuendaFlashUrl = entry.flashurl;
    QuendaPageUrl = entry.pageurl;
    QuendaFlashSay = entry.flashsay;
    QuendaKeyBoard = entry.keyboard;
}

void NowPlayingRecord::play(const FavoriteRecord &record, PageUrl pageUrl)
{
    QuendaStyle = record.style.trimmed();
    QuendaFid = record.fid;
    QuendaFlash_FFa = record.flash_ffa;
    QuendaFlashSay = record.flashsay;
    QuendaFlashUrl = record.flashurl;
    QuendaId = record.id;
    QuendaImage = record.image;
    QuendaKeyBoard = record.keyword;
    QuendaName = record.name;
    QuendaSize = record.size;
    // With PageUrl::Keep, a page address set by an earlier catalog play stays in QuendaPageUrl.
    if (pageUrl == PageUrl::Take)
        QuendaPageUrl = record.pageurl;
}

// Unlike the selection's record, this one copies the page address, so a history line saved while
// playing keeps it.
FavoriteRecord NowPlayingRecord::toRecord() const
{
    FavoriteRecord record;
    record.style = QuendaStyle.trimmed();
    record.id = QuendaId;
    record.fid = QuendaFid;
    record.name = QuendaName;
    record.image = QuendaImage;
    record.size = QuendaSize;
    record.flash_ffa = QuendaFlash_FFa;
    record.flashurl = QuendaFlashUrl;
    record.pageurl = QuendaPageUrl;
    record.flashsay = QuendaFlashSay;
    record.keyword = QuendaKeyBoard;
    return record;
}
