// The program as the tests that run it as a process need it: built from the
// same libraries and started the same way, but its message boxes are answered
// from a script instead of shown. AURILO_DIALOG_SCRIPT names a file of
// answers ("Yes", "No", "OK"), one per line, used in order (past the last, a
// question gets No and a message OK); every box is appended to
// "<script>.log" as "icon|buttons|text => answer". The program itself reads
// no such variable.
#include "dialogservice.h"
#include "program.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

void installDialogScript()
{
    const QString script = qEnvironmentVariable("AURILO_DIALOG_SCRIPT");
    if (script.isEmpty())
        return;
    QStringList answers;
    QFile file(script);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
            answers.append(line.trimmed());
    }
    Dialogs::setAnswerer([answers, script, next = 0](const Dialogs::Request &request) mutable {
        Dialogs::Answer answer =
            request.buttons == Dialogs::Buttons::YesNo ? Dialogs::Answer::No : Dialogs::Answer::Ok;
        if (next < answers.size()) {
            const QString wanted = answers.at(next++);
            if (wanted.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                answer = Dialogs::Answer::Yes;
            else if (wanted.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
                answer = Dialogs::Answer::No;
        }
        QFile log(script + QStringLiteral(".log"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&log);
            out << Dialogs::iconName(request.icon) << '|' << Dialogs::buttonsName(request.buttons)
                << '|' << request.text << " => " << Dialogs::answerName(answer) << '\n';
        }
        return answer;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    installDialogScript();
    return Program::run(argc, argv,
                        {QStringLiteral(AURILO_FILE_VERSION), QStringLiteral(AURILO_VERSION_TEXT)});
}
