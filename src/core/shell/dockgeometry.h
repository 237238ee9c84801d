#pragma once

#include <QRect>

#include <cstdint>

// Where the player window goes beside the main window: the magnet's rule in
// plain rectangles (frame rectangles, in pixels). The windows' hooks that
// apply it are in frmxf.h.
namespace FrmXf {

// Sides of the main window a window can be docked to.
enum Side : std::int16_t
{
    NotDocked = 0,
    LeftSide = 1,
    RightSide = 2,
    TopSide = 3,
    BottomSide = 4
};

// How near (pixels) an edge must come to snap.
constexpr int kSnapDistance = 10;

// Where a window goes: its rectangle and the docking it gets.
struct Placement
{
    QRect rect;
    std::int16_t side = NotDocked;
    int offset = 0; // along the shared edge, from the main window's top or left
};

// The snap rule for a window that moved or was resized itself. Edges are
// tested in order (its right at the main left, its left at the main right,
// its bottom at the main top, its top at the main bottom); the first edge
// that is near decides, even when the windows then do not overlap along it
// (the window stays undocked).
Placement Snap(const QRect &main, const QRect &window);

// Where a docked window goes when the main window is at `main`.
QRect Follow(std::int16_t side, int offset, const QRect &main, const QRect &window);

} // namespace FrmXf
