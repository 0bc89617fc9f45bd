#pragma once
// "Information (Object)": counts of the active object and everything below it,
// and what the counting walk of both information dialogs adds up.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SceneObject;

// Element counts of the first point, edge, triangle and quadrangle tags, the
// bytes of all tags (count x element size + 36 each) and the objects seen.
struct InfoCounts {
  int64_t memory = 0;
  int32_t points = 0;
  int32_t edges = 0;
  int32_t triangles = 0;
  int32_t quadrangles = 0;
  int32_t objects = 0;

  // The object alone.
  void Add(SceneObject* object);
  // The objects from first on with their subtrees, depth first.
  void AddTree(SceneObject* first);
};

// "None" below 1, else the number; text holds 32 bytes.
void InfoCountText(int64_t count, char* text);
// Kilobytes of the total, at least 1, as "%ld KBytes"; text holds 64 bytes.
void InfoMemoryText(int64_t bytes, char* text);

// Template 123; OK and Help only, everything shown read-only.
class ObjectInfoDialog : public ValueDialog {
 public:
  ObjectInfoDialog();
  ~ObjectInfoDialog() override;
  int32_t Bind(SceneObject** object, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  // The object and its descendants; the object itself is no sub-object.
  static InfoCounts Count(SceneObject* object);

 private:
  SceneObject** object_ = nullptr;
};

// Shows the dialog for the object; 1 when it was shown.
int32_t RunObjectInfoDialog(Document* document, SceneObject* object, DialogWindow* parent);

// Writes the counts into the items the two dialogs share.
void ShowInfoCounts(ValueDialog* dialog, const InfoCounts& counts);

}  // namespace vorlan
