#pragma once

#include "dockgeometry.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// The player window sticks to the main window like a magnet: moved or resized
// within 10 pixels of an opposite edge of the main window, it snaps flush
// against it and from then on follows every move and resize of the main
// window, keeping its offset along the shared edge. Moving it away releases it.
namespace FrmXf {

struct DockRow
{
    QPointer<QWidget> hWnd;
    std::int16_t side = NotDocked;
    int offset = 0; // along the shared edge, from the main window's top or left
};

// The table of windows that moved beside the main window, in order of first
// appearance; rows are never removed.
const QList<DockRow> &DockTable();

// Hooks a window's moves and resizes: the main window's carry the docked
// windows along, any other window's snap it.
void InstallDockHook(QWidget *window, QWidget *mainWindow);

// Snap (fromDockedWindow true) or follow for one row of the table.
void DockWindow(QWidget *hWnd, DockRow &row, bool fromDockedWindow);

// The windows docked to the main window now, in the table's order.
QList<QWidget *> DockedWindows();

// Moves every docked window to its place beside the main window.
void FollowMainWindow();

// Shows a window with its frame at the given place. An X11 window manager
// places a window that does not ask for a place, and Qt asks only after a
// move to a new one, so a window hidden and shown again would land where the
// window manager likes and leave its dock.
void ShowInPlace(QWidget *window, QPoint framePosition);

// Asks the native window for its place (see ShowInPlace); nothing where no
// window manager places windows.
void PinPlace(QWidget *window, QPoint framePosition);

// Forgets every row (tests).
void ResetDockTable();

} // namespace FrmXf
