#pragma once
// The scan-line visibility buffer of a render context: per sample of the
// current sample line the nearest depths and the elements that produced them,
// in as many layers as the ray depth. Layer k of column x lies at k W + x.
// Primary rays take their hits from it instead of asking the scene.
#include <cstdint>
#include <utility>

namespace vorlan {

class CameraProjection;
struct RenderContext;
struct RenderObject;
struct Vector;

// Depth of a sample that nothing covers.
inline constexpr float kEmptyDepth = 9e18f;

// What the inserts of one element read of the projection, read once: the
// scan-line pass inserts at every column of every span.
struct VisibilityInsert {
  RenderObject** table = nullptr;
  int32_t element = 0;
  int32_t layers = 0;
  int32_t stride = 0;
};

// Element of the table drawn see-through (the last layer's rule).
bool VisibilityElementSeeThrough(RenderObject** table, int32_t element);

// Inserts one depth of the element at one sample: the layers stay sorted by
// depth, and the last layer prefers an opaque surface so that a chain of
// transparent layers ends on something solid. Inline in the columns' loops (a
// call cost more than the insert: its registers saved and restored).
[[gnu::always_inline]] inline void InsertVisibilityLayer(const VisibilityInsert& in, float d, float* depths, int32_t* elements) {
  const int32_t layers = in.layers;
  if (layers <= 1) {
    if (d < *depths) {
      *depths = d;
      *elements = in.element;
    }
    return;
  }
  const int32_t stride = in.stride;
  const int32_t last = layers - 1;
  int32_t k = 0;
  while (k < layers && !(d < depths[k * stride])) ++k;
  if (k == layers) {
    // Behind every layer: it still replaces a transparent last layer when it is solid.
    if (VisibilityElementSeeThrough(in.table, elements[last * stride]) &&
        !VisibilityElementSeeThrough(in.table, in.element)) {
      depths[last * stride] = d;
      elements[last * stride] = in.element;
    }
    return;
  }
  float carriedDepth = d;
  int32_t carried = in.element;
  while (k != last && elements[k * stride] != 0) {
    std::swap(carriedDepth, depths[k * stride]);
    std::swap(carried, elements[k * stride]);
    ++k;
  }
  const int32_t stored = elements[k * stride];
  if (k == last && carried != 0 && stored != 0 && VisibilityElementSeeThrough(in.table, carried) &&
      !VisibilityElementSeeThrough(in.table, stored)) {
    return;
  }
  depths[k * stride] = carriedDepth;
  elements[k * stride] = carried;
}
// Clips a camera-space segment to z >= 0: 0 when both ends lie behind.
int32_t ClipSegmentAtCameraPlane(Vector* a, Vector* b);
// Every layer of the line empty.
void ClearVisibilityLine(RenderContext* context);
// Clears the buffer and rasterises sample line a into it.
void RasterizeVisibility(RenderContext* context, int32_t line, int32_t layers);
// Sample line a with one layer, and the element lines of a - 1 (above) and
// a + 1 (below) for the edge tests of the surface render modes.
void RasterizeLineWithNeighbours(RenderContext* context, int32_t line);
// The layers a sample line fills: those beyond the first are read only by
// transmitted rays and the lens lights' occlusion, so without either one layer
// (the first is the same with more: the nearest depth, the first of equal
// ones), else the ray depth's.
int32_t VisibilityLayers(const RenderContext* context);
// What the line loop runs before each sample line: with neighbour lines in the
// surface render modes, else the line with VisibilityLayers.
void RasterizeSampleLine(RenderContext* context, int32_t line);

}  // namespace vorlan
