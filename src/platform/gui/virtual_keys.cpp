/*
 * Translates Qt key codes to the Windows virtual-key numbers and folds keypad keys onto the main
 * keyboard. Digits, letters and function keys run in sequence in both numberings, so they are
 * converted by offset, and the other keys go through a switch.
 */
#include "platform/gui/virtual_keys.h"

#include <Qt>

namespace vorlan {

int32_t VirtualKeyFromQt(int32_t qtKey, bool keypad) {
  // Must come before the main-key tests, which would otherwise claim the digits: a keypad 5 gives
  // 96 + 5 = 101, a main one 48 + 5 = 53.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      default: break;  // keypad arrows, Enter and the rest are the main keys
    }
  }
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_0 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return VK_A + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift left to the
    // modifiers.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    default: return 0;
  }
}

// Keypad 5 turns from 101 into 48 + (101 - 96) = 53. Multiply, divide and decimal keep their
// keypad codes.
int32_t MainKeyboardKey(int32_t key) {
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return VK_0 + (key - VK_NUMPAD0);
  if (key == VK_ADD) return VK_OEM_PLUS;
  if (key == VK_SUBTRACT) return VK_OEM_MINUS;
  return key;
}

bool IsModifierKey(int32_t key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

}  // namespace vorlan
