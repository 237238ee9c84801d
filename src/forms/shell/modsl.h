#pragma once

#include "modslini.h"

#include <QString>
#include <QStringList>

// Small operations of the shell that other parts call (the INI readers are
// in modslini.h, below the windows).
namespace ModSl {

// The one way the program ends normally: removes the tray icon, then closes
// the program's windows in their fixed order and ends the event loop. An open
// updater asks first whether to leave it; a no cancels the whole shutdown
// before any window closed (the tray icon comes back) and returns false.
bool ExitProgram();

// Ends the program at once: the event loop exits as soon as control returns
// to it, and an ExitProgram under way closes no further window.
void EndAtOnce();

// The order in which ExitProgram closes the windows (by object name).
QStringList ShutdownOrder();

// Deletes the program's windows, in the shutdown order, once the event loop
// has ended: their browser pages must go before the browser engine's profile
// does, at the end of the process.
void DisposeWindows();

// Network test: asks the system twice, as the program always did; true only
// when both answers say connected.
bool IsOnline();

} // namespace ModSl
