#include "filters/kit/frame_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/rotation.h"

namespace vorlan {

namespace {

bool IsUnit(const Vector& v) { return std::fabs(Vector::Length(v) - 1.0f) < 1e-3f; }

// u = a x b, normalised; false when a and b are parallel.
bool CrossUnit(Vector& u, const Vector& a, const Vector& b) {
  Vector c;
  Vector::Normalized(u, VectorCross(c, a, b));
  return IsUnit(u);
}

Vector Normalised(const Vector& v) {
  const float length = Vector::Length(v);
  return length > 0.0f ? Vector(v.x / length, v.y / length, v.z / length) : Vector();
}

Vector Cross(const Vector& a, const Vector& b) {
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The unit axes of a flat frame: the longest axis and the next that stands
// apart from it, the rest completed; kept[k] tells which were the frame's.
void FlatUnitAxes(const Matrix& m, Vector u[3], bool kept[3]) {
  const float lengths[3] = {Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3)};
  const Vector* given[3] = {&m.v1, &m.v2, &m.v3};
  int32_t keep = 0;
  for (int32_t k = 1; k < 3; ++k) {
    if (lengths[k] > lengths[keep]) keep = k;
  }
  for (int32_t k = 0; k < 3; ++k) u[k] = Vector();
  if (lengths[keep] > 0.0f) Vector::Normalized(u[keep], *given[keep]);
  auto apart = [&](int32_t k) {
    Vector c;
    VectorCross(c, u[keep], *given[k]);
    return double(Vector::Length(c)) > kFlatFrame * double(lengths[k]);
  };
  const int32_t next = (keep + 1) % 3, last = (keep + 2) % 3;
  if (lengths[keep] > 0.0f && apart(next)) {
    Vector::Normalized(u[next], *given[next]);
  } else if (lengths[keep] > 0.0f && apart(last)) {
    Vector::Normalized(u[last], *given[last]);
  }
  for (int32_t k = 0; k < 3; ++k) kept[k] = IsUnit(u[k]);
  CompleteFrame(u[0], u[1], u[2]);
}

// V and S squared: the eigenvectors (columns of v) and values (the diagonal
// of s) of p^T p, by Jacobi's turns.
void Eigenframe(const Matrix& p, double s[3][3], double v[3][3]) {
  const Vector* axes[3] = {&p.v1, &p.v2, &p.v3};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      v[i][j] = i == j ? 1.0 : 0.0;
      s[i][j] = double(axes[i]->x) * axes[j]->x + double(axes[i]->y) * axes[j]->y + double(axes[i]->z) * axes[j]->z;
    }
  }
  for (int32_t sweep = 0; sweep < 30; ++sweep) {
    const double off = std::fabs(s[0][1]) + std::fabs(s[0][2]) + std::fabs(s[1][2]);
    if (off <= 1e-20 * (std::fabs(s[0][0]) + std::fabs(s[1][1]) + std::fabs(s[2][2]))) break;
    for (int32_t i = 0; i < 2; ++i) {
      for (int32_t j = i + 1; j < 3; ++j) {
        if (s[i][j] == 0.0) continue;
        const double theta = 0.5 * std::atan2(2.0 * s[i][j], s[j][j] - s[i][i]);
        const double c = std::cos(theta), n = std::sin(theta);
        for (int32_t k = 0; k < 3; ++k) {  // s = s J
          const double a = s[k][i], b = s[k][j];
          s[k][i] = c * a - n * b;
          s[k][j] = n * a + c * b;
        }
        for (int32_t k = 0; k < 3; ++k) {  // s = J^T s
          const double a = s[i][k], b = s[j][k];
          s[i][k] = c * a - n * b;
          s[j][k] = n * a + c * b;
        }
        for (int32_t k = 0; k < 3; ++k) {  // v = v J
          const double a = v[k][i], b = v[k][j];
          v[k][i] = c * a - n * b;
          v[k][j] = n * a + c * b;
        }
      }
    }
  }
}

