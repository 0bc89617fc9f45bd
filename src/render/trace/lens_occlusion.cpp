// The lens-effect lights' visibility counters; filled in with the lens effects.
#include "render/context/render_context.h"

namespace vorlan {

void RenderContext::AccumulateLensOcclusion() {}

}  // namespace vorlan
