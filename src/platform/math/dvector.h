#pragma once
// Three doubles: the ray code keeps origins and directions in double precision.
namespace vorlan {

struct DVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  void Set(double nx, double ny, double nz) {
    x = nx;
    y = ny;
    z = nz;
  }
};

inline double DVectorDot(const DVector& a, const DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace vorlan
