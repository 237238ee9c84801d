/*
 * Keeps both version strings in one function-local static, seeded from the build's macros on first
 * use; set() replaces them together for every later reader.
 */
#include "appversion.h"

namespace AppVersion {

namespace {

struct Version
{
    QString file = QStringLiteral(AURILO_PROJECT_FILE_VERSION);
    QString text = QStringLiteral(AURILO_PROJECT_VERSION_TEXT);
};

Version &current()
{
    static Version version;
    return version;
}

} // namespace

QString fileVersion()
{
    return current().file;
}

QString text()
{
    return current().text;
}

void set(const QString &fileVersion, const QString &text)
{
    current() = {fileVersion, text};
}

} // namespace AppVersion
