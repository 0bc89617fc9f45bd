#pragma once
// The geometry arrays of a polygon object as the mesh functions read them: a
// missing tag counts as an empty array.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class SceneObject;

struct MeshView {
  Vector* points = nullptr;
  Edge* edges = nullptr;
  Triangle* triangles = nullptr;
  Quadrangle* quadrangles = nullptr;
  int32_t pointCount = 0;
  int32_t edgeCount = 0;
  int32_t triangleCount = 0;
  int32_t quadrangleCount = 0;

  // The point of an index, or the origin for an index the object lacks.
  Vector PointAt(int32_t index) const {
    return index >= 0 && index < pointCount ? points[index] : Vector();
  }
};

// 1 for a polygon object.
int32_t IsPolygonMesh(SceneObject* object);
MeshView ViewMesh(SceneObject* object);

// Scratch array of count elements (at least one), freed with the holder.
template <class T>
class MeshScratch {
 public:
  MeshScratch(int64_t count, int32_t tag);
  ~MeshScratch();
  MeshScratch(const MeshScratch&) = delete;
  MeshScratch& operator=(const MeshScratch&) = delete;
  T* get() const { return data_; }
  T& operator[](int64_t i) const { return data_[i]; }

 private:
  T* data_;
};

void* AllocMeshScratch(int64_t count, int32_t elementSize, int32_t tag);
void FreeMeshScratch(void* block);

template <class T>
MeshScratch<T>::MeshScratch(int64_t count, int32_t tag)
    : data_(static_cast<T*>(AllocMeshScratch(count, int32_t(sizeof(T)), tag))) {}

template <class T>
MeshScratch<T>::~MeshScratch() {
  FreeMeshScratch(data_);
}

}  // namespace vorlan
