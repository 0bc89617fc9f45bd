#pragma once
// The steps of a Boolean run, shared by the engine's files.
#include <cstdint>

#include "geometry/boolean/boolean_state.h"

namespace vorlan {

struct Matrix;

// Memory tags of the run's blocks.
inline constexpr int32_t kBooleanListTag = 7301;
inline constexpr int32_t kBooleanVertexTag = 7302;
inline constexpr int32_t kBooleanEdgeTag = 7303;
inline constexpr int32_t kBooleanResultTag = 7304;
inline constexpr int32_t kBooleanEdgeListTag = 7305;
inline constexpr int32_t kBooleanTableTag = 7306;

// Polygon copies in world coordinates times 128; A's copy with the jitter.
int32_t TransformTreeToWorld(SceneObject* copy, const Matrix& parent, int32_t jitter);
// Points back into each object's own frame, from the part's starting matrix.
void TransformTreeBack(SceneObject* part, const Matrix& parent);

int32_t BuildBooleanMeshes(BooleanState* state, int32_t mode);
int32_t BuildBooleanGrids(BooleanState* state);
int32_t BinTriangle(BooleanState* state, int32_t operand, int32_t global, const int32_t low[3],
                    const int32_t high[3]);

// The cell of a value along one axis of an operand's grid (0 or 1 inside it).
int32_t BooleanCellOf(const BooleanState* state, int32_t operand, int32_t axis, double value);
// 1 when the piece goes into the result: by the keep-outside flag and the parity of
// the ray cast down from its centroid through the other operand.
int32_t IsPieceKept(BooleanState* state, const double a[3], const double b[3], const double c[3]);
// A new visit round of an operand's triangles.
void ClearBooleanVisits(BooleanState* state, int32_t operand);

int32_t BuildResultTree(BooleanState* state, SceneObject* source, SceneObject* parent, int32_t* record);
// The polygon object built from one record, or null (nothing kept, or an error).
SceneObject* BuildResultMesh(BooleanState* state, BooleanMesh* mesh);
// Cuts the triangle against the other operand; 1 when it was cut (its kept pieces
// are in the result pool then).
int32_t CutTriangle(BooleanState* state, BooleanMesh* mesh, int32_t index, BooleanEdge* edges[3]);
void RepairTJunctions(BooleanState* state, BooleanPiece* piece);
int32_t AddResultTriangle(BooleanState* state, const BooleanPiece& piece);

// Vertices of the object being built.
void GetBooleanVertex(const BooleanState* state, int32_t id, double out[3]);
void GetBooleanVertexUV(const BooleanState* state, int32_t id, float uv[2], float uvw[3]);
// -1 when no vertex could be added (error code set).
int32_t AddBooleanVertex(BooleanState* state, const double position[3], const float uv[2], const float uvw[3],
                         BooleanEdge* edge, int32_t merge);
BooleanEdge* NewBooleanEdge(BooleanState* state, int32_t a, int32_t b);
// Per point the lowest index of a point at exactly the same position; null when
// no two points coincide (failed set when memory ran out). Free with MemFreePtr.
int32_t* BuildPositionKeys(const Vector* points, int32_t count, int32_t* failed);
void FreeObjectPools(BooleanState* state);

// Puts each part's seam points into the other part's open sides, so that the
// result is closed where the parts meet.
int32_t CloseSeams(BooleanState* state, SceneObject* partA, SceneObject* partB);

// Sets -5 when Escape is held in the progress window; 1 while the run must stop.
int32_t IsBooleanAborted(BooleanState* state);
void SetBooleanProgress(BooleanState* state, int32_t percent);

}  // namespace vorlan
