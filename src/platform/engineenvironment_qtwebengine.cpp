#include "engineenvironment.h"

#include "useraccount.h"

#include <QByteArray>
#include <QtGlobal>

namespace EngineEnvironment {

namespace {

// Chromium switches for the engine's processes. An audio book goes on
// speaking for hours behind other windows or minimised, where Chromium would
// lower the renderer's priority and throttle a hidden page's timers ever
// harder. (Autoplay needs no switch: the pages' settings allow it.)
const char *const kChromiumFlags[] = {
    "--disable-renderer-backgrounding",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
};

void addChromiumFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *flag : kChromiumFlags) {
        // A switch the user set already wins.
        if (flags.contains(flag))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

void prepare()
{
    addChromiumFlags();
    if (UserAccount::isAdministrator() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace EngineEnvironment
