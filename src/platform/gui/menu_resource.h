#pragma once
// Menus compiled from resources/menus: a menu is a row of popups, each holding
// items, separators and popups of its own.
#include <cstdint>

#include "platform/gui/gui_resource_data.h"

namespace vorlan {

enum MenuItemKind : int16_t {
  MENU_ITEM = 0,
  MENU_POPUP = 1,
  MENU_SEPARATOR = 2,
};

// The popup menus that windows open with a right click.
inline constexpr int32_t kPopupMenuMain = 111;
inline constexpr int32_t kPopupMenuIcons = 323;

// Null for an unknown id.
const MenuData* FindMenu(int32_t id);

// The items of one popup: its entry and everything deeper that follows it.
struct MenuRange {
  const MenuItemData* popup = nullptr;  // null: no such popup
  const MenuItemData* first = nullptr;
  const MenuItemData* end = nullptr;
};

// Popup number index (from 0) of the menu bar.
MenuRange FindPopup(const MenuData& menu, int32_t index);
// The popups directly inside a range count as its children; number index of them.
MenuRange FindSubPopup(const MenuRange& range, int32_t index);

}  // namespace vorlan
