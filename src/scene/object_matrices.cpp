#include "scene/object_matrices.h"

#include "scene/tags/texture_tag_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/math/rotation.h"
#include "scene/residual_fit.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Half sizes below this count as 1, so a flat box still maps the unit cube.
constexpr float kFlatBox = 0.001f;

Matrix& ScaleAxes(Matrix& m, const Vector& s) {
  m.v1.Scale(s.x);
  m.v2.Scale(s.y);
  m.v3.Scale(s.z);
  return m;
}

// Rounding of a turn's axes through angles and back, not a shear or mirror.
bool NearIdentity(const Matrix& m) {
  // A few units in the last place of 1; a real shear or scale of axes up to 3
  // long must survive the round trip within 1e-5.
  constexpr float kRounding = 2e-6f;
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  for (int32_t i = 0; i < 3; ++i) {
    const Vector& a = *axes[i];
    const float c[3] = {a.x, a.y, a.z};
    for (int32_t j = 0; j < 3; ++j) {
      if (!(std::fabs(c[j] - (i == j ? 1.0f : 0.0f)) <= kRounding)) return false;
    }
  }
  return true;
}

bool SameWithinRounding(const Vector& a, const Vector& b) {
  constexpr float kRounding = 1e-5f;
  const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
  for (int32_t i = 0; i < 3; ++i) {
    if (!(std::fabs(x[i] - y[i]) <= kRounding * std::fabs(y[i]))) return false;
  }
  return true;
}

// Orthonormal and not mirrored, within rounding: what a rotation expresses.
bool IsProperTurn(const Matrix& m) {
  constexpr float kRounding = 1e-4f;
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = i; j < 3; ++j) {
      const float expected = i == j ? 1.0f : 0.0f;
      if (!(std::fabs(VectorDot(*axes[i], *axes[j]) - expected) <= kRounding)) return false;
    }
  }
  Vector cross;
  VectorCross(cross, m.v1, m.v2);
  return VectorDot(cross, m.v3) > 0.0f;
}

}  // namespace

Matrix& SceneObject::GetLocalMatrix(Matrix& out) const {
  MatrixMul(out, rotationMatrix_, axisResidual_);
  ScaleAxes(out, scale_);
  out.offset = position_;
  return out;
}

Matrix& SceneObject::GetLocalMatrixUnscaled(Matrix& out) const {
  out = rotationMatrix_;
  out.offset = position_;
  return out;
}

Matrix& SceneObject::GetGlobalMatrix(Matrix& out) const {
  GetLocalMatrix(out);
  Matrix local;
  for (const SceneObject* parent = GetUp(); parent; parent = parent->GetUp()) {
    MatrixMul(out, parent->GetLocalMatrix(local), out);
  }
  return out;
}

Matrix SceneObject::ResidualAgainstRotation(const Matrix& m) const {
  Matrix normalised;
  Vector::Normalized(normalised.v1, m.v1);
  Vector::Normalized(normalised.v2, m.v2);
  Vector::Normalized(normalised.v3, m.v3);
  // A vanished axis keeps the rotation's, so a later non-zero scale restores it.
  if (Vector::Length(m.v1) == 0.0f) normalised.v1 = rotationMatrix_.v1;
  if (Vector::Length(m.v2) == 0.0f) normalised.v2 = rotationMatrix_.v2;
  if (Vector::Length(m.v3) == 0.0f) normalised.v3 = rotationMatrix_.v3;
  Matrix inverse, residual;
  MatrixInvert(inverse, rotationMatrix_);
  MatrixMul(residual, inverse, normalised);
  residual.offset = Vector();
  return residual;
}

