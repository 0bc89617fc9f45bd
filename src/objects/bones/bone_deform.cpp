/*
 * Bends points with a hierarchy of bones in two stages. ComputeBoneMatrices walks the object tree
 * and stores in each active bone its rest frame, its present frame and the change between them.
 * DeformPointsByBones then copies that state, weighs the bones for a point by its distance to
 * their rest segments, and moves the point by each moved bone's share. The matrices must therefore
 * be up to date before points are deformed. InstallBoneHooks connects the second stage to the
 * deformer list.
 */
#include "objects/bones/bone_deform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "objects/bones/bone_object.h"
#include "platform/math/rotation.h"
#include "platform/os/thread.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr float kMinRotation = 0.0010471975511965976f;  // 0.06 degrees
// Compared with a squared distance, so it stands for about 0.03 units.
constexpr float kOnSegment = 0.001f;
constexpr float kNoAxis = 1e-5f;
constexpr float kOnSegmentWeight = 1e20f;

BoneObject* AsActiveBone(SceneObject* object) {
  if (!object || object->GetType() != OBJECT_BONE || !object->GetTag(TAG_ACTIVATION)) return nullptr;
  return dynamic_cast<BoneObject*>(object);
}

Matrix Mul(const Matrix& a, const Matrix& b) {
  Matrix out;
  MatrixMul(out, a, b);
  return out;
}

Matrix Inverse(const Matrix& m) {
  Matrix out;
  MatrixInvert(out, m);
  return out;
}

Vector Apply(const Matrix& m, const Vector& p) {
  Vector out;
  MatrixMulVector(out, m, p);
  return out;
}

Vector Normal(const Vector& v) {
  Vector out;
  Vector::Normalized(out, v);
  return out;
}

