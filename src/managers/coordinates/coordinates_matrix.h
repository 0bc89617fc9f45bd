#pragma once
// The Coordinates Manager's matrix arithmetic in double precision: products of
// a whole ancestor chain and their inverses lose too much in floats, and only
// the results are stored back as floats.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;

struct DVec3 {
  double x = 0, y = 0, z = 0;
};

// An offset and three axes, as Matrix.
struct DMatrix {
  DVec3 offset;
  DVec3 v1{1, 0, 0};
  DVec3 v2{0, 1, 0};
  DVec3 v3{0, 0, 1};

  DMatrix() = default;
  explicit DMatrix(const Matrix& m);
  Matrix ToMatrix() const;
};

DVec3 ToD(const Vector& v);
Vector ToF(const DVec3& v);
double Length(const DVec3& v);

// a b: b applied first.
DMatrix Mul(const DMatrix& a, const DMatrix& b);
DVec3 MulPoint(const DMatrix& m, const DVec3& p);
DVec3 MulDirection(const DMatrix& m, const DVec3& d);
// False (out untouched) when the axes are singular or not finite.
bool Invert(const DMatrix& m, DMatrix* out);
DMatrix Translation(const DVec3& offset);
DMatrix Scaling(const DVec3& s);
// Heading, pitch, bank in radians.
DMatrix Rotation(const DVec3& hpb);
// The same axes each multiplied by s's component, offset kept.
DMatrix ScaleAxes(const DMatrix& m, const DVec3& s);
// Lengths of the three axes.
DVec3 AxisLengths(const DMatrix& m);
// True when every float of the matrix is finite.
bool IsFinite(const Matrix& m);

DMatrix LocalMatrix(const SceneObject* object);
// The local matrix times every ancestor's, parent nearest.
DMatrix GlobalMatrix(const SceneObject* object);
// The parent's global matrix; the identity at the top level.
DMatrix ParentMatrix(const SceneObject* object);

}  // namespace vorlan
