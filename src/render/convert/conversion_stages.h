#pragma once
// Puts the per-frame scene preparation, the light conversion and the scene
// conversion into the render stages.

namespace vorlan {

void RegisterConversionStages();

}  // namespace vorlan
