// Routed animation: a TimeSensor drives an interpolator that drives a
// Transform; the interpolator's keys become keys of the group object's tracks.
#include <cmath>
#include <cstring>
#include <vector>

#include "filters/kit/axis_angle.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/written_points.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_statements.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan {

namespace {

constexpr int32_t kTimeSensorKind = 25;
constexpr int32_t kFirstInterpolatorKind = 28;
constexpr int32_t kLastInterpolatorKind = 35;

bool IsInterpolator(const Vrml2Node* node) {
  const int32_t kind = node->GetKind();
  return kind >= kFirstInterpolatorKind && kind <= kLastInterpolatorKind;
}

struct RouteEvent {
  const char* name;
  int32_t trackType;
  Vrml2Type values;  // the key value records the event takes
};
constexpr RouteEvent kRouteEvents[] = {
    {"set_translation", TRACK_POSITION, VRML2_MFVEC3F},
    {"set_rotation", TRACK_DIRECTION, VRML2_MFROTATION},
    {"set_scale", TRACK_SCALE, VRML2_MFVEC3F},
};

const RouteEvent* FindEvent(const char* name) {
  for (const RouteEvent& event : kRouteEvents) {
    if (std::strcmp(event.name, name) == 0) return &event;
  }
  return nullptr;
}

bool Finite(const float* v, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// Axes in doubles (a[i][j]: component i of axis j) times m's axes, or times
// m's transpose (for a turn, its inverse).
void TimesAxes(const double a[3][3], const Matrix& m, bool transposed, double out[3][3]) {
  const double b[3][3] = {{m.v1.x, m.v2.x, m.v3.x}, {m.v1.y, m.v2.y, m.v3.y}, {m.v1.z, m.v2.z, m.v3.z}};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) {
      out[i][j] = 0.0;
      for (int32_t n = 0; n < 3; ++n) out[i][j] += a[i][n] * (transposed ? b[j][n] : b[n][j]);
    }
  }
}

// Our own key written again as it stands: the angles nearest the file's axes
// may print a neighbouring axis (float angles hold a small turn more coarsely
// than six decimals of its axis show it); the angles the file was written
// from lie a few units in the last place away.
void SettleKey(const Vrml2Placement& placement, const float file[4], const Vector& previous, Vector* hpb) {
  float values[4];
  if (placement.stretched) {
    // The writer turns the key by what its rotation differs from the
    // object's turn; the file's scaleOrientation gives that only to its
    // decimals, which turn a small key's axis by more than a few units.
    double axes[3][3], turn[3][3];
    TurnInDoubles(file, axes);
    TimesAxes(axes, placement.keyTurn, true, turn);
    Vector start;
    if (NearestAnglesInDoubles(turn, previous, &start)) *hpb = start;
  }
  Vrml2KeyValues(*hpb, placement, values);
  if (Vrml2PrintsAlike(values, file, 4)) return;
  constexpr int32_t kReach = 3;
  static const std::vector<Vector> kSteps = UnitStepsWithin(kReach);
  for (const Vector& step : kSteps) {
    const Vector tried(StepUnits(hpb->x, int32_t(step.x)), StepUnits(hpb->y, int32_t(step.y)),
                       StepUnits(hpb->z, int32_t(step.z)));
    Vrml2KeyValues(tried, placement, values);
    if (Vrml2PrintsAlike(values, file, 4)) {
      *hpb = tried;
      return;
    }
  }
}

}  // namespace

void Vrml2Route::Convert(Vrml2Parser* parser, SceneObject*) {
  if (!fromNode || !toNode) return;
  if (IsInterpolator(toNode)) {
    static_cast<Vrml2Interpolator*>(toNode)->timeSource = fromNode;
    return;
  }
  if (!IsInterpolator(fromNode)) return;
  auto* interpolator = static_cast<Vrml2Interpolator*>(fromNode);
  interpolator->target = toNode;
  Vrml2Node* source = interpolator->timeSource;
  if (!source || source->GetKind() != kTimeSensorKind) return;
  // Scalar and colour keys fit no Transform event: such routes add nothing.
  const RouteEvent* event = FindEvent(toField);
  const Vrml2Field* values = interpolator->KeyValues();
  if (event && (!values || ResolveField(values, parser)->Type() != event->values)) return;

  auto* sensor = static_cast<Vrml2TimeSensor*>(source);
  const float start = ResolveFloat(sensor->startTime, parser);
  const float cycle = ResolveFloat(sensor->cycleInterval, parser);
  parser->previousRotation[0] = parser->previousRotation[1] = parser->previousRotation[2] = 0.0f;
  Track* track = nullptr;
  Sequence* sequence = nullptr;
  for (int32_t index = 0;; ++index) {
    const float fraction = ResolveMFFloatItem(interpolator->key, parser, index);
    const void* value = interpolator->GetKeyValue(parser, index);
    if (!value) break;
    const float time = cycle * fraction + start;
    // A key that is no number has no place in time.
    if (!std::isfinite(time)) continue;
    toNode->ApplyRouteValue(parser, toField, time, value, &track, &sequence);
  }
  // The keys came after the track was added: their tangents follow now.
  if (sequence) sequence->SetTangents();
}

