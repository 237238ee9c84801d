#pragma once

#include <QString>

#include <functional>

class QObject;

// Every message box of the program goes through here, so tests can answer them
// and check the exact text and icon style. The box itself is the platform
// layer's (MessageBox::install); this part holds no widget.
namespace Dialogs {

enum class Buttons
{
    Ok,
    YesNo
};

// The icon styles of the Windows message box, with their numbers.
enum class Icon
{
    None = 0,
    Stop = 16,
    Question = 32,
    Warning = 48,
    Information = 64
};

enum class Answer
{
    Ok,
    Yes,
    No
};

struct Request
{
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString title;             // empty: the program's title
    QObject *parent = nullptr; // the window the box belongs to, if any
};

using Answerer = std::function<Answer(const Request &)>;

// Shows a modal message box and returns the answer; its title is the
// program's unless one is given. Closing a Yes/No box without choosing counts
// as No. The parent is the window the box belongs to (a widget), if any.
Answer show(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
            QObject *parent = nullptr, const QString &title = QString());

// Replaces the real message box (tests); an empty answerer restores it.
void setAnswerer(Answerer answerer);

// What shows the real message box; the platform layer installs it at
// start-up. Without one (a program without windows), a box is not shown:
// it is logged and answered as if closed (No, or OK).
void setPresenter(Answerer presenter);

QString iconName(Icon icon);
QString buttonsName(Buttons buttons);
QString answerName(Answer answer);

} // namespace Dialogs
