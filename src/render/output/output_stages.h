#pragma once
// Puts the frame and VR paths, the picture output of the As Editor path and
// the render log into the render stage table.

namespace vorlan {

struct RenderStages;

void InstallOutputStages(RenderStages* stages);
// InstallOutputStages on the process-wide table.
void RegisterOutputStages();

}  // namespace vorlan
