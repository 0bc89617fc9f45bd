#pragma once
// Extrude NURBS (type 5117): the open ribbon between its first child spline and
// a copy of it moved by a vector given in the spline's own axes, so turning or
// scaling the spline turns or scales the move with it.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_generator.h"
#include "scene/object_type_ids.h"

namespace vorlan {

struct ExtrudeData {
  NURBSInfo nurbs;
  Vector extrusion = Vector(0.0f, 0.0f, 100.0f);
};

void InitExtrudeData(ExtrudeData* data);

class ExtrudeObject : public NurbsGeneratorOf<ExtrudeData, OBJECT_EXTRUDE_NURBS> {
 public:
  void GetTypeName(char* buffer) override;
  // The subdivisions, then the extrusion (25 bytes).
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // Two rows: the spline sampled at the subdivision (n - 1 points when closed),
  // and the same moved. Null without a spline as first child, for counts past
  // the bound or when memory runs out.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // Dialog 333 on a copy of name and record, whatever the open-dialog switch;
  // no undo step. 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
 protected:
  // The moved outline (20 lines per control point) and sub_iso + 1 lines from
  // the spline to it.
  int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) override;
};

struct ExtrudeNurbsDefaults : CommandDefaults {
  ExtrudeData data;
};
extern ExtrudeNurbsDefaults extrudeNurbsDefaults;

// Dialog 333 on a name and record in place with a backup that Cancel puts back;
// always shown. 1 on OK.
int32_t RunExtrudeNurbsDialog(Document* document, DialogWindow* parent, ExtrudeNurbsDefaults* block);
// "Extrude NURBS...": the dialog while the open-dialog switch is on, then a new
// generator from the defaults record, inserted first and active.
int32_t CmdExtrudeNurbs(Document* document, DialogWindow* parent);

}  // namespace vorlan