Vector Cross(const Vector& a, const Vector& b) {
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A fixed scale of 0 gives 0 and avoids the division. Only the present scale's sign survives: 3
// over -2 is 1.5.
float Ratio(float current, float fixed) {
  const float f = std::fabs(fixed);
  return f == 0.0f ? 0.0f : current / f;
}

// An infinite strength (typed in, or scaled by a long bone) pulls as hard as the
// largest finite one; a NaN does not pull. Either would make every share NaN.
float FiniteFactor(float factor) {
  if (std::isnan(factor)) return 0.0f;
  constexpr float kLargest = std::numeric_limits<float>::max();
  return std::clamp(factor, -kLargest, kLargest);
}

Matrix LocalMatrixOf(SceneObject* object) {
  Matrix m;
  object->GetCacheOrSelf()->GetLocalMatrix(m);
  return m;
}

// The bone's derived state from its fixed and present placement; the rest
// matrix it hands to its children.
Matrix UpdateBone(BoneObject* bone, SceneObject* parentBone, const Matrix& a, const Matrix& b) {
  BoneInfo& bi = bone->info;
  BoneObject* parent = parentBone ? dynamic_cast<BoneObject*>(parentBone) : nullptr;
  bi.parent = parent ? &parent->info : nullptr;
  SceneObject* present = bone->GetCacheOrSelf();
  Matrix fl, cl;
  HpbToMatrix(fl, bi.rot_fix.x, bi.rot_fix.y, bi.rot_fix.z);
  fl.offset = bi.pos_fix;
  const Vector& rotation = present->GetRotation();
  HpbToMatrix(cl, rotation.x, rotation.y, rotation.z);
  cl.offset = present->GetPosition();

  // Neither matrix holds scale yet, so this is the pure turn and shift away from the rest
  // placement, the identity for an unmoved bone. Scale travels separately in scaleChange.
  bi.changeMatrix = Mul(Inverse(fl), cl);
  bi.translation = bi.changeMatrix.offset;
  const Vector& scale = present->GetScale();
  bi.scaleChange = Vector(Ratio(scale.x, bi.scal_fix.x), Ratio(scale.y, bi.scal_fix.y), Ratio(scale.z, bi.scal_fix.z));
  float angle = 0.0f;
  Vector axis;
  MatrixToAxisAngle(bi.changeMatrix, axis, angle);
  // A half turn leaves no axis to find; in floats its axis terms are rounding
  // noise rather than exact zeros, so they count as none.
  const Matrix& d = bi.changeMatrix;
  if (Vector::Length(Vector(d.v2.z - d.v3.y, d.v3.x - d.v1.z, d.v1.y - d.v2.x)) < kNoAxis) angle = 0.0f;
  // The sign belongs to the turn in MoveByBone, which takes the first axis towards the third for a
  // positive angle; change both or neither.
  bi.angle = -angle;
  bi.axis = Normal(axis);

  // The fixed scale goes in only now, for fixedMatrix and the children's rest frames; any earlier
  // it would leak into changeMatrix.
  fl.v1 = Vector(fl.v1.x * bi.scal_fix.x, fl.v1.y * bi.scal_fix.x, fl.v1.z * bi.scal_fix.x);
  fl.v2 = Vector(fl.v2.x * bi.scal_fix.y, fl.v2.y * bi.scal_fix.y, fl.v2.z * bi.scal_fix.y);
  fl.v3 = Vector(fl.v3.x * bi.scal_fix.z, fl.v3.y * bi.scal_fix.z, fl.v3.z * bi.scal_fix.z);

  const Vector& s = bi.scaleChange;
  const Vector& t = bi.translation;
  bi.scaled = std::fabs(std::fabs(s.x) - 1.0f) + std::fabs(std::fabs(s.y) - 1.0f) + std::fabs(std::fabs(s.z) - 1.0f) >
                      0.001f
                  ? 1
                  : 0;
  bi.translated = std::fabs(t.x) + std::fabs(t.y) + std::fabs(t.z) > 0.001f ? 1 : 0;
  bi.rotated = std::fabs(bi.angle) > kMinRotation ? 1 : 0;
  bi.moved = bi.scaled || bi.translated || bi.rotated ? 1 : 0;

  bi.currentMatrix = Mul(a, cl);
  bi.fixedMatrix = Mul(b, fl);
  if (bi.limit_range) {
    // Sets up a ramp over the squared distance, 1 at the inner radius and 0 at the outer. Radii 10
    // and 20 give span 300, slope -1/300 and offset 4/3: at 100 the ramp is 1, at 400 it is 0.
    const float r0 = std::min(bi.min, bi.max);
    float r1 = std::max(bi.min, bi.max);
    if (r1 - r0 < 0.001f) r1 *= 1.001f;
    bi.innerSquared = r0 * r0;
    bi.outerSquared = r1 * r1;
    const float span = bi.outerSquared - bi.innerSquared;
    bi.slope = -1.0f / span;
    bi.offset = bi.outerSquared / span;
  }
  // With scale_strength a bone of length 100 keeps its strength and one of length 50 has half of
  // it.
  bi.factor = FiniteFactor(bi.scale_strength ? bi.strength * bi.bonelen * 0.01f : bi.strength);
  return bi.fixedMatrix;
}

// The per-object frames of a working copy.
void PrepareCopy(BoneInfo& w, const Matrix& gi) {
  w.restInverse = Inverse(Mul(gi, w.fixedMatrix));
  w.currentFrame = Mul(gi, w.currentMatrix);
  w.currentFrameInverse = Inverse(w.currentFrame);
  w.gate = 0.0f;
  w.weight = 0.0;
  if (!w.moved) return;
  const Vector& u = w.axis;
  // Builds a frame whose second axis is the rotation axis, so the turn becomes a plane rotation.
  // An axis along z makes this cross product vanish; the x axis then serves as the helper.
  Vector first = Normal(Cross(u, Vector(0.0f, 0.0f, 1.0f))), third;
  if (first.x != 0.0f || first.y != 0.0f || first.z != 0.0f) {
    third = Normal(Cross(first, u));
  } else {
    third = Normal(Cross(Vector(1.0f, 0.0f, 0.0f), u));
    first = Normal(Cross(u, third));
  }
  const Matrix frame(Vector(), first, u, third);
  Matrix scaling;
  MatrixScaling(scaling, w.scaleChange);
  const Matrix scaled = Mul(w.currentFrame, scaling);
  w.rotationFrame = Mul(scaled, frame);
  w.rotationFrameInverse = Inverse(w.rotationFrame);
  Matrix axes = scaled;
  // Without the offset the translation is turned and scaled as a direction, not shifted as a
  // point.
  axes.offset = Vector();
  w.translationInObject = Apply(axes, w.translation);
}

// Takes the squared distance: at distance 2, d2 = 4 gives 0.5 for R1, 0.25 for R2 and 0.0625 for
// R4. The caller keeps d2 near 0 away.
float DistanceWeight(int32_t function, float d2) {
  switch (function) {
    case BONE_FUNCTION_R1: return 1.0f / std::sqrt(d2);
    case BONE_FUNCTION_R2: return 1.0f / d2;
    case BONE_FUNCTION_R4: return 1.0f / (d2 * d2);
    case BONE_FUNCTION_R6: return 1.0f / (d2 * d2 * d2);
    case BONE_FUNCTION_R8: return 1.0f / (d2 * d2 * d2 * d2);
    case BONE_FUNCTION_R10: return 1.0f / (d2 * d2 * d2 * d2 * d2);
    default: return 1.0f;
  }
}

// Squared distance of a rest-frame point to the segment 0 .. length on z.
float SegmentDistanceSquared(const Vector& q, float length) {
  float d2 = q.x * q.x + q.y * q.y;
  if (q.z >= length) d2 += (q.z - length) * (q.z - length);
  if (q.z <= 0.0f) d2 += q.z * q.z;
  return d2;
}

// Smooths the ramp. Halfway, g = 0.5 gives about 0.53; at g = 1 the curve reaches about 1.0003 and
// so joins the constant 1 almost without a step.
float Gate(const BoneInfo& w, float d2) {
  const float g = std::max(w.slope * d2 + w.offset, 0.0f);
  return g > 1.0f ? 1.0f : 1.067f - 1.067f * std::exp(-2.773f * g * g);
}

// Applies the share m of the bone's change in the order scale, turn, shift; rotationFrame and
// translationInObject already contain the scale, so the order is fixed. With m = 0.25 a scale of 2
// stretches by 1.25.
Vector MoveByBone(const BoneInfo& w, Vector p, float m) {
  if (w.scaled) {
    Vector q = Apply(w.currentFrameInverse, p);
    q = Vector((1.0f - m) * q.x + m * w.scaleChange.x * q.x, (1.0f - m) * q.y + m * w.scaleChange.y * q.y,
               (1.0f - m) * q.z + m * w.scaleChange.z * q.z);
    p = Apply(w.currentFrame, q);
  }
  if (w.rotated) {
    const Vector q = Apply(w.rotationFrameInverse, p);
    const float phi = m * w.angle, c = std::cos(phi), s = std::sin(phi);
    p = Apply(w.rotationFrame, Vector(q.x * c - q.z * s, q.y, q.x * s + q.z * c));
  }
  if (w.translated) {
    p = Vector(p.x + m * w.translationInObject.x, p.y + m * w.translationInObject.y,
               p.z + m * w.translationInObject.z);
  }
  return p;
}

void DeformHook(DeformerList* list, Vector* points, int32_t count, const Matrix&, const Matrix& inverse) {
  DeformPointsByBones(list, points, count, inverse, nullptr);
}

}  // namespace

