// The animation path of an object: its position track sampled once per frame in
// the parent's frame, with the keys as markers and the tangents of selected keys.
#include <initializer_list>

#include "editor/draw/view_draw_pane.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/list_node.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

Vector Mapped(const Matrix& m, const Vector& p) {
  Vector out;
  return MatrixMulVector(out, m, p);
}

bool IsZero(const Vector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

void ViewDrawPane::DrawAnimationPath(SceneObject* object, Matrix global) {
  // Path positions live in the parent's frame: global x inverse(local).
  Matrix local, inverse, parent;
  object->GetLocalMatrix(local);
  MatrixInvert(inverse, local);
  MatrixMul(parent, global, inverse);

  const int32_t fps = document ? document->GetFps() : Document::kDefaultFps;
  Time step;
  step.Set(1.0, double(fps));
  // A rate that gives no forward step would never reach the end.
  if (!(step.Get() > 0.0f)) step.Set(1.0, 1.0);

  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() != TRACK_POSITION) continue;
    for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
      SetElementColor(COLOR_ANIMATION_PATH);
      Key* first = sequence->GetFirstKey();
      if (!first) continue;

      Time t, end;
      Vector previous, value;
      if (sequence->GetSoft()) {
        t = sequence->GetStart();
        end = sequence->GetEnd();
        previous = Mapped(parent, Track::EvaluateVector(value, sequence, t, 0));
      } else {
        const PSRKeyData* data = PSRKeyData::Of(first);
        previous = Mapped(parent, data ? data->value : Vector());
        sequence->GetFirstKeyTime(t);
        sequence->GetLastKeyTime(end);
      }
      while (!TestBreak() && Time::LessEqual(t, end)) {
        const Vector next = Mapped(parent, Track::EvaluateVector(value, sequence, t, 0));
        DrawLine(previous, next);
        previous = next;
        // A sum beyond what the fraction holds would not move on.
        const Time last = t;
        Time::Add(t, last, step);
        if (!Time::Greater(t, last)) break;
      }

      for (Key* key = first; key; key = key->GetNext()) {
        if (TestBreak()) break;
        const PSRKeyData* data = PSRKeyData::Of(key);
        if (!data) continue;
        const Vector k = Mapped(parent, data->value);
        if (!(key->GetFlags() & NODE_PICKED_PATH_KEY)) {
          SetElementColor(COLOR_ANIMATION_PATH);
          DrawPoint(k);
          continue;
        }
        SetElementColor(COLOR_TANGENTS);
        DrawPoint(k);
        for (const Vector* tangent : {&data->left, &data->right}) {
          if (IsZero(*tangent)) continue;
          Vector tip;
          const Vector end2 = Mapped(parent, VectorAdd(tip, data->value, *tangent));
          DrawLine(k, end2);
          DrawPoint(end2);
        }
      }
    }
  }
}

}  // namespace vorlan
