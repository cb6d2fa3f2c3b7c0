/*
 * Translates keys and modifiers between Qt's codes and the virtual-key numbers that key handlers
 * compare with. Letters, digits, function keys and the keypad are converted by arithmetic on
 * contiguous ranges, and the remaining keys go through one table searched in both directions.
 * Several Qt keys can share one virtual key, so a round trip may return a different Qt key from
 * the one that went in.
 */
#include "platform/ui/Keys.h"

// The flags are mapped one by one because the bit values differ from Qt's. Other modifiers, such
// as Meta and Keypad, are dropped and cannot be restored by QtModifiersFromShiftState.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    return shift;
}

Qt::KeyboardModifiers QtModifiersFromShiftState(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

namespace {

struct KeyPair
{
    int qt;
    int vk;
};

// Order matters for the reverse search, which takes the first row with a matching vk: VK_TAB gives
// Key_Tab and not Key_Backtab, and VK_OEM_1 gives Key_Semicolon. Put the preferred Qt key of a
// shared code first.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Ccedilla, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    // The other printable keys get the code of the key that types them (US layout): their Qt
    // codes are their characters, which are the codes of other keys — the apostrophe (39) is
    // VK_RIGHT, "(" VK_DOWN, "%" VK_LEFT, "&" VK_UP, "{" VK_F12 —, so a handler of those keys
    // took a typed character for them (an apostrophe moved a listing's grid to the next column).
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
};

} // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // The keypad has its own codes, so the modifier must be tested before the general ranges: 5 on
    // the keypad gives 96 + 5 = 101, but 53 on the main row. Keypad keys not listed here, such as
    // Enter or the arrows, fall through to the table.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        // The keypad's decimal key types a point or a comma depending on the keyboard layout; both
        // are the same key.
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // same codes as ASCII
    // Both sides number the function keys consecutively, so F5 becomes 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair &pair : kKeys)
        if (pair.qt == qtKey)
            return pair.vk;
    return qtKey == 0 ? 0 : qtKey;
}

// The ranges tested here do not overlap (48-57, 65-90, 96-105 and 112-135), so their order is
// free. Upper-case letters are expected: 112 is F1, although it is also the ASCII code of a
// lower-case p.
int QtKeyFromVirtualKey(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 23)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    // The result is the plain digit key; a caller that needs the keypad one must add
    // Qt::KeypadModifier itself.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + (virtualKey - VK_NUMPAD0);
    for (const KeyPair &pair : kKeys)
        if (pair.vk == virtualKey)
            return pair.qt;
    return Qt::Key_unknown;
}
