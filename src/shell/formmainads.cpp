// The main window's advertisements: ADConfig.dll from the site, the pop-up
// and the text rotation in the player's footer.

#include "formmain.h"

// Placeholders, replaced by the advertising work.
void FormMain::createAdControls() {}
void FormMain::ADDOWNLOAD_AsyncReadProgress(int, int) {}
void FormMain::ADDOWNLOAD_AsyncReadComplete(bool, const QString &) {}
void FormMain::CallADClick() {}
void FormMain::Timer1_Timer() {}
