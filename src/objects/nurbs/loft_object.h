#pragma once
// Loft NURBS (type 5108): a skin across all its spline children in child order.
// Every section is sampled at the same curve parameters, and a Catmull-Rom
// curve through the matching section points runs from the first section to the
// last. Children of other types are skipped.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_generator.h"
#include "scene/object_type_ids.h"

namespace vorlan {

struct LoftData {
  NURBSInfo nurbs;
};

void InitLoftData(LoftData* data);

// The number of spline children; *allClosed is 1 when each of them has its
// closed flag set (whatever its point count).
int32_t CountSectionSplines(SceneObject* loft, int32_t* allClosed);
// Every spline child's point at t, through its local matrix, in child order;
// out holds CountSectionSplines points.
void GetSectionPoints(float t, SceneObject* loft, Vector* out);
// The point at x (0 .. 1) of the Catmull-Rom curve through the count points; a
// missing neighbour at either end is the section itself. x = 1 gives the last.
Vector InterpolateSections(const Vector* points, int32_t count, float x);

class LoftObject : public BareNurbsGeneratorOf<LoftData, OBJECT_LOFT_NURBS> {
 public:
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // n rows from the first section to the last, each the sections' points at one
  // curve parameter (n - 1 of them when every section is flagged closed). Null
  // with fewer than two spline children or one of fewer than 2 points, for
  // counts past the bound or when memory runs out.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // Dialog 323 on the command's own defaults record, filled from this object:
  // whatever the outcome, the next command starts from this object's values.
  int32_t Edit(DialogWindow* window) override;

 protected:
  bool HasShape() override;
  // The loft curves at sub_iso + 1 curve parameters, 20 lines per interval.
  int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) override;
};

struct LoftNurbsDefaults : CommandDefaults {
  LoftData data;
};
extern LoftNurbsDefaults loftNurbsDefaults;

// Dialog 323 on a name and record in place with a backup that Cancel puts back;
// always shown. 1 on OK.
int32_t RunLoftNurbsDialog(Document* document, DialogWindow* parent, LoftNurbsDefaults* block);
// "Loft NURBS...": the dialog while the open-dialog switch is on, then a new
// generator from the defaults record, inserted first and active.
int32_t CmdLoftNurbs(Document* document, DialogWindow* parent);

}  // namespace vorlan
