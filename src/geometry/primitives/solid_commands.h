#pragma once
// The five regular solids: building them from an edge length, their dialogs
// and the create commands of the Objects menu.
#include <cstdint>

#include "geometry/primitives/solid_shapes.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class PolygonObject;
struct SolidDefaults;

// The solid centred on its origin, not inserted anywhere; null when memory runs out.
PolygonObject* BuildSolid(SolidKind kind, const char* name, float edgeLength);

// Edits the record's name and edge length; the inner and outer radius are
// shown beside it and typing either sets the edge length.
class SolidDialog : public ValueDialog {
 public:
  SolidDialog(SolidKind kind, SolidDefaults* record);
  ~SolidDialog() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  // The length fields other than the one being typed in.
  void ShowLengths(int32_t typed);

  const SolidShape& shape_;
  SolidDefaults* record_;
};

// The dialog on the solid's record; 1 when confirmed, and 1 at once while the
// application's option dialogs are off.
int32_t RunSolidDialog(SolidKind kind, Document* document, DialogWindow* parent);
int32_t RunTetrahedronDialog(Document* document, DialogWindow* parent);
int32_t RunHexahedronDialog(Document* document, DialogWindow* parent);
int32_t RunOctahedronDialog(Document* document, DialogWindow* parent);
int32_t RunDodecahedronDialog(Document* document, DialogWindow* parent);
int32_t RunIcosahedronDialog(Document* document, DialogWindow* parent);

// The dialog, then the solid as the document's first object, recorded for
// undo and made active; 1 when an object was inserted.
int32_t CmdSolid(SolidKind kind, Document* document, DialogWindow* parent);
int32_t CmdTetrahedron(Document* document, DialogWindow* parent);
int32_t CmdHexahedron(Document* document, DialogWindow* parent);
int32_t CmdOctahedron(Document* document, DialogWindow* parent);
int32_t CmdDodecahedron(Document* document, DialogWindow* parent);
int32_t CmdIcosahedron(Document* document, DialogWindow* parent);

}  // namespace vorlan
