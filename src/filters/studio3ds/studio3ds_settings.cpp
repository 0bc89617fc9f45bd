/*
 * Picks the 3D Studio options for a load or save, replacing an unusable factor, and swaps the axes
 * of a matrix in place.
 */
#include "filters/studio3ds/studio3ds_settings.h"

#include <utility>

#include "platform/math/matrix.h"
#include "scene/files/file_context.h"

namespace vorlan {

bool IsValidStudio3dsFactor(float factor) {
  // NaN compares false, so it is rejected along with zero, negative and infinite factors.
  return factor > 0.0f && factor <= kStudio3dsFactorMax;
}

Studio3dsSettings GetStudio3dsSettings(const FileContext* context) {
  Studio3dsSettings settings;
  if (const FilterSettings* all = ContextFilterSettings(context)) settings = all->studio3ds;
  if (!IsValidStudio3dsFactor(settings.factor)) settings.factor = 1.0f;
  settings.suffix[kSuffixLength - 1] = 0;
  return settings;
}

void Studio3dsConvertMatrix(Matrix* m) {
  std::swap(m->v2, m->v3);
  for (Vector* v : {&m->offset, &m->v1, &m->v2, &m->v3}) std::swap(v->y, v->z);
}

}  // namespace vorlan
