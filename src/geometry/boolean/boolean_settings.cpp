/*
 * Fills the whole record, so no byte of either name stays undefined.
 */
#include "geometry/boolean_settings.h"

#include <cstring>

namespace vorlan {

BooleanSettings::BooleanSettings() : mode(1) {
  std::memset(object_a, 0, sizeof object_a);
  std::memset(object_b, 0, sizeof object_b);
}

}  // namespace vorlan
