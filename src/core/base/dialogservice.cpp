/*
 * Routes every message box first to the test answerer, then to the platform's presenter, both held
 * in function-local statics; with neither set, the box is only logged and answered.
 */
#include "dialogservice.h"

#include <QLoggingCategory>

namespace Dialogs {

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "aurilo.dialogs", QtInfoMsg)

Answerer &installed()
{
    static Answerer answerer;
    return answerer;
}

Answerer &presenter()
{
    static Answerer shows;
    return shows;
}

} // namespace

Answer show(const QString &text, Buttons buttons, Icon icon, QObject *parent, const QString &title)
{
    const Request request{text, buttons, icon, title, parent};
    if (installed())
        return installed()(request);
    if (presenter())
        return presenter()(request);
    qCWarning(lcDialogs) << "no message box to show:" << text;
    // With no box to show, a Yes/No question counts as No and anything else as OK, as if the box
    // were closed.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

void setAnswerer(Answerer answerer)
{
    installed() = std::move(answerer);
}

void setPresenter(Answerer shows)
{
    presenter() = std::move(shows);
}

QString iconName(Icon icon)
{
    // The name is the Windows icon number, e.g. "48" for Warning.
    return QString::number(static_cast<int>(icon));
}

QString buttonsName(Buttons buttons)
{
    return buttons == Buttons::YesNo ? QStringLiteral("YesNo") : QStringLiteral("OK");
}

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Ok:
        // Ok breaks out so that it shares the final return, which also covers any value outside
        // the enum.
        break;
    }
    return QStringLiteral("OK");
}

} // namespace Dialogs