Vector Column(const double a[3][3], int32_t k) { return Vector(float(a[0][k]), float(a[1][k]), float(a[2][k])); }

}  // namespace

double FrameDeterminant(const Matrix& m) {
  return double(m.v1.x) * (double(m.v2.y) * m.v3.z - double(m.v2.z) * m.v3.y) -
         double(m.v2.x) * (double(m.v1.y) * m.v3.z - double(m.v1.z) * m.v3.y) +
         double(m.v3.x) * (double(m.v1.y) * m.v2.z - double(m.v1.z) * m.v2.y);
}

double Cofactors(const double a[3][3], double c[3][3]) {
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      const int32_t i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  }
  return a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
}

AxesInverse::AxesInverse(const Matrix& frame) {
  const double a[3][3] = {{frame.v1.x, frame.v2.x, frame.v3.x},
                          {frame.v1.y, frame.v2.y, frame.v3.y},
                          {frame.v1.z, frame.v2.z, frame.v3.z}};
  det = Cofactors(a, c);
}

bool AxesInverse::Valid() const { return std::fabs(det) > 0.0 && std::isfinite(det); }

void AxesInverse::IntoDouble(double x, double y, double z, double out[3]) const {
  for (int32_t i = 0; i < 3; ++i) out[i] = (c[0][i] * x + c[1][i] * y + c[2][i] * z) / det;
}

Vector AxesInverse::Into(double x, double y, double z) const {
  double out[3];
  IntoDouble(x, y, z, out);
  return Vector(float(out[0]), float(out[1]), float(out[2]));
}

bool IsFlatFrame(const Matrix& m) {
  const double lengths =
      double(Vector::Length(m.v1)) * double(Vector::Length(m.v2)) * double(Vector::Length(m.v3));
  return !(std::fabs(FrameDeterminant(m)) > kFlatFrame * lengths) || !std::isfinite(lengths);
}

bool IsMirroredFrame(const Matrix& m) { return !IsFlatFrame(m) && FrameDeterminant(m) < 0.0; }

bool IsSquareFrame(const Matrix& m, double tolerance) {
  Vector u[3];
  Vector::Normalized(u[0], m.v1);
  Vector::Normalized(u[1], m.v2);
  Vector::Normalized(u[2], m.v3);
  return std::fabs(double(VectorDot(u[0], u[1]))) <= tolerance &&
         std::fabs(double(VectorDot(u[1], u[2]))) <= tolerance &&
         std::fabs(double(VectorDot(u[2], u[0]))) <= tolerance;
}

bool IsTurnWithLengths(const Matrix& m, double tolerance) {
  return !IsFlatFrame(m) && FrameDeterminant(m) > 0.0 && IsSquareFrame(m, tolerance);
}

bool IsEvenTurn(const Matrix& m, double tolerance) {
  if (!IsTurnWithLengths(m, tolerance)) return false;
  const double a = Vector::Length(m.v1), b = Vector::Length(m.v2), c = Vector::Length(m.v3);
  const double longest = std::max({a, b, c});
  return longest - std::min({a, b, c}) <= tolerance * longest;
}

bool IsUnturned(const Matrix& m, double tolerance) {
  const Matrix identity;
  auto near = [tolerance](const Vector& a, const Vector& b) {
    return std::fabs(double(a.x) - b.x) < tolerance && std::fabs(double(a.y) - b.y) < tolerance &&
           std::fabs(double(a.z) - b.z) < tolerance;
  };
  return near(m.v1, identity.v1) && near(m.v2, identity.v2) && near(m.v3, identity.v3);
}

