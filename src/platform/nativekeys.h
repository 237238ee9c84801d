#pragma once

#include <cstdint>

class QKeyEvent;

// Key events as the window system reports them. One backend file per window
// system (nativekeys_x11.cpp here).
namespace NativeKeys {

// The Windows virtual-key code of a key event: the window system's own key
// tells apart keys that Qt reports alike (on X11 both Windows keys come as
// Meta; their key symbols differ), every other key goes by its Qt key (see
// VirtualKeys::fromQt). 0 for a key without a code.
std::uint32_t virtualKey(const QKeyEvent *event);

} // namespace NativeKeys
