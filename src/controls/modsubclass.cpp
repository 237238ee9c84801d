/*
 * Routes window messages for the hot-key control through CSubclass procedures. A hot-key window
 * has every message answered here, and a WM_HOTKEY becomes its owning RKHotKey's event. A text box
 * only has its context menu suppressed. Attaching keeps the CSubclass pointer in the window's
 * "WinProc" property; for hot-key windows it also keeps the owner's address in "Object" and in a
 * set of attached owners. Detaching deletes the CSubclass and clears these again, so
 * ObjectFromPointer turns a stale "Object" value into null.
 */
#include "modsubclass.h"

#include "csubclass.h"
#include "rkhotkey.h"

#include <QSet>
#include <QVariant>
#include <QWidget>

namespace ModSubClass {

namespace {

constexpr char kObject[] = "Object";
constexpr char kWinProc[] = "WinProc";

// The controls that have a hot-key window: "Object" holds no reference, so a
// pointer is only followed while its control is attached.
QSet<quintptr> &attached()
{
    // Filled by AttachHotKeyWindow and emptied by DetachHotKeyWindow; ObjectFromPointer accepts
    // only addresses found here.
    static QSet<quintptr> owners;
    return owners;
}

class HotKeyProc final : public ISubclass
{
public:
    void WndProc(bool, bool &bHandled, LRESULT &lReturn, QWidget *lhWnd, std::uint32_t uMsg, WPARAM,
                 LPARAM, LPARAM &) override
    {
        bHandled = true;
        lReturn = 0;
        // Messages other than WM_HOTKEY are still marked handled with result 0, so none of them
        // reaches the window's own handling.
        if (uMsg != Wm::WM_HOTKEY)
            return;
        if (RKHotKey *owner = ObjectFromPointer(lhWnd->property(kObject).value<quintptr>()))
            owner->RaiseEvents();
    }
};

class TextBoxProc final : public ISubclass
{
public:
    void WndProc(bool, bool &bHandled, LRESULT &lReturn, QWidget *, std::uint32_t uMsg, WPARAM,
                 LPARAM, LPARAM &) override
    {
        // Only WM_CONTEXTMENU is claimed; for every other message bHandled stays as it came, so
        // the message goes on to the previous procedure.
        if (uMsg == Wm::WM_CONTEXTMENU) {
            bHandled = true;
            lReturn = 0;
        }
    }
};

HotKeyProc s_hotKeyProc;
TextBoxProc s_textBoxProc;

// Puts the procedure in front of the window's own handling; the subclasser
// that holds the previous one is kept in "WinProc".
void attach(QWidget *window, ISubclass *procedure, std::uint32_t message)
{
    auto *subclass = new CSubclass;
    // On failure no "WinProc" property is stored, so a later detach reads 0 and its delete does
    // nothing.
    if (!subclass->Subclass_Start(window, procedure)) {
        delete subclass;
        return;
    }
    subclass->Subclass_AddMsg(window, message, CSubclass::MSG_BEFORE);
    window->setProperty(kWinProc, QVariant::fromValue(reinterpret_cast<quintptr>(subclass)));
}

void detach(QWidget *window)
{
    auto *subclass = reinterpret_cast<CSubclass *>(window->property(kWinProc).value<quintptr>());
    delete subclass; // puts the previous procedure back
    window->setProperty(kWinProc, QVariant());
}

} // namespace

void AttachHotKeyWindow(QWidget *window, RKHotKey *owner)
{
    if (!window)
        return;
    const auto pointer = reinterpret_cast<quintptr>(owner);
    attached().insert(pointer);
    window->setProperty(kObject, QVariant::fromValue(pointer));
    // All messages are routed so HotKeyProc can answer each one, while the text box registers only
    // WM_CONTEXTMENU.
    attach(window, &s_hotKeyProc, CSubclass::ALL_MESSAGES);
}

void DetachHotKeyWindow(QWidget *window)
{
    if (!window)
        return;
    detach(window);
    // The address is read from "Object" before that property is cleared on the next line.
    attached().remove(window->property(kObject).value<quintptr>());
    window->setProperty(kObject, QVariant());
}

void AttachTextBox(QWidget *window)
{
    if (window)
        attach(window, &s_textBoxProc, Wm::WM_CONTEXTMENU);
}

void DetachTextBox(QWidget *window)
{
    if (window)
        detach(window);
}

RKHotKey *ObjectFromPointer(quintptr pointer)
{
    if (!attached().contains(pointer))
        return nullptr;
    return reinterpret_cast<RKHotKey *>(pointer);
}

} // namespace ModSubClass
