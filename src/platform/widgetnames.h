#pragma once

#include <QString>

// Every widget of the program's windows carries its name twice: as its
// object name, which the code and the tests find it by, and as its
// accessible name, which a screen reader reads (the object name when no
// other is given).
template <typename Widget>
Widget *named(Widget *widget, const QString &objectName, const QString &accessible = QString())
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessible.isEmpty() ? objectName : accessible);
    return widget;
}
