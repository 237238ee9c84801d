#pragma once

#include "minisign.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The site's signature on the programs it offers as updates.
namespace UpdateKey {

// The site's public key the build was configured with; nullopt when the
// configured line is not a minisign public key, in which case no update
// verifies.
std::optional<Minisign::PublicKey> sitePublicKey();

// The key line as configured.
QByteArray configuredKeyLine();

// Whether the downloaded program may run: its signature (the text of its
// .minisig file) must hold for key, and the signed trusted comment must read
// "Aurilo <version>" with the version the descriptor announced and newer than
// the running one, so an old signed program cannot be offered again to go
// back to it. Returns why the program is refused (for the log), or an empty
// string when it may run.
QString refusal(const QString &programFile, const QByteArray &signatureText,
                const Minisign::PublicKey &key, const QString &announcedVersion,
                const QString &runningVersion);

} // namespace UpdateKey
