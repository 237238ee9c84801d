#pragma once

#include "minisign.h"

#include <optional>

namespace UpdateKey {

// The site's public key the build was configured with; nullopt when the
// configured line is not a minisign public key, in which case no update
// verifies.
std::optional<Minisign::PublicKey> sitePublicKey();

// The key line as configured.
QByteArray configuredKeyLine();

} // namespace UpdateKey
