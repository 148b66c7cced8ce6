// Qt key events to Windows virtual-key codes, the codes the key settings store.
#pragma once

class QKeyEvent;

// The virtual-key code of the key, 0 when it has none. Keypad digits (Qt::KeypadModifier) give
// the NUMPAD codes 96-105; shifted punctuation gives the code of its unshifted key (US layout),
// so a key's press and release agree whatever Shift did in between.
int VirtualKeyFromQt(const QKeyEvent& event);
int VirtualKeyFromQtKey(int qtKey, bool keypad);
