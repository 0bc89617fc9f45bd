#pragma once
// The script classes of the NURBS generators: the value classes NURBSInfo and
// BezierInfo, the extrude, lathe, loft and sweep objects, and BezierObject with
// its control points.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterGeneratorClasses(ScriptEngine* engine);

}  // namespace vorlan
