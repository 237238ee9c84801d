#include "modsl.h"

#include "formmain.h"
#include "networkstate.h"
#include "quendaupdatefm.h"
#include "shelllogging.h"
#include "tray.h"
#include "wt.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ModSl {

QStringList ShutdownOrder()
{
    return {QStringLiteral("FlashFrm"),  QStringLiteral("MuenFrm"),
            QStringLiteral("GameJsFrm"), QStringLiteral("QuendaUpdateFm"),
            QStringLiteral("GyQuenda"),  QStringLiteral("QuendaSz"),
            QStringLiteral("FormMain"),  QStringLiteral("ADFrm")};
}

namespace {
bool &endingAtOnce()
{
    static bool ending = false;
    return ending;
}
} // namespace

// exit(), not quit(): quit() first asks every window left to close, and
// those are the ones that must not run a handler any more.
void EndAtOnce()
{
    endingAtOnce() = true;
    wt::EndAll();
    QCoreApplication::exit(0);
}

bool ExitProgram()
{
    // Closing the main window runs ExitProgram from its close handler; the
    // second call must not start the sequence again.
    static bool exiting = false;
    if (exiting)
        return true;
    exiting = true;

    FormMain *main = FormMain::existing();
    if (main)
        main->TP->Hide();
    // The updater's question comes before any window goes, so that a no
    // leaves every window as it was.
    if (QuendaUpdateFm *updater = QuendaUpdateFm::existing();
        updater && updater->isOpen() && !updater->queryUnload()) {
        qCInfo(lcShell) << "shutdown cancelled in the updater";
        if (main)
            main->TP->Show();
        exiting = false;
        return false;
    }

    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QString &name : ShutdownOrder()) {
        for (QWidget *window : windows) {
            if (window->objectName() == name && !endingAtOnce()) {
                qCDebug(lcShell) << "closing" << name;
                window->close();
            }
        }
    }
    // Every window the program closes is closed by now; a handler waiting
    // under them lets go.
    wt::EndAll();
    QCoreApplication::exit(0);
    // A test may build the windows again.
    exiting = false;
    endingAtOnce() = false;
    return true;
}

void DisposeWindows()
{
    for (const QString &name : ShutdownOrder()) {
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name)
                windows.append(window);
        }
        // A window may take others with it: those are gone already.
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
    }
}

bool IsOnline()
{
    const bool first = NetworkState::connected();
    const bool second = NetworkState::connected();
    return first && second;
}

} // namespace ModSl
