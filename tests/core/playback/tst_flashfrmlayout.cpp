#include "flashfrmlayout.h"

#include <QSize>
#include <QTest>

namespace {
// The player window's design client area in pixels.
constexpr QSize kDesignSize{552, 539};
} // namespace

// Where the player window's parts go for a window size, in twips.
class TestFlashFrmLayout : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design") << kDesignSize;
        QTest::newRow("taller") << QSize(552, 700);
        QTest::newRow("wider") << QSize(800, 539);
    }

    void layoutFollowsTheSize()
    {
        QFETCH(QSize, size);
        const FlashFrmLayout l = FlashFrmLayout::forSize(size.width() * 15, size.height() * 15);
        const int W = size.width() * 15;
        const int H = size.height() * 15;
        QCOMPARE(l.HeadrImg.width(), W);
        QCOMPARE(l.FootImg.top(), H - 435 - 435);
        QCOMPARE(l.GameXX.bottom() + 1, l.FootImg.top()); // the strip sits on the footer
        QCOMPARE(l.Picture1.top(), 405);
        QCOMPARE(l.Picture1.bottom() + 1, l.GameXX.top());
        QCOMPARE(l.WEbZhe.width(), W);
        // The browser overhangs its frame by 600 to the right and 150 below.
        QCOMPARE(l.Flash1.topLeft(), QPoint(-30, -30));
        QCOMPARE(l.Flash1.width(), l.WEbZhe.width() + 600);
        QCOMPARE(l.Flash1.height(), l.WEbZhe.height() + 150);
        QCOMPARE(l.lblMsg, QPoint(105, l.FootImg.top() + 165));
    }
};

QTEST_GUILESS_MAIN(TestFlashFrmLayout)
#include "tst_flashfrmlayout.moc"
