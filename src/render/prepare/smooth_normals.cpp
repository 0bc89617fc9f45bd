#include "render/prepare/smooth_normals.h"

#include <cmath>

#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/prepare_scratch.h"
#include "render/prepare/record_block.h"

namespace vorlan {

namespace {

// The corners of a mesh's faces: each corner's point, its neighbours in the
// face's winding and the face's normal.
struct CornerMesh {
  const Triangle* triangles;
  int32_t triangleCount;
  const Quadrangle* quadrangles;
  int32_t quadrangleCount;
  const float* triangleRecords;
  const float* quadrangleRecords;
  int32_t compact;

  int64_t TriangleCorners() const { return int64_t(triangleCount) * 3; }
  int64_t CornerCount() const { return TriangleCorners() + int64_t(quadrangleCount) * 4; }

  // The face's point indices, its corner count and the corner's place in it.
  const int32_t* Face(int64_t corner, int32_t* size, int32_t* k) const {
    if (corner < TriangleCorners()) {
      *size = 3;
      *k = int32_t(corner % 3);
      return &triangles[corner / 3].a;
    }
    const int64_t q = corner - TriangleCorners();
    *size = 4;
    *k = int32_t(q % 4);
    return &quadrangles[q / 4].a;
  }
  int32_t Point(int64_t corner) const {
    int32_t size, k;
    return Face(corner, &size, &k)[k];
  }
  int32_t Previous(int64_t corner) const {
    int32_t size, k;
    const int32_t* face = Face(corner, &size, &k);
    return face[(k + size - 1) % size];
  }
  int32_t Next(int64_t corner) const {
    int32_t size, k;
    const int32_t* face = Face(corner, &size, &k);
    return face[(k + 1) % size];
  }
  Vector Normal(int64_t corner) const {
    if (corner < TriangleCorners()) {
      const int32_t stride = compact ? kCompactRecordReals : kTrianglePlaneReals;
      return RecordNormal(triangleRecords + (corner / 3) * stride);
    }
    const int32_t stride = compact ? kCompactRecordReals : kQuadranglePlaneReals;
    return RecordNormal(quadrangleRecords + ((corner - TriangleCorners()) / 4) * stride);
  }
};

// One open side of a growing fan: the point across its last edge, whether that
// point precedes the centre in the side's face, and that face's oriented
// normal and flip.
struct FanEnd {
  int32_t point;
  bool pointIsPrevious;
  Vector normal;
  uint8_t flip;
  bool open;
};

void PackUnitSum(Vector sum, int16_t* packed) {
  NormalizeOrZero(&sum, Vector::Length(sum));
  PackNormal(sum, packed);
}

// Tries the corner at one end of the fan: 1 joined, 0 touched and closed the
// end, -1 does not touch it.
int32_t TryJoin(const CornerMesh& mesh, int32_t corner, float limit, FanEnd* end, Vector* sum, uint8_t* flips) {
  if (!end->open) return -1;
  const int32_t previous = mesh.Previous(corner);
  const int32_t next = mesh.Next(corner);
  bool isPrevious;
  if (end->point == previous) {
    isPrevious = true;
  } else if (end->point == next) {
    isPrevious = false;
  } else {
    return -1;
  }
  // Consistent neighbours run their shared edge in opposite directions.
  const uint8_t flip = uint8_t((isPrevious == end->pointIsPrevious) ^ end->flip);
  flips[corner] = flip;
  Vector normal = mesh.Normal(corner);
  if (flip) Vector::Negated(normal, normal);
  if (VectorDot(normal, end->normal) > limit) {
    sum->Add(normal);
    end->point = isPrevious ? next : previous;
    end->pointIsPrevious = !isPrevious;
    end->normal = normal;
    end->flip = flip;
    return 1;
  }
  end->open = false;
  return 0;
}

// Groups the corners in list[begin, end) of one point.
void SmoothPoint(const CornerMesh& mesh, int32_t* list, int64_t begin, int64_t end, float limit, int16_t* result,
                 uint8_t* flips) {
  int64_t grouped = begin;
  while (grouped < end) {
    const int64_t groupStart = grouped;
    const int32_t seed = list[grouped++];
    flips[seed] = 0;
    Vector sum = mesh.Normal(seed);
    FanEnd ends[2] = {{mesh.Previous(seed), true, sum, 0, true}, {mesh.Next(seed), false, sum, 0, true}};
    bool touched = true;
    while (touched && (ends[0].open || ends[1].open)) {
      touched = false;
      for (int64_t i = grouped; i < end; ++i) {
        for (FanEnd& fanEnd : ends) {
          const int32_t answer = TryJoin(mesh, list[i], limit, &fanEnd, &sum, flips);
          if (answer < 0) continue;
          touched = true;
          if (answer == 1) {
            // Into the group; the corner swapped out to i was already scanned.
            const int32_t joined = list[i];
            list[i] = list[grouped];
            list[grouped++] = joined;
          }
          break;
        }
      }
    }
    int16_t packed[3];
    PackUnitSum(sum, packed);
    for (int64_t i = groupStart; i < grouped; ++i) {
      const int32_t corner = list[i];
      const int16_t sign = flips[corner] ? -1 : 1;
      for (int32_t c = 0; c < 3; ++c) result[int64_t(corner) * 3 + c] = int16_t(sign * packed[c]);
    }
  }
}

// A point's sum of face normals in four float lanes, the fourth 0: a corner
// adds its face's normal with one vector add, lane by lane the float additions
// Vector::Add makes.
using LaneSum = float __attribute__((vector_size(16), aligned(4)));

// PackUnitSum of a lane sum: the same length, then the three divisions and
// the three scalings each as one lane operation (the same float operations).
void PackLaneSum(const LaneSum& sum, int16_t* packed) {
  const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  const LaneSum unit = length == 0.0f ? LaneSum{} : sum / length;
  if (!std::isfinite(unit[0]) || !std::isfinite(unit[1]) || !std::isfinite(unit[2])) {
    packed[0] = packed[1] = packed[2] = 0;
    return;
  }
  const LaneSum scaled = unit * 32000.0f;
  for (int32_t c = 0; c < 3; ++c) packed[c] = static_cast<int16_t>(static_cast<int32_t>(scaled[c]));
}

int16_t* PerPointNormals(RecordBlock& records, int32_t pointCount, const CornerMesh& mesh, PrepareScratch& scratch) {
  int32_t sumBytes = 0, resultBytes = 0;
  if (!MemArraySize(pointCount, int32_t(sizeof(LaneSum)), &sumBytes) ||
      !MemArraySize(pointCount, 3 * int32_t(sizeof(int16_t)), &resultBytes))
    return nullptr;
  auto* sums = static_cast<LaneSum*>(scratch.Cleared(sumBytes));
  if (!sums) return nullptr;
  auto* result = static_cast<int16_t*>(records.Take(resultBytes, false));
  if (result) {
    // Face by face, each face's corners in turn: the corners' order, so the
    // sums round as they would corner by corner, without finding each
    // corner's face again.
    const int32_t triangleStride = mesh.compact ? kCompactRecordReals : kTrianglePlaneReals;
    const int32_t quadrangleStride = mesh.compact ? kCompactRecordReals : kQuadranglePlaneReals;
    auto lanes = [](const float* record) { return LaneSum{record[0], record[1], record[2], 0.0f}; };
    for (int32_t f = 0; f < mesh.triangleCount; ++f) {
      const LaneSum normal = lanes(mesh.triangleRecords + int64_t(f) * triangleStride);
      const Triangle& t = mesh.triangles[f];
      sums[t.a] += normal;
      sums[t.b] += normal;
      sums[t.c] += normal;
    }
    for (int32_t f = 0; f < mesh.quadrangleCount; ++f) {
      const LaneSum normal = lanes(mesh.quadrangleRecords + int64_t(f) * quadrangleStride);
      const Quadrangle& q = mesh.quadrangles[f];
      sums[q.a] += normal;
      sums[q.b] += normal;
      sums[q.c] += normal;
      sums[q.d] += normal;
    }
    for (int32_t i = 0; i < pointCount; ++i) PackLaneSum(sums[i], result + int64_t(i) * 3);
  }
  return result;
}

}  // namespace

int16_t* ComputeSmoothNormals(RecordBlock& records, int32_t pointCount, const Triangle* triangles,
                              int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount,
                              const float* triangleRecords, const float* quadrangleRecords, int32_t compact,
                              float angle, PrepareScratch* scratch) {
  const CornerMesh mesh{triangles, triangleCount, quadrangles, quadrangleCount, triangleRecords, quadrangleRecords,
                        compact};
  PrepareScratch own;
  PrepareScratch& temporary = scratch ? *scratch : own;
  if (angle == 0.0f) return PerPointNormals(records, pointCount, mesh, temporary);

  const int64_t corners = mesh.CornerCount();
  if (corners > INT32_MAX) return nullptr;
  int32_t indexBytes = 0, listBytes = 0, resultBytes = 0;
  if (!MemArraySize(pointCount, int32_t(sizeof(int32_t)), &indexBytes) ||
      !MemArraySize(int32_t(corners), int32_t(sizeof(int32_t)), &listBytes) ||
      !MemArraySize(int32_t(corners), 3 * int32_t(sizeof(int16_t)), &resultBytes))
    return nullptr;
  // The point index, the corner list and the flip bytes in one block.
  auto* pointIndex = static_cast<int32_t*>(temporary.Cleared(int64_t(indexBytes) + listBytes + corners));
  if (!pointIndex) return nullptr;
  int32_t* cornerList = pointIndex + pointCount;
  auto* flips = reinterpret_cast<uint8_t*>(cornerList + corners);
  auto* result = static_cast<int16_t*>(records.Take(resultBytes, false));
  if (result) {
    BuildCornerLists(pointIndex, cornerList, pointCount, triangles, triangleCount, quadrangles, quadrangleCount);
    SmoothCornerNormals(pointIndex, cornerList, pointCount, triangles, triangleCount, quadrangles,
                        quadrangleCount, triangleRecords, quadrangleRecords, compact, angle, result, flips);
  }
  return result;
}

void BuildCornerLists(int32_t* pointIndex, int32_t* cornerList, int32_t pointCount, const Triangle* triangles,
                      int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount) {
  if (pointCount <= 0) return;
  const CornerMesh mesh{triangles, triangleCount, quadrangles, quadrangleCount, nullptr, nullptr, 0};
  const int64_t corners = mesh.CornerCount();
  for (int32_t k = 0; k < pointCount; ++k) pointIndex[k] = 0;
  for (int64_t c = 0; c < corners; ++c) ++pointIndex[mesh.Point(c)];
  // Running sums less one: each entry is the last list position of its point.
  pointIndex[0] -= 1;
  for (int32_t k = 1; k < pointCount; ++k) pointIndex[k] += pointIndex[k - 1];
  for (int64_t c = 0; c < corners; ++c) cornerList[pointIndex[mesh.Point(c)]--] = int32_t(c);
}

void SmoothCornerNormals(const int32_t* pointIndex, int32_t* cornerList, int32_t pointCount,
                         const Triangle* triangles, int32_t triangleCount, const Quadrangle* quadrangles,
                         int32_t quadrangleCount, const float* triangleRecords, const float* quadrangleRecords,
                         int32_t compact, float angle, int16_t* result, uint8_t* flips) {
  const CornerMesh mesh{triangles, triangleCount, quadrangles, quadrangleCount, triangleRecords, quadrangleRecords,
                        compact};
  const int64_t corners = mesh.CornerCount();
  const float limit = std::cos(angle);
  for (int32_t k = 0; k < pointCount; ++k) {
    const int64_t end = k + 1 < pointCount ? int64_t(pointIndex[k + 1]) + 1 : corners;
    SmoothPoint(mesh, cornerList, int64_t(pointIndex[k]) + 1, end, limit, result, flips);
  }
}

}  // namespace vorlan
