#include "objects/deformers/ffd_object.h"

#include <algorithm>
#include <cmath>

#include "objects/object_type_kit.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kFfdTypeName = 6353;
constexpr int32_t kScratchTag = 5109;
constexpr int32_t kMaxBasis = 20;

// Binomial rows by Pascal's triangle, exact in doubles far beyond the dialog's 20.
struct BinomialTable {
  double c[kMaxBasis][kMaxBasis] = {};
  BinomialTable() {
    for (int32_t n = 0; n < kMaxBasis; ++n) {
      c[n][0] = c[n][n] = 1.0;
      for (int32_t i = 1; i < n; ++i) c[n][i] = c[n - 1][i - 1] + c[n - 1][i];
    }
  }
};

// B(i, count - 1, t) for every i; out holds count values. logFactorial[k] is
// log k!, needed only for counts above the table's.
void BernsteinValues(double* out, int32_t count, double t, const double* logFactorial) {
  static const BinomialTable table;
  const int32_t n = count - 1;
  const double s = 1.0 - t;
  if (n < kMaxBasis) {
    // Powers by running products instead of pow for every term.
    double sPowers[kMaxBasis];
    sPowers[0] = 1.0;
    for (int32_t i = 1; i <= n; ++i) sPowers[i] = sPowers[i - 1] * s;
    double tPower = 1.0;
    for (int32_t i = 0; i <= n; ++i, tPower *= t) out[i] = table.c[n][i] * tPower * sPowers[n - i];
    return;
  }
  for (int32_t i = 0; i <= n; ++i) {
    if ((t == 0.0 && i > 0) || (s == 0.0 && i < n)) {
      out[i] = 0.0;
    } else {
      // Lattices beyond the dialog's range (made by scripts): logarithms keep the
      // huge coefficients and tiny powers finite.
      const double logC = logFactorial[n] - logFactorial[i] - logFactorial[n - i];
      const double logT = i > 0 ? i * std::log(t) : 0.0;
      const double logS = n - i > 0 ? (n - i) * std::log(s) : 0.0;
      out[i] = std::exp(logC + logT + logS);
    }
  }
}

// u, v and w of a point in the lattice's frame; false outside the box, a NaN
// coordinate included.
bool LatticeCoordinates(const Vector& q, const Vector& size, double* uvw) {
  uvw[0] = double(q.x) / size.x + 0.5;
  uvw[1] = double(q.y) / size.y + 0.5;
  uvw[2] = double(q.z) / size.z + 0.5;
  for (int32_t a = 0; a < 3; ++a) {
    if (!(uvw[a] >= 0.0 && uvw[a] <= 1.0)) return false;
  }
  return true;
}

}  // namespace

FfdDefaults ffdDefaults;

void FillFfdDefaults() {
  StrCopyBounded(ffdDefaults.name, GetResString(kFfdTypeName), kCommandNameLength);
  ffdDefaults.info = FFDInfo();
}

int64_t FfdLatticeCount(const FFDInfo& info) {
  if (info.x < 2 || info.y < 2 || info.z < 2) return 0;
  // Each count is at least 2, so a partial product above the limit ends it before
  // the next factor could overflow.
  const int64_t plane = int64_t(info.x) * info.y;
  if (plane > kMaxFfdLatticePoints) return 0;
  const int64_t count = plane * info.z;
  return count > kMaxFfdLatticePoints ? 0 : count;
}

void FFDObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
  out->worksThroughHierarchy = 1;
}

int32_t FFDObject::GetType() {
  return OBJECT_FFD;
}

void FFDObject::GetTypeName(char* buffer) {
  LoadResString(kFfdTypeName, buffer);
}

void FFDObject::CopyData(SceneObject* destination, RemapTable*) {
  if (destination && destination->GetType() == OBJECT_FFD) static_cast<FFDObject*>(destination)->info = info;
}

void* FFDObject::GetData() {
  return &info;
}

void FFDObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteLong(info.x);
  stream->WriteLong(info.y);
  stream->WriteLong(info.z);
  stream->WriteVector(info.size.x, info.size.y, info.size.z);
}

