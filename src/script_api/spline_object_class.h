#pragma once
// The script classes of spline objects: SplinePoint and SplineInfo records,
// and SplineObject (a BaseObject) with its points, tangents, selection, curve
// evaluation and outline triangulation, plus the SPL_ and INT_ constants.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterSplineObjectClasses(ScriptEngine* engine);

}  // namespace vorlan
