#pragma once
// Lathe NURBS (type 5118): its first child spline turned about the generator's
// own y axis through an angle; a full turn closes the surface around.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/nurbs/nurbs_generator.h"
#include "scene/object_type_ids.h"

namespace vorlan {

// 2 pi as a 32-bit real; an angle within 0.001 of it is a full turn.
inline constexpr float kLatheFullTurn = 6.2831855f;

struct LatheData {
  NURBSInfo nurbs;
  float angle = kLatheFullTurn;  // radians, either way round
};

void InitLatheData(LatheData* data);

// A full turn when the angle lies within 0.001 of 2 pi.
bool IsFullTurn(float angle);

class LatheObject : public NurbsGeneratorOf<LatheData, OBJECT_LATHE_NURBS> {
 public:
  void GetTypeName(char* buffer) override;
  // The subdivisions, then the angle (17 bytes).
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // Row 0 is the spline sampled at the subdivision n (n - 1 points when
  // closed); the other rows turn it by multiples of angle / (n - 1): n rows in
  // all, or n - 1 joined around for a full turn. Null without a spline as
  // first child, for counts past the bound or when memory runs out.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // Dialog 334 on a copy of name and record, whatever the open-dialog switch;
  // no undo step. 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
 protected:
  // An arc through the angle from each of sub_iso + 1 points of the spline.
  int32_t DrawIsoparms(ViewDraw* view, const Matrix& m) override;
};

// The arc of a point (generator coordinates) about the y axis in 10-degree
// steps, as many whole steps as the angle holds, mapped by m. Nothing for a
// negative (or not a number) angle; beyond a full turn the circle is drawn once,
// since further steps would only retrace it.
void DrawLatheArc(ViewDraw* view, const Vector& point, float angle, const Matrix& m);

struct LatheNurbsDefaults : CommandDefaults {
  LatheData data;
};
extern LatheNurbsDefaults latheNurbsDefaults;

// Dialog 334 on a name and record in place with a backup that Cancel puts back;
// always shown. 1 on OK.
int32_t RunLatheNurbsDialog(Document* document, DialogWindow* parent, LatheNurbsDefaults* block);
// "Lathe NURBS...": the dialog while the open-dialog switch is on, then a new
// generator from the defaults record, inserted first and active.
int32_t CmdLatheNurbs(Document* document, DialogWindow* parent);

}  // namespace vorlan
