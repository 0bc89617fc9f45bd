#pragma once
// Tables generated at build time from resources/dialogs, resources/menus and
// resources/accelerators. Read through dialog_template.h, menu_resource.h and
// accelerator_table.h.
#include <cstdint>

namespace vorlan {

struct DialogControlData {
  int32_t id;     // -1: a static text without id
  int16_t kind;   // ControlKind
  int16_t flags;  // ControlFlag bits
  const char* text;  // Windows-1252
  int16_t row;
  int16_t x, y;   // -1, -1: placed by the row and column flow
  int16_t width, height;  // 0: the kind's default
};

struct DialogTemplateData {
  int32_t id;
  const char* title;
  int16_t fontPoints;
  int16_t width, height;  // client size; 0, 0: from the controls
  int32_t menu;           // menu resource id, 0 none
  const DialogControlData* controls;
  int32_t controlCount;
};
extern const DialogTemplateData kDialogTemplates[];  // sorted by id
extern const int32_t kDialogTemplateCount;

struct MenuItemData {
  int16_t depth;  // 0: a popup of the menu bar
  int16_t kind;   // MenuItemKind
  int32_t id;
  const char* text;
};
struct MenuData {
  int32_t id;
  const MenuItemData* items;  // in order, each popup followed by its deeper items
  int32_t count;
};
extern const MenuData kMenus[];  // sorted by id
extern const int32_t kMenuCount;

struct AcceleratorData {
  int32_t table;
  int32_t modifiers;  // AcceleratorModifier bits
  int32_t key;        // virtual key
  int32_t command;
};
extern const AcceleratorData kAccelerators[];
extern const int32_t kAcceleratorCount;

}  // namespace vorlan
