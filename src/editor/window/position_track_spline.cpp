#include "editor/window/position_track_spline.h"

#include "animation/dialogs/object_dialogs.h"
#include "editor/window/editor_window.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/matrix.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/name_fields.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kSelectSplineString = 4476;

// The frame the object's position lives in: its parent's global matrix.
Matrix ParentMatrix(const SceneObject* object) {
  Matrix m;
  if (const SceneObject* parent = object->GetUp()) parent->GetGlobalMatrix(m);
  return m;
}

// The tangents of a spline, when the tag fits its points.
Tangent* FittingTangents(SceneObject* spline) {
  Tag* tag = spline->GetTag(TAG_TANGENT);
  if (!tag || tag->GetCount() != spline->GetPointCount()) return nullptr;
  return static_cast<Tangent*>(spline->GetTagData(TAG_TANGENT, 0));
}

Vector Point(const Matrix& m, const Vector& p) {
  Vector out;
  return Vector::MulMatrixTo(out, p, m);
}

Vector Direction(const Matrix& m, const Vector& d) {
  Vector out;
  return Vector::MulMatrixDirection(out, d, m);
}

// A key of the track at the fraction of the sequence's span; null when none
// could be made or inserted.
PSRKeyData* AddKey(Track* track, Sequence* sequence, int32_t i, int32_t steps) {
  Key* key = AllocKey(track);
  if (!key) return nullptr;
  Time fraction;
  fraction.Set(i, steps);
  Time time;
  Time::Mul(time, sequence->GetEnd(), fraction);
  key->SetTime(time);
  PSRKeyData* data = PSRKeyData::Of(key);
  if (!data || !sequence->InsertKey(key)) {
    key->Delete(1);
    return nullptr;
  }
  return data;
}

// Samples the curve evenly in its parameter, or along its length.
int32_t SampleKeys(Track* track, Sequence* sequence, SceneObject* spline, const Matrix& t, int32_t uniform) {
  const int32_t n = GetSplineData(spline)->number;
  const int32_t steps = n < 2 ? 1 : n - 1;
  if (uniform) InitSplineLength(spline);
  int32_t done = 1;
  for (int32_t i = 0; i < n && done; ++i) {
    float f = float(i) / float(steps);
    if (uniform) f = SplineNaturalToUniform(spline, f);
    PSRKeyData* key = AddKey(track, sequence, i, steps);
    if (!key) {
      done = 0;
      break;
    }
    key->value = Point(t, GetSplinePos(spline, f));
  }
  if (uniform) spline->KillTag(TAG_SPLINE_LENGTH, 0);
  return done;
}

// One key per control point (the first again at the end of a closed spline),
// with the spline's own tangents when it has them.
int32_t PointKeys(Track* track, Sequence* sequence, SceneObject* spline, const Matrix& t) {
  const int32_t n = spline->GetPointCount();
  const Vector* points = spline->GetPoints();
  // Nothing to follow: a track without keys would only mislead.
  if (n < 1 || !points) return 0;
  const Tangent* tangents = FittingTangents(spline);
  int32_t steps = GetSplineData(spline)->closed ? n : n - 1;
  if (steps < 1) steps = 1;
  for (int32_t i = 0; i <= steps; ++i) {
    PSRKeyData* key = AddKey(track, sequence, i, steps);
    if (!key) return 0;
    key->value = Point(t, points[i % n]);
    if (tangents) {
      key->left = Direction(t, tangents[i % n].left);
      key->right = Direction(t, tangents[i % n].right);
    }
  }
  return 1;
}

}  // namespace

int32_t PositionTrackToSpline(Document* document, DialogWindow* window) {
  if (!document || !RequireActiveObject(window)) return 0;
  SceneObject* object = document->GetActiveObject();
  Track* track = object->FindTrack(TRACK_POSITION);
  if (!track) return 0;
  int32_t count = 0;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) count += s->GetKeyCount();
  SplineObject* spline = CreateSplineObject("Spline", count);
  if (!spline) return 0;
  // The keys live in the parent's frame; the spline goes to the top level.
  const Matrix m = ParentMatrix(object);
  SplineData data = spline->data;
  data.type = SPL_HERMITE;
  data.closed = 0;
  SetSplineData(spline, data);
  spline->Update();
  Vector* points = spline->GetPoints();
  Tangent* tangents = FittingTangents(spline);
  if (count == 0 || !points || !tangents) {
    spline->Delete(1);
    return 1;
  }
  int32_t i = 0;
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    for (Key* key = s->GetFirstKey(); key && i < count; key = key->GetNext(), ++i) {
      const PSRKeyData* k = PSRKeyData::Of(key);
      if (!k) continue;
      points[i] = Point(m, k->value);
      tangents[i].left = Direction(m, k->left);
      tangents[i].right = Direction(m, k->right);
    }
  }
  spline->Update();
  document->InsertObject(spline, nullptr, nullptr, 1);
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, spline);
  document->SetActiveObject(spline);
  return 1;
}

int32_t SplineToPositionTrack(Document* document, DialogWindow* window) {
  if (!document || !RequireActiveObject(window)) return 0;
  SceneObject* object = document->GetActiveObject();
  char name[kNameFieldLength] = {};
  if (!RunObjectNameDialog(document, window, name)) return 0;
  SceneObject* spline = document->FindObject(name);
  if (!spline) return 0;
  if (spline->GetType() != OBJECT_SPLINE) {
    ShowMessage(window, kSelectSplineString);
    return 0;
  }
  // Keys are positions in the frame the object's own position lives in.
  Matrix parentInverse;
  MatrixInvert(parentInverse, ParentMatrix(object));
  Matrix splineGlobal;
  spline->GetGlobalMatrix(splineGlobal);
  Matrix t;
  MatrixMul(t, parentInverse, splineGlobal);

  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return 0;
  Sequence* sequence = AllocSequence(track);
  if (!sequence) {
    track->Delete(1);
    return 0;
  }
  Time end;
  document->GetMaxTime(end, 0);
  sequence->SetStart(Time());
  sequence->SetEnd(end);
  if (!track->InsertSequence(sequence)) {
    sequence->Delete(1);
    track->Delete(1);
    return 0;
  }
  const SplineData& data = *GetSplineData(spline);
  const int32_t sampled = data.inter == INT_NATURAL || data.inter == INT_UNIFORM;
  const int32_t done = sampled ? SampleKeys(track, sequence, spline, t, data.inter == INT_UNIFORM)
                               : PointKeys(track, sequence, spline, t);
  if (!done) {
    track->Delete(1);
    return 0;
  }
  // Linear paths keep straight segments; Hermite points bring their own tangents.
  if (data.type != SPL_LINEAR && (data.type != SPL_HERMITE || sampled)) sequence->SetTangents();
  object->InsertTrack(track, 0);
  return 1;
}

}  // namespace vorlan
