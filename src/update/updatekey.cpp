/*
 * Supplies the update key from the build-time AURILO_UPDATE_PUBLIC_KEY line, parsed as a minisign
 * public key on each call.
 */
#include "updatekey.h"

namespace UpdateKey {

QByteArray configuredKeyLine()
{
    return QByteArrayLiteral(AURILO_UPDATE_PUBLIC_KEY);
}

std::optional<Minisign::PublicKey> sitePublicKey()
{
    return Minisign::parsePublicKey(configuredKeyLine());
}

} // namespace UpdateKey
