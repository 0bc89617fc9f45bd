/*
 * Keeps the geometry of the five solids as constant tables and hands out one record per solid.
 * Polygons and edges name their corners by index into the point list of the same solid, so
 * reordering or inserting points means renumbering both other lists. All lengths are for an edge
 * of 1. The rows of kShapes tie the tables to their counts, radii and start values, and
 * GetSolidShape picks a row by kind.
 */
#include "geometry/primitives/solid_shapes.h"

#include "resources/command_ids.h"

namespace vorlan {

namespace {

// Literals with full double precision keep the tables below constant expressions.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kSqrt6 = 2.449489742783178;
// Half the golden ratio, (1 + sqrt 5) / 4.
constexpr double kHalfGolden = 0.8090169943749475;

// A base triangle in y = 0 and the apex above its centre.
constexpr double kTetrahedronPoints[][3] = {
    {-0.5, 0, -kSqrt3 / 6}, {0.5, 0, -kSqrt3 / 6}, {0, 0, kSqrt3 / 3}, {0, kSqrt6 / 3, 0}};
// The corner order carries the outward direction: for 0, 1, 2 the product (1, 0, 0) x (0.5, 0,
// 0.866) is (0, -0.866, 0), which points down, out of the base.
constexpr int32_t kTetrahedronTriangles[][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
constexpr int32_t kTetrahedronEdges[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Corners 0 to 3 go round the bottom and corner i + 4 lies straight above corner i.
constexpr double kHexahedronPoints[][3] = {{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, -0.5, 0.5},
                                           {-0.5, -0.5, 0.5},  {-0.5, 0.5, -0.5}, {0.5, 0.5, -0.5},
                                           {0.5, 0.5, 0.5},    {-0.5, 0.5, 0.5}};
constexpr int32_t kHexahedronQuadrangles[][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                                 {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4}};
// Bottom ring, top ring, then the four uprights.
constexpr int32_t kHexahedronEdges[][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                           {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Half the diagonal of the middle square.
constexpr double kOctaC = kSqrt2 / 2;
// Corners 0 to 3 are the middle square in y = 0, 4 is the top and 5 the bottom. Neighbours in the
// square are kOctaC times sqrt 2 = 1 apart.
constexpr double kOctahedronPoints[][3] = {{-kOctaC, 0, 0}, {0, 0, -kOctaC}, {kOctaC, 0, 0},
                                           {0, 0, kOctaC},  {0, kOctaC, 0},  {0, -kOctaC, 0}};
constexpr int32_t kOctahedronTriangles[][3] = {{4, 1, 0}, {4, 2, 1}, {4, 3, 2}, {4, 0, 3},
                                               {5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {5, 3, 0}};
constexpr int32_t kOctahedronEdges[][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 4}, {1, 4},
                                           {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}};

// The corners are those of three rectangles at right angles to each other, 2 * kIcoH = 1 wide and
// 2 * kIcoG = 1.618 long. Corners of different rectangles are also 1 apart where they share an
// edge: from 0 to 2 the squares are 0.6545 + 0.25 + 0.0955 = 1.
constexpr double kIcoH = 0.5;
constexpr double kIcoG = kHalfGolden;
constexpr double kIcosahedronPoints[][3] = {
    {0, kIcoH, -kIcoG}, {0, -kIcoH, -kIcoG}, {kIcoG, 0, -kIcoH}, {kIcoG, 0, kIcoH},
    {0, kIcoH, kIcoG},  {0, -kIcoH, kIcoG},  {-kIcoG, 0, kIcoH}, {-kIcoG, 0, -kIcoH},
    {kIcoH, kIcoG, 0},  {-kIcoH, kIcoG, 0},  {-kIcoH, -kIcoG, 0}, {kIcoH, -kIcoG, 0}};
constexpr int32_t kIcosahedronTriangles[][3] = {
    {9, 8, 0},  {8, 2, 0},  {8, 3, 2},   {8, 4, 3},  {8, 9, 4},  {4, 9, 6},  {6, 9, 7},
    {9, 0, 7},  {11, 10, 1}, {2, 11, 1}, {2, 3, 11}, {3, 5, 11}, {5, 10, 11}, {5, 6, 10},
    {6, 7, 10}, {7, 1, 10}, {1, 7, 0},   {2, 1, 0},  {4, 5, 3},  {4, 6, 5}};
// The first six edges are the short sides of the three rectangles, the other 24 join different
// rectangles.
constexpr int32_t kIcosahedronEdges[][2] = {
    {0, 1}, {2, 3}, {4, 5},  {6, 7},  {8, 9},  {10, 11}, {0, 2}, {0, 7}, {0, 8}, {0, 9},
    {1, 2}, {1, 7}, {1, 10}, {1, 11}, {3, 4},  {4, 6},   {4, 8}, {4, 9}, {3, 5}, {5, 6},
    {5, 10}, {5, 11}, {2, 8}, {2, 11}, {3, 8}, {3, 11},  {6, 9}, {6, 10}, {7, 9}, {7, 10}};

// From the pentagon: its diagonal d = golden ratio, g = d / 2, the height f
// above the cube face = 1/2, and G = g + f.
constexpr double kDodH = 0.5;
constexpr double kDodG = kHalfGolden;
constexpr double kDodBigG = kHalfGolden + 0.5;
// Points 0 to 11 are the ends of the six ridges above the cube's faces, and 12 to 19 are the
// corners of the cube, whose edge 2 * kDodG = 1.618 is the pentagon's diagonal.
constexpr double kDodecahedronPoints[][3] = {
    {0, kDodH, -kDodBigG},   {0, -kDodH, -kDodBigG},  {kDodBigG, 0, -kDodH}, {kDodBigG, 0, kDodH},
    {0, kDodH, kDodBigG},    {0, -kDodH, kDodBigG},   {-kDodBigG, 0, kDodH}, {-kDodBigG, 0, -kDodH},
    {-kDodH, kDodBigG, 0},   {kDodH, kDodBigG, 0},    {kDodH, -kDodBigG, 0}, {-kDodH, -kDodBigG, 0},
    {kDodG, -kDodG, -kDodG}, {kDodG, -kDodG, kDodG},  {-kDodG, -kDodG, kDodG}, {-kDodG, -kDodG, -kDodG},
    {kDodG, kDodG, -kDodG},  {kDodG, kDodG, kDodG},   {-kDodG, kDodG, kDodG},  {-kDodG, kDodG, -kDodG}};
// Each pentagon is one triangle and one quadrangle sharing a diagonal.
constexpr int32_t kDodecahedronTriangles[][3] = {{19, 16, 0}, {12, 15, 1}, {12, 16, 2}, {17, 13, 3},
                                                 {17, 18, 4}, {14, 13, 5}, {6, 14, 18}, {19, 15, 7},
                                                 {19, 18, 8}, {17, 16, 9}, {12, 13, 10}, {14, 15, 11}};
// The two lists do not run in step: quadrangle 0 shares its diagonal 12-16 with triangle 2, not
// with triangle 0.
constexpr int32_t kDodecahedronQuadrangles[][4] = {
    {16, 12, 1, 0}, {15, 19, 0, 1}, {16, 17, 3, 2}, {13, 12, 2, 3},  {18, 14, 5, 4},   {13, 17, 4, 5},
    {18, 19, 7, 6}, {15, 14, 6, 7}, {18, 17, 9, 8}, {16, 19, 8, 9}, {13, 14, 11, 10}, {15, 12, 10, 11}};
// 42 entries: the 30 edges of the solid, then from {16, 19} on the 12 diagonals between a triangle
// and its quadrangle. With 20 points and 24 polygons this gives 20 - 42 + 24 = 2, as for any
// closed surface of this kind.
constexpr int32_t kDodecahedronEdges[][2] = {
    {0, 1},   {0, 16},  {0, 19},  {1, 12},  {1, 15},  {2, 3},   {2, 12},  {2, 16},  {3, 13},
    {3, 17},  {4, 5},   {4, 17},  {4, 18},  {5, 13},  {5, 14},  {6, 7},   {6, 14},  {6, 18},
    {7, 15},  {7, 19},  {8, 9},   {8, 18},  {8, 19},  {9, 16},  {9, 17},  {10, 11}, {10, 12},
    {10, 13}, {11, 14}, {11, 15}, {16, 19}, {12, 15}, {12, 16}, {13, 17}, {17, 18}, {13, 14},
    {14, 18}, {15, 19}, {18, 19}, {16, 17}, {12, 13}, {14, 15}};

template <class T, int32_t N>
constexpr int32_t CountOf(const T (&)[N]) {
  // The row count is deduced from the array's type, so it follows the table when rows change, and
  // a plain pointer does not compile.
  return N;
}

// Rows must stand in the order of SolidKind, because the kind is used directly as the index. A
// polygon type that a solid lacks has count 0 and a null list, so the count has to be looked at
// before the pointer.
const SolidShape kShapes[SOLID_KIND_COUNT] = {
    {command_ids::kTetrahedron, 133, 4251, 300.0f, kSqrt6 / 12, kSqrt6 / 4, CountOf(kTetrahedronPoints), kTetrahedronPoints,
     CountOf(kTetrahedronTriangles), kTetrahedronTriangles, 0, nullptr, CountOf(kTetrahedronEdges),
     kTetrahedronEdges, true},
    {command_ids::kHexahedron, 347, 6410, 200.0f, 0.5, kSqrt3 / 2, CountOf(kHexahedronPoints), kHexahedronPoints, 0, nullptr,
     CountOf(kHexahedronQuadrangles), kHexahedronQuadrangles, CountOf(kHexahedronEdges), kHexahedronEdges, false},
    {command_ids::kOctahedron, 314, 6396, 500.0f, kSqrt6 / 6, kSqrt2 / 2, CountOf(kOctahedronPoints), kOctahedronPoints,
     CountOf(kOctahedronTriangles), kOctahedronTriangles, 0, nullptr, CountOf(kOctahedronEdges), kOctahedronEdges,
     false},
    {command_ids::kDodecahedron, 308, 6395, 100.0f, 1.1135163644116068, 1.4012585384440734, CountOf(kDodecahedronPoints),
     kDodecahedronPoints, CountOf(kDodecahedronTriangles), kDodecahedronTriangles,
     CountOf(kDodecahedronQuadrangles), kDodecahedronQuadrangles, CountOf(kDodecahedronEdges),
     kDodecahedronEdges, false},
    {command_ids::kIcosahedron, 307, 6394, 200.0f, 0.7557613140761706, 0.9510565162951535, CountOf(kIcosahedronPoints),
     kIcosahedronPoints, CountOf(kIcosahedronTriangles), kIcosahedronTriangles, 0, nullptr,
     CountOf(kIcosahedronEdges), kIcosahedronEdges, false},
};

}  // namespace

// The kind must be one of the five solids; SOLID_KIND_COUNT is not a valid index, and there is no
// range check. The record is static, so the reference stays valid and is not freed.
const SolidShape& GetSolidShape(SolidKind kind) {
  return kShapes[kind];
}

}  // namespace vorlan
