/*
 * Creates the regular solids from shape tables scaled by an edge length. A command runs the dialog
 * on the solid's stored record, builds the object from that record and hands it to the document.
 * The dialog keeps only the edge length; both radii are worked out from it through the shape's
 * ratios, and typing a radius is turned back into an edge length. The record is shared by dialog
 * and command, so the dialog has to finish before the build reads it.
 */
#include "geometry/primitives/solid_commands.h"

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/solid_defaults.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

using namespace dialog_ids::SolidDialog;
using enum RangeCheck;
constexpr double kMaxEdgeLength = 10000000.0;

// Scales the table's corners by a. Shapes marked centreOnMean first have the mean of their corners
// subtracted, which puts the origin at their centre. The sums stay in double and are rounded to
// float only at the end.
void WritePoints(const SolidShape& shape, double a, Vector* points) {
  double mean[3] = {};
  if (shape.centreOnMean) {
    for (int32_t i = 0; i < shape.pointCount; ++i) {
      for (int32_t k = 0; k < 3; ++k) mean[k] += shape.points[i][k] / shape.pointCount;
    }
  }
  for (int32_t i = 0; i < shape.pointCount; ++i) {
    const double* p = shape.points[i];
    points[i] = Vector(float(a * (p[0] - mean[0])), float(a * (p[1] - mean[1])), float(a * (p[2] - mean[2])));
  }
}

}  // namespace

// Polygons and edges are copied from the table as they stand, so their direction and index order
// come from there. Creation is the one step checked for failure, and nothing needs undoing then.
PolygonObject* BuildSolid(SolidKind kind, const char* name, float edgeLength) {
  const SolidShape& shape = GetSolidShape(kind);
  PolygonObject* object =
      CreatePolygonObject(name, shape.pointCount, shape.edgeCount, shape.triangleCount, shape.quadrangleCount);
  if (!object) return nullptr;
  WritePoints(shape, edgeLength, object->GetPoints());
  Triangle* triangle = object->GetTriangles();
  for (int32_t i = 0; i < shape.triangleCount; ++i) {
    AppendTriangle(triangle, shape.triangles[i][0], shape.triangles[i][1], shape.triangles[i][2]);
  }
  Quadrangle* quadrangle = object->GetQuadrangles();
  for (int32_t i = 0; i < shape.quadrangleCount; ++i) {
    const int32_t* q = shape.quadrangles[i];
    AppendQuadrangle(quadrangle, q[0], q[1], q[2], q[3]);
  }
  Edge* edge = object->GetEdges();
  for (int32_t i = 0; i < shape.edgeCount; ++i) AppendEdge(edge, shape.edges[i][0], shape.edges[i][1]);
  object->Update();
  return object;
}

SolidDialog::SolidDialog(SolidKind kind, SolidDefaults* record)
    : ValueDialog(GetSolidShape(kind).dialogTemplate), shape_(GetSolidShape(kind)), record_(record) {}

// Closes while this class's overrides are still in place; once the base destructor runs, virtual
// calls no longer reach them.
SolidDialog::~SolidDialog() {
  Close();
}

// Leaves out the field being typed in, so its text is not rewritten under the user's cursor.
// InitValues passes 0 to fill all three.
void SolidDialog::ShowLengths(int32_t typed) {
  const double a = record_->edgeLength;
  if (typed != kEdgeField) SetMeter(kEdgeField, a);
  if (typed != kInnerRadiusField) SetMeter(kInnerRadiusField, a * shape_.innerRatio);
  if (typed != kOuterRadiusField) SetMeter(kOuterRadiusField, a * shape_.outerRatio);
}

int32_t SolidDialog::InitValues() {
  SetString(kNameField, record_->name);
  ShowLengths(0);
  return 1;
}

// Divides the typed length by the field's ratio and stores it at once, without a range check. For
// the hexahedron an outer radius of 100 gives 100 / 0.8660254 = 115.47. A ratio still 0 means the
// field is not a length, such as the name.
int32_t SolidDialog::EditChanged(int32_t id) {
  double ratio = 0;
  if (id == kEdgeField) {
    ratio = 1;
  } else if (id == kInnerRadiusField) {
    ratio = shape_.innerRatio;
  } else if (id == kOuterRadiusField) {
    ratio = shape_.outerRatio;
  }
  float typed = 0;
  // Half-typed text that is no number yet leaves the edge length alone.
  if (ratio == 0 || !GetReal(id, &typed)) return 1;
  record_->edgeLength = float(typed / ratio);
  ShowLengths(id);
  return 1;
}

// Checks on OK only. The edge length is looked at after the name has passed, so one bad entry
// gives one message; 0 is refused and 10000000 accepted.
int32_t SolidDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  if (CheckString(kNameField, record_->name, kCommandNameLength)) {
    CheckReal(kEdgeField, &record_->edgeLength, kAboveAtMost, 0.0, kMaxEdgeLength);
  }
  return 1;
}

// Hands over the whole record with its size, because typing changes it before OK and a cancel has
// to bring the old bytes back.
int32_t RunSolidDialog(SolidKind kind, Document* document, DialogWindow* parent) {
  if (!OptionDialogsOn()) return 1;
  SolidDefaults* record = GetSolidDefaults(kind);
  SolidDialog dialog(kind, record);
  return RunTagDialog(&dialog, record, int32_t(sizeof *record), document, parent);
}

int32_t RunTetrahedronDialog(Document* document, DialogWindow* parent) {
  return RunSolidDialog(SOLID_TETRAHEDRON, document, parent);
}

int32_t RunHexahedronDialog(Document* document, DialogWindow* parent) {
  return RunSolidDialog(SOLID_HEXAHEDRON, document, parent);
}

int32_t RunOctahedronDialog(Document* document, DialogWindow* parent) {
  return RunSolidDialog(SOLID_OCTAHEDRON, document, parent);
}

int32_t RunDodecahedronDialog(Document* document, DialogWindow* parent) {
  return RunSolidDialog(SOLID_DODECAHEDRON, document, parent);
}

int32_t RunIcosahedronDialog(Document* document, DialogWindow* parent) {
  return RunSolidDialog(SOLID_ICOSAHEDRON, document, parent);
}

// The document is tested first, so no dialog opens without one. A cancelled dialog ends here too,
// before anything is built.
int32_t CmdSolid(SolidKind kind, Document* document, DialogWindow* parent) {
  if (!document || !RunSolidDialog(kind, document, parent)) return 0;
  const SolidDefaults* record = GetSolidDefaults(kind);
  return InsertCreatedObject(document, BuildSolid(kind, record->name, record->edgeLength), 0);
}

int32_t CmdTetrahedron(Document* document, DialogWindow* parent) {
  return CmdSolid(SOLID_TETRAHEDRON, document, parent);
}

int32_t CmdHexahedron(Document* document, DialogWindow* parent) {
  return CmdSolid(SOLID_HEXAHEDRON, document, parent);
}

int32_t CmdOctahedron(Document* document, DialogWindow* parent) {
  return CmdSolid(SOLID_OCTAHEDRON, document, parent);
}

int32_t CmdDodecahedron(Document* document, DialogWindow* parent) {
  return CmdSolid(SOLID_DODECAHEDRON, document, parent);
}

int32_t CmdIcosahedron(Document* document, DialogWindow* parent) {
  return CmdSolid(SOLID_ICOSAHEDRON, document, parent);
}

}  // namespace vorlan