bool CompleteFrame(Vector& u1, Vector& u2, Vector& u3) {
  Vector* u[3] = {&u1, &u2, &u3};
  int32_t present = 0, first = -1;
  for (int32_t i = 0; i < 3; ++i) {
    if (IsUnit(*u[i])) {
      ++present;
      if (first < 0) first = i;
    }
  }
  if (present == 3) return false;
  if (present == 2) {
    // The missing axis is the cross product of the two others, in cyclic order.
    for (int32_t i = 0; i < 3; ++i) {
      if (!IsUnit(*u[i]) && CrossUnit(*u[i], *u[(i + 1) % 3], *u[(i + 2) % 3])) return true;
    }
    // The two are parallel: as if one axis were left.
    for (int32_t i = 0; i < 3; ++i) {
      if (!IsUnit(*u[i])) continue;
      first = i;
      break;
    }
  }
  if (present == 0) {
    u1 = Vector(1, 0, 0);
    u2 = Vector(0, 1, 0);
    u3 = Vector(0, 0, 1);
    return true;
  }
  // One axis: the next one as near its own direction as it can be, so an
  // unturned object stays unturned, the last from the two.
  const Vector& a = *u[first];
  Vector& b = *u[(first + 1) % 3];
  for (int32_t hint = 0; hint < 3; ++hint) {
    const int32_t axis = ((first + 1) % 3 + hint) % 3;
    const Vector e(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    Vector along, rest;
    VectorSub(rest, e, VectorMulReal(along, a, VectorDot(e, a)));
    Vector::Normalized(b, rest);
    if (IsUnit(b)) break;
  }
  CrossUnit(*u[(first + 2) % 3], a, b);
  return true;
}

bool UnitAxes(const Matrix& m, Vector u[3]) {
  if (IsFlatFrame(m)) {
    bool kept[3];
    FlatUnitAxes(m, u, kept);
    return true;
  }
  Vector::Normalized(u[0], m.v1);
  Vector::Normalized(u[1], m.v2);
  Vector::Normalized(u[2], m.v3);
  return false;
}

Matrix RegularAxes(const Matrix& m) {
  if (!IsFlatFrame(m)) return m;
  Vector u[3];
  bool kept[3];
  FlatUnitAxes(m, u, kept);
  Matrix out = m;
  Vector* axes[3] = {&out.v1, &out.v2, &out.v3};
  for (int32_t k = 0; k < 3; ++k) {
    if (!kept[k]) *axes[k] = u[k];
  }
  return out;
}

bool LostAxisNormal(const Matrix& m, int32_t* lost, Vector* normal) {
  const Vector* e[] = {&m.v1, &m.v2, &m.v3};
  int32_t zero = -1;
  for (int32_t i = 0; i < 3; ++i) {
    if (e[i]->x == 0.0f && e[i]->y == 0.0f && e[i]->z == 0.0f) {
      if (zero >= 0) return false;
      zero = i;
    }
  }
  if (zero < 0) return false;
  Vector n;
  VectorCross(n, *e[(zero + 1) % 3], *e[(zero + 2) % 3]);
  const float length = Vector::Length(n);
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  *lost = zero;
  *normal = Vector(n.x / length, n.y / length, n.z / length);
  return true;
}

Matrix NearestTurnWithLengths(const Matrix& m) {
  if (IsSquareFrame(m)) return m;
  // The nearest turn: the frame averaged with its inverse transposed until it
  // stands still (a frame that does not mirror gives a turn).
  Vector u[3];
  Vector::Normalized(u[0], m.v1);
  Vector::Normalized(u[1], m.v2);
  Vector::Normalized(u[2], m.v3);
  double q[3][3];
  for (int32_t k = 0; k < 3; ++k) {
    q[k][0] = u[k].x;
    q[k][1] = u[k].y;
    q[k][2] = u[k].z;
  }
  for (int32_t step = 0; step < 50; ++step) {
    double c[3][3];  // the inverse transposed times the determinant
    const double det = Cofactors(q, c);
    if (std::fabs(det) < 1e-12) break;
    double change = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        const double next = 0.5 * (q[i][j] + c[i][j] / det);
        change = std::max(change, std::fabs(next - q[i][j]));
        q[i][j] = next;
      }
    }
    if (change < 1e-12) break;
  }
  Matrix out = m;
  Vector* axes[3] = {&out.v1, &out.v2, &out.v3};
  for (int32_t k = 0; k < 3; ++k) {
    const float length = Vector::Length(*axes[k]);
    *axes[k] = Vector(float(q[k][0]) * length, float(q[k][1]) * length, float(q[k][2]) * length);
  }
  return out;
}

