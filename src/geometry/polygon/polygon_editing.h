#pragma once
// Element editing of the active polygon object: point picking, the element
// being clicked together, element lookups and renumbering after deletions.
#include <cstdint>

namespace vorlan {

class SceneObject;
class Tag;
class ViewDraw;
struct ActiveElementData;

// Allocation tags of the scratch tables.
inline constexpr int32_t kPointTableMemoryTag = 6201;
inline constexpr int32_t kEdgeTableMemoryTag = 234875;
inline constexpr int32_t kTriangleTableMemoryTag = 234876;
inline constexpr int32_t kQuadrangleTableMemoryTag = 234877;
inline constexpr int32_t kRemovedEdgesMemoryTag = 898783;

// table[i] is the new index of point i or -1 (kept points in their old order);
// points go and with them every element on a removed point. 1; 0 for another
// type, a table entry out of range or when memory runs out.
int32_t RemapPolygonPoints(SceneObject* object, const int32_t* table);

// The point within 5 pixels both ways (inclusive) nearest the camera; -1 when none.
int32_t PickObjectPoint(ViewDraw* view, SceneObject* object, int32_t x, int32_t y);

// First match in array order, or -1.
int32_t FindEdge(SceneObject* object, int32_t p, int32_t q);
int32_t FindTriangle(SceneObject* object, int32_t p, int32_t q, int32_t r);
// The first quadrangle holding all three (three clicks name a quadrangle).
int32_t FindQuadrangle(SceneObject* object, int32_t p, int32_t q, int32_t r);
int32_t IsEdgeMissing(Tag* edges, int32_t p, int32_t q);

void AddToActiveElement(ActiveElementData* data, int32_t index);
void ResetActiveElement(ActiveElementData* data);
// The first n slots hold distinct points below the count.
int32_t IsValidActiveElement(const ActiveElementData* data, int32_t pointCount, int32_t n);

}  // namespace vorlan
