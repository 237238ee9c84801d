// Sharing a resource: the recommendation text and the six services' share
// addresses.

#include "favoriterecord.h"
#include "sharing.h"
#include "sharingsamples.h"

#include <QTest>
#include <QUrlQuery>

using namespace SharingSamples;

class TestSharing : public QObject
{
    Q_OBJECT

private slots:
    void recommendationText()
    {
        // The name goes inside 《》, then a dash, then the say text, directly followed by the
        // address label and the page with no separator between them.
        QCOMPARE(Sharing::RecommendationText(QStringLiteral("红楼梦"), QStringLiteral("一部名著"),
                                             QStringLiteral("http://h/p.html")),
                 QStringLiteral("我在Sonavel上面发现了一本很好听的书籍，名字叫《红楼梦》-"
                                "一部名著地址是：http://h/p.html"));
        // The texts go in as given; trimming is the caller's choice.
        QCOMPARE(Sharing::RecommendationText(QStringLiteral(" N "), QStringLiteral(""),
                                             QStringLiteral(" P")),
                 QStringLiteral("我在Sonavel上面发现了一本很好听的书籍，名字叫《 N 》-地址是： P"));
    }

    void shareAddress_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Items>("items");
        // ShareAddress receives kName but the expected values hold kTrimmedName, so the name is
        // trimmed before it goes into any link.
        const QString N = kTrimmedName;
        QTest::newRow("1 QQ空间") << 1 << "sns.qzone.qq.com"
                                  << "/cgi-bin/qzshare/cgi_qzshare_onekey"
                                  << Items{{"url", kTrimmedPage},
                                           {"title", N + praise("QQ空间的友友!")},
                                           {"desc", kSay + "..."}};
        // This service's rurl stays empty; the page appears only unpadded at the end of rcontent.
        QTest::newRow("2 开心网: the name twice, the page unpadded at the end")
            << 2 << "www.kaixin001.com"
            << "/repaste/share.php"
            << Items{{"rtitle", N + praise("开心网的友友!!")},
                     {"rurl", ""},
                     {"rcontent", N + praise("开心网的友友!!") + kUnpaddedPage}};
        QTest::newRow("3 人人网") << 3 << "share.renren.com"
                                  << "/share/sharer"
                                  << Items{{"url", kTrimmedPage},
                                           {"title", N + praise("人人网的友友!")}};
        // The 51 link always carries type "8" ahead of the title.
        QTest::newRow("4 51网") << 4 << "share.51.com"
                                << "/share/share.php"
                                << Items{{"type", "8"},
                                         {"title", N + praise("51网的友友!")},
                                         {"vaddr", kTrimmedPage}};
        QTest::newRow("5 新浪微博: the page unpadded")
            << 5 << "v.t.sina.com.cn"
            << "/share/share.php"
            << Items{{"title", N + praise("新浪微博的友友!!")}, {"url", kUnpaddedPage}};
        // Douban's link carries the page alone.
        QTest::newRow("6 豆瓣") << 6 << "www.douban.com"
                                << "/recommend/" << Items{{"url", kTrimmedPage}};
    }

    void shareAddress()
    {
        QFETCH(int, index);
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(Items, items);
        // Indexes 1 to 6 pick a service in the order of the rows above.
        const QUrl url = Sharing::ShareAddress(index, kName, kPage, kSay);
        // On failure, the message shows why QUrl rejected the address.
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), host);
        QCOMPARE(url.path(), path);
        // "#" in a value must not have cut the address into a fragment.
        QVERIFY(!url.hasFragment());
        // Every value arrives whole, in the services' order of keys.
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), items);
        // Services that read "+" as a blank must still see the plus sign.
        QVERIFY(!url.query(QUrl::FullyEncoded).contains(u'+'));
    }

    // A history record's page address comes padded to its field's 100
    // characters; no service's link may end in those blanks.
    void paddedPageAddressEndsAtItsLastCharacter_data()
    {
        QTest::addColumn<int>("index");
        // One row per service from 1 to 6, each named by its panel caption.
        for (int index = 1; index <= 6; ++index)
            QTest::newRow(qPrintable(Sharing::PanelCaption(index))) << index;
    }

    void paddedPageAddressEndsAtItsLastCharacter()
    {
        QFETCH(int, index);
        const QString page = QStringLiteral("http://h/p/7.html");
        // Pads the page with blanks to the history record's field width, the form a page address
        // takes when it comes from a record.
        const QString padded = FavoriteRecord::fixedWidth(page, FavoriteRecord::kPageUrlWidth);
        const QUrl url = Sharing::ShareAddress(index, kName, padded, kSay);
        QVERIFY(url.isValid());
        // The encoded address must not end in an encoded blank.
        QVERIFY2(!url.toEncoded().endsWith("%20"), url.toEncoded().constData());
        bool carriesPage = false;
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            QVERIFY2(!item.second.endsWith(u' '), qPrintable(item.first));
            // At least one value must end with the unpadded page, so the trailing blanks were
            // trimmed rather than the page dropped.
            carriesPage = carriesPage || item.second.endsWith(page);
        }
        QVERIFY(carriesPage);
    }

    void noAddressOutsideTheServices_data()
    {
        QTest::addColumn<int>("index");
        // Index 0 and anything outside 1 to 6 give an empty QUrl.
        QTest::newRow("the clipboard entry") << 0;
        QTest::newRow("past the last service") << 7;
        QTest::newRow("negative") << -1;
    }

    void noAddressOutsideTheServices()
    {
        QFETCH(int, index);
        QVERIFY(Sharing::ShareAddress(index, kName, kPage, kSay).isEmpty());
    }

    void descriptionCut_data()
    {
        QTest::addColumn<QString>("say");
        QTest::addColumn<QString>("desc");
        // Forty CJK and forty Latin characters make 80 UTF-16 units, so the cut counts characters
        // rather than encoded bytes.
        const QString eighty = QString(40, u'书') + QString(40, u'a');
        // "..." is appended in every case: after the first 80 characters, after exactly 80, after
        // a short text, and even alone when the text is empty.
        QTest::newRow("81 characters: the first 80") << eighty + u'z' << eighty + "...";
        QTest::newRow("exactly 80") << eighty << eighty + "...";
        QTest::newRow("shorter, as it is, blanks kept") << " 短 "
                                                        << " 短 ...";
        QTest::newRow("empty") << ""
                               << "...";
        // U+1F4D6 takes two UTF-16 units; a cut between them would leave half a character.
        const QString book = QString::fromUtf8("\xF0\x9F\x93\x96");
        // The pair would occupy units 80 and 81, so a cut at 80 would split it; the cut falls back
        // to the 79 units before the pair.
        QTest::newRow("a pair at the cut stays whole")
            << QString(79, u'x') + book + "tail" << QString(79, u'x') + "...";
    }

    void descriptionCut()
    {
        QFETCH(QString, say);
        QFETCH(QString, desc);
        // Only the first service, QQ空间, carries a desc item, so index 1 is used to read the cut
        // text.
        const QUrlQuery query(Sharing::ShareAddress(1, kName, kPage, say));
        QCOMPARE(query.queryItemValue(QStringLiteral("desc"), QUrl::FullyDecoded), desc);
    }
};

QTEST_GUILESS_MAIN(TestSharing)
#include "tst_sharing.moc"
