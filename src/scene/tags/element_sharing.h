#pragma once
// Copies of point, edge, face and UV tags that share the source's element array
// until either side writes: the render job copies whole documents whose meshes
// it mostly only reads. A shared array is made a tag's own by anything that
// may write to it (GetData, Resize, ApplyIndexList, AllocateElements, CopyData
// into it), so no edit of the document reaches the copy, nor the other way.
#include <cstdint>

namespace vorlan {

class SceneObject;
class Tag;
struct Edge;
struct Quadrangle;
struct Triangle;
struct Vector;

// While one lives, Tag::Clone on this thread shares element arrays.
class SharedElementCopies {
 public:
  SharedElementCopies();
  ~SharedElementCopies();
  SharedElementCopies(const SharedElementCopies&) = delete;
  SharedElementCopies& operator=(const SharedElementCopies&) = delete;

 private:
  bool outer_;
};

// The tag's element array for reading only: a shared array stays shared. Any
// write must go through GetData.
const void* ReadTagElements(Tag* tag);
// True while the tag's array is shared with another tag.
bool TagSharesElements(Tag* tag);
// Starts loading the share counts of the arrays of first and the tags after
// it: copying or freeing a large document otherwise waits for each in turn.
void PrefetchShareCounts(Tag* first);

// The arrays of the object's first point, edge, triangle and quadrangle tag
// for reading only (drawing, hit tests, boxes): a shared array stays shared,
// so the editor's redraw after a render job's copy copies nothing. Writers go
// through SceneObject::GetPoints and its kin, which make the array the tag's own.
const Vector* ReadPoints(const SceneObject* object);
const Edge* ReadEdges(const SceneObject* object);
const Triangle* ReadTriangles(const SceneObject* object);
const Quadrangle* ReadQuadrangles(const SceneObject* object);

}  // namespace vorlan
