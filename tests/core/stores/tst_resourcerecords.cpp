// The one conversion between a catalog entry or a stored record, the
// selection record and the now-playing record.
#include "resourcerecords.h"
#include "storetestsupport.h"

#include <QTest>

namespace {

// A catalog entry with a distinct value in every field, so each copy into a record can be told
// apart. id and fid differ in sign, so a swap between them would show.
CatalogEntry sampleEntry()
{
    CatalogEntry e;
    e.id = 12;
    e.fid = -3;
    e.title = QStringLiteral("三国演义 第一回");
    e.litpic = QStringLiteral("/uploads/1.jpg");
    e.filesize = QStringLiteral("12.50");
    e.flash_fangfa = QStringLiteral("单田芳 播讲");
    e.flashurl = QStringLiteral("http://h/1.swf");
    e.pageurl = QStringLiteral("http://h/1.html");
    e.flashsay = QStringLiteral("宴桃园豪杰三结义");
    e.onclick = QStringLiteral("77");
    e.keyboard = QStringLiteral("三国 评书");
    e.ztid = QStringLiteral("9");
    return e;
}

// A stored record as it comes back from a store: every text padded.
FavoriteRecord storedRecord()
{
    // The style has blanks on both sides and fixWidths pads every text, the way a store hands
    // records back.
    FavoriteRecord r = sampleRecord(5);
    r.style = QStringLiteral(" 评书 ");
    r.pageurl = QStringLiteral("http://h/5.html");
    r.fixWidths();
    return r;
}

} // namespace

class TestResourceRecords : public QObject
{
    Q_OBJECT

private slots:
    void selectingAnEntry()
    {
        SelectionRecord s;
        s.GmOnclick = QStringLiteral("kept");
        s.GmDelGameName = QStringLiteral("the favourite shown before");
        const CatalogEntry e = sampleEntry();
        // The style comes from the second argument, not from the entry.
        s.select(e, QStringLiteral("评书"));
        QCOMPARE(s.GmStyle, QStringLiteral("评书"));
        QCOMPARE(s.GmId, e.id);
        QCOMPARE(s.GmFid, e.fid);
        QCOMPARE(s.GmName, e.title);
        QCOMPARE(s.GmImage, e.litpic);
        QCOMPARE(s.GmSize, e.filesize);
        QCOMPARE(s.GmFlash_FFa, e.flash_fangfa);
        QCOMPARE(s.GmFlashUrl, e.flashurl);
        QCOMPARE(s.GmPageUrl, e.pageurl);
        QCOMPARE(s.GmFlashSay, e.flashsay);
        QCOMPARE(s.GmKeyBoard, e.keyboard);
        QCOMPARE(s.GmZtid, e.ztid);
        // A catalog line leaves these alone: the click count is not taken,
        // and "移除收藏" still removes the favourite shown last.
        QCOMPARE(s.GmOnclick, QStringLiteral("kept"));
        QCOMPARE(s.GmDelGameName, QStringLiteral("the favourite shown before"));
    }

    void selectingAStoredRecord()
    {
        SelectionRecord s;
        // The selection is filled from a catalog entry and given a click count first. The stored
        // record's select must then empty the page address, click count and subject rather than
        // keep them.
        s.select(sampleEntry(), QStringLiteral("评书"));
        s.GmOnclick = QStringLiteral("77");
        const FavoriteRecord r = storedRecord();
        s.select(r);
        // The stored style " 评书 ", padded to its width, comes back trimmed, while the name below
        // stays as stored, padding included.
        QCOMPARE(s.GmStyle, QStringLiteral("评书"));
        QCOMPARE(s.GmName, r.name);
        QCOMPARE(s.GmDelGameName, r.name); // in full width, as "移除收藏" deletes by it
        QCOMPARE(s.GmFlashUrl, r.flashurl);
        QCOMPARE(s.GmKeyBoard, r.keyword);
        QCOMPARE(s.GmId, r.id);
        QCOMPARE(s.GmFid, r.fid);
        // A stored record has no page address, click count or subject.
        QVERIFY(s.GmPageUrl.isEmpty());
        QVERIFY(s.GmOnclick.isEmpty());
        QVERIFY(s.GmZtid.isEmpty());
    }

