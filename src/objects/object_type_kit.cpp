/*
 * Carries out the shared steps of creating, editing and drawing objects. New objects are fully set
 * up before they enter the document, and renaming works on a copy until the dialog is confirmed.
 */
#include "objects/object_type_kit.h"

#include <algorithm>
#include <cstring>

#include "geometry/polygon/name_dialog_hook.h"
#include "platform/gui/value_dialog.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/tags/tag_dialogs.h"
#include "scene/undo/undo_buffer.h"
#include "scene/view_draw.h"

namespace vorlan {

SceneObject* InsertNewObject(Document* document, int32_t type, const char* name, const void* record,
                             int32_t size, const Matrix* global) {
  if (!document) return nullptr;
  SceneObject* object = AllocObject(type);
  if (!object) return nullptr;
  // A raw byte copy: size must match the object's own record, and the record must be plain data.
  // Without a record the object keeps its initial values.
  if (record && size > 0 && object->GetData()) std::memcpy(object->GetData(), record, size_t(size));
  if (global) object->SetMg(*global);
  // Must come before the insertion, which makes the name unique.
  object->SetName(name);
  return InsertCreatedObject(document, object, 0) ? object : nullptr;
}

int32_t RunObjectDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                        DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  return RunTagDialog(dialog, record, size, document, parent);
}

int32_t RenameThroughDialog(SceneObject* object, DialogWindow* parent) {
  Document* document = object->GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  // Copies the full length rather than up to the terminator, so GetName has to point to a buffer
  // of at least kObjectNameLength bytes.
  std::memcpy(name, object->GetName(), sizeof name);
  if (!CallNameDialog(document, parent, name)) return 0;
  object->SetName(name);
  return 1;
}

Vector MapPoint(const Matrix& m, const Vector& p) {
  Vector out;
  return MatrixMulVector(out, m, p);
}

// The index goes straight into the colour array, so it must be in range.
Vector DisplayColour(int32_t index) {
  Application* application = GetApplication();
  return application ? application->preferences.display.colors[index] : DisplaySettings::DefaultColor(index);
}

// Axes of length 1, 2 and 3 give 2.
float MeanAxisLength(const Matrix& m) {
  return (Vector::Length(m.v1) + Vector::Length(m.v2) + Vector::Length(m.v3)) / 3.0f;
}

}  // namespace vorlan
