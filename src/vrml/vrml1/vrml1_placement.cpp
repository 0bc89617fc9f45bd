// The current transformation of the VRML 1 reader and the placing of new
// objects: a rotation with scale becomes the object's placement, anything else
// (shear, mirroring) is baked into the points.
#include <algorithm>
#include <cmath>

#include "filters/kit/frame_rules.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/sphere_object.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "vrml/vrml1/vrml1_reader.h"

namespace vorlan {

namespace {

// The volume the axes span over the product of their lengths: 1 for
// orthogonal axes, 0 for flat ones, negative for mirrored ones. An axis
// shorter than float noise of the others is a lost one: its direction is
// that noise (a matrix of ours undoing the frame under a flattened holder
// leaves one), and so would be its share of the volume.
float ShareOfVolume(const Matrix& m) {
  Vector cross;
  const float a = Vector::Length(m.v1), b = Vector::Length(m.v2), c = Vector::Length(m.v3);
  if (std::min({a, b, c}) <= float(kFlatFrame) * std::max({a, b, c})) return 0.0f;
  const float lengths = a * b * c;
  return lengths > 0.0f ? VectorDot(VectorCross(cross, m.v1, m.v2), m.v3) / lengths : 0.0f;
}

// Frames of our own writer spanning less are nearly flat: kept whole, their
// rounding would fill the next sibling's matrix with huge numbers.
constexpr float kOwnFrameVolume = 0.1f;

}  // namespace

Vector& Vrml1Reader::ScaleVector(Vector& v) const {
  const float f = settings_->vrml1.factor;
  v = Vector(v.x * f, v.y * f, v.z * f);
  return v;
}

float Vrml1Reader::ScaleReal(float value) const {
  return value * settings_->vrml1.factor;
}

void Vrml1Reader::ApplyTranslation(float x, float y, float z) {
  Vector offset(x, y, z);
  Matrix t;
  MatrixTranslation(t, ScaleVector(offset));
  MatrixMul(current_, current_, t);
}

Matrix& Vrml1Reader::AxisAngleMatrix(Matrix& out, float x, float y, float z, float angle) {
  if (std::fabs(x) + std::fabs(y) + std::fabs(z) == 0.0f || angle == 0.0f) {
    out = Matrix();
    return out;
  }
  return AxisAngleToMatrix(out, x, y, -z, angle);
}

void Vrml1Reader::ApplyRotation(float x, float y, float z, float angle) {
  Matrix r;
  MatrixMul(current_, current_, AxisAngleMatrix(r, x, y, z, angle));
}

void Vrml1Reader::ApplyScale(float x, float y, float z) {
  Matrix s;
  MatrixMul(current_, current_, MatrixScaling(s, Vector(x, y, z)));
}

Matrix Vrml1Reader::SeenFrom(const Matrix& frame, const Matrix& m) {
  const AxesInverse inverse(frame);
  if (!inverse.Valid()) return m;
  return Matrix(inverse.Into(double(m.offset.x) - frame.offset.x, double(m.offset.y) - frame.offset.y,
                             double(m.offset.z) - frame.offset.z),
                inverse.Into(m.v1.x, m.v1.y, m.v1.z), inverse.Into(m.v2.x, m.v2.y, m.v2.z),
                inverse.Into(m.v3.x, m.v3.y, m.v3.z));
}

Vector& Vrml1Reader::AxisLengths(Vector& out, const Matrix& m) {
  out = Vector(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
  return out;
}

SceneObject* Vrml1Reader::BakeTransform(SceneObject* first, const Matrix& b) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_SPHERE) {
      // A sphere cannot carry a shear: it becomes a polygon sphere in its place.
      auto* data = static_cast<const SphereData*>(object->GetData());
      const float radius = data ? data->radius : 1.0f;
      SceneObject* polygon =
          MakeSphereObject(object->GetName(), radius, 0, settings_->vrml1.spheres);
      if (!polygon) continue;
      Matrix local;
      polygon->SetMl(object->GetLocalMatrix(local));
      polygon->InsertAfter(object);
      if (SceneObject* child = object->GetDown()) {
        child->Unlink();
        child->InsertUnder(polygon);
      }
      if (object == first) first = polygon;
      object->Unlink();
      object->Delete(1);
      object = polygon;
    }
    if (object->GetType() != OBJECT_POLYGON) continue;
    Matrix local, full;
    object->GetLocalMatrix(local);
    MatrixMul(full, b, local);
    object->SetMl(Matrix());
    Vector* points = object->GetPoints();
    for (int32_t i = 0; points && i < object->GetPointCount(); ++i)
      MatrixMulVector(points[i], full, points[i]);
    object->Update();
    BakeTransform(object->GetDown(), full);
  }
  return first;
}

