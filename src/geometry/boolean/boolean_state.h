#pragma once
// The working state of one Boolean run and the records it is made of. All cutting
// is done in doubles on world coordinates times 128; every tolerance of the engine
// is in those units. Vertex ids of the object being built: below its point count a
// point of the object, above it a vertex of the vertex pool (id - point count).
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/polygon_elements.h"

namespace vorlan {

class DialogWindow;
class KeyStatePoller;
class MemoryPool;
class SceneObject;

enum BooleanMode : int32_t {
  BOOLEAN_PLUS = 0,     // A's pieces outside B, B's outside A
  BOOLEAN_MINUS = 1,    // A's pieces outside B, B's inside A
  BOOLEAN_CUT = 2,      // A's pieces inside B, B's inside A
  BOOLEAN_WITHOUT = 3,  // A's pieces outside B only, left open
};

// Result codes of CombineObjects and ComputeBoolean.
enum : int32_t {
  BOOLEAN_OK = 0,
  BOOLEAN_NO_MEMORY = -1,
  BOOLEAN_ABORTED = -5,
  BOOLEAN_TOO_COMPLEX = -19,
  BOOLEAN_NOT_INDEPENDENT = -20,
};

inline constexpr int32_t kBooleanVertexBlock = 500;
inline constexpr int32_t kBooleanEdgeBlock = 500;
inline constexpr int32_t kBooleanResultBlock = 1000;
// Vertices and result triangles of one object; beyond this the run is too complex.
inline constexpr int32_t kBooleanMaxElements = 999999999;
// Coordinates are scaled by this before cutting.
inline constexpr double kBooleanScale = 128.0;

// An edge of the object being built, with the vertices created on it.
struct BooleanEdge {
  int32_t smaller;
  int32_t larger;
  int32_t* vertices;
  int32_t count;
  int32_t capacity;
};

// A triangle of the piece lists and of the result pool. edge[i] is the record of
// the side opposite vertex[i]; null for triangles the T-junction repair appended.
struct BooleanPiece {
  int32_t vertex[3];
  int32_t pair;
  BooleanEdge* edge[3];
};

struct BooleanPieceList {
  BooleanPiece* pieces;
  int32_t count;
  int32_t capacity;
};

struct BooleanVertexBlock {
  double position[kBooleanVertexBlock][3];
  float uv[kBooleanVertexBlock][2];
  float uvw[kBooleanVertexBlock][3];
  int32_t used;
  BooleanVertexBlock* next;
};

struct BooleanEdgeBlock {
  BooleanEdge edges[kBooleanEdgeBlock];
  int32_t used;
  BooleanEdgeBlock* next;
};

struct BooleanResultBlock {
  BooleanPiece pieces[kBooleanResultBlock];
  int32_t used;
  BooleanResultBlock* next;
};

// One object of an operand tree that has triangles. The arrays but the normals and
// visit marks belong to the operand's polygon copy.
struct BooleanMesh {
  SceneObject* object;
  Vector* points;
  double* normals;  // three per triangle, unit length or zero for a degenerate one
  uint32_t* visits;  // visit generation per triangle
  float* bounds;     // per triangle: lowest x, y, z, then highest x, y, z
  Triangle* triangles;
  float* uv;   // two per point, or null
  float* uvw;  // three per point, or null
  int32_t pointCount;
  int32_t triangleCount;
  int32_t firstTriangle;  // global index, counted over A's records, then B's
  int32_t uvXCyclic;
  int32_t uvYCyclic;
};

// A cell of an operand's 2 x 2 x 2 grid: the global indices of the triangles whose
// plane passes through it.
struct BooleanCell {
  int32_t count;
  int32_t capacity;
  int32_t* triangles;
};

struct BooleanState {
  int32_t keepOutside;
  int32_t keepTree;
  BooleanPieceList current;
  BooleanPieceList next;
  MemoryPool* pool;
  int32_t error;
  int32_t progressCounter;
  int32_t progressTotal;
  int32_t aPass;
  // Records [firstA, firstB) are A's, [firstB, endB) B's.
  int32_t firstA;
  int32_t firstB;
  int32_t endB;
  int32_t newVertexCount;
  int32_t resultCount;
  int32_t edgeCount;
  Vector boxMin[2];
  Vector boxMax[2];
  Vector boxSize[2];
  // Pools of the object being built; the vertex table indexes the vertex blocks.
  BooleanVertexBlock* vertices;
  BooleanVertexBlock** vertexTable;
  int32_t vertexTableSize;
  BooleanResultBlock* results;
  BooleanResultBlock* resultTail;
  BooleanEdgeBlock* newEdges;
  BooleanEdge* edgeTable;
  // Per point of the object being built: the first point at the same position,
  // which keys its edge records; null when no two points coincide.
  int32_t* pointKey;
  DialogWindow* progress;
  int8_t signSlices[2][3][3];
  BooleanMesh* meshes;
  BooleanMesh** triangleMesh;  // global triangle index -> its record
  BooleanMesh* building;
  SceneObject* copyA;
  SceneObject* copyB;
  SceneObject* result;
  BooleanCell grid[2][8];
  int32_t lastPercent;
  // Lets the input through to the key state now and then; the caller's, as
  // the state is zeroed whole.
  KeyStatePoller* inputPoll;
  // Visits count as made while a triangle's mark equals its operand's generation.
  uint32_t visitGeneration[2];
};

}  // namespace vorlan
