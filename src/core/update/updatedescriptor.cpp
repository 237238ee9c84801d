/*
 * Checks a downloaded update descriptor before keeping it as Update.dll in the program folder. The
 * body is stored only if it is a 200 response whose ANSI text, written to a temporary folder,
 * yields a Version through the same INI reader later reads use. It then replaces the kept file
 * atomically. Every later lookup reads section Main of the kept file.
 */
#include "updatedescriptor.h"

#include "ansicodec.h"
#include "modslini.h"
#include "programfolder.h"
#include "updatelogging.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace UpdateDescriptor {

namespace {
const QString kSection = QStringLiteral("Main");
} // namespace

QString file()
{
    return ProgramFolder::file(QStringLiteral("Update.dll"));
}

bool store(int status, const QByteArray &body)
{
    if (status != 200) {
        qCInfo(lcUpdate) << "no descriptor: the server answered" << status;
        return false;
    }
    // Decoding and re-encoding turns the body into exactly the bytes that will be stored, so the
    // copy checked and the file kept are the same text.
    const QByteArray text = Ansi::encode(Ansi::decode(body));
    // Read the version with the reader every user of the file has, from a
    // copy aside, before the text takes Update.dll's place.
    QTemporaryDir aside;
    QFile probe(aside.filePath(QStringLiteral("Update.dll")));
    // A short write counts as failure, so a half-written probe is never read.
    if (!aside.isValid() || !probe.open(QIODevice::WriteOnly) || probe.write(text) != text.size()) {
        qCWarning(lcUpdate) << "cannot check the descriptor:" << probe.errorString();
        return false;
    }
    probe.close();
    // An empty Version is treated as no descriptor, so an error page served with 200 is refused.
    if (ModSl::ReadIniString(probe.fileName(), kSection, QStringLiteral("Version")).isEmpty()) {
        qCInfo(lcUpdate) << "no descriptor: the answer names no version";
        return false;
    }
    QSaveFile out(file());
    // Without the fallback, commit fails when an atomic rename is impossible instead of
    // overwriting Update.dll in place.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        qCWarning(lcUpdate) << "cannot write" << file() << out.errorString();
        return false;
    }
    return true;
}

QString value(const QString &key)
{
    return ModSl::ReadIniString(file(), kSection, key);
}

Fields read()
{
    // Only Url is trimmed; the other values are returned as read.
    return {value(QStringLiteral("Version")), value(QStringLiteral("Url")).trimmed(),
            value(QStringLiteral("QzUpdate")), value(QStringLiteral("BeeName"))};
}

} // namespace UpdateDescriptor
