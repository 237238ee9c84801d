#pragma once

#include "catalog.h"
#include "favoriterecord.h"

#include <QString>

#include <cstdint>

// One resource in the three shapes the windows keep it in, and the one place
// that turns each into the others:
//  - a catalog entry with its category, or a stored FavoriteRecord (a
//    favourite or a history line);
//  - the selection record, the line the listener chose last (the menu
//    window's Gm fields);
//  - the now-playing record, what the player plays (the player window's
//    Quenda fields).

// The selection record: the menu window is one (MuenFrm derives from it).
struct SelectionRecord
{
    std::int16_t GmId = 0;
    std::int16_t GmFid = 0;
    QString GmName;
    QString GmImage;
    QString GmSize;
    QString GmFlash_FFa;
    QString GmFlashUrl;
    QString GmPageUrl;
    QString GmFlashSay;
    QString GmOnclick;
    QString GmKeyBoard;
    QString GmZtid;
    QString GmDelGameName; // the favourite "移除收藏" removes
    QString GmStyle;       // the category's name

    // A catalog line chosen: the entry's fields. GmOnclick and GmDelGameName
    // are not touched.
    void select(const CatalogEntry &entry, const QString &category);
    // A favourite or a history line chosen: its fields, the category trimmed.
    // A stored record has no page address, click count or subject; it becomes
    // the favourite "移除收藏" removes.
    void select(const FavoriteRecord &record);
    // What the stores keep of it: the category trimmed, the rest as it is.
    FavoriteRecord toRecord() const;
};

// The now-playing record: the player window is one (FlashFrm derives from it).
struct NowPlayingRecord
{
    std::int16_t QuendaId = 0;
    std::int16_t QuendaFid = 0;
    QString QuendaName;
    QString QuendaImage;
    QString QuendaSize;
    QString QuendaFlash_FFa;
    QString QuendaFlashUrl;
    QString QuendaPageUrl;
    QString QuendaFlashSay;
    QString QuendaKeyBoard;
    QString QuendaStyle;

    // A catalog line starts playing.
    void play(const CatalogEntry &entry, const QString &category);
    // A stored record starts playing, its category trimmed. A favourite
    // keeps no page address: its play leaves QuendaPageUrl as it was
    // (PageUrl::Keep); a history line's play takes the record's.
    enum class PageUrl
    {
        Keep,
        Take
    };
    void play(const FavoriteRecord &record, PageUrl pageUrl);
    // What the stores keep of it: the category trimmed, the rest as it is.
    FavoriteRecord toRecord() const;
};