void Vrml1Reader::TransformPoints(SceneObject* first, const Matrix& m) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_POLYGON) {
      Vector* points = object->GetPoints();
      for (int32_t i = 0; points && i < object->GetPointCount(); ++i) MatrixMulVector(points[i], m, points[i]);
      object->Update();
    }
    TransformPoints(object->GetDown(), m);
  }
}

void Vrml1Reader::KeepFileMatrix(SceneObject* object, const Matrix& m) {
  Matrix placed;
  object->GetLocalMatrix(placed);
  if (!MatrixSameBits(placed, m)) object->SetMlKeepingRotation(m);
}

void Vrml1Reader::PlaceAtFrame(SceneObject* object, const Matrix& m) {
  Vector lengths;
  if (!(AxisLengths(lengths, m).x > 0.0f && lengths.y > 0.0f && lengths.z > 0.0f)) {
    object->SetMl(m);
    return;
  }
  // Angles taken from the axes alone (SetMl) pick the bank's sign by the
  // upward parts of the first two axes, which near straight up or down are
  // rounding; a frame leaning by its rounded numbers then keeps the wrong
  // turn beside them, and a camera's angles (all the renderer turns it by)
  // roll the picture.
  const Vector angles = FrameToHpb(m);
  object->SetPosition(m.offset.x, m.offset.y, m.offset.z);
  object->SetRotation(angles.x, angles.y, angles.z);
  object->SetScale(lengths.x, lengths.y, lengths.z);
  KeepFileMatrix(object, m);
}

bool Vrml1Reader::KeepsOwnTurn(const Matrix& m) {
  return ShareOfVolume(m) > kOwnFrameVolume;
}

void Vrml1Reader::InsertShape(SceneObject* object, int32_t withScale) {
  Vrml1DefEntry* entry = Pending();
  // In our own files a frame is a turn with lengths the writer gave it, the
  // shear of its rounded numbers aside (short axes lean most): a shape keeps
  // it whole below, a group passes what its turn leaves to its contents. A
  // tolerance for that shear would bake a group on one trip and not on the
  // next. Not a frame that mirrors or lost an axis.
  const bool ownTurn = ownFile_ && KeepsOwnTurn(current_);
  if (bakingDepth_ == 0 && (ownTurn || IsTurnWithLengths(current_, kThreeDecimalSquare))) {
    Vector lengths;
    const Vector angles = FrameToHpb(current_);
    object->SetPosition(current_.offset.x, current_.offset.y, current_.offset.z);
    object->SetRotation(angles.x, angles.y, angles.z);
    if (withScale) {
      AxisLengths(lengths, current_);
      object->SetScale(lengths.x, lengths.y, lengths.z);
      // Our writer writes each matrix against the one read back: the shear
      // of its rounded numbers, kept beside the turn, makes the next save
      // write them again.
      if (ownFile_) KeepFileMatrix(object, current_);
    }
    if (entry) entry->Set(VRML1_DEF_OBJECT, object, 0);
  } else {
    // The rest of the group is baked too, except in our own files after a
    // shape (a group, withScale 0, still bakes its contents): there the next
    // sibling's transformation is its own again and it keeps its placement.
    if (bakingDepth_ == 0 && !(ownFile_ && withScale)) bakingDepth_ = 1;
    if (entry) entry->Set(VRML1_DEF_OBJECT, object->Clone(1, nullptr, 0), 1);
    const int32_t type = object->GetType();
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) {
      // No points to bake: where it stands and looks.
      const Matrix turn = TurnAlongThirdAxis(current_);
      const Vector angles = FrameToHpb(turn);
      object->SetPosition(turn.offset.x, turn.offset.y, turn.offset.z);
      object->SetRotation(angles.x, angles.y, angles.z);
      // In our own files the frame is one the writer gave it (a turn under an
      // uneven or mirroring holder): kept whole beside that turn, the next
      // save writes its numbers again.
      if (ownFile_ && std::fabs(ShareOfVolume(current_)) > kOwnFrameVolume) KeepFileMatrix(object, current_);
    }
    object = BakeTransform(object, current_);
  }
  if (entry) {
    object->SetName(entry->name);
    entry->placed = object;
  }
  const int32_t type = object->GetType();
  // Our writer gives every shape its material (an empty one for none), and
  // a group there is an object without faces: with the material in force it
  // would hand that to children written without one.
  const bool ownGroup = ownFile_ && !withScale;
  if (material_ && type != OBJECT_CAMERA && type != OBJECT_LIGHT && !ownGroup) {
    if (TextureTagData* tag = object->AddTextureTag()) {
      tag->material = material_;
      tag->projection = object->GetTag(TAG_UV) ? PROJECTION_UV : PROJECTION_SPHERICAL;
      FitTextureToObject(object, tag);
    }
  }
  document_->InsertObject(object, parent_, previous_, 1);
  previous_ = object;
}

}  // namespace vorlan