// a carries the present placement down the tree and b the rest placement. A bone is updated before
// its subtree, which needs its rest matrix. Plain objects pass the nearest active bone above them
// on as the parent.
void ComputeBoneMatrices(SceneObject* first, SceneObject* parentBone, const Matrix& a, const Matrix& b) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    BoneObject* bone = AsActiveBone(o);
    const Matrix rest = bone ? UpdateBone(bone, parentBone, a, b) : Mul(b, LocalMatrixOf(o));
    Matrix local;
    o->GetLocalMatrix(local);
    ComputeBoneMatrices(o->GetDown(), bone ? bone : parentBone, Mul(a, local), rest);
  }
}

void UpdateDocumentBones(Document* document) {
  if (document) ComputeBoneMatrices(document->GetFirstObject(), nullptr, Matrix(), Matrix());
}

void DeformPointsByBones(DeformerList* list, Vector* points, int32_t count, Matrix gi, Thread* breaker) {
  const int32_t n = list ? list->GetBoneCount() : 0;
  if (n <= 0 || !points || count <= 0) return;
  std::unique_ptr<BoneInfo[]> work(new (std::nothrow) BoneInfo[size_t(n)]);
  std::unique_ptr<BoneInfo*[]> originals(new (std::nothrow) BoneInfo*[size_t(n)]);
  if (!work || !originals) return;
  // Only bones take part; a parent comes earlier in the list than its children.
  int32_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    auto* bone = dynamic_cast<BoneObject*>(list->GetBone(i));
    if (!bone) continue;
    BoneInfo& w = work[used];
    w = bone->info;
    // The copied pointer leads to the scene's bone, whose weights must not be touched; it is
    // redirected to the parent's working copy, or stays null when the parent is not in the list.
    w.parent = nullptr;
    for (int32_t j = 0; j < used && bone->info.parent; ++j) {
      if (originals[j] == bone->info.parent) w.parent = &work[j];
    }
    originals[used++] = &bone->info;
    PrepareCopy(w, gi);
  }
  if (used == 0) return;
  const int32_t function = work[0].function;

  for (int32_t pi = 0; pi < count; ++pi) {
    // In double: a finite factor times a near point's distance weight can pass the float range.
    double total = 0.0;
    // Backwards, so that children have added their weight and gate to a parent before the parent
    // is handled.
    for (int32_t i = used - 1; i >= 0; --i) {
      // Tested for each point; a break leaves earlier points moved and this and later ones
      // unmoved.
      if ((i == 100 || i == 0) && breaker && breaker->TestBreak()) return;
      BoneInfo& w = work[i];
      const Vector q = Apply(w.restInverse, points[pi]);
      const float d2 = SegmentDistanceSquared(q, w.bonelen);
      w.gate = w.limit_range ? std::max(w.gate, Gate(w, d2)) : 1.0f;
      const double weight = d2 >= kOnSegment ? double(DistanceWeight(function, d2)) * w.factor : kOnSegmentWeight;
      w.weight += weight;
      // Only own weights enter the total, while a parent's weight includes its descendants. With
      // own weights of 1 for the parent and 3 for the child, the total is 4: the parent's share is
      // 1, the child's 0.75.
      total += weight;
      if (w.parent) {
        w.parent->weight += w.weight;
        w.parent->gate = std::max(w.parent->gate, w.gate);
      }
    }
    Vector p = points[pi];
    // Parents move the point first, because a child's present frame already contains its parents'
    // movement.
    for (int32_t i = 0; i < used; ++i) {
      BoneInfo& w = work[i];
      // A total of 0 (every strength 0) leaves the point where it is.
      if (w.moved && w.gate > 0.001f && total != 0.0) p = MoveByBone(w, p, float(w.gate * w.weight / total));
      // Cleared for unmoved bones too, since weights and gates would otherwise run on into the
      // next point.
      w.gate = 0.0f;
      w.weight = 0.0;
    }
    points[pi] = p;
  }
}

void InstallBoneHooks() {
  SetBoneDeformHook(&DeformHook);
}

}  // namespace vorlan
