#pragma once
// The create commands of the object types: each shows its dialog on its defaults
// record (unless Shift is held), then inserts the new object first on the top
// level, records the insertion for undo and makes it active. 1 when an object
// was created; a cancelled dialog or a failed allocation creates and records
// nothing.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

int32_t CmdFloor(Document* document, DialogWindow* parent);
int32_t CmdSky(Document* document, DialogWindow* parent);
// The Name dialog is shown even with Shift held.
int32_t CmdBackground(Document* document, DialogWindow* parent);
int32_t CmdForeground(Document* document, DialogWindow* parent);
int32_t CmdEnvironment(Document* document, DialogWindow* parent);
int32_t CmdCamera(Document* document, DialogWindow* parent);
int32_t CmdPerfectSphere(Document* document, DialogWindow* parent);

// The Floor (198) and Sky (199) dialogs on a record's name (32 bytes); 1 on OK or
// when not shown.
int32_t RunFloorDialog(Document* document, DialogWindow* parent, char* name);
int32_t RunSkyDialog(Document* document, DialogWindow* parent, char* name);

}  // namespace vorlan
