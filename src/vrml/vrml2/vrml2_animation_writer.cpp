// The animation of a VRML 2 file: a TimeSensor "Timer" whose fraction drives
// one interpolator per animated channel, routed to the object's Transform or
// light. Tracks are sampled at the keys-per-second rate; light colours go key
// by key.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/object_name_key.h"
#include "animation/track_family.h"
#include "filters/kit/axis_angle.h"
#include "filters/kit/export_names.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/light_data.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan {

namespace {

enum ValueKind : int32_t { VALUE_POSITION, VALUE_SCALE, VALUE_ROTATION, VALUE_AIM, VALUE_LIGHT_COLOR };

struct Interpolator {
  ValueKind kind;
  int32_t valueIndex;  // which triple of the evaluation
  const char* nodeType;
  const char* prefix;
  const char* targetPrefix;
  const char* targetField;
};

struct TrackInterpolators {
  int32_t trackType;
  Interpolator first;
  Interpolator second;  // nodeType null for none
};

constexpr Interpolator kPosition{VALUE_POSITION, 0, "PositionInterpolator", "POSKEY_", nullptr, "set_translation"};
constexpr Interpolator kRotation{VALUE_ROTATION, 0, "OrientationInterpolator", "ROTKEY_", nullptr, "set_rotation"};
constexpr Interpolator kAim{VALUE_AIM, 0, "OrientationInterpolator", "ROTKEY_", nullptr, "set_rotation"};
constexpr Interpolator kNone{VALUE_POSITION, 0, nullptr, nullptr, nullptr, nullptr};

constexpr TrackInterpolators kTrackInterpolators[] = {
    {TRACK_POSITION, kPosition, kNone},
    {TRACK_SCALE, {VALUE_SCALE, 0, "PositionInterpolator", "SCLKEY_", nullptr, "set_scale"}, kNone},
    {TRACK_DIRECTION, kRotation, kNone},
    {TRACK_SPLINE, kPosition, kNone},
    {TRACK_TANGENTIAL_SPLINE, {VALUE_ROTATION, 1, "OrientationInterpolator", "ROTKEY_", nullptr, "set_rotation"},
     kPosition},
    {TRACK_ALIGN_TO_PATH, kAim, kNone},
    {TRACK_ALIGN_TO_OBJECT, kAim, kNone},
    {TRACK_LIGHT, {VALUE_LIGHT_COLOR, 0, "ColorInterpolator", "LIGHTKEY_", "LIGHT_", "set_color"}, kNone},
};

// The evaluation of any track fits; a light key gives the most values.
constexpr int32_t kValueBuffer = 512;
constexpr int32_t kDefaultKeysPerSecond = 10;
constexpr int32_t kFractionsPerLine = 9;
constexpr int32_t kValuesPerLine = 4;
// The interpolator prefixes an object has used, one bit each.
constexpr const char* kPrefixes[] = {"POSKEY_", "SCLKEY_", "ROTKEY_", "LIGHTKEY_"};

uint32_t PrefixBit(const char* prefix) {
  for (uint32_t i = 0; i < sizeof kPrefixes / sizeof kPrefixes[0]; ++i) {
    if (std::strcmp(kPrefixes[i], prefix) == 0) return 1u << i;
  }
  return 0;
}

bool HasKeys(Track* track) {
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    if (s->GetFirstKey()) return true;
  }
  return false;
}

// The sample times of a sequence: dt apart from its start, the last on its end.
template <typename Visit>
void ForEachSample(Sequence* sequence, double dt, Visit visit) {
  Time endTime;
  sequence->GetTotalEnd(endTime);
  const double start = sequence->GetStart().Get();
  const double end = endTime.Get();
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  for (int64_t k = 0;; ++k) {
    double t = start + double(k) * dt;
    if (!(t < end + (dt - 0.0001))) break;
    if (t > end) t = end;
    Time time;
    time.SetSeconds(t);
    visit(time);
  }
}

Vector Triple(const float* values, int32_t index) {
  return Vector(values[3 * index], values[3 * index + 1], values[3 * index + 2]);
}

}  // namespace

void Vrml2Writer::WriteTimeSensor() {
  Time maximum;
  document_->GetMaxTime(maximum, 0);
  // A cycle of no length would make every fraction undefined.
  cycleInterval_ = std::isfinite(maximum.Get()) ? std::max(maximum.Get(), 0.001f) : 5.0f;
  BeginDefNode("TimeSensor", TimerName(), true);
  BeginField("startTime", 0);
  WriteText("0");
  BeginField("stopTime", 0);
  WriteText("0");
  BeginField("cycleInterval", 0);
  WriteReal(cycleInterval_);
  BeginField("loop", 0);
  WriteText("TRUE");
  EndNode();
}

void Vrml2Writer::WriteInterpolators(SceneObject* first) {
  for (SceneObject* object = first; object && Status() == 0; object = object->GetNext()) {
    uint32_t usedPrefixes = 0;
    int32_t index = 0;
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext(), ++index) {
      if (HasKeys(track)) WriteTrack(object, track, index, &usedPrefixes);
    }
    if (object->GetDown()) WriteInterpolators(object->GetDown());
  }
}

