#pragma once
// The script classes of polygon objects: the Edge, Triangle and Quadrangle
// records, and PolygonObject (a BaseObject) with its element arrays,
// selections, normals and modelling functions.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterPolygonObjectClasses(ScriptEngine* engine);

}  // namespace vorlan
