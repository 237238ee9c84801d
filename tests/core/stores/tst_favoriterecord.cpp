/*
 * Table-driven checks of FavoriteRecord's text helpers. fixedWidth pads with spaces or cuts to an
 * exact count of UTF-16 units and never splits a surrogate pair. fixWidths gives each stored text
 * field its own width and leaves the two integer fields alone. trimBlanks strips only the plain
 * space, and only from both ends. Each _data function feeds rows to the slot of the same name,
 * which QTest runs once per row.
 */
#include "favoriterecord.h"

#include <QTest>

class TestFavoriteRecord : public QObject
{
    Q_OBJECT

private slots:
    void fixedWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Widths count UTF-16 units, so this emoji uses two of them: "ab" plus smile is exactly 4
        // units, which is why width 4 fits it with no padding.
        const QString smile = QStringLiteral("😀"); // one character, two UTF-16 units
        QTest::newRow("shorter is padded") << "abc" << 5 << "abc  ";
        QTest::newRow("exact width unchanged") << "abcde" << 5 << "abcde";
        QTest::newRow("longer is cut") << "abcdefg" << 5 << "abcde";
        QTest::newRow("empty becomes blanks") << "" << 3 << "   ";
        QTest::newRow("null becomes blanks") << QString() << 3 << "   ";
        QTest::newRow("leading blanks kept") << "  ab" << 5 << "  ab ";
        QTest::newRow("trailing blanks cut") << "ab    " << 3 << "ab ";
        QTest::newRow("Chinese counts one each") << "朱镕基曌天" << 3 << "朱镕基";
        QTest::newRow("pair fits") << "ab" + smile << 4 << "ab" + smile;
        QTest::newRow("pair fits with room") << "ab" + smile << 6 << "ab" + smile + "  ";
        // Width 5 would end between the two halves of the pair, so the cut falls back to 4 units
        // ("abcd") and one blank fills the fifth.
        QTest::newRow("cut inside a pair falls before it") << "abcd" + smile << 5 << "abcd ";
        QTest::newRow("cut inside the only pair") << smile << 1 << " ";
        QTest::newRow("cut right after a pair") << "abc" + smile + "x" << 5 << "abc" + smile;
        QTest::newRow("cut right before a pair") << "abcde" + smile << 5 << "abcde";
        // Three pairs make 6 units; at width 5 the third pair would be split, so two pairs (4
        // units) stay and one blank pads the rest.
        QTest::newRow("pairs in a row") << smile + smile + smile << 5 << smile + smile + " ";
        // Only the space counts as a blank: the tab is an ordinary character, and a cut to width 1
        // keeps just "a".
        QTest::newRow("tab is no blank") << "a\t" << 1 << "a";
    }

    void fixedWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        const QString out = FavoriteRecord::fixedWidth(text, width);
        QCOMPARE(out, expected);
        // Besides the exact text, the result's length must equal the width, even in rows where a
        // pair was dropped and padding took its place.
        QCOMPARE(out.size(), width);
    }

    void fixWidthsGivesEveryFieldItsWidth()
    {
        // 300 units exceed every field's width, so each field shows its own cut.
        const QString longText(300, u'长');
        FavoriteRecord r;
        r.style = r.name = r.image = r.size = r.flash_ffa = r.flashurl = r.pageurl = r.flashsay =
            r.keyword = longText;
        r.id = -7;
        r.fid = 12;
        r.fixWidths();
        // Each text field paired with the width fixWidths must give it; the widths differ from
        // field to field.
        const QList<std::pair<QString, int>> fields = {
            {r.style, 10},    {r.name, 50},       {r.image, 100},
            {r.size, 20},     {r.flash_ffa, 100}, {r.flashurl, 100},
            {r.pageurl, 100}, {r.flashsay, 100},  {r.keyword, 20}};
        for (const auto &[value, width] : fields)
            QCOMPARE(value, QString(width, u'长'));
        QCOMPARE(r.id, std::int16_t(-7));
        QCOMPARE(r.fid, std::int16_t(12));

        // A default record has empty texts, which must come out as all blanks at each field's
        // width.
        FavoriteRecord empty;
        empty.fixWidths();
        QCOMPARE(empty.style, QString(10, u' '));
        QCOMPARE(empty.name, QString(50, u' '));
        QCOMPARE(empty.pageurl, QString(100, u' '));
        QCOMPARE(empty.keyword, QString(20, u' '));
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padding") << "评书      "
                                 << "评书";
        QTest::newRow("both sides") << "  红楼梦  "
                                    << "红楼梦";
        QTest::newRow("inner blanks stay") << " a b "
                                           << "a b";
        QTest::newRow("only blanks") << "     "
                                     << "";
        QTest::newRow("tab and line break stay") << "\ta\n "
                                                 << "\ta\n";
        // U+3000 is not the ASCII space, so it stays, like the tab above.
        QTest::newRow("ideographic space stays") << "　书 "
                                                 << "　书";
        QTest::newRow("empty") << ""
                               << "";
    }

    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FavoriteRecord::trimBlanks(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestFavoriteRecord)

#include "tst_favoriterecord.moc"
