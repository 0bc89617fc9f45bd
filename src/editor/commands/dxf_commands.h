#pragma once
// The main window's DXF command: File > Preferences > DXF...

namespace vorlan {

void RegisterDxfCommands();

}  // namespace vorlan
