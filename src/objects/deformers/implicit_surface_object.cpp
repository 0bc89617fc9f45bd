/*
 * Draws the surface on which a field averaged over spheres equals a threshold, as line segments on
 * the faces of a grid of cubes. Draw collects the sphere children, and TraceImplicitSurface drops
 * unusable ones and runs a Tracer on the rest. Run lays the grid over all spheres and must do so
 * before anything else; then, for each sphere, Seed looks for a cube the surface cuts and Trace
 * spreads from there to its neighbours. Contour passes each segment to a callback, which for
 * drawing is DrawSegment. All seeds share one map of visited cubes, so surfaces that merge are
 * traced once.
 */
#include "objects/deformers/implicit_surface_object.h"

#include <algorithm>
#include <cmath>

#include "objects/object_type_kit.h"
#include "objects/sphere_object.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kTypeName = 6353;
constexpr int32_t kSpheresTag = 5127;
constexpr int32_t kGridTag = 5128;
constexpr int32_t kStackTag = 5129;

// Corner c of a cube lies at the cube's indices plus these offsets.
constexpr int32_t kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The corners go round each face in order, so entries e and (e + 1) & 3 are always the ends of one
// cube edge. Contour relies on this.
constexpr int32_t kFaces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6},
                                  {4, 0, 3, 7}, {3, 2, 6, 7}, {0, 4, 5, 1}};
// Neighbours in tracing order: -x, +x, -y, +y, -z, +z.
constexpr int32_t kSteps[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// The inverse of kCorner: (1, 1, 0) gives 2. The table holds all eight combinations of 0 and 1, so
// the final return is not reached for such offsets.
int32_t CornerAt(int32_t a, int32_t b, int32_t c) {
  for (int32_t n = 0; n < 8; ++n) {
    if (kCorner[n][0] == a && kCorner[n][1] == b && kCorner[n][2] == c) return n;
  }
  return 0;
}

// A cube waiting on the stack, with values already computed so that the costly field sum is not
// repeated.
struct Cube {
  int32_t i = 0, j = 0, k = 0;
  // Step that led here (index into kSteps), -1 for none; with it the
  // neighbour's corner values.
  int32_t step = -1;
  // Its meaning depends on step: with a step these are the neighbour's corner values, while a
  // seed, with step -1, brings its own.
  float from[8] = {};
};

// Serves a single Run, which allocates the buffers that the destructor frees. The spheres are
// borrowed and must outlive the tracer.
class Tracer {
 public:
  Tracer(const ImplicitSphere* spheres, int32_t count, const SecondFFDData& data, ContourSink sink, void* context)
      : spheres_(spheres), count_(count), threshold_(data.threshold), res_(data.resolution), sink_(sink),
        context_(context) {}
  ~Tracer() {
    MemFreePtr(&visited_);
    MemFreePtr(&stack_);
  }

  // 0 when the grid is too large or memory runs out; 1 otherwise, also when there is nothing to
  // trace.
  int32_t Run();

 private:
  // Each sphere gives 5 at its centre, falling evenly to 0 at its radius; the sum is averaged and
  // the threshold taken off, so 0 is the surface and values above it are inside. One sphere of
  // radius 100 with threshold 1 has its surface at distance 80. Because of the average, a distant
  // second sphere halves the first one's share. Needs a count above 0, which Run ensures.
  float Field(const Vector& p) const {
    double sum = 0.0;
    for (int32_t s = 0; s < count_; ++s) {
      const double d = Vector::Length(Vector(p.x - spheres_[s].centre.x, p.y - spheres_[s].centre.y,
                                             p.z - spheres_[s].centre.z));
      sum += 5.0 * std::clamp(1.0 - d / spheres_[s].radius, 0.0, 1.0);
    }
    return float(sum / count_ - threshold_);
  }
  // Computed from the indices rather than added up step by step, so cubes that share a corner get
  // exactly the same position.
  Vector CornerPosition(int32_t i, int32_t j, int32_t k) const {
    return Vector(low_.x + i * cell_.x, low_.y + j * cell_.y, low_.z + k * cell_.z);
  }
  bool Inside(int32_t i, int32_t j, int32_t k) const {
    return i >= 0 && i < res_ && j >= 0 && j < res_ && k >= 0 && k < res_;
  }
  // x runs fastest: with a resolution of 10, cube (1, 2, 3) has flag 1 + 10 * (2 + 10 * 3) = 321.
  int64_t Flag(int32_t i, int32_t j, int32_t k) const { return i + int64_t(res_) * (j + int64_t(res_) * k); }
  // The eight corner values; those on the face shared with the cube it came
  // from are taken over.
  void Evaluate(const Cube& cube, float* values) const;
  // The surface passes through when some corners but not all are inside. A value of exactly 0
  // counts as inside.
  static bool Straddles(const float* values) {
    int32_t inside = 0;
    for (int32_t n = 0; n < 8; ++n) inside += values[n] >= 0.0f ? 1 : 0;
    return inside >= 1 && inside <= 7;
  }
  void Contour(const Cube& cube, const float* values) const;
  bool Seed(const ImplicitSphere& sphere, Cube* seed) const;
  void Trace(const Cube& seed);

  const ImplicitSphere* spheres_;
  int32_t count_;
  float threshold_;
  int32_t res_;
  ContourSink sink_;
  void* context_;
  Vector low_, cell_;
  // One byte per cube, set once the cube has been contoured; cubes the surface misses stay 0.
  uint8_t* visited_ = nullptr;
  Cube* stack_ = nullptr;
  int64_t stackSize_ = 0;
};

void Tracer::Evaluate(const Cube& cube, float* values) const {
  const int32_t* d = cube.step >= 0 ? kSteps[cube.step] : nullptr;
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t* o = kCorner[n];
    if (d) {
      // A corner on the shared face: the neighbour saw it at offset 1 - o where we step.
      const int32_t a = d[0] ? 0 : d[1] ? 1 : 2;
      const int32_t sign = d[a];
      // Stepping to +x, corner 0 here is corner 1 of the cube we came from and corner 3 is its
      // corner 2. Four of the eight values are reused this way, and the other four need the field.
      if ((sign > 0 && o[a] == 0) || (sign < 0 && o[a] == 1)) {
        int32_t q[3] = {o[0], o[1], o[2]};
        q[a] = 1 - o[a];
        values[n] = cube.from[CornerAt(q[0], q[1], q[2])];
        continue;
      }
    }
    values[n] = Field(CornerPosition(cube.i + o[0], cube.j + o[1], cube.k + o[2]));
  }
}

