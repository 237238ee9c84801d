#pragma once

#include <QByteArray>
#include <QString>

// The program's text files (catalog, INI files, descriptors) are in the
// system ANSI code page of the site's listeners: code page 936, i.e. GBK.
namespace Ansi {

// Bytes in code page 936 to text. Bytes that are not valid GBK become U+FFFD;
// decoding never fails, so a damaged file still yields what can be read.
QString decode(QByteArrayView bytes);

// The bytes of a part cut out of a longer text just before the ASCII
// character `next`, decoded as they are inside the whole: a two-byte
// character left unfinished at the part's end is U+FFFD there too (decode()
// drops one at the very end, as more bytes might still come).
QString decodePart(QByteArrayView bytes, char next);

// Text to code page 936. Characters GBK cannot hold become '?', as the
// Windows conversion does.
QByteArray encode(QStringView text);

// Cuts GBK bytes to at most maxBytes without splitting a double-byte
// character (fixed-size ANSI buffers of the Windows API).
QByteArray truncate(const QByteArray &bytes, qsizetype maxBytes);

} // namespace Ansi