void Vrml2Writer::WriteTrack(SceneObject* object, Track* track, int32_t trackIndex, uint32_t* usedPrefixes) {
  const int32_t type = track->GetType();
  const TrackInterpolators* entry = nullptr;
  for (const TrackInterpolators& e : kTrackInterpolators) {
    if (e.trackType == type) entry = &e;
  }
  if (!entry) return;
  // A light colour needs the light node to route to.
  if (type == TRACK_LIGHT && object->GetType() != OBJECT_LIGHT) return;
  const char* exportName = GetExportName(object);
  if (!exportName) return;

  int32_t rate = settings_->vrml2.keysPerSecond;
  if (rate < 1) rate = kDefaultKeysPerSecond;
  // Time keeps milliseconds: the step is rounded to them.
  const double dt = std::max(1.0, std::round(1000.0 / rate)) / 1000.0;
  const float f = settings_->vrml2.factor;
  // A rotation replaces the Transform's; where that holds a stretch along
  // turned axes, the turn that leaves with it is the object's turn made good
  // by what the written rotation differs from its own.
  const Vrml2Placement placement = Vrml2Placement::Of(object);

  for (const Interpolator* ip : {&entry->first, &entry->second}) {
    if (!ip->nodeType) continue;
    // A second interpolator of one prefix gets the track's index behind the name.
    const uint32_t bit = PrefixBit(ip->prefix);
    const char* name = DefName(exportName, ip->prefix, (*usedPrefixes & bit) ? trackIndex : -1);
    *usedPrefixes |= bit;

    BeginDefNode(ip->nodeType, name, true);
    const bool sampled = ip->kind != VALUE_LIGHT_COLOR;
    auto forEachTime = [&](auto visit) {
      for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
        if (sampled) {
          ForEachSample(s, dt, visit);
        } else {
          for (Key* key = s->GetFirstKey(); key; key = key->GetNext()) visit(key->GetTime(), key);
        }
      }
    };
    BeginField("key", 1);
    int32_t count = 0;
    auto writeFraction = [&](const Time& t, Key* = nullptr) {
      WriteReal(std::clamp(t.Get() / cycleInterval_, 0.0f, 1.0f));
      WriteChar(',');
      if (++count % kFractionsPerLine == 0) NewLine();
    };
    forEachTime(writeFraction);
    EndField(1);

    BeginField("keyValue", 1);
    count = 0;
    auto writeValue = [&](const Time& t, Key* key = nullptr) {
      float values[kValueBuffer] = {};
      if (ip->kind == VALUE_LIGHT_COLOR) {
        const Vector& c = static_cast<LightKey*>(key)->data.color;
        WriteTriple(c.x, c.y, c.z);
      } else {
        Key* used = track->Evaluate(t, values);
        const Vector v = Triple(values, ip->valueIndex);
        if (ip->kind == VALUE_POSITION) {
          Vector scaled;
          if (f != 0.0f) Vector::Divided(scaled, v, f);
          WriteSwapped(scaled);
        } else if (ip->kind == VALUE_SCALE) {
          WriteSwapped(v);
        } else {
          Vector hpb = v;
          if (ip->kind == VALUE_AIM) {
            // Aim from the object at the named object, or at the track's point.
            Vector from, target = v;
            WorldPositionAt(from, object, t);
            if (type == TRACK_ALIGN_TO_OBJECT && used) {
              SceneObject* other = document_->FindObject(static_cast<ObjectNameKey<TRACK_ALIGN_TO_OBJECT, 3>*>(used)->data.name);
              target = other ? WorldPositionAt(target, other, t) : Vector();
            }
            Vector d;
            VectorSub(d, target, from);
            VectorToHpb(hpb, d.x, d.y, d.z);
          }
          float turn[4];
          Vrml2KeyValues(hpb, placement, turn);
          WriteTurn(turn);
        }
      }
      WriteChar(',');
      if (++count % kValuesPerLine == 0) NewLine();
    };
    forEachTime(writeValue);
    EndField(1);
    EndNode();

    NewLine();
    WriteText("ROUTE ");
    WriteText(TimerName());
    WriteText(".fraction_changed TO ");
    WriteText(name);
    WriteText(".set_fraction");
    NewLine();
    WriteText("ROUTE ");
    WriteText(name);
    WriteText(".value_changed TO ");
    WriteName(exportName, ip->targetPrefix);
    WriteChar('.');
    WriteText(ip->targetField);
    NewLine();
  }
}

Vector& Vrml2Writer::WorldPositionAt(Vector& out, SceneObject* object, const Time& time) {
  out = object->GetPosition();
  for (int32_t type : {int32_t(TRACK_POSITION), int32_t(TRACK_SPLINE), int32_t(TRACK_TANGENTIAL_SPLINE)}) {
    if (Track* track = object->FindTrack(type)) {
      float values[kValueBuffer] = {};
      if (track->Evaluate(time, values)) out = Triple(values, 0);
      break;
    }
  }
  for (SceneObject* up = object->GetUp(); up; up = up->GetUp()) {
    Matrix local;
    Vector moved;
    out = MatrixMulVector(moved, up->GetLocalMatrix(local), out);
  }
  return out;
}

}  // namespace vorlan
