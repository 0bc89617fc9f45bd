#pragma once
// Dialog templates compiled from resources/dialogs: lookup by id and the row
// and column layout that places their controls, in dialog units and in pixels.
#include <cstdint>
#include <vector>

#include "platform/gui/gui_resource_data.h"

namespace vorlan {

// Numbers shared with resources/gen_gui_resources.py.
enum ControlKind : int16_t {
  CONTROL_EDIT = 1,
  CONTROL_BUTTON = 2,
  CONTROL_CHECK = 3,
  CONTROL_RADIO = 4,
  CONTROL_COMBO = 5,
  CONTROL_STATIC = 6,
  CONTROL_SLIDER = 7,
  CONTROL_GROUP = 8,
  CONTROL_LIST = 9,
  CONTROL_OWNER = 10,  // owner-drawn item
  CONTROL_HIDDEN = 11,  // hidden text, never placed
  CONTROL_MULTILINE = 12,  // edit field of several lines
};

enum ControlFlag : int16_t {
  CONTROL_STARTS_GROUP = 1,  // radio button that begins a new group
  CONTROL_DEFAULT = 2,       // the button that Enter presses
  CONTROL_VERTICAL = 4,      // vertical slider
};

// The list of combo box n is the hidden text n + 4000 of the same template.
inline constexpr int32_t kComboListOffset = 4000;

// Null for an unknown id.
const DialogTemplateData* FindDialogTemplate(int32_t id);

struct ControlPlace {
  int32_t index;  // into the template's controls
  int32_t x, y, width, height;
};

struct DialogLayout {
  std::vector<ControlPlace> places;  // every control but hidden texts, in template order
  int32_t width = 0, height = 0;     // client size
};

// Places the controls in dialog units: each row's k-th control stands in
// column k, as wide as the widest k-th control of all rows; a row is as high as
// its highest control, which the others are centred on.
DialogLayout LayoutDialogUnits(const DialogTemplateData& dialog);

// Dialog units to pixels from the dialog font's average character size: x in
// quarters, y in eighths of it.
struct DialogUnitBase {
  int32_t charWidth = 6;
  int32_t charHeight = 13;
};
DialogLayout LayoutToPixels(const DialogLayout& units, const DialogUnitBase& base);

}  // namespace vorlan
