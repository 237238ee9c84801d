#pragma once

#include <QByteArray>
#include <QString>

// The site's program-update descriptor, kept as Update.dll in the program
// folder: an INI file in the ANSI code page with one section "Main".
namespace UpdateDescriptor {

// Where the site serves it, and where the updater asks again after a failure.
inline constexpr char kPath[] = "/soft/Update.txt";
inline constexpr char kRetryPath[] = "/soft/Update.html";

// Update.dll in the program folder.
QString file();

// Stores a response as Update.dll when it is a descriptor: status 200 and a
// non-empty "Version" in section "Main". The body goes through the ANSI code
// page and back, as the file is kept, and replaces the file whole in one step,
// so a reader never meets half a file and a shorter descriptor leaves nothing
// of a longer one. Anything else (an error page, a 404, a body without the
// version) leaves the file as it was and returns false, as does a failed
// write.
bool store(int status, const QByteArray &body);

// One value of section "Main" of Update.dll: at most 254 characters, ""
// when the file or the key is missing.
QString value(const QString &key);

// The descriptor's fields, as the updater keeps them.
struct Fields
{
    QString Appbb;   // "Version": the newest version
    QString AppUrl;  // "Url", blanks trimmed: where the program is
    QString Qz;      // "QzUpdate": containing "0" marks an update that is not important
    QString GCqName; // "BeeName": the new program's name
};
Fields read();

} // namespace UpdateDescriptor
