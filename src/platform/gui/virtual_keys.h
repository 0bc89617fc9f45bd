#pragma once
// Key codes as the window hooks receive them: the Windows virtual-key numbers,
// which the editor's key handling compares against.
#include <cstdint>

namespace vorlan {

enum VirtualKey : int32_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,  // Alt
  VK_PAUSE = 19,
  VK_CAPITAL = 20,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_0 = 48,  // '0'..'9' are 48..57, 'A'..'Z' 65..90
  VK_A = 65,
  VK_NUMPAD0 = 96,  // ..VK_NUMPAD9 = 105
  VK_MULTIPLY = 106,
  VK_ADD = 107,
  VK_SUBTRACT = 109,
  VK_DECIMAL = 110,
  VK_DIVIDE = 111,
  VK_F1 = 112,  // ..F24 = 135
  VK_OEM_PLUS = 187,
  VK_OEM_COMMA = 188,
  VK_OEM_MINUS = 189,
  VK_OEM_PERIOD = 190,
};

// The virtual key of a Qt key code (Qt::Key), keypad keys when keypad is set;
// 0 for keys without one.
int32_t VirtualKeyFromQt(int32_t qtKey, bool keypad);

// Keypad digits become the main keyboard's digits, keypad plus and minus its
// plus and minus keys; other keys stay.
int32_t MainKeyboardKey(int32_t key);

// Shift, Control or Alt pressed alone.
bool IsModifierKey(int32_t key);

}  // namespace vorlan
