// Qt key events become the Windows virtual-key codes the key settings store.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/virtual_keys.h"

namespace {
TEST(VirtualKeysTest, KeyEventsGiveVirtualKeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Case cases[] = {
        // The keys the joypad lists offer
        {Qt::Key_Backspace, none, 8},
        {Qt::Key_Tab, none, 9},
        {Qt::Key_Clear, pad, 12},
        {Qt::Key_Return, none, 13},
        {Qt::Key_Enter, pad, 13},
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        {Qt::Key_Escape, none, 27},
        {Qt::Key_Space, none, 32},
        {Qt::Key_PageUp, none, 33},
        {Qt::Key_PageDown, none, 34},
        {Qt::Key_End, none, 35},
        {Qt::Key_Home, none, 36},
        {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},
        {Qt::Key_Right, none, 39},
        {Qt::Key_Down, none, 40},
        {Qt::Key_Left, pad, 37},  // keypad 4 without Num Lock
        {Qt::Key_0, pad, 96},
        {Qt::Key_5, pad, 101},
        {Qt::Key_9, pad, 105},
        // Command keys and the rest of the keyboard
        {Qt::Key_F1, none, 112},
        {Qt::Key_F2, Qt::ShiftModifier, 113},
        {Qt::Key_F12, none, 123},
        {Qt::Key_A, none, 65},
        {Qt::Key_R, Qt::ControlModifier, 82},
        {Qt::Key_Z, none, 90},
        {Qt::Key_0, none, 48},
        {Qt::Key_5, none, 53},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},  // Shift+1 still names the 1 key
        {Qt::Key_Minus, none, 189},
        {Qt::Key_Minus, pad, 109},
        {Qt::Key_unknown, none, 0},
        {Qt::Key_VolumeUp, none, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(VirtualKeyFromQt(event), c.code) << std::hex << "Qt key 0x" << c.key;
    }
}
}  // namespace