Matrix TurnAlongThirdAxis(const Matrix& m) {
  const Matrix regular = RegularAxes(m);
  Matrix out;
  out.offset = m.offset;
  // A flat frame's own third axis, where it has a length, is where it looks:
  // the regular frame may have put the normal of the plane in its place.
  const float largest = std::max({Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3)});
  const bool ownAim = double(Vector::Length(m.v3)) > kFlatFrame * double(largest);
  Vector z = Normalised(ownAim ? m.v3 : regular.v3);
  if (Vector::Length(z) == 0.0f) z = Vector(0.0f, 0.0f, 1.0f);
  // The second axis at right angles to z; on a flat frame it may lie along
  // the own aim, and the first takes its place.
  auto across = [&z](const Vector& a) {
    const float along = VectorDot(a, z);
    const Vector rest(a.x - along * z.x, a.y - along * z.y, a.z - along * z.z);
    return Vector::Length(rest) > 1e-3f * Vector::Length(a) ? Normalised(rest) : Vector();
  };
  Vector y = across(regular.v2);
  if (Vector::Length(y) == 0.0f) y = Cross(z, across(regular.v1));
  if (Vector::Length(y) == 0.0f) {
    // Any direction at right angles to z.
    y = Normalised(std::fabs(z.x) < 0.9f ? Cross(z, Vector(1.0f, 0.0f, 0.0f))
                                         : Cross(z, Vector(0.0f, 1.0f, 0.0f)));
  }
  out.v1 = Cross(y, z);
  out.v2 = y;
  out.v3 = z;
  return out;
}

void TurnAndStretch(const Matrix& m, Matrix* turn, Matrix* stretchTurn, Vector* stretch) {
  double s[3][3], v[3][3];
  Eigenframe(m, s, v);
  // V a turn: its third axis from the first two.
  double unused[3][3];
  if (Cofactors(v, unused) < 0.0) {
    for (int32_t i = 0; i < 3; ++i) v[i][2] = -v[i][2];
  }
  // U's axes: m v_k / S_k where S_k has a length, the rest completed.
  const Matrix axesOnly(Vector(), m.v1, m.v2, m.v3);
  double lengths[3];
  Vector u[3];
  for (int32_t k = 0; k < 3; ++k) {
    lengths[k] = std::sqrt(std::max(0.0, s[k][k]));
    Vector image;
    MatrixMulVector(image, axesOnly, Column(v, k));
    const double largest = std::sqrt(std::max({s[0][0], s[1][1], s[2][2], 0.0}));
    if (lengths[k] > kFlatFrame * largest && lengths[k] > 0.0) {
      Vector::Normalized(u[k], image);
    } else {
      lengths[k] = 0.0;
      u[k] = Vector();
    }
  }
  CompleteFrame(u[0], u[1], u[2]);
  // A mirror: U turned round on its shortest axis, that length negative.
  Vector cross;
  if (VectorDot(VectorCross(cross, u[0], u[1]), u[2]) < 0.0f) {
    int32_t shortest = 0;
    for (int32_t k = 1; k < 3; ++k) {
      if (lengths[k] < lengths[shortest]) shortest = k;
    }
    Vector::Negated(u[shortest], u[shortest]);
    lengths[shortest] = -lengths[shortest];
  }
  // turn = U V^T: its axis j is U times row j of V.
  const Matrix us(Vector(), u[0], u[1], u[2]);
  *turn = Matrix();
  Vector* axes[3] = {&turn->v1, &turn->v2, &turn->v3};
  for (int32_t j = 0; j < 3; ++j) {
    MatrixMulVector(*axes[j], us, Vector(float(v[j][0]), float(v[j][1]), float(v[j][2])));
  }
  *stretchTurn = Matrix(Vector(), Column(v, 0), Column(v, 1), Column(v, 2));
  *stretch = Vector(float(lengths[0]), float(lengths[1]), float(lengths[2]));
}