void SceneObject::SetMl(const Matrix& m) {
  if (IsProtected()) return;
  position_ = m.offset;
  scale_ = Vector(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
  if (scale_.x == 0.0f && scale_.y == 0.0f && scale_.z == 0.0f) {
    rotation_ = Vector();
    rotationMatrix_.SetIdentity();
    axisResidual_.SetIdentity();
    return;
  }
  Matrix normalised;
  Vector::Normalized(normalised.v1, m.v1);
  Vector::Normalized(normalised.v2, m.v2);
  Vector::Normalized(normalised.v3, m.v3);
  Vector angles;
  MatrixToHpb(angles, normalised);
  const Vector current = rotation_;
  HpbNearest(rotation_, current, angles);
  HpbToMatrix(rotationMatrix_, rotation_.x, rotation_.y, rotation_.z);
  axisResidual_ = ResidualAgainstRotation(m);
  if (!NearIdentity(axisResidual_) && IsProperTurn(axisResidual_)) {
    // A turn the angles missed belongs in them: left in the residual, it would
    // ride along under every later rotation, and a file read back takes it
    // into the angles, where a track's next rotation drops it. Found again by
    // arc tangents, in float so that saved angles stay as they were.
    Vector turn;
    AxesToHpbPrecise(turn, &normalised.v1, nullptr, normalised.v3, 0.00001f);
    HpbNearest(rotation_, current, turn);
    HpbToMatrix(rotationMatrix_, rotation_.x, rotation_.y, rotation_.z);
    axisResidual_ = ResidualAgainstRotation(m);
  }
  // A plain turn leaves only rounding here. Kept, it would make the matrix
  // differ from the one its angles give, by a unit in the last place that a
  // track setting the same angles after a reload turns into a changed file.
  if (NearIdentity(axisResidual_)) axisResidual_.SetIdentity();
}

void SceneObject::SetMlKeepingRotation(const Matrix& m) {
  if (IsProtected()) return;
  const Matrix residual = ResidualAgainstRotation(m);
  if (IsProperTurn(residual)) {
    SetMl(m);
    return;
  }
  position_ = m.offset;
  // A scale that the axes' lengths give within rounding stays as it is: the
  // residual takes up the rounding.
  const Vector lengths(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
  if (!SameWithinRounding(lengths, scale_)) scale_ = lengths;
  axisResidual_ = residual;
  // Refined until the product gives the matrix's own bits back, so that saving
  // what was read writes the same file.
  Vector* axes[3] = {&axisResidual_.v1, &axisResidual_.v2, &axisResidual_.v3};
  const Vector* wanted[3] = {&m.v1, &m.v2, &m.v3};
  const float scale[3] = {scale_.x, scale_.y, scale_.z};
  for (int32_t i = 0; i < 3; ++i) {
    if (scale[i] != 0.0f) FitResidualAxis(rotationMatrix_, scale[i], *wanted[i], *axes[i]);
  }
}

void SceneObject::SetMg(const Matrix& m) {
  const SceneObject* parent = GetUp();
  if (!parent) {
    SetMl(m);
    return;
  }
  Matrix local;
  parent->GetGlobalMatrix(local);
  MatrixInvert(local, local);
  SetMl(MatrixMul(local, local, m));
}

int32_t SceneObject::GetBoxMatrix(int32_t withChildren, Matrix& m) {
  Matrix global;
  GetGlobalMatrix(global);
  m = global;
  Matrix inverse;
  MatrixInvert(inverse, global);
  Vector low(FLT_MAX, FLT_MAX, FLT_MAX);
  Vector high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  bool any = false;
  // Grows the box by the points of one object, taken into this object's frame.
  auto grow = [&](const SceneObject* object) {
    const Vector* points = object->GetPoints();
    const int32_t count = object->GetPointCount();
    if (!points) return;
    Matrix toFrame;
    object->GetGlobalMatrix(toFrame);
    MatrixMul(toFrame, inverse, toFrame);
    for (int32_t i = 0; i < count; ++i) {
      Vector p;
      Vector::MulMatrixTo(p, points[i], toFrame);
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
      any = true;
    }
  };
  grow(this);
  if (withChildren && GetDown()) {
    // Depth-first over the subtree without recursion.
    const SceneObject* node = GetDown();
    while (node && node != this) {
      grow(node);
      if (node->GetDown()) {
        node = node->GetDown();
        continue;
      }
      while (node != this && !node->GetNext()) node = node->GetUp();
      if (node != this) node = node->GetNext();
    }
  }
  if (!any) return 0;
  Vector centre, half;
  VectorAdd(centre, low, high);
  centre.Scale(0.5f);
  VectorSub(half, high, centre);
  if (half.x < kFlatBox) half.x = 1.0f;
  if (half.y < kFlatBox) half.y = 1.0f;
  if (half.z < kFlatBox) half.z = 1.0f;
  Vector::MulMatrixTo(m.offset, centre, global);
  ScaleAxes(m, half);
  return 1;
}

void ApplyMatrixToPoints(SceneObject* object, const Matrix& m, int32_t recurse) {
  if (!object) return;
  object->ApplyTransform(object, m, 0, 0, 5);
  if (!recurse) return;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    ApplyMatrixToPoints(child, m, 1);
  }
}

void TransformObjectTree(SceneObject* object, const Matrix& m, int32_t withSiblings) {
  Matrix inverse;
  MatrixInvert(inverse, m);
  for (; object; object = withSiblings ? object->GetNext() : nullptr) {
    Matrix local;
    object->GetLocalMatrixUnscaled(local);
    Vector position, v1, v2, v3, angles;
    Vector::MulMatrixTo(position, local.offset, inverse);
    Vector::MulMatrixDirection(v1, local.v1, inverse);
    Vector::MulMatrixDirection(v2, local.v2, inverse);
    Vector::MulMatrixDirection(v3, local.v3, inverse);
    AxesToHpb(angles, v1.x, v1.y, v1.z, v2.x, v2.y, v2.z, v3.x, v3.y, v3.z);
    object->SetPosition(position.x, position.y, position.z);
    object->SetScale(1.0f, 1.0f, 1.0f);
    object->SetRotation(angles.x, angles.y, angles.z);

    Matrix global, toLocal;
    object->GetGlobalMatrix(global);
    MatrixInvert(toLocal, global);
    ApplyMatrixToPoints(object, toLocal, 0);
    // The first texture was placed in world coordinates too.
    if (auto* texture = static_cast<TextureTagData*>(object->GetTextureTagData(0))) {
      Vector texturePosition, t1, t2, t3, textureAngles;
      Vector::MulMatrixTo(texturePosition, texture->position, toLocal);
      const Matrix& r = texture->rotationMatrix;
      Vector::MulMatrixDirection(t1, r.v1, toLocal);
      Vector::MulMatrixDirection(t2, r.v2, toLocal);
      Vector::MulMatrixDirection(t3, r.v3, toLocal);
      AxesToHpb(textureAngles, t1.x, t1.y, t1.z, t2.x, t2.y, t2.z, t3.x, t3.y, t3.z);
      texture->position = texturePosition;
      texture->SetRotation(textureAngles.x, textureAngles.y, textureAngles.z);
    }
    TransformObjectTree(object->GetDown(), global, 1);
  }
}

}  // namespace vorlan
