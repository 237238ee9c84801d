#include "nativekeys.h"

#include "virtualkeys.h"

#include <QKeyEvent>

namespace NativeKeys {

namespace {

// X key symbols of the two Windows keys, and their virtual-key codes.
constexpr quint32 XK_Super_L = 0xffeb;
constexpr quint32 XK_Super_R = 0xffec;
constexpr std::uint32_t VK_LWIN = 0x5B;
constexpr std::uint32_t VK_RWIN = 0x5C;

} // namespace

std::uint32_t virtualKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Meta || event->key() == Qt::Key_Super_L ||
        event->key() == Qt::Key_Super_R) {
        if (event->nativeVirtualKey() == XK_Super_L)
            return VK_LWIN;
        if (event->nativeVirtualKey() == XK_Super_R)
            return VK_RWIN;
    }
    return VirtualKeys::fromQt(event->key(), event->modifiers() & Qt::KeypadModifier);
}

} // namespace NativeKeys
