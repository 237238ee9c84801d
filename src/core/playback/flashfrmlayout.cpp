/*
 * Places the player window's parts from width W and height H in twips. Many rectangles are derived
 * from ones placed earlier, so the numbered steps must keep their order.
 */
#include "flashfrmlayout.h"

namespace {

// Fixed heights of the design, in twips.
constexpr int kHeadHeight = 405;
constexpr int kFootHeight = 435;
constexpr int kStripHeight = 1455;

} // namespace

FlashFrmLayout FlashFrmLayout::forSize(int W, int H)
{
    FlashFrmLayout l;
    l.HeadrImg = QRect(0, 0, W, kHeadHeight);                    // 1
    // The footer stands 435 twips above the bottom edge, so for H 9000 its top is 9000 - 435 - 435
    // = 8130.
    l.FootImg = QRect(0, H - kFootHeight - 435, W, kFootHeight); // 2
    l.GameXX = QRect(0, 6240, W - 60, kStripHeight);             // 3
    // The lines use GameXX's own coordinates and take its size before it is moved; moving it
    // changes neither size.
    l.Line3 = QRect(W - 65, 0, 0, l.GameXX.height());            // 4
    l.Line2 = QRect(0, 0, 0, l.GameXX.height());                 // 5
    l.Line4 = QRect(15, 330, l.GameXX.width() - 15, 0);          // 6
    l.Line1 = QRect(0, 0, l.GameXX.width(), 0);                  // 7
    // This replaces the earlier top so that GameXX ends where the footer starts: for a footer top
    // of 8130, that is 8130 - 1455 = 6675.
    l.GameXX.moveTop(l.FootImg.top() - l.GameXX.height());       // 8
    l.GamejsLab = QRect(20, 360, W - 60, 1095);                  // 9
    // Picture1 fills the gap between the header and GameXX, in GameXX's width.
    l.Picture1 = QRect(l.GameXX.left(), l.HeadrImg.height(), l.GameXX.width(),
                       l.GameXX.top() - l.HeadrImg.height());      // 10
    l.WEbZhe = QRect(0, l.Picture1.top(), W, l.Picture1.height()); // 11
    // The browser overhangs its frame so its border and scroll bars stay hidden.
    l.Flash1 = QRect(-30, -30, l.WEbZhe.width() + 600, l.WEbZhe.height() + 150); // 12
    l.lblMsg = QPoint(105, l.FootImg.top() + 165);                               // 13
    return l;
}
