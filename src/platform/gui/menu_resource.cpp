/*
 * Finds menus by id and popups by number in a flat item list, where depth alone marks the nesting.
 */
#include "platform/gui/menu_resource.h"

#include <algorithm>

namespace vorlan {
namespace {

// The index-th popup at depth among [first, end), with its deeper items.
MenuRange NthPopup(const MenuItemData* first, const MenuItemData* end, int16_t depth,
                   int32_t index) {
  if (index < 0) return {};
  for (const MenuItemData* it = first; it < end; ++it) {
    if (it->depth != depth || it->kind != MENU_POPUP) continue;
    if (index-- > 0) continue;
    // The range stops at the first entry no deeper than the popup: with depths 0 1 2 1 0, at the
    // fifth.
    const MenuItemData* last = it + 1;
    while (last < end && last->depth > depth) ++last;
    return {it, it + 1, last};
  }
  return {};
}

}  // namespace

const MenuData* FindMenu(int32_t id) {
  const MenuData* end = kMenus + kMenuCount;
  // The binary search needs kMenus in ascending id order.
  const MenuData* it =
      std::lower_bound(kMenus, end, id, [](const MenuData& m, int32_t v) { return m.id < v; });
  return it != end && it->id == id ? it : nullptr;
}

MenuRange FindPopup(const MenuData& menu, int32_t index) {
  return NthPopup(menu.items, menu.items + menu.count, 0, index);
}

MenuRange FindSubPopup(const MenuRange& range, int32_t index) {
  if (!range.popup) return {};
  // Exactly one level deeper, so popups nested further down are not counted.
  return NthPopup(range.first, range.end, int16_t(range.popup->depth + 1), index);
}

}  // namespace vorlan
