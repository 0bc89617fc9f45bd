#pragma once
// Flat caps over the ends of a swept closed contour and roundings between the
// wall and a cap, hung under the generated body.
#include <cstdint>

#include "geometry/contour_set.h"
#include "geometry/generators/generator_settings.h"
#include "platform/math/matrix.h"

namespace vorlan {

class Document;
class PolygonObject;
class SceneObject;

// Insets the body's end contours where a rounding of the Blow Out kind grows
// out of them; separate: the two ends are different contours. 1.
int32_t InsetForRounding(ContourGroup* start, ContourGroup* end, CapsSettings caps, int32_t separate);
// Moves every point along its corner direction by radius / h. 1.
int32_t InsetContours(ContourGroup* group, float radius, int32_t hullInwards, int32_t holeInwards);
// Inset (1 at the body's contour) and height (1 at radius away) of the form at x.
void RoundingProfile(int32_t form, double x, double* inset, double* height);
// The number of steps the form really uses (0 steps count as 1).
int32_t RoundingSteps(int32_t form, int32_t steps);
// The rounding grown from the group along direction; afterwards the group holds
// its last ring. Null when memory runs out.
PolygonObject* BuildRounding(const char* name, ContourGroup* group, const Matrix& m, const Vector& direction,
                             int32_t steps, float radius, int32_t hullInwards, int32_t holeInwards, int32_t contour,
                             int32_t form);
// A triangulated cap over the group (points from pointsSource when given); null
// when there is nothing to cover (ok unchanged) or memory runs out (ok cleared).
PolygonObject* BuildCapObject(ContourGroup* group, ContourGroup* pointsSource, const char* name, const Matrix& m,
                              int32_t* ok);
// Roundings and caps of both ends, hung under parent (or the document's first
// level), turned like the body whose first ring is startGroup's contour and last
// ring endGroup's. Answers the start rounding, else the last cap made, else
// null; ok is cleared on a failure.
SceneObject* BuildCaps(Document* document, const ContourGroup* startCopy, const ContourGroup* endCopy,
                       ContourGroup* startGroup, ContourGroup* endGroup, CapsSettings caps,
                       const Vector& startDirection, const Vector& endDirection, const Matrix& startMatrix,
                       const Matrix& endMatrix, SceneObject* parent, int32_t* ok);
// Turns every face over.
void FlipPolygons(SceneObject* object);

}  // namespace vorlan