void Tracer::Contour(const Cube& cube, const float* values) const {
  for (const auto& face : kFaces) {
    Vector corners[4];
    float f[4];
    for (int32_t e = 0; e < 4; ++e) {
      const int32_t* o = kCorner[face[e]];
      corners[e] = CornerPosition(cube.i + o[0], cube.j + o[1], cube.k + o[2]);
      f[e] = values[face[e]];
    }
    Vector crossing[4];
    int32_t crossings = 0;
    for (int32_t e = 0; e < 4; ++e) {
      const int32_t n = (e + 1) & 3;
      // Multiplied in double, as the product of two tiny floats of opposite sign could underflow
      // to 0 and lose the crossing.
      if (!(double(f[e]) * f[n] < 0.0)) continue;
      // Linear interpolation to the zero: values 1 and -3 give t = 0.25. The signs differ, so the
      // divisor is not 0.
      const float t = f[e] / (f[e] - f[n]);
      crossing[crossings++] = Vector(corners[e].x + t * (corners[n].x - corners[e].x),
                                     corners[e].y + t * (corners[n].y - corners[e].y),
                                     corners[e].z + t * (corners[n].z - corners[e].z));
    }
    if (crossings == 2) {
      sink_(context_, crossing[0], crossing[1]);
    } else if (crossings == 4) {
      // Four crossings mean that opposite corners agree and adjacent ones differ, which allows two
      // pairings. The field at the middle of the face decides which diagonal pair is connected.
      const Vector centre((corners[0].x + corners[1].x + corners[2].x + corners[3].x) * 0.25f,
                          (corners[0].y + corners[1].y + corners[2].y + corners[3].y) * 0.25f,
                          (corners[0].z + corners[1].z + corners[2].z + corners[3].z) * 0.25f);
      // crossing 0 lies on a-b, 1 on b-c, 2 on c-d, 3 on d-a.
      if ((Field(centre) >= 0.0f) == (f[1] >= 0.0f)) {
        // The centre agrees with b and d, so the segments cut off c and a; in the other branch
        // they cut off b and d.
        sink_(context_, crossing[1], crossing[2]);
        sink_(context_, crossing[3], crossing[0]);
      } else {
        sink_(context_, crossing[0], crossing[1]);
        sink_(context_, crossing[2], crossing[3]);
      }
    }
  }
}

