#pragma once
// Puts the frame and VR paths, the picture output of the As Editor path and
// the render log into the render stages.

namespace vorlan {

void RegisterOutputStages();

}  // namespace vorlan
