/*
 * Puts open pop-up menus into the accessibility tree. A factory replaces the application object's
 * accessibility interface, so that every visible QMenu among the top-level widgets is listed as a
 * child after the ordinary windows. It also reports the active popup as the focus.
 */
#include "accessiblepopups.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace {

// The menus open now, in the order Qt keeps its top-level widgets.
QList<QMenu *> openMenus()
{
    QList<QMenu *> menus;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *menu = qobject_cast<QMenu *>(window); menu && menu->isVisible())
            menus.append(menu);
    }
    return menus;
}

class ApplicationWithPopups : public QAccessibleApplication
{
public:
    // Counts the windows Qt reports plus the menus open now, recomputed on every call.
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        // Indices past the windows address menus: with 3 windows, index 4 is the second open menu,
        // and an index beyond the last menu gives null.
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu *> menus = openMenus();
        index -= windows;
        return index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index))
                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        // A child that is not an open menu casts to null or is not found, and gives -1.
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu *>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }

    QAccessibleInterface *focusChild() const override
    {
        // While a menu is open, it has the keyboard.
        if (QWidget *popup = QApplication::activePopupWidget())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleApplication::focusChild();
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Only the application instance gets the wrapper; any other object falls back to Qt's own
    // interfaces.
    if (object && object == QCoreApplication::instance() &&
        className == QLatin1String("QApplication"))
        return new ApplicationWithPopups;
    return nullptr;
}

} // namespace

namespace AccessiblePopups {

void install()
{
    // The static makes the factory register once, however often install is called.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace AccessiblePopups
