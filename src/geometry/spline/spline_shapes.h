#pragma once
// Ready-made spline shapes of the Objects menu: one table row per shape gives
// its record layout, dialog fields, point rule and spline settings.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SplineObject;
struct SplineData;

enum SplineShapeKind : int32_t {
  SHAPE_LINE,
  SHAPE_CIRCLE,
  SHAPE_NSIDE,
  SHAPE_SQUARE,
  SHAPE_RECTANGLE,
  SHAPE_STAR,
  SHAPE_ELLIPSE,
  SHAPE_TRIANGLE,
  SHAPE_TRAPEZIUM,
  SHAPE_DIAMOND,
  SHAPE_KITE,
  SHAPE_HELIX,
  SHAPE_FLOWER,
  SHAPE_U_PROFILE,
  SHAPE_L_PROFILE,
  SHAPE_T_PROFILE,
  SHAPE_H_PROFILE,
  SHAPE_Z_PROFILE,
  SHAPE_SEGMENT,
  SHAPE_COG_WHEEL,
  SHAPE_PARALLELOGRAM,
  SHAPE_RING,
  SHAPE_LAYER,
  SHAPE_SECTOR,
  SHAPE_KIND_COUNT
};

inline constexpr int32_t kShapeMaxValues = 5;

// The name, then the shape's values in dialog order; counts are stored as
// whole numbers in the same slots.
struct ShapeDefaults : CommandDefaults {
  float values[kShapeMaxValues];
};

int32_t GetSplineShapeCommandId(SplineShapeKind kind);
ShapeDefaults* GetShapeDefaults(SplineShapeKind kind);
// Also resets the Empty Spline's record and sets its first-use flag.
void FillShapeDefaults();
SplineData* GetEmptySplineDefaults();
int32_t GetEmptySplineCommandId();

// The shape the record describes, not inserted; null when creation fails.
SplineObject* BuildSplineShape(SplineShapeKind kind, const ShapeDefaults& record);

class SplineShapeDialog : public ValueDialog {
 public:
  SplineShapeDialog(SplineShapeKind kind, ShapeDefaults* record);
  ~SplineShapeDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  SplineShapeKind kind_;
  ShapeDefaults* record_;
};

// 1 when confirmed, and 1 at once while the option dialogs are off.
int32_t RunSplineShapeDialog(SplineShapeKind kind, Document* document, DialogWindow* parent);
// The dialog, then the shape as the document's first object, recorded for
// undo and made active; 1 when an object was inserted.
int32_t CmdSplineShape(SplineShapeKind kind, Document* document, DialogWindow* parent);
int32_t CmdLine(Document* document, DialogWindow* parent);
int32_t CmdCircle(Document* document, DialogWindow* parent);
int32_t CmdNSide(Document* document, DialogWindow* parent);
int32_t CmdSquare(Document* document, DialogWindow* parent);
int32_t CmdSplineRectangle(Document* document, DialogWindow* parent);
int32_t CmdStar(Document* document, DialogWindow* parent);
int32_t CmdEllipse(Document* document, DialogWindow* parent);
int32_t CmdSplineTriangle(Document* document, DialogWindow* parent);
int32_t CmdTrapezium(Document* document, DialogWindow* parent);
int32_t CmdDiamond(Document* document, DialogWindow* parent);
int32_t CmdKite(Document* document, DialogWindow* parent);
// Winds around the object's y axis; the only shape off the x-y plane.
int32_t CmdHelix(Document* document, DialogWindow* parent);
int32_t CmdFlower(Document* document, DialogWindow* parent);
int32_t CmdUProfile(Document* document, DialogWindow* parent);
int32_t CmdLProfile(Document* document, DialogWindow* parent);
int32_t CmdTProfile(Document* document, DialogWindow* parent);
int32_t CmdHProfile(Document* document, DialogWindow* parent);
int32_t CmdZProfile(Document* document, DialogWindow* parent);
int32_t CmdSegment(Document* document, DialogWindow* parent);
int32_t CmdCogWheel(Document* document, DialogWindow* parent);
int32_t CmdParallelogram(Document* document, DialogWindow* parent);
int32_t CmdRing(Document* document, DialogWindow* parent);
int32_t CmdLayer(Document* document, DialogWindow* parent);
int32_t CmdSector(Document* document, DialogWindow* parent);
// The spline dialog on its own record, then a spline without points. The
// first use in a run offers Hermite.
int32_t CmdEmptySpline(Document* document, DialogWindow* parent);

}  // namespace vorlan
