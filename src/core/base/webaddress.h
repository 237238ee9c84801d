#pragma once

#include <QString>

namespace WebAddress {

// Whether a text from the network names a web page the desktop's browser may
// be given: an absolute http or https address with a host, as written (no
// guessing as a browser's address bar does, which would turn a path into a
// local file).
bool isWebAddress(const QString &text);

} // namespace WebAddress
