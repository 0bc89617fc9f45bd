#pragma once
// Puts the per-frame scene preparation, the light conversion and the scene
// conversion into the render stage table.

namespace vorlan {

struct RenderStages;

void InstallConversionStages(RenderStages* stages);
// InstallConversionStages on the process-wide table.
void RegisterConversionStages();

}  // namespace vorlan
