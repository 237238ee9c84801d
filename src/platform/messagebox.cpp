#include "messagebox.h"

#include "dialogservice.h"

#include <QMessageBox>
#include <QPushButton>

namespace MessageBox {

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Stop:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// What a screen reader reads with the box for its icon, which a listener who
// cannot see it would miss: an error, a question, a warning, a notice.
QString iconDescription(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Stop:
        return QStringLiteral("错误");
    case Dialogs::Icon::Question:
        return QStringLiteral("询问");
    case Dialogs::Icon::Warning:
        return QStringLiteral("警告");
    case Dialogs::Icon::Information:
        return QStringLiteral("信息");
    case Dialogs::Icon::None:
        break;
    }
    return QString();
}

Dialogs::Answer exec(const Dialogs::Request &request)
{
    const QString caption = request.title.isEmpty() ? QStringLiteral("Aurilo") : request.title;
    const bool yesNo = request.buttons == Dialogs::Buttons::YesNo;
    QMessageBox box(toQt(request.icon), caption, request.text,
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    qobject_cast<QWidget *>(request.parent));
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setAccessibleName(caption);
    box.setAccessibleDescription(iconDescription(request.icon));
    if (yesNo) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    const int result = box.exec();
    if (!yesNo)
        return Dialogs::Answer::Ok;
    return result == QMessageBox::Yes ? Dialogs::Answer::Yes : Dialogs::Answer::No;
}

} // namespace

void install()
{
    Dialogs::setPresenter(exec);
}

} // namespace MessageBox