// Starts in the cube holding the sphere's centre and walks along +x until the surface cuts a cube.
// Gives false when the centre lies outside the grid, the walk leaves it, or the cube found was
// already traced from an earlier sphere.
bool Tracer::Seed(const ImplicitSphere& sphere, Cube* seed) const {
  const double fi = std::floor((double(sphere.centre.x) - low_.x) / cell_.x);
  const double fj = std::floor((double(sphere.centre.y) - low_.y) / cell_.y);
  const double fk = std::floor((double(sphere.centre.z) - low_.z) / cell_.z);
  // Every index is checked before the grid is touched.
  if (!(fi >= 0 && fi < res_ && fj >= 0 && fj < res_ && fk >= 0 && fk < res_)) return false;
  Cube cube;
  cube.i = int32_t(fi);
  cube.j = int32_t(fj);
  cube.k = int32_t(fk);
  float values[8];
  Evaluate(cube, values);
  while (!Straddles(values)) {
    if (++cube.i >= res_) return false;
    // The old values must be saved before Evaluate overwrites them, since step 1, the +x entry of
    // kSteps, makes it read the shared face from here.
    std::copy(values, values + 8, cube.from);
    cube.step = 1;
    Evaluate(cube, values);
  }
  if (visited_[Flag(cube.i, cube.j, cube.k)]) return false;
  std::copy(values, values + 8, cube.from);
  // Marks the values just stored as the cube's own, so Trace uses them directly.
  cube.step = -1;
  *seed = cube;
  return true;
}

void Tracer::Trace(const Cube& seed) {
  // An explicit stack: a surface can run through every cube of the grid, far
  // deeper than a drawing thread's stack would take as recursion.
  int64_t top = 0;
  stack_[top++] = seed;
  while (top > 0) {
    const Cube cube = stack_[--top];
    // Several neighbours can push the same cube before it is popped, so the check at pushing time
    // is not enough to contour it once.
    if (visited_[Flag(cube.i, cube.j, cube.k)]) continue;
    float values[8];
    if (cube.step < 0) {
      std::copy(cube.from, cube.from + 8, values);
    } else {
      Evaluate(cube, values);
    }
    // Such a cube ends the spread in this direction. It is not marked, so another neighbour may
    // push it again.
    if (!Straddles(values)) continue;
    Contour(cube, values);
    visited_[Flag(cube.i, cube.j, cube.k)] = 1;
    // Pushed in reverse so that -x is followed first.
    for (int32_t s = 5; s >= 0; --s) {
      Cube next;
      next.i = cube.i + kSteps[s][0];
      next.j = cube.j + kSteps[s][1];
      next.k = cube.k + kSteps[s][2];
      if (!Inside(next.i, next.j, next.k) || visited_[Flag(next.i, next.j, next.k)]) continue;
      if (top >= stackSize_) continue;
      next.step = s;
      std::copy(values, values + 8, next.from);
      stack_[top++] = next;
    }
  }
}

int32_t Tracer::Run() {
  if (count_ <= 0 || res_ <= 0) return 1;
  Vector high;
  for (int32_t s = 0; s < count_; ++s) {
    const Vector& c = spheres_[s].centre;
    const float r = spheres_[s].radius;
    const Vector a(c.x - r, c.y - r, c.z - r), b(c.x + r, c.y + r, c.z + r);
    // The first sphere sets the box and the later ones widen it.
    low_ = s ? Vector(std::min(low_.x, a.x), std::min(low_.y, a.y), std::min(low_.z, a.z)) : a;
    high = s ? Vector(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)) : b;
  }
  const Vector extent(high.x - low_.x, high.y - low_.y, high.z - low_.z);
  // Written as a negated test so that a NaN extent is turned away too. Large finite radii can
  // still overflow to infinity, hence the further checks.
  if (!(extent.x > 0 && extent.y > 0 && extent.z > 0) || !std::isfinite(extent.x) || !std::isfinite(extent.y) ||
      !std::isfinite(extent.z)) {
    return 1;
  }
  cell_ = Vector(extent.x / res_, extent.y / res_, extent.z / res_);
  const int64_t cells = int64_t(res_) * res_ * res_;
  // Keeps 6 * cells + 1 within 32 bits for the allocation below; the largest resolution let
  // through is 645.
  if (cells > INT32_MAX / 8) return 0;
  visited_ = static_cast<uint8_t*>(MemAllocArray(int32_t(cells), 1, kGridTag));
  // Every straddling cube pushes at most six neighbours once.
  stackSize_ = 6 * cells + 1;
  stack_ = static_cast<Cube*>(MemAllocArray(int32_t(stackSize_), int32_t(sizeof(Cube)), kStackTag));
  if (!visited_ || !stack_) return 0;
  // Seed and Trace read the flags before setting them, so they must start at 0.
  std::fill(visited_, visited_ + cells, uint8_t(0));
  for (int32_t s = 0; s < count_; ++s) {
    Cube seed;
    if (Seed(spheres_[s], &seed)) Trace(seed);
  }
  return 1;
}

