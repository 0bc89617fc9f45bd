#pragma once
// Texture coordinates of an object's points under a texture projection: the
// same mapping the renderer applies, stored in the object's UV tag for the
// UV-Mapping projection or handed to the writers of foreign formats. The
// Frontal projection needs the view the picture is seen in.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class SceneObject;
class TextureTagData;
class UVTag;
class ViewProjection;

// One unit normal per point, the mean of its faces' normals ((0, 0, 0) for a
// point without faces); elements naming missing points are skipped. Freed with
// MemFree; null without memory or points.
Vector* ComputePointNormals(const Vector* points, int32_t pointCount, const Triangle* triangles,
                            int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount);

// u, v of one point: toProjection takes the point into projection space, the
// normal counts for the Cubic projection, data holds the shifted offsets
// (ShiftOffsets) and the lengths (not 0). Frontal projects the point, taken to
// the world by objectMatrix, into the view's frame; without a view it gives (0, 0).
void PointUV(const Matrix& toProjection, const Vector& point, const Vector& normal, const TextureTagData& data,
             const ViewProjection* view, const Matrix& objectMatrix, float* u, float* v);

// The offsets as the renderer shifts them for its own lookups.
void ShiftOffsets(TextureTagData* data);

// A new UV tag, inserted nowhere, with per point of the object the coordinates
// of the projection placed by owner (the global matrix of the object carrying
// the texture tag). Null for the Frontal projection, a length of 0, or without
// memory.
UVTag* MakeUVTag(SceneObject* object, const TextureTagData* data, const Matrix& owner);

// Replaces the polygon object's UV tag by the coordinates of the projection
// (owner and view as above); the old tag stays when the new one cannot be
// filled. 1 when done or when the object is no polygon object (nothing
// changed); 0 without object or data, for a length of 0, for the UV-Mapping
// projection and without memory.
int32_t GenerateUVTag(SceneObject* object, const TextureTagData* data, const Matrix& owner,
                      const ViewProjection* view);

// Replaces the object's UVW tag by its current points, those of its polygon form
// for a generator or a deformed object. 1 when done, 0 without memory.
int32_t GenerateUVWTag(SceneObject* object);

}  // namespace vorlan
