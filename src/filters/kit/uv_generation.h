#pragma once
// Texture coordinates of an object's points under a texture projection, for the
// writers of foreign formats: the same mapping the renderer applies. The
// Frontal projection needs a view and is not handled here.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class SceneObject;
class TextureTagData;
class UVTag;

// One unit normal per point, the mean of its faces' normals ((0, 0, 0) for a
// point without faces); elements naming missing points are skipped. Freed with
// MemFree; null without memory or points.
Vector* ComputePointNormals(const Vector* points, int32_t pointCount, const Triangle* triangles,
                            int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount);

// u, v of one point: toProjection takes the point into projection space, the
// normal counts for the Cubic projection, data holds the shifted offsets
// (ShiftedOffsets) and the lengths (not 0). Frontal gives (0, 0).
void PointUV(const Matrix& toProjection, const Vector& point, const Vector& normal, const TextureTagData& data,
             float* u, float* v);

// The offsets as the renderer shifts them for its own lookups.
void ShiftOffsets(TextureTagData* data);

// A new UV tag, inserted nowhere, with per point of the object the coordinates
// of the projection placed by owner (the global matrix of the object carrying
// the texture tag). Null for the Frontal projection, a length of 0, or without
// memory.
UVTag* MakeUVTag(SceneObject* object, const TextureTagData* data, const Matrix& owner);

}  // namespace vorlan
