/*
 * Turns one coordinate of a spline's control points into four reals per segment, so evaluating the
 * curve later needs no solving. The open and the closed cubic each set up a system for second
 * derivatives and hand it to the same tridiagonal solver, while Akima derives its slopes from
 * neighbouring differences alone. The work arrays are cut one after another from the caller's
 * scratch, which must hold SplineScratchSize doubles.
 */
#include "geometry/spline/spline_coefficients.h"

#include <cmath>

namespace vorlan {

namespace {

// Thomas algorithm for constant off-diagonals; x may not alias rhs.
void SolveTridiagonal(double sub, const double* diag, double super, const double* rhs, double* x, double* cp,
                      int32_t m) {
  // The forward sweep scales each row to a unit diagonal; cp keeps the scaled upper neighbour for
  // the back substitution. diag is only read, so it can serve a second right side.
  cp[0] = super / diag[0];
  x[0] = rhs[0] / diag[0];
  for (int32_t i = 1; i < m; ++i) {
    const double den = diag[i] - sub * cp[i - 1];
    cp[i] = super / den;
    x[i] = (rhs[i] - sub * x[i - 1]) / den;
  }
  for (int32_t i = m - 2; i >= 0; --i) x[i] -= cp[i] * x[i + 1];
}

void StoreRecord(float* record, double c0, double c1, double c2, double c3) {
  record[0] = float(c0);
  record[1] = float(c1);
  record[2] = float(c2);
  record[3] = float(c3);
}

double SecondDifference(const double* v, int32_t k, int32_t count) {
  const double before = v[k == 0 ? count - 1 : k - 1];
  return v[k + 1] - 2.0 * v[k] + before;
}

}  // namespace

int64_t SplineScratchSize(int32_t count) {
  return 8 * (int64_t(count) + 8);
}

void ComputeCubicCoefficients(const double* v, int32_t n, float* records, double* scratch) {
  // z holds a sixth of the second derivatives; the ends are zero (natural).
  double* z = scratch;
  double* diag = z + n;
  double* rhs = diag + n;
  double* cp = rhs + n;
  const int32_t m = n - 2;
  for (int32_t k = 0; k < m; ++k) {
    diag[k] = 4.0;
    rhs[k] = v[k + 2] - 2.0 * v[k + 1] + v[k];
  }
  z[0] = 0.0;
  z[n - 1] = 0.0;
  // Solving into z + 1 puts the inner values between the two zero ends. Values 0, 1, 0 give the
  // right side -2 and z[1] = -0.5, so record 0 is 0, 1.5, 0, -0.5 and sums to 1, the next value.
  SolveTridiagonal(1.0, diag, 1.0, rhs, z + 1, cp, m);
  for (int32_t k = 0; k + 1 < n; ++k) {
    StoreRecord(records + 4 * k, v[k], (v[k + 1] - v[k]) - 2.0 * z[k] - z[k + 1], 3.0 * z[k], z[k + 1] - z[k]);
  }
  StoreRecord(records + 4 * (n - 1), v[n - 1], 0.0, 0.0, 0.0);
}

void ComputeClosedCubicCoefficients(const double* v, int32_t n, float* records, double* scratch) {
  // Cyclic tridiagonal system (1/6, 2/3, 1/6) by Sherman-Morrison: two plain
  // tridiagonal solves with the corners folded into the first and last diagonal.
  const double side = 1.0 / 6.0;
  const double centre = 2.0 / 3.0;
  double* diag = scratch;
  double* rhs = diag + n;
  double* x = rhs + n;
  double* u = x + n;
  double* w = u + n;
  double* cp = w + n;
  const double gamma = -centre;
  for (int32_t k = 0; k < n; ++k) {
    diag[k] = centre;
    rhs[k] = SecondDifference(v, k, n);
    u[k] = 0.0;
  }
  // With gamma = -2/3 the first diagonal becomes 4/3 and the last 2/3 + 1/24, so neither pivot is
  // cancelled by the folding.
  diag[0] = centre - gamma;
  diag[n - 1] = centre - side * side / gamma;
  u[0] = gamma;
  u[n - 1] = side;
  SolveTridiagonal(side, diag, side, rhs, x, cp, n);
  SolveTridiagonal(side, diag, side, u, w, cp, n);
  const double factor = (x[0] + side * x[n - 1] / gamma) / (1.0 + w[0] + side * w[n - 1] / gamma);
  for (int32_t k = 0; k < n; ++k) x[k] -= factor * w[k];
  for (int32_t k = 0; k < n; ++k) {
    const double mk = x[k] / 6.0;
    const double mk1 = x[k + 1 == n ? 0 : k + 1] / 6.0;
    // These reals weigh t - 1, t, t^3 and (t - 1)^3, not the plain powers of the open record: t =
    // 0 gives -(mk - v[k]) + mk = v[k].
    StoreRecord(records + 4 * (k + 1), mk - v[k], v[k + 1] - mk1, mk1, -mk);
  }
}

void ComputeAkimaCoefficients(const double* v, int32_t n, int32_t closed, float* records, double* scratch) {
  const int32_t segments = closed ? n : n - 1;
  // slope(k) for k = -2 .. segments + 1 sits at m[k + 2].
  double* m = scratch;
  double* d = m + segments + 4;
  for (int32_t k = 0; k < segments; ++k) m[k + 2] = v[k + 1] - v[k];
  if (closed) {
    m[0] = m[segments];
    m[1] = m[segments + 1];
    m[segments + 2] = m[2];
    m[segments + 3] = m[3];
  } else {
    // Slopes beyond the ends continue linearly, nearest first because the outer one builds on it:
    // slopes 1, 3 give -1, then -3.
    m[1] = 2.0 * m[2] - m[3];
    m[0] = 2.0 * m[1] - m[2];
    m[segments + 2] = 2.0 * m[segments + 1] - m[segments];
    m[segments + 3] = 2.0 * m[segments + 2] - m[segments + 1];
  }
  for (int32_t k = 0; k <= segments; ++k) {
    const double m2 = m[k], m1 = m[k + 1], m0 = m[k + 2], p1 = m[k + 3];
    // Both weights are zero here, and the weighted mean below would divide zero by zero.
    if (m2 == m1 && m0 == p1) {
      d[k] = (m0 + p1) / 2.0;
    } else {
      const double wa = std::fabs(p1 - m0);
      const double wb = std::fabs(m1 - m2);
      d[k] = (wa * m1 + wb * m0) / (wa + wb);
    }
  }
  for (int32_t k = 0; k < segments; ++k) {
    const double mk = m[k + 2];
    StoreRecord(records + 4 * k, v[k], d[k], 3.0 * mk - 2.0 * d[k] - d[k + 1], d[k] + d[k + 1] - 2.0 * mk);
  }
}

}  // namespace vorlan
