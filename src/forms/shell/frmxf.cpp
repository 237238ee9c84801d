#include "frmxf.h"

#include "windowhints.h"

#include <QEvent>

namespace FrmXf {

namespace {

QList<DockRow> &table()
{
    static QList<DockRow> rows;
    return rows;
}

class DockHook : public QObject
{
public:
    DockHook(QWidget *window, QWidget *mainWindow)
        : QObject(window), m_window(window), m_main(mainWindow)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            DockWndProc();
        return false; // every message goes on to the window's own handling
    }

private:
    void DockWndProc()
    {
        if (!m_window || !m_main)
            return;
        if (m_window != m_main) {
            // A window shown again moves before the window manager has told
            // its frame again: its frame rectangle is then its client area, a
            // title bar too low, and a snap would take that for the user's
            // offset. It keeps its row until its frame is known.
            if (m_window->frameGeometry() != m_window->geometry())
                m_framed = true;
            else if (m_framed)
                return;
            auto &rows = table();
            qsizetype index = -1;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].hWnd == m_window)
                    index = i;
            }
            if (index < 0) {
                rows.append(DockRow{m_window, NotDocked, 0});
                index = rows.size() - 1;
            }
            DockWindow(m_window, rows[index], true);
            return;
        }
        FollowMainWindow();
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_main;
    bool m_framed = false; // a window manager has framed the window
};

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

const QList<DockRow> &DockTable()
{
    return table();
}

void DockWindow(QWidget *hWnd, DockRow &row, bool fromDockedWindow)
{
    QWidget *main = mainWindow();
    if (!hWnd || !main)
        return;
    const QRect mainRect = main->frameGeometry();
    const QRect rect = hWnd->frameGeometry();
    if (fromDockedWindow) {
        const Placement placement = Snap(mainRect, rect);
        row.side = placement.side;
        row.offset = placement.offset;
        if (placement.side != NotDocked && placement.rect.topLeft() != rect.topLeft())
            hWnd->move(placement.rect.topLeft());
        return;
    }
    const QRect target = Follow(row.side, row.offset, mainRect, rect);
    if (target.topLeft() != rect.topLeft())
        hWnd->move(target.topLeft());
}

void InstallDockHook(QWidget *window, QWidget *main)
{
    mainWindow() = main;
    window->installEventFilter(new DockHook(window, main));
}

QList<QWidget *> DockedWindows()
{
    QList<QWidget *> windows;
    for (const DockRow &row : table()) {
        if (row.hWnd && row.side != NotDocked)
            windows.append(row.hWnd);
    }
    return windows;
}

void FollowMainWindow()
{
    // Index access: a follow move comes back here through the docked
    // window's own hook, which finds its row and appends nothing.
    for (qsizetype i = 0; i < table().size(); ++i) {
        DockRow &row = table()[i];
        if (row.hWnd && row.side != NotDocked)
            DockWindow(row.hWnd, row, false);
    }
}

void PinPlace(QWidget *window, QPoint framePosition)
{
    WindowHints::pinFramePosition(window, framePosition);
}

void ShowInPlace(QWidget *window, QPoint framePosition)
{
    PinPlace(window, framePosition);
    window->show();
    window->move(framePosition);
}

void ResetDockTable()
{
    table().clear();
}

} // namespace FrmXf