struct DrawContext {
  ViewDraw* view;
  Matrix m;
};

// Segments arrive in the coordinates of the sphere centres; the matrix takes them to what the view
// draws in.
void DrawSegment(void* context, const Vector& a, const Vector& b) {
  auto* draw = static_cast<DrawContext*>(context);
  draw->view->DrawLine(MapPoint(draw->m, a), MapPoint(draw->m, b));
}

}  // namespace

int32_t TraceImplicitSurface(const ImplicitSphere* spheres, int32_t count, const SecondFFDData& data,
                             ContourSink sink, void* context) {
  if (!spheres || count <= 0 || !sink) return 1;
  ImplicitSphere* usable =
      static_cast<ImplicitSphere*>(MemAllocArray(count, int32_t(sizeof(ImplicitSphere)), kSpheresTag));
  if (!usable) return 0;
  int32_t n = 0;
  for (int32_t s = 0; s < count; ++s) {
    const ImplicitSphere& sphere = spheres[s];
    // A radius of 0 or below divides by zero and turns the box inside out.
    if (!(std::isfinite(sphere.radius) && sphere.radius > 0.0f) || !std::isfinite(sphere.centre.x) ||
        !std::isfinite(sphere.centre.y) || !std::isfinite(sphere.centre.z)) {
      continue;
    }
    // Packs the usable spheres to the front. If one of three is dropped, n is 2 and the field
    // averages over two.
    usable[n++] = sphere;
  }
  int32_t ok = 1;
  {
    // The inner block destroys the tracer, which points into the sphere array, before that array
    // is freed.
    Tracer tracer(usable, n, data, sink, context);
    ok = tracer.Run();
  }
  MemFreePtr(&usable);
  return ok;
}

void SecondFFDObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t SecondFFDObject::GetType() {
  return OBJECT_SECOND_FFD;
}

void SecondFFDObject::GetTypeName(char* buffer) {
  LoadResString(kTypeName, buffer);
}

void SecondFFDObject::CopyData(SceneObject* destination, RemapTable*) {
  if (destination && destination->GetType() == OBJECT_SECOND_FFD) {
    static_cast<SecondFFDObject*>(destination)->data = data;
  }
}

void* SecondFFDObject::GetData() {
  return &data;
}

// Has to change together with ReadData: nothing is written, so nothing may be read from the
// stream.
void SecondFFDObject::WriteData(DataStream*, RemapTable*) {}

int32_t SecondFFDObject::ReadData(DataStream*, int32_t, RemapTable*) {
  return 1;
}

void SecondFFDObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 460, 0);
}

int32_t SecondFFDObject::Draw(ViewDraw* view, SceneObject*, const DisplayInfo*, const Matrix& m, Material* material,
                              DeformerList*) {
  // 0 without a document; past this point the answer is 1 even when there are no spheres or memory
  // runs out.
  if (!GetDocument()) return 0;
  view->SetColor(view->GetObjectColor(this, material));
  int32_t count = 0;
  // A first pass over the direct children sizes the array; deeper descendants are not looked at.
  for (SceneObject* child = GetDown(); child; child = child->GetNext()) count += child->GetType() == OBJECT_SPHERE;
  if (count == 0) return 1;
  ImplicitSphere* spheres =
      static_cast<ImplicitSphere*>(MemAllocArray(count, int32_t(sizeof(ImplicitSphere)), kSpheresTag));
  if (!spheres) return 1;
  int32_t n = 0;
  for (SceneObject* child = GetDown(); child && n < count; child = child->GetNext()) {
    if (child->GetType() != OBJECT_SPHERE) continue;
    // Position and radius are all that is taken; a child's rotation or scale does not shape the
    // surface.
    spheres[n].centre = child->GetPosition();
    spheres[n].radius = static_cast<SphereObject*>(child)->data.radius;
    ++n;
  }
  DrawContext context{view, m};
  TraceImplicitSurface(spheres, n, data, &DrawSegment, &context);
  MemFreePtr(&spheres);
  return 1;
}

int32_t SecondFFDObject::Edit(DialogWindow*) {
  return 1;
}

int32_t SecondFFDObject::HitTest(int32_t, int32_t, const Matrix&, ViewDraw*) {
  return 0;
}

}  // namespace vorlan
