#pragma once
// The point commands of the Structure Manager's Splines menu: they reorder,
// smooth, level, snap, round and arc the points of the active spline object.
// Each answers 1 exactly when the object may have changed (the caller keeps
// its undo step then), except where noted.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "resources/command_ids.h"

namespace vorlan {

class Document;
class SceneObject;

// Run-wide defaults of Round and Circular Arc; the last confirmed values stay.
struct RoundSettings {
  int32_t type;    // interpolation of the rounding curve (SPL_ values)
  int32_t points;  // points that replace the run
};

struct CircularArcSettings {
  int32_t points;  // points of the arc, both ends included
};

extern RoundSettings roundSettings;
extern CircularArcSettings circularArcSettings;

// Start values of both records.
void FillSplinePointDefaults();

class RoundDialog : public ValueDialog {
 public:
  explicit RoundDialog(RoundSettings* record);
  ~RoundDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  RoundSettings* record_;
};

class CircularArcDialog : public ValueDialog {
 public:
  explicit CircularArcDialog(CircularArcSettings* record);
  ~CircularArcDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  CircularArcSettings* record_;
};

// 1 when confirmed; 1 at once while the option dialogs are off.
int32_t RunRoundDialog(Document* document, DialogWindow* parent);
int32_t RunCircularArcDialog(Document* document, DialogWindow* parent);

// Every point moves one index up (the last becomes the first), tangents alike.
int32_t MoveSplineSequenceUp(SceneObject* spline);
// Every point moves one index down (the first becomes the last).
int32_t MoveSplineSequenceDown(SceneObject* spline);
// The point order reverses; each tangent pair exchanges left and right.
int32_t ReverseSplineSequence(SceneObject* spline);
// The selected points get zero tangents.
int32_t SetHardInterpolation(SceneObject* spline);
// Tangents from the neighbours, for every point (all) or the selected ones.
// Fewer than two points get zero tangents.
int32_t SetSoftInterpolation(SceneObject* spline, int32_t all);
// The selected points take their mean z.
int32_t LevelSplinePoints(SceneObject* spline);
// The selected points snap to the steps the Grid dialog gives.
int32_t AlignSplinePointsToGrid(SceneObject* spline, DialogWindow* window);
// A run of neighbouring selected points becomes the Round settings' number of
// points on a curve through them.
int32_t RoundSplinePoints(SceneObject* spline, DialogWindow* window);
// The first selected point becomes an arc through it and its two neighbours.
// Fewer than 3 points or no selected point: the message and 1.
int32_t CircularArcSplinePoints(SceneObject* spline, DialogWindow* window);

// The Splines menu's ids, in menu order.
inline constexpr int32_t kSplinePointCommandIds[] = {command_ids::kSplinesHardInterpolation, command_ids::kSplinesSoftInterpolation, command_ids::kMoveDownSequence, command_ids::kMoveUpSequence, command_ids::kReverseSequence,
                                                     command_ids::kCircularArc, command_ids::kRound, command_ids::kSplinesLevel, command_ids::kSplinesAlignToGrid};
// 1 when id is one of them.
int32_t IsSplinePointCommand(int32_t id);
// Hard and Soft Interpolation need a Hermite spline.
int32_t IsHermiteOnlyCommand(int32_t id);
// The operation of the id on the spline; 0 for another id.
int32_t RunSplinePointCommand(int32_t id, SceneObject* spline, DialogWindow* window);

}  // namespace vorlan
