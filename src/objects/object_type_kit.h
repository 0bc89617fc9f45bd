#pragma once
// What every object type of this library shares: the create commands' last
// steps, the open-dialog switch and the value-dialog runner of its parameter
// record.
#include <cstdint>

#include "geometry/object_box.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;
class ValueDialog;

// A new object of the type with the record (size bytes) copied into its own
// record and the name given, inserted first on the top level under a unique
// name, recorded for undo (object inserted) and made active. Null, with nothing
// recorded, when it cannot be made. With a global matrix it is placed there.
SceneObject* InsertNewObject(Document* document, int32_t type, const char* name, const void* record,
                             int32_t size, const Matrix* global = nullptr);

// The parameter dialog on the record in place with a backup that Cancel puts
// back: 1 on OK and at once while the option dialogs are off, else 0.
int32_t RunObjectDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                        DialogWindow* parent);

// Edit's common path: the name through the Name dialog; 0 when cancelled or in no
// document.
int32_t RenameThroughDialog(SceneObject* object, DialogWindow* parent);

// Drawing helpers of the types' views: a local point through the drawing matrix,
// a colour of the display settings (their defaults without an application) and
// the mean length of a matrix's axes, by which tools scale distances.
Vector MapPoint(const Matrix& m, const Vector& p);
Vector DisplayColour(int32_t index);
float MeanAxisLength(const Matrix& m);

// The element tool modes 5 (points) to 9.
inline bool IsElementToolMode(int32_t mode) { return mode >= 5 && mode <= 9; }

}  // namespace vorlan