int32_t FFDObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadLong(&info.x);
  stream->ReadLong(&info.y);
  stream->ReadLong(&info.z);
  stream->ReadVector(&info.size);
  return 1;
}

void FFDObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 460, 0);
}

int32_t FFDObject::BuildGrid() {
  const int64_t count = FfdLatticeCount(info);
  if (count == 0) return 0;
  // A point tag is held once per object: the new one replaces the old only when made.
  Tag* tag = MakeTag(TAG_POINT, int32_t(count), nullptr);
  if (!tag) return 0;
  Vector* points = GetPoints();
  if (!points || GetPointCount() != count) return 0;
  int32_t index = 0;
  for (int32_t k = 0; k < info.z; ++k) {
    for (int32_t j = 0; j < info.y; ++j) {
      for (int32_t i = 0; i < info.x; ++i) {
        points[index++] = Vector(float((double(i) / (info.x - 1) - 0.5) * info.size.x),
                                 float((double(j) / (info.y - 1) - 0.5) * info.size.y),
                                 float((double(k) / (info.z - 1) - 0.5) * info.size.z));
      }
    }
  }
  Update();
  return 1;
}

int32_t FFDObject::Update() {
  const Vector* points = GetPoints();
  const int32_t count = GetPointCount();
  if (!points || count <= 0) return 0;
  Vector low = points[0], high = points[0];
  for (int32_t i = 1; i < count; ++i) {
    low = Vector(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
    high = Vector(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
  }
  SetBoxCenter((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
  SetBoxSize((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
  return 1;
}

void FFDObject::DeformPoints(Vector* points, int32_t count, SceneObject* object, SceneObject*) {
  if (!points || count <= 0 || !object) return;
  SceneObject* lattice = GetDrawObject();
  const Vector* control = lattice ? lattice->GetPoints() : nullptr;
  const int64_t latticeCount = FfdLatticeCount(info);
  if (!control || latticeCount == 0 || lattice->GetPointCount() != latticeCount) return;

  Matrix objectGlobal, ffdGlobal, ffdInverse, toLattice, back;
  object->GetGlobalMatrix(objectGlobal);
  GetGlobalMatrix(ffdGlobal);
  MatrixInvert(ffdInverse, ffdGlobal);
  MatrixMul(toLattice, ffdInverse, objectGlobal);
  MatrixInvert(back, toLattice);

  const int32_t nx = info.x, ny = info.y, nz = info.z;
  const int32_t longest = std::max(nx, std::max(ny, nz));
  // The basis values of the three axes, then log k! for k below the longest count.
  double* basis =
      static_cast<double*>(MemAllocArray(nx + ny + nz + longest, int32_t(sizeof(double)), kScratchTag));
  if (!basis) return;
  double* bx = basis;
  double* by = bx + nx;
  double* bz = by + ny;
  double* logFactorial = bz + nz;
  logFactorial[0] = 0.0;
  for (int32_t k = 1; k < longest; ++k) logFactorial[k] = logFactorial[k - 1] + std::log(double(k));
  for (int32_t p = 0; p < count; ++p) {
    Vector q;
    MatrixMulVector(q, toLattice, points[p]);
    double uvw[3];
    if (!LatticeCoordinates(q, info.size, uvw)) continue;
    BernsteinValues(bx, nx, uvw[0], logFactorial);
    BernsteinValues(by, ny, uvw[1], logFactorial);
    BernsteinValues(bz, nz, uvw[2], logFactorial);
    double sx = 0.0, sy = 0.0, sz = 0.0;
    const Vector* c = control;
    for (int32_t k = 0; k < nz; ++k) {
      for (int32_t j = 0; j < ny; ++j) {
        const double wjk = by[j] * bz[k];
        for (int32_t i = 0; i < nx; ++i, ++c) {
          const double w = bx[i] * wjk;
          sx += w * c->x;
          sy += w * c->y;
          sz += w * c->z;
        }
      }
    }
    MatrixMulVector(points[p], back, Vector(float(sx), float(sy), float(sz)));
  }
  MemFreePtr(&basis);
}

}  // namespace vorlan
