#pragma once
// The main window's commands of the Illustrator and elevation model readers:
// File > Preferences > Illustrator... and DEM...

namespace vorlan {

void RegisterIllustratorDemCommands();

}  // namespace vorlan
