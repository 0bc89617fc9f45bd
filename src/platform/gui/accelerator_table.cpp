/*
 * Finds a command by scanning the accelerator data in order; the first entry matching table, key
 * and modifiers wins.
 */
#include "platform/gui/accelerator_table.h"

#include "platform/gui/gui_resource_data.h"

namespace vorlan {

int32_t FindAccelerator(int32_t table, int32_t key, int32_t modifiers) {
  for (int32_t i = 0; i < kAcceleratorCount; ++i) {
    const AcceleratorData& a = kAccelerators[i];
    if (a.table == table && a.key == key && a.modifiers == modifiers) return a.command;
  }
  return 0;
}

}  // namespace vorlan
