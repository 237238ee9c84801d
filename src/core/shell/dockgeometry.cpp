/*
 * Snaps a tool window onto one side of the main window when their facing edges come within
 * kSnapDistance, and keeps it there as the main window moves. Snap chooses the side and the offset
 * along it, and Follow rebuilds the rectangle from those two values. Right and bottom edges are
 * exclusive, so a docked window touches the main one without overlapping it.
 */
#include "dockgeometry.h"

#include <cstdlib>

namespace FrmXf {

namespace {

// Windows keep their edges as the system reports them: right and bottom just
// past the last pixel (QRect's right() is the last pixel itself).
int rightOf(const QRect &r)
{
    return r.left() + r.width();
}
int bottomOf(const QRect &r)
{
    return r.top() + r.height();
}
bool near(int a, int b)
{
    return std::abs(a - b) <= kSnapDistance;
}

} // namespace

Placement Snap(const QRect &main, const QRect &window)
{
    const int ML = main.left(), MT = main.top(), MR = rightOf(main), MB = bottomOf(main);
    const int L = window.left(), T = window.top(), R = rightOf(window), B = bottomOf(window);
    const int W = R - L, H = B - T;
    // Touching counts as overlap: T equal to MB still overlaps, so a window level with a corner
    // can dock.
    const bool overlapVertically = T <= MB && B >= MT;
    const bool overlapHorizontally = L <= MR && R >= ML;
    Placement stay{window, NotDocked, 0};
    // Sides are tried left, right, top, bottom, and the first near edge decides. If the window
    // does not overlap along that side, it stays put even when a later edge is near too. For
    // example, with main's left at 100 and R at 103, the window moves to end at 100.
    if (near(R, ML))
        return overlapVertically ? Placement{QRect(ML - W, T, W, H), LeftSide, T - MT} : stay;
    if (near(L, MR))
        return overlapVertically ? Placement{QRect(MR, T, W, H), RightSide, T - MT} : stay;
    if (near(B, MT))
        return overlapHorizontally ? Placement{QRect(L, MT - H, W, H), TopSide, L - ML} : stay;
    if (near(T, MB))
        return overlapHorizontally ? Placement{QRect(L, MB, W, H), BottomSide, L - ML} : stay;
    return stay;
}

QRect Follow(std::int16_t side, int offset, const QRect &main, const QRect &window)
{
    const int W = window.width(), H = window.height();
    switch (side) {
    case LeftSide:
        // offset counts from main's top for left and right, and from main's left for top and
        // bottom, as Snap records it.
        return QRect(main.left() - W, main.top() + offset, W, H);
    case RightSide:
        return QRect(rightOf(main), main.top() + offset, W, H);
    case TopSide:
        return QRect(main.left() + offset, main.top() - H, W, H);
    case BottomSide:
        return QRect(main.left() + offset, bottomOf(main), W, H);
    default:
        // NotDocked or any unknown side leaves the window as it is.
        return window;
    }
}

} // namespace FrmXf
