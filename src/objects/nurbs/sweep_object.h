#pragma once
// Sweep NURBS (type 5119): its first child, the contour, carried along its
// second, the path. A third spline child is a rail that turns the contour
// towards it and scales it to reach from the path to the rail. Only the
// contour's own scale and shear count, not its place or turn under the sweep.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_generator.h"
#include "scene/object_type_ids.h"

namespace vorlan {

struct SweepData {
  NURBSInfo nurbs = {12, 20, 30, 1};
};

void InitSweepData(SweepData* data);

class SweepObject : public BareNurbsGeneratorOf<SweepData, OBJECT_SWEEP_NURBS> {
 public:
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // One row per path position (n, or n - 1 on a closed path), each the contour
  // sampled at the subdivision (n, or n - 1 when closed) laid into the path's
  // frame there or the rail's. Null without contour and path, when one of the
  // three has fewer than 2 points, for counts past the bound or when memory
  // runs out.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // Dialog 335 on a copy of name and record, whatever the open-dialog switch;
  // no undo step. 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;

 protected:
  bool HasShape() override;
  // sub_iso + 1 copies of the contour (20 points each) along the path, from
  // the global matrices; nothing without path frames.
  int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) override;
};

struct SweepNurbsDefaults : CommandDefaults {
  SweepData data;
};
extern SweepNurbsDefaults sweepNurbsDefaults;

// Dialog 335 on a name and record in place with a backup that Cancel puts back;
// always shown. 1 on OK.
int32_t RunSweepNurbsDialog(Document* document, DialogWindow* parent, SweepNurbsDefaults* block);
// "Sweep NURBS...": the dialog while the open-dialog switch is on, then a new
// generator from the defaults record, inserted first and active.
int32_t CmdSweepNurbs(Document* document, DialogWindow* parent);

}  // namespace vorlan