Vector TurnToHpb(const Matrix& turn) {
  Vector hpb;
  MatrixToHpb(hpb, turn);
  // HpbToMatrix's third axis is (-sin h cos p, sin p, cos h cos p), its first
  // and second axes' y are -cos p sin b and cos p cos b. Straight up or down
  // the heading is lost and MatrixToHpb's answer stands.
  const double x = turn.v3.x, y = turn.v3.y, z = turn.v3.z;
  const double horizontal = std::sqrt(x * x + z * z);
  if (!(horizontal > 1e-3) || !std::isfinite(horizontal)) return hpb;
  const Vector precise(float(std::atan2(-x, z)), float(std::atan2(y, horizontal)),
                       float(std::atan2(-double(turn.v1.y), double(turn.v2.y))));
  if (!std::isfinite(precise.x) || !std::isfinite(precise.y) || !std::isfinite(precise.z)) return hpb;
  // The same angles as MatrixToHpb gives, within whole turns.
  Vector out;
  HpbNearest(out, hpb, precise);
  return out;
}

Matrix PlainUnder(const Matrix& p, const Matrix& own) {
  double s[3][3], v[3][3];
  Eigenframe(p, s, v);
  // Each axis of V may point either way, and where p's axes stand nearly at
  // right angles the sign of their rounding picks the way the solve turns
  // them: the ways nearest the own axes, so a frame read back is planned as
  // it was written. A turn, not a reflection: the least aligned axis gives way.
  const Vector* ownAxes[3] = {&own.v1, &own.v2, &own.v3};
  double along[3], sign[3];
  for (int32_t k = 0; k < 3; ++k) {
    along[k] = v[0][k] * ownAxes[k]->x + v[1][k] * ownAxes[k]->y + v[2][k] * ownAxes[k]->z;
    sign[k] = along[k] < 0.0 ? -1.0 : 1.0;
  }
  double unused[3][3];
  if (Cofactors(v, unused) * sign[0] * sign[1] * sign[2] < 0.0) {
    int32_t least = 0;
    for (int32_t k = 1; k < 3; ++k) {
      if (std::fabs(along[k]) < std::fabs(along[least])) least = k;
    }
    sign[least] = -sign[least];
  }
  Matrix out;
  out.offset = own.offset;
  Vector* outAxes[3] = {&out.v1, &out.v2, &out.v3};
  for (int32_t k = 0; k < 3; ++k) {
    const double length = s[k][k] > 0.0 ? sign[k] / std::sqrt(s[k][k]) : sign[k];
    *outAxes[k] = Vector(float(v[0][k] * length), float(v[1][k] * length), float(v[2][k] * length));
  }
  return out;
}

Vector FrameToHpb(const Matrix& m) {
  Vector hpb;
  MatrixToHpb(hpb, m);
  auto unit = [](const Vector& v, DVector& u) {
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    u = DVector{v.x / length, v.y / length, v.z / length};
    return true;
  };
  DVector a, b, c;
  if (!unit(m.v3, c)) return hpb;
  const bool first = unit(m.v1, a), second = unit(m.v2, b);
  // Any level part at all aims the heading: the bank fitted to both axes
  // takes the rest of the turn.
  DVector angles;
  if (!AxesToHpbPrecise(angles, first ? &a : nullptr, second ? &b : nullptr, c,
                        std::numeric_limits<double>::denorm_min())) {
    return hpb;
  }
  const Vector precise(float(angles.x), float(angles.y), float(angles.z));
  if (!std::isfinite(precise.x) || !std::isfinite(precise.y) || !std::isfinite(precise.z)) return hpb;
  Vector out;
  HpbNearest(out, hpb, precise);
  return out;
}

}  // namespace vorlan
