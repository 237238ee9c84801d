/*
 * Translates Qt key codes to Windows virtual-key codes, and those codes to the names Windows
 * shows. Ranges cover digits, letters, keypad digits and function keys; everything else goes
 * through the tables. When the key comes from the keypad, the keypad table is tried first, so one
 * Qt key can give two codes. Several Qt keys share a code where one physical key carries both
 * symbols.
 */
#include "virtualkeys.h"

#include <Qt>

#include <utility>

namespace VirtualKeys {

namespace {

// Keys whose code does not follow from a range.
constexpr std::pair<int, std::uint32_t> kKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
    // The US keyboard's punctuation keys, unshifted and shifted.
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // Shifted digits.
    {Qt::Key_Exclam, 0x31},
    {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},
    {Qt::Key_ParenRight, 0x30},
};

// The keypad's keys other than its digits.
constexpr std::pair<int, std::uint32_t> kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// Windows' names on a US keyboard, the extended-key bit included, so that
// the navigation keys read as themselves ("Page Up", not "Num 9").
constexpr std::pair<std::uint32_t, const char *> kNames[] = {
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0C, "Num 5"},
    {0x0D, "Enter"},
    {0x10, "Shift"},
    {0x11, "Ctrl"},
    {0x12, "Alt"},
    {0x13, "Pause"},
    {0x14, "Caps Lock"},
    {0x1B, "Esc"},
    {0x20, "Space"},
    {0x21, "Page Up"},
    {0x22, "Page Down"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2C, "Prnt Scrn"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x5B, "Left Windows"},
    {0x5C, "Right Windows"},
    {0x5D, "Application"},
    {0x6A, "Num *"},
    {0x6B, "Num +"},
    {0x6D, "Num -"},
    {0x6E, "Num Del"},
    {0x6F, "Num /"},
    {0x90, "Num Lock"},
    {0x91, "Scroll Lock"},
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
};

} // namespace

std::uint32_t fromQt(int key, bool keypad)
{
    // Off the keypad, digits keep their ASCII code ("5" gives 0x35). On the keypad they move to
    // 0x60 plus the digit, so keypad 5 gives 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 0x60 + std::uint32_t(key - Qt::Key_0) : std::uint32_t(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint32_t(key); // the codes coincide with the ASCII capitals
    // F1 to F24 map in order to 0x70 to 0x87, so F5 gives 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + std::uint32_t(key - Qt::Key_F1);
    // Qt reports keypad "*", "+", "-", ".", "," and "/" with the main keyboard's key codes, so the
    // keypad flag alone tells them apart. A keypad key missing from this table falls through to
    // kKeys, as Enter does (0x0D).
    if (keypad) {
        for (const auto &[qtKey, code] : kKeypad) {
            if (qtKey == key)
                return code;
        }
    }
    // Linear search where the first match wins. Without the keypad flag, "*" lands here as the 8
    // key (0x38).
    for (const auto &[qtKey, code] : kKeys) {
        if (qtKey == key)
            return code;
    }
    // 0 stands for no code; any key outside the ranges and both tables ends here.
    return 0;
}

QString name(std::uint32_t code)
{
    // These codes are the digit and capital-letter characters themselves, so 0x41 gives "A" and
    // 0x37 gives "7".
    if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A))
        return QString(QChar(char16_t(code)));
    // Keypad digits: 0x65 gives "Num 5".
    if (code >= 0x60 && code <= 0x69)
        return QStringLiteral("Num %1").arg(code - 0x60);
    // 0x70 to 0x87 give F1 to F24, so 0x74 gives "F5".
    if (code >= 0x70 && code <= 0x87)
        return QStringLiteral("F%1").arg(code - 0x70 + 1);
    // Every other code comes from kNames; 0x0C, the code fromQt gives Clear, reads "Num 5" as the
    // table has it.
    for (const auto &[known, text] : kNames) {
        if (known == code)
            return QString::fromLatin1(text);
    }
    // Codes in no range and not in kNames, such as 0 or the media keys 0xAD to 0xB3, give an empty
    // name.
    return {};
}

} // namespace VirtualKeys
