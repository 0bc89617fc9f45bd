#pragma once
// The create commands of the Objects menu. Each runs its parameter dialog on its
// defaults record (skipped while the application's option dialogs are off),
// builds its object, inserts it first at the top level with a unique name,
// records the insertion for undo and makes it active. 1 when an object was
// made; 0 (the document unchanged) when the dialog was cancelled or memory ran
// out.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

int32_t CmdEmptyObject(Document* document, DialogWindow* parent);
int32_t CmdCube(Document* document, DialogWindow* parent);
int32_t CmdCuboid(Document* document, DialogWindow* parent);
int32_t CmdPyramid(Document* document, DialogWindow* parent);
int32_t CmdCylinder(Document* document, DialogWindow* parent);
int32_t CmdCone(Document* document, DialogWindow* parent);
int32_t CmdDisc(Document* document, DialogWindow* parent);
int32_t CmdTorus(Document* document, DialogWindow* parent);
int32_t CmdPlane(Document* document, DialogWindow* parent);
int32_t CmdSurfaceSphere(Document* document, DialogWindow* parent);
int32_t CmdTriangle(Document* document, DialogWindow* parent);
int32_t CmdRectangle(Document* document, DialogWindow* parent);
int32_t CmdFractal(Document* document, DialogWindow* parent);
int32_t CmdReliefMap(Document* document, DialogWindow* parent);
int32_t CmdFigure(Document* document, DialogWindow* parent);

// The common end of every create command: Update when asked (the command wrote
// the points itself), insertion unless already inserted, the undo step of an
// inserted object and activation. 0 for a null object, which changes nothing,
// and when the undo step cannot be recorded (the object is then taken out and
// destroyed).
int32_t FinishCreate(Document* document, SceneObject* object, int32_t update, int32_t insert = 1);

}  // namespace vorlan