    void aSelectionKeptAndReadBack()
    {
        SelectionRecord s;
        // toRecord trims the blanks around the style; the other texts are copied as they were
        // selected.
        s.select(sampleEntry(), QStringLiteral("  评书  "));
        const FavoriteRecord r = s.toRecord();
        QCOMPARE(r.style, QStringLiteral("评书"));
        QCOMPARE(r.name, s.GmName);
        QCOMPARE(r.image, s.GmImage);
        QCOMPARE(r.size, s.GmSize);
        QCOMPARE(r.flash_ffa, s.GmFlash_FFa);
        QCOMPARE(r.flashurl, s.GmFlashUrl);
        QCOMPARE(r.flashsay, s.GmFlashSay);
        QCOMPARE(r.keyword, s.GmKeyBoard);
        QCOMPARE(r.id, s.GmId);
        QCOMPARE(r.fid, s.GmFid);
        // Stored and read back, the same resource is selected again.
        SelectionRecord again;
        again.select(fixed(r));
        // trimmed() allows for the padding a stored record carries; the content must match the
        // first selection.
        QCOMPARE(again.GmName.trimmed(), s.GmName);
        QCOMPARE(again.GmFlashUrl.trimmed(), s.GmFlashUrl);
        // Selecting a stored record trims its style again.
        QCOMPARE(again.GmStyle, QStringLiteral("评书"));
    }

    void playingAnEntry()
    {
        NowPlayingRecord p;
        const CatalogEntry e = sampleEntry();
        // The style comes from the second argument, as in select.
        p.play(e, QStringLiteral("评书"));
        QCOMPARE(p.QuendaStyle, QStringLiteral("评书"));
        QCOMPARE(p.QuendaId, e.id);
        QCOMPARE(p.QuendaFid, e.fid);
        QCOMPARE(p.QuendaName, e.title);
        QCOMPARE(p.QuendaImage, e.litpic);
        QCOMPARE(p.QuendaSize, e.filesize);
        QCOMPARE(p.QuendaFlash_FFa, e.flash_fangfa);
        QCOMPARE(p.QuendaFlashUrl, e.flashurl);
        QCOMPARE(p.QuendaPageUrl, e.pageurl);
        QCOMPARE(p.QuendaFlashSay, e.flashsay);
        QCOMPARE(p.QuendaKeyBoard, e.keyboard);
    }

    // A favourite keeps no page address: its play leaves the one before; a
    // history line's play takes the record's.
    void playingAStoredRecord_data()
    {
        QTest::addColumn<bool>("take");
        QTest::newRow("a favourite") << false;
        QTest::newRow("a history line") << true;
    }

    void playingAStoredRecord()
    {
        QFETCH(bool, take);
        NowPlayingRecord p;
        p.play(sampleEntry(), QStringLiteral("评书"));
        const FavoriteRecord r = storedRecord();
        // Keep leaves the page address the earlier play set; Take replaces it with the stored
        // record's.
        p.play(r, take ? NowPlayingRecord::PageUrl::Take : NowPlayingRecord::PageUrl::Keep);
        QCOMPARE(p.QuendaStyle, QStringLiteral("评书"));
        QCOMPARE(p.QuendaName, r.name);
        QCOMPARE(p.QuendaFlashUrl, r.flashurl);
        QCOMPARE(p.QuendaImage, r.image);
        QCOMPARE(p.QuendaId, r.id);
        QCOMPARE(p.QuendaPageUrl, take ? r.pageurl : sampleEntry().pageurl);
    }

    void whatPlaysKeptAsAFavourite()
    {
        NowPlayingRecord p;
        // Blanks around the style, which toRecord must trim.
        p.play(sampleEntry(), QStringLiteral(" 评书 "));
        const FavoriteRecord r = p.toRecord();
        QCOMPARE(r.style, QStringLiteral("评书"));
        QCOMPARE(r.name, p.QuendaName);
        // The page address being played goes into the record to be kept.
        QCOMPARE(r.pageurl, p.QuendaPageUrl);
        QCOMPARE(r.flashurl, p.QuendaFlashUrl);
        QCOMPARE(r.keyword, p.QuendaKeyBoard);
        QCOMPARE(r.fid, p.QuendaFid);
    }
};

QTEST_GUILESS_MAIN(TestResourceRecords)
#include "tst_resourcerecords.moc"
