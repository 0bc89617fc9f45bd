#pragma once
// Puts the per-frame scene preparation and the scene conversion into the render
// stage table, with a stand-in light stage while the render lights are not built.

namespace vorlan {

struct RenderStages;

void InstallConversionStages(RenderStages* stages);
// InstallConversionStages on the process-wide table.
void RegisterConversionStages();

}  // namespace vorlan
