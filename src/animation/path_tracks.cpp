/*
 * Moves and turns objects along splines, toward other objects and along their own position track.
 * The keys look up the named object at each evaluation and return coordinates, or 0 when there is
 * nothing usable; the tracks' Apply methods then set the object from those values. Spline keys
 * answer in the coordinates of the animated object's parent, while the kinematic and
 * align-to-object keys answer in world coordinates, so their tracks convert or compare
 * accordingly. Aligning to the path names no object: it derives a direction from the object's
 * position track.
 */
#include "animation/path_tracks.h"

#include <cmath>
#include <cstring>

#include "animation/dialogs/object_dialogs.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_tags.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/inverse_kinematics.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Inverse-kinematics passes per evaluation; each starts where the last one left.
constexpr int32_t kKinematicIterations = 5;

bool IsFinite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void Store(float* out, const Vector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

Vector WorldPosition(const SceneObject* object) {
  Matrix global;
  return object->GetGlobalMatrix(global).offset;
}

// The spline the key names, when it is one with points.
SceneObject* FindNamedSpline(Key* key, const ObjectNameRecord& record) {
  // The type and point count are checked here so that the callers can evaluate the spline without
  // further tests.
  SceneObject* spline = FindNamedObject(key->GetDocument(), record);
  if (!spline || spline->GetType() != OBJECT_SPLINE || spline->GetPointCount() <= 0) return nullptr;
  return spline;
}

// Maps the spline's own coordinates into those of the animated object's parent.
Matrix& SplineToParent(Matrix& out, const SceneObject* spline, const SceneObject* object) {
  // The spline's global matrix leads to world coordinates and the inverted parent matrix leads
  // from there to the parent's, where the object's position is kept.
  Matrix parent, global;
  MatrixInvert(parent, GetParentGlobalMatrix(parent, object));
  return MatrixMul(out, parent, spline->GetGlobalMatrix(global));
}

// A uniform spline is walked by its length. The length table is built for the
// moment and removed afterwards only when this evaluation made it, so a table
// that a command relies on stays.
class CurveParameter {
 public:
  CurveParameter(SceneObject* spline, float f) : spline_(spline), u_(f) {
    SplineData* data = GetSplineData(spline);
    if (!data || data->inter != INT_UNIFORM) return;
    // Must be asked before the table is built, because afterwards the tag exists either way. When
    // building fails, the plain fraction stays in use.
    added_ = spline->GetTag(TAG_SPLINE_LENGTH) == nullptr;
    if (InitSplineLength(spline)) u_ = SplineNaturalToUniform(spline, f);
  }
  ~CurveParameter() {
    if (added_) spline_->KillTag(TAG_SPLINE_LENGTH, 0);
  }
  // A copy would remove the same length table a second time.
  CurveParameter(const CurveParameter&) = delete;
  CurveParameter& operator=(const CurveParameter&) = delete;

  float Get() const { return u_; }

 private:
  SceneObject* spline_;
  float u_;
  bool added_ = false;
};

// The rail's point at the fraction, in the parent's coordinates.
Vector RailPoint(SceneObject* rail, const SceneObject* object, float f) {
  // The rail gets its own curve parameter, so a uniform rail is walked by its own length and not
  // by the main spline's.
  Matrix m;
  SplineToParent(m, rail, object);
  CurveParameter u(rail, f);
  Vector q;
  return Vector::MulMatrixTo(q, GetSplinePos(rail, u.Get()), m);
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

// Heading, pitch and bank of the frame whose z axis is the tangent and whose x
// axis lies in the plane of tangent and hint, on the hint's side.
Vector FrameAngles(const Vector& tangent, const Vector& hint) {
  // With t = (0, 0, 1) and hint = (1, 0, 0), y becomes (0, 1, 0) and x (1, 0, 0). The second cross
  // product makes x perpendicular to t even when the hint is not. A hint parallel to the tangent
  // leaves y without a direction.
  Vector t, x, y;
  Vector::Normalized(t, tangent);
  Vector::Normalized(y, Cross(t, hint));
  Vector::Normalized(x, Cross(y, t));
  Vector angles;
  return AxesToHpb(angles, x.x, x.y, x.z, y.x, y.y, y.z, t.x, t.y, t.z);
}

int32_t NamedWorldPosition(Key* key, const ObjectNameRecord& record, float* out) {
  SceneObject* target = FindNamedObject(key->GetDocument(), record);
  if (!target) return 0;
  const Vector p = WorldPosition(target);
  // Refused before anything is stored, so out is untouched whenever the answer is 0.
  if (!IsFinite(p)) return 0;
  Store(out, p);
  return 1;
}

// The position track's value at a document time, or the fallback when none.
Vector PositionAt(Track* track, const Time& time, const Vector& fallback) {
  Vector p;
  return track->Evaluate(time, &p.x) ? p : fallback;
}

Time Plus(const Time& a, const Time& b) {
  Time out;
  return Time::Add(out, a, b);
}

Time Minus(const Time& a, const Time& b) {
  Time out;
  return Time::Sub(out, a, b);
}

}  // namespace

SceneObject* FindNamedObject(Document* document, const ObjectNameRecord& record) {
  if (!document) return nullptr;
  char name[kObjectNameLength];
  // The record's name may fill its buffer without a terminator, so the search runs on a copy that
  // is cut at the last byte.
  std::memcpy(name, record.name, sizeof(name));
  name[kObjectNameLength - 1] = 0;
  return name[0] ? document->FindObject(name) : nullptr;
}

int32_t EditObjectName(Key* key, ObjectNameRecord* record, DialogWindow* window, ObjectNameRunner run) {
  Document* document = key->GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  std::memcpy(name, record->name, sizeof name);
  name[kObjectNameLength - 1] = 0;
  // Without a runner the standard object dialog is used. It works on the copy, so cancelling
  // leaves the record as it was.
  if (!(run ? run : &RunObjectNameDialog)(document, window, name)) return 0;
  std::memcpy(record->name, name, sizeof name);
  return 1;
}

void CopyObjectName(const SceneObject* object, char* name) {
  // Clearing the whole buffer and copying one byte less than its length guarantees the terminator,
  // even for a name that is too long.
  std::memset(name, 0, kObjectNameLength);
  if (object) std::memcpy(name, object->GetName(), strnlen(object->GetName(), kObjectNameLength - 1));
}

Matrix& GetParentGlobalMatrix(Matrix& out, const SceneObject* object) {
  // Without a parent the object's coordinates are already the world's, so the identity is right.
  const SceneObject* parent = object ? object->GetUp() : nullptr;
  if (parent) return parent->GetGlobalMatrix(out);
  out.SetIdentity();
  return out;
}

int32_t SplineKey::GetValue(float* out, const Time&, Key*, float parameter) {
  SceneObject* spline = FindNamedSpline(this, data);
  if (!spline) return 0;
  Matrix m;
  SplineToParent(m, spline, GetObject());
  // The sequence's fraction becomes the spline's own parameter here; the two differ only for
  // uniform splines.
  CurveParameter u(spline, parameter);
  Vector p;
  Vector::MulMatrixTo(p, GetSplinePos(spline, u.Get()), m);
  if (!IsFinite(p)) return 0;
  Store(out, p);
  return 1;
}

int32_t SplineTangentialKey::GetValue(float* out, const Time&, Key*, float parameter) {
  SceneObject* spline = FindNamedSpline(this, data);
  if (!spline) return 0;
  SceneObject* object = GetObject();
  Matrix m;
  SplineToParent(m, spline, object);
  Vector p, tangent;
  {
    CurveParameter u(spline, parameter);
    Vector::MulMatrixTo(p, GetSplinePos(spline, u.Get()), m);
    // A tangent is a direction, so it must not pick up the matrix's offset as the point does. The
    // enclosing block ends the parameter's life, and with it a temporary length table, before the
    // rail is evaluated.
    Vector::MulMatrixDirection(tangent, GetSplineTangent(spline, u.Get()), m);
  }
  Vector hint;
  // The spline's first child serves as the rail when it is a spline with points; it steers the
  // bank by pulling the x axis toward it.
  SceneObject* rail = spline->GetDown();
  if (rail && rail->GetType() == OBJECT_SPLINE && rail->GetPointCount() > 0) {
    Vector toRail;
    Vector::Normalized(hint, VectorSub(toRail, RailPoint(rail, object, parameter), p));
  } else {
    // Without a rail the x axis is kept level: a tangent of (0, 0, 1) gives the hint (1, 0, 0). A
    // vertical tangent gives a zero hint.
    hint = Cross(Vector(0.0f, 1.0f, 0.0f), tangent);
  }
  const Vector angles = FrameAngles(tangent, hint);
  if (!IsFinite(p) || !IsFinite(angles)) return 0;
  Store(out, p);
  // Angles follow the position, in slots 3 to 5, where the tangential track's Apply expects them.
  Store(out + 3, angles);
  return 1;
}

int32_t KinematicKey::GetValue(float* out, const Time&, Key*, float) {
  return NamedWorldPosition(this, data, out);
}

int32_t AlignToObjectKey::GetValue(float* out, const Time&, Key*, float) {
  return NamedWorldPosition(this, data, out);
}

void SplineTrack::Apply(Document*, SceneObject* object, Key*, const float* values) {
  if (ValuesFinite(values, 3)) object->SetPosition(values[0], values[1], values[2]);
}

void TangentialSplineTrack::Apply(Document*, SceneObject* object, Key*, const float* values) {
  if (!ValuesFinite(values, 6)) return;
  object->SetPosition(values[0], values[1], values[2]);
  object->SetRotation(values[3], values[4], values[5]);
}

void KinematicTrack::Apply(Document*, SceneObject* object, Key*, const float* values) {
  if (!ValuesFinite(values, 3)) return;
  const Vector target(values[0], values[1], values[2]);
  for (int32_t i = 0; i < kKinematicIterations; ++i) {
    // Read again on each pass, because the solver has just moved the object and needs the distance
    // that remains.
    const Vector g = WorldPosition(object);
    SolveInverseKinematics(object, target.x - g.x, target.y - g.y, target.z - g.z);
  }
}

void AlignToObjectTrack::Apply(Document*, SceneObject* object, Key*, const float* values) {
  if (!ValuesFinite(values, 3)) return;
  Matrix parent;
  MatrixInvert(parent, GetParentGlobalMatrix(parent, object));
  Vector target, v, angles;
  // The object's position is relative to its parent, so the world target is brought into the same
  // coordinates before the two are subtracted.
  Vector::MulMatrixTo(target, Vector(values[0], values[1], values[2]), parent);
  VectorSub(v, target, object->GetPosition());
  VectorToHpb(angles, v.x, v.y, v.z);
  // Looking at a point determines only heading and pitch; the bank the object already has is kept.
  if (IsFinite(angles)) object->SetRotation(angles.x, angles.y, object->GetRotation().z);
}

void AlignToPathTrack::Animate(Document*, SceneObject* object, const Time& time) {
  float bank[kMaxKeyValues + 4];
  if (!object || !Evaluate(time, bank) || !std::isfinite(bank[0])) return;
  Vector direction;
  GetPathDirection(direction, object, time);
  // Written as a negation so that a length that is not a number also returns, as does an object
  // that stands still.
  if (!(Vector::Length(direction) > 0.0f)) return;
  Vector d, side, up;
  Vector::Normalized(d, direction);
  Vector::Normalized(side, Cross(Vector(0.0f, 1.0f, 0.0f), d));
  VectorCross(up, side, d);
  Vector angles;
  AxesToHpb(angles, side.x, side.y, side.z, up.x, up.y, up.z, d.x, d.y, d.z);
  if (IsFinite(angles)) object->SetRotation(angles.x, angles.y, angles.z + bank[0]);
}

// The difference between two positions on the track, not normalised. It is zero without a
// document, a position track or a sequence, and the caller then leaves the rotation alone.
Vector& GetPathDirection(Vector& out, SceneObject* object, const Time& time) {
  out = Vector();
  Document* document = object ? object->GetDocument() : nullptr;
  Track* track = object ? object->FindTrack(TRACK_POSITION) : nullptr;
  if (!document || !track) return out;
  Time frame, halfSecond;
  frame.Set(1.0, document->GetFps() > 0 ? document->GetFps() : 1);
  halfSecond.Set(1.0, 2.0);
  // Also the fallback for the second sample, so a failed evaluation gives a zero direction and not
  // a false one.
  const Vector p0 = PositionAt(track, time, object->GetPosition());
  Sequence *next, *previous;
  Key *nextKey, *previousKey;
  Track::FindKeysAround(track, time, &next, &previous, &nextKey, &previousKey);
  if (previous) {
    Time end;
    previous->GetTotalEnd(end);
    const Time& start = previous->GetStart();
    // Past the end the object stands still, so the direction of its last frame of motion is used;
    // before the start, the branch below takes the first frame's.
    if (Time::Greater(time, end)) return VectorSub(out, p0, PositionAt(track, Minus(end, frame), p0));
    if (Time::Less(time, start)) return VectorSub(out, PositionAt(track, Plus(start, frame), p0), p0);
    // Looks half a second ahead but not beyond the end. At 25 frames per second and an end at 2.0
    // s, time 1.0 looks at 1.5, time 1.8 at 2.0, and time 2.0 looks back one frame to 1.96.
    const Time ahead = Plus(time, halfSecond);
    if (Time::Less(ahead, end)) return VectorSub(out, PositionAt(track, ahead, p0), p0);
    if (Time::Less(time, end)) return VectorSub(out, PositionAt(track, end, p0), p0);
    return VectorSub(out, p0, PositionAt(track, Minus(time, frame), p0));
  }
  // Before the first sequence the object faces the way it will set off.
  if (next) return VectorSub(out, PositionAt(track, Plus(next->GetStart(), frame), p0), p0);
  return out;
}

}  // namespace vorlan
