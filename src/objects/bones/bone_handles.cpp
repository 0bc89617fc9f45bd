// Taking and dragging a bone's handles, and drawing out new child bones.
#include <cmath>

#include "objects/bones/bone_object.h"
#include "objects/object_type_kit.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// TakeHandle reports this mode on a hit, and ApplyTransform tells a handle drag from an ordinary
// transform by it.
constexpr int32_t kHandleMode = 1000;
// Counts on each screen axis by itself, so the sensitive area is a square reaching 5 to every
// side.
constexpr int32_t kHandleReach = 5;
constexpr float kMinRadius = 0.001f;

// Kept by stamp and document, never by pointer: undo, a script or closing the
// document may delete the bone before the drag reaches it.
struct PendingBone {
  Document* document = nullptr;
  Stamp stamp;
};
// One for all documents: a new press on any bone drops the child an earlier drag was drawing out.
PendingBone pending;

float Dot(const Vector& a, const Vector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Minus(const Vector& a, const Vector& b) {
  return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

// |p . start / |start||, the drag's reach along the handle's direction.
float AlongStart(const Vector& p, const Vector& start) {
  const float length = Vector::Length(start);
  // For a start of (0, 0, 200) and p at (30, 0, 250) this is 250; the sideways part drops out.
  return length > 0.0f ? std::fabs(Dot(p, start) / length) : 0.0f;
}

}  // namespace

BoneObject* GetPendingNewBone(Document* document) {
  if (!document || document != pending.document) return nullptr;
  SceneObject* object = FindObjectByStamp(document, pending.stamp);
  return object && object->GetType() == OBJECT_BONE ? dynamic_cast<BoneObject*>(object) : nullptr;
}

// Null forgets the bone whatever its document. The document is only compared by address.
void ForgetPendingNewBone(Document* document) {
  if (!document || document == pending.document) pending = PendingBone();
}

void BoneObject::TakeHandle(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
  Matrix global;
  GetGlobalMatrix(global);
  dragHandle_ = -1;
  pending = PendingBone();
  // Every handle is tried, drawn or not; a later one wins over an earlier.
  for (int32_t handle = 0; handle < kBoneHandleCount; ++handle) {
    const Vector local = GetHandlePosition(handle);
    const Vector w = MapPoint(global, local);
    Vector s;
    pane->WorldToScreen(&s, w.x, w.y, w.z);
    // Written as a negated test, so a screen position that is not a number misses too.
    if (!(std::fabs(s.x - float(x)) <= kHandleReach && std::fabs(s.y - float(y)) <= kHandleReach)) continue;
    dragHandle_ = handle;
    // Kept in bone space, where ApplyTransform later maps it by the drag's matrix.
    dragStart_ = local;
    dragQualifier_ = qualifier;
    if (mode) *mode = kHandleMode;
  }
}

int32_t BoneObject::MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
  TakeHandle(pane, x, y, qualifier, mode);
  // The result is 0 on a hit as well; only mode tells that a handle was taken.
  return 0;
}

void BoneObject::AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier) {
  Document* document = GetDocument();
  if (!document) {
    dragHandle_ = -1;
    pending = PendingBone();
    return;
  }
  TakeHandle(pane, x, y, qualifier, mode);
  // Pressing a radius handle adds nothing and goes on as a plain radius drag.
  if (dragHandle_ != kBoneEndHandle) return;
  auto* child = dynamic_cast<BoneObject*>(AllocObject(OBJECT_BONE));
  if (!child) return;
  const float length = info.bonelen;
  child->InsertUnder(this);
  child->SetPosition(0.0f, 0.0f, length);
  child->info.bonelen = 0.2f * length;
  child->SetName(GetName());
  pending.document = document;
  pending.stamp = child->GetStamp();
  // The new child's tip in this bone's space. For a length of 200 the child starts at z 200 with
  // length 40, so its tip is at 240.
  dragStart_ = Vector(0.0f, 0.0f, 1.2f * length);
}

void BoneObject::DragRadius(const Vector& p) {
  const Vector& start = dragStart_;
  const float length = info.bonelen;
  // c becomes the direction from the nearest point of the bone's segment to the handle, so every
  // handle measures a radius. With length 200, start (50, 0, 100) gives c (50, 0, 0), and p at
  // (70, 0, 100) gives 50 + 20 = 70.
  Vector c = start;
  if (start.z >= length - 0.001f) {
    c.z = start.z - length;
  } else if (start.z >= 0.0f) {
    c.z = 0.0f;
  }
  const float reach = Vector::Length(c);
  float v = reach > 0.0f ? std::fabs(reach + Dot(Minus(p, start), c) / reach) : 0.0f;
  // Catches a value that is not a number along with those that are too small.
  if (!(v >= kMinRadius)) v = kMinRadius;
  // Handles 0 to 5 set max, the later ones min. The other bound gives way to keep min at or below
  // max: pulling max from 50 to 5 takes a min of 10 down to 5.
  if (dragHandle_ < 6) {
    info.max = v;
    if (info.min > v) info.min = v;
  } else {
    info.min = v;
    if (info.max < v) info.max = v;
  }
}

void BoneObject::DragEndPoint(BoneObject* source, const Vector& p) {
  if (BoneObject* child = GetPendingNewBone(GetDocument())) {
    // Measured from this bone's end, where the child begins, so d gives the child both its
    // direction and its length.
    const Vector d = Minus(p, Vector(0.0f, 0.0f, info.bonelen));
    Vector hpb;
    VectorToHpb(hpb, d.x, d.y, d.z);
    child->SetRotation(hpb.x, hpb.y, 0.0f);
    child->info.bonelen = Vector::Length(d);
    if (Document* document = GetDocument()) document->SetActiveObject(child);
    return;
  }
  if (dragQualifier_) {
    const float u = AlongStart(p, dragStart_);
    if (IsFixed()) {
      const float from = source->info.bonelen;
      if (from > 0.0f) {
        const Vector& s = source->GetScale();
        // A fixed bone keeps its bonelen and is stretched by scale: 250 over 200 multiplies the
        // source's scale by 1.25.
        const float f = u / from;
        SetScale(f * s.x, f * s.y, f * s.z);
      }
    } else {
      info.bonelen = u;
    }
    return;
  }
  if (!IsFixed()) info.bonelen = Vector::Length(p);
  // Turn towards the handle's new place, seen from the parent; bank kept.
  Matrix local;
  source->GetLocalMatrix(local);
  // Only a direction is wanted, so the position must not enter.
  local.offset = Vector();
  Vector direction, hpb;
  MatrixMulVector(direction, local, p);
  VectorToHpb(hpb, direction.x, direction.y, direction.z);
  SetRotation(hpb.x, hpb.y, GetRotation().z);
}

int32_t BoneObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t mode) {
  auto* from = source && source->GetType() == OBJECT_BONE ? dynamic_cast<BoneObject*>(source) : nullptr;
  if (!from) from = this;
  if (mode != kHandleMode) {
    Document* document = GetDocument();
    if (document && document->GetActiveObject() == this) {
      // The length follows the mean stretch of the three axes: lengths 1, 1 and 4 double it.
      info.bonelen = (Vector::Length(m.v1) + Vector::Length(m.v2) + Vector::Length(m.v3)) / 3.0f * from->info.bonelen;
    }
    return 1;
  }
  const Vector p = MapPoint(m, dragStart_);
  if (dragHandle_ >= 0 && dragHandle_ < kBoneEndHandle) {
    DragRadius(p);
  } else if (dragHandle_ == kBoneEndHandle) {
    DragEndPoint(from, p);
  }
  return 1;
}

}  // namespace vorlan
