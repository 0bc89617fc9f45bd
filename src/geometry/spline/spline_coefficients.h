#pragma once
// The per-coordinate solvers behind the coefficient cache. Values are one
// coordinate of the control points; a record is four reals c0 .. c3 per segment.
// The systems are solved in double and the records stored in single precision.
#include <cstdint>

namespace vorlan {

// Doubles of scratch the solvers need for n values.
int64_t SplineScratchSize(int32_t count);

// Open natural cubic spline of n >= 3 values: records 0 .. n - 2 for the
// segments, record n - 1 holds only the last value.
void ComputeCubicCoefficients(const double* values, int32_t count, float* records, double* scratch);
// Periodic cubic spline of n >= 3 values (values[n] repeats values[0]): record
// k + 1 for segment k, record 0 untouched.
void ComputeClosedCubicCoefficients(const double* values, int32_t count, float* records, double* scratch);
// Akima spline: an open one of n >= 3 values has n - 1 segments, a closed one
// n segments with values[n] repeating values[0]; record k for segment k.
void ComputeAkimaCoefficients(const double* values, int32_t count, int32_t closed, float* records,
                              double* scratch);

}  // namespace vorlan
