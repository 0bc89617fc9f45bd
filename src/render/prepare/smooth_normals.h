#pragma once
// Smooth vertex normals of a render mesh, packed (face_normals.h). With a
// smoothing angle of 0 there is one normal per point; otherwise one per face
// corner, where the faces around a point gather into fans that stop at edges
// sharper than the angle. Corners are numbered 3i + k for triangle i, then
// 3 x triangle count + 4j + k for quadrangle j.
#include <cstdint>

#include "scene/polygon_elements.h"

namespace vorlan {

class PrepareScratch;
class RecordBlock;

// The packed normals from records (three int16 per point, or per corner when
// angle is not 0), or null without memory. Face records are plane records, or
// bare normals with compact set; only their normals are read. The mesh must
// have faces. The temporary sums and lists come from scratch when given.
int16_t* ComputeSmoothNormals(RecordBlock& records, int32_t pointCount, const Triangle* triangles,
                              int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount,
                              const float* triangleRecords, const float* quadrangleRecords, int32_t compact,
                              float angle, PrepareScratch* scratch = nullptr);

// Counting sort of the corners by point. Afterwards the corners of point k lie
// in cornerList from pointIndex[k] + 1 up to pointIndex[k + 1] (the last point:
// to the end), in falling corner order.
void BuildCornerLists(int32_t* pointIndex, int32_t* cornerList, int32_t pointCount, const Triangle* triangles,
                      int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount);

// Groups each point's corners into fans within the angle and stores each
// group's packed normal for its corners, negated where the corner's face is
// wound against the fan (its flip byte). Reorders the corner list within each
// point's range.
void SmoothCornerNormals(const int32_t* pointIndex, int32_t* cornerList, int32_t pointCount,
                         const Triangle* triangles, int32_t triangleCount, const Quadrangle* quadrangles,
                         int32_t quadrangleCount, const float* triangleRecords, const float* quadrangleRecords,
                         int32_t compact, float angle, int16_t* result, uint8_t* flips);

}  // namespace vorlan
