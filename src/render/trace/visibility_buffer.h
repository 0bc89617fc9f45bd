#pragma once
// The scan-line visibility buffer of a render context: per sample of the
// current sample line the nearest depths and the elements that produced them,
// in as many layers as the ray depth. Layer k of column x lies at k W + x.
// Primary rays take their hits from it instead of asking the scene.
#include <cstdint>

namespace vorlan {

class CameraProjection;
struct RenderContext;
struct Vector;

// Depth of a sample that nothing covers.
inline constexpr float kEmptyDepth = 9e18f;

// Inserts one depth of the projection's current element at one sample: the
// layers stay sorted by depth, and the last layer prefers an opaque surface so
// that a chain of transparent layers ends on something solid.
void InsertVisibilityLayer(CameraProjection* projection, float depth, float* depthSlot, int32_t* elementSlot);
// Clips a camera-space segment to z >= 0: 0 when both ends lie behind.
int32_t ClipSegmentAtCameraPlane(Vector* a, Vector* b);
// Every layer of the line empty.
void ClearVisibilityLine(RenderContext* context);
// Clears the buffer and rasterises sample line a into it.
void RasterizeVisibility(RenderContext* context, int32_t line, int32_t layers);
// Sample line a with one layer, and the element lines of a - 1 (above) and
// a + 1 (below) for the edge tests of the surface render modes.
void RasterizeLineWithNeighbours(RenderContext* context, int32_t line);
// What the line loop runs before each sample line: with neighbour lines in the
// surface render modes, else the line with all its layers.
void RasterizeSampleLine(RenderContext* context, int32_t line);

}  // namespace vorlan