void Vrml2Transform::ApplyRouteValue(Vrml2Parser* parser, const char* event, float time, const void* value,
                                     Track** track, Sequence** sequence) {
  SceneObject* object = converted;
  const RouteEvent* routeEvent = FindEvent(event);
  if (!object || !routeEvent) return;
  const auto* v = static_cast<const float*>(value);
  if (!Finite(v, routeEvent->trackType == TRACK_DIRECTION ? 4 : 3)) return;
  if (!*track) {
    Track* found = object->FindTrack(routeEvent->trackType);
    if (!found) {
      found = AllocTrack(routeEvent->trackType);
      if (found && !AddImportedTrack(object, found)) {
        found->Delete(1);
        found = nullptr;
      }
    }
    if (!found) return;
    *track = found;
  }
  if (!*sequence) {
    Sequence* first = (*track)->GetFirstSequence();
    if (!first) {
      first = AllocSequence(*track);
      if (first && !(*track)->InsertSequence(first)) {
        first->Delete(1);
        first = nullptr;
      }
    }
    if (!first) return;
    *sequence = first;
  }
  Key* key = AllocKey(*track);
  if (!key) return;
  // A key on a frame (a sequence's end, as our writer gives it) stays on it;
  // others keep milliseconds.
  const int32_t fps = parser->GetDocument() ? parser->GetDocument()->GetFps() : 0;
  constexpr double kFrameSlack = 0.05;  // of a frame: a time in milliseconds stands off its frame by less
  const double frame = double(time) * fps;
  Time t;
  if (fps > 0 && std::fabs(frame - std::round(frame)) < kFrameSlack) {
    t.Set(std::round(frame), fps);
  } else {
    t.SetSeconds(time);
  }

  Vector& keyValue = static_cast<PSRKey*>(key)->data.value;
  const Vector scene(v[2], v[1], v[0]);
  if (routeEvent->trackType == TRACK_POSITION) {
    VectorMulReal(keyValue, scene, parser->GetSettings()->vrml2.factor);
  } else if (routeEvent->trackType == TRACK_SCALE) {
    keyValue = scene;
  } else {
    // The key replaces the Transform's rotation: what the object holds beside
    // it (the axes its own angles leave out) stays, so a key equal to the
    // rotation places the object as the Transform does.
    Matrix written, unwritten, held;
    ResolveRotationMatrix(rotation, &written, parser);
    MatrixMul(held, MatrixInvert(unwritten, written), object->GetRotationMatrix());
    if (parser->ownFile) {
      // Our writer's keys carry the scaleOrientation beside the rotation, or
      // nothing: the object's angles hold them only to their rounding, which
      // would come into every key on every trip.
      Matrix orientation;
      ResolveRotationMatrix(scaleOrientation, &orientation, parser);
      if (IsUnturned(held, kUnturnedFrame)) {
        held = Matrix();
      } else if (Matrix gap; IsUnturned(MatrixMul(gap, MatrixInvert(unwritten, orientation), held), kUnturnedFrame)) {
        held = orientation;
      }
    }
    // In doubles: the turn of a small key lies in the last places of a float cosine.
    double axes[3][3], turn[3][3];
    TurnInDoubles(v, axes);
    TimesAxes(axes, held, false, turn);
    // Heading, pitch and bank nearest the previous key's, so turns stay continuous.
    const Vector previous(parser->previousRotation[0], parser->previousRotation[1], parser->previousRotation[2]);
    Vector nearest;
    if (!NearestAnglesInDoubles(turn, previous, &nearest)) HpbNearest(nearest, previous, FrameToHpb(FloatFrame(turn)));
    if (parser->ownFile) SettleKey(Vrml2Placement::Of(object), v, previous, &nearest);
    keyValue = nearest;
    parser->previousRotation[0] = nearest.x;
    parser->previousRotation[1] = nearest.y;
    parser->previousRotation[2] = nearest.z;
  }

  key->SetTime(t);
  Sequence* s = *sequence;
  // A sequence starts and ends on frames: the frames round the keys outwards,
  // so that none lies beyond its end and a file written again gives the same
  // cycle.
  Time first = t, last = t;
  if (fps > 0) {
    first.Set(std::floor(frame + kFrameSlack), fps);
    last.Set(std::ceil(frame - kFrameSlack), fps);
  }
  if (first.Get() < s->GetStart().Get()) s->SetStart(first);
  if (last.Get() > s->GetEnd().Get()) s->SetEnd(last);
  if (s->InsertKey(key)) return;
  // A key at the time of an earlier one replaces it.
  if (Key* existing = s->FindKeyAt(t)) existing->Delete(1);
  if (!s->InsertKey(key)) key->Delete(1);
}

}  // namespace vorlan
