#pragma once
// What a mesh export writes for an object: polygon objects stand for
// themselves, the generator types (sphere, cube, cone, cylinder, torus and the
// like) for a polygon copy of themselves.
#include <cstdint>

#include "filters/kit/progress_percent.h"
#include "scene/scene_object.h"

namespace vorlan {

class ProgressTarget;

// The generator types a mesh export writes as a polygon copy of themselves.
bool IsMeshSourceType(int32_t type);

// The object itself (*temporary 0), a new polygon copy (*temporary 1: the
// caller deletes it), or null for a type without a mesh or without memory.
SceneObject* MakeExportMesh(SceneObject* object, int32_t* temporary);

// Every object of the list and below it in order (an object, then its
// children), with the progress shown per object: write(mesh, object) for each
// one that has an export mesh, until stop() answers true.
template <class Write, class Stop>
void ForEachExportMesh(SceneObject* first, ProgressTarget* progress, float total, int32_t* counter, Write write,
                       Stop stop) {
  for (SceneObject* object = first; object && !stop(); object = object->GetNext()) {
    ShowProgressPercent(progress, float(++*counter), total);
    int32_t temporary = 0;
    if (SceneObject* mesh = MakeExportMesh(object, &temporary)) {
      write(mesh, object);
      if (temporary) mesh->Delete(1);
    }
    ForEachExportMesh(object->GetDown(), progress, total, counter, write, stop);
  }
}

}  // namespace vorlan
