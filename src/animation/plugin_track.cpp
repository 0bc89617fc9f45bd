/*
 * Lets script plug-ins act as animation tracks. A track keeps the id and name of its plug-in, its
 * keys hold texts and numbers, and the work itself goes through callbacks in one shared table.
 * Each call finds the plug-in by id in the list of script hooks and holds the engine's lock while
 * the callback runs; without a registration, an engine or a callback nothing happens. Animate
 * evaluates the keys, passes their data and a clone of the object to the script and, on success,
 * makes the clone the object's cache.
 */
#include "animation/plugin_track.h"

#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "script/script_engine.h"

namespace vorlan {

namespace {

// Initialized at compile time, so it is ready even for code that runs during static
// initialization.
constinit PluginTrackCalls pluginCalls;

// Key times against the document time folded into the first pass of a looping
// sequence, before any time curve, so that every pass sees the same delta.
double DeltaToNext(Track* track, Key* key, Key* next, const Time& time, int32_t fps) {
  // The ends are clamped first, which keeps the result within 0 to 1. With keys at 2 and 6 and a
  // folded time of 3 it is (3 - 2) / (6 - 2) = 0.25.
  Time t;
  Track::ToLocalTime(t, time, fps, track);
  if (Time::LessEqual(t, key->GetTime())) return 0.0;
  if (Time::GreaterEqual(t, next->GetTime())) return 1.0;
  const double span = double(next->GetTime().Get()) - key->GetTime().Get();
  return span > 0.0 ? (double(t.Get()) - key->GetTime().Get()) / span : 0.0;
}

}  // namespace

PluginTrackCalls& GetPluginTrackCalls() { return pluginCalls; }

// Mode 1 comes from Edit and mode 0 from SetFromObject; others are refused. Only a callback result
// of exactly 1 counts as success.
int32_t RunPluginKeyFunction(Track* track, PluginKeyData* data, int32_t mode) {
  ScriptTrackHook* hook = PluginTrack::FindRegistration(track);
  const auto callKeyFunction = pluginCalls.callKeyFunction.Get();
  if (!hook || !hook->GetEngine() || !data || !callKeyFunction || (mode != 0 && mode != 1)) return 0;
  ScriptEngineLockGuard lock(hook->GetEngine());
  return callKeyFunction(hook, data, mode) == 1 ? 1 : 0;
}

// No counts are stored, so the array sizes and this order are part of the format, and Read has to
// follow both.
void PluginKeyData::Write(DataStream* stream) const {
  for (const auto& text : strings) stream->WriteString(text, kPluginTextLength - 1);
  for (float value : static_values) stream->WriteReal(value);
  for (float value : inter_values) stream->WriteReal(value);
}

int32_t PluginKeyData::Read(DataStream* stream, int32_t level) {
  // A negative level reads nothing, leaves the data as it is and still reports success.
  if (level < 0) return 1;
  for (auto& text : strings) stream->ReadString(text, kPluginTextLength - 1);
  for (float& value : static_values) stream->ReadReal(&value);
  for (float& value : inter_values) stream->ReadReal(&value);
  return 1;
}

PluginTrack::PluginTrack() = default;

void PluginTrack::CopyData(Track* destination, RemapTable*) {
  if (!destination || destination->GetBaseType() != TRACK_PLUGIN) return;
  auto* to = static_cast<PluginTrack*>(destination);
  to->SetPlugin(stamp_.low, stamp_.high, pluginId_, name_);
}

// The stamp isn't saved; ReadData takes it from the registration, if there is one.
void PluginTrack::WriteData(DataStream* stream) {
  stream->WriteLong(pluginId_);
  stream->WriteString(name_, kPluginTextLength - 1);
}

int32_t PluginTrack::ReadData(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  // The id has to be read before FindRegistration, which searches by it. If no plug-in matches,
  // the saved name stays.
  stream->ReadLong(&pluginId_);
  stream->ReadString(name_, kPluginTextLength - 1);
  // A track read while its plug-in is loaded binds to the registration.
  if (ScriptTrackHook* hook = FindRegistration(this))
    SetPlugin(hook->GetStamp().low, hook->GetStamp().high, pluginId_, hook->name);
  return 1;
}

// A zero stamp means that the track isn't bound to a plug-in, which the leading "? " shows. The
// shortened bound makes room for those two characters.
void PluginTrack::GetName(char* buffer) {
  if (stamp_.Value() != 0) {
    StrCopy(buffer, name_);
    return;
  }
  StrCopy(buffer, "? ");
  StrCopyBounded(buffer + 2, name_, kPluginTextLength - 2);
}

// This is the plug-in's id, so code that wants to cast to PluginTrack has to check GetBaseType
// instead.
int32_t PluginTrack::GetType() {
  return pluginId_;
}

int32_t PluginTrack::EvaluateSequence(Sequence* sequence, const Time& time, float* out) {
  if (!EvaluateKeys(sequence, time, out)) return 0;
  // The key values are followed by the sequence fraction and then the local time. Animate reads
  // the array by these positions, and PluginKey::GetValue uses the same layout.
  out[MAX_A_PLUGDATA] = sequence->TimeToFraction(time);
  EvaluateLocalTime(sequence, time, out + MAX_A_PLUGDATA + 1);
  return 1;
}

void PluginTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  float v[kMaxKeyValues + 4];
  if (!object || !document) return;
  Key* key = Evaluate(time, v);
  if (!key || !key->GetSequence()) return;
  // The script gets a copy of the key's data with the evaluated values put in, so its changes
  // don't reach the key.
  PluginKeyData current;
  static_cast<PluginKey*>(key)->data.CopyTo(&current);
  for (int32_t i = 0; i < MAX_A_PLUGDATA; ++i) current.inter_values[i] = v[i];
  ScriptTrackHook* hook = FindRegistration(this);
  const auto callAnimate = pluginCalls.callAnimate.Get();
  if (!hook || !hook->GetEngine() || !callAnimate) return;
  ScriptEngineLockGuard lock(hook->GetEngine());
  SceneObject* copy = object->CloneCurrentState();
  if (!copy) return;
  PluginAnimateCall call;
  call.document = document;
  call.object = object;
  call.copy = copy;
  // Local time arrives as numerator and denominator: 50 and 25 give 2.0. A zero denominator gives
  // 0.
  call.localTime = v[MAX_A_PLUGDATA + 2] != 0.0f ? double(v[MAX_A_PLUGDATA + 1]) / v[MAX_A_PLUGDATA + 2] : 0.0;
  call.fraction = v[MAX_A_PLUGDATA];
  call.data = &current;
  // Declared outside the block because call.next points to it until the callback returns.
  PluginKeyData next;
  if (Key* n = key->GetNext()) {
    static_cast<PluginKey*>(n)->data.CopyTo(&next);
    call.next = &next;
    call.delta = DeltaToNext(this, key, n, time, document->GetFps());
  }
  // The clone is still ours if the callback fails and has to be deleted; otherwise it passes to
  // the object as its cache.
  if (!callAnimate(hook, call)) {
    copy->Delete(1);
    return;
  }
  object->SetCache(copy);
}

void PluginTrack::SetPlugin(uint32_t stampLow, uint32_t stampHigh, int32_t id, const char* name) {
  stamp_.low = stampLow;
  stamp_.high = stampHigh;
  pluginId_ = id;
  StrCopyBounded(name_, name ? name : "", kPluginTextLength);
}

ScriptTrackHook* PluginTrack::FindRegistration(Track* track) {
  // The base type is checked before the cast; of several hooks with the same id, the first in the
  // list wins.
  if (track == nullptr || track->GetBaseType() != TRACK_PLUGIN) return nullptr;
  ScriptHookList* list = GetScriptHookList();
  if (list == nullptr) return nullptr;
  const int32_t id = static_cast<PluginTrack*>(track)->GetPluginId();
  for (ScriptHook* hook = list->GetFirst(); hook; hook = hook->GetNext())
    if (hook->GetKind() == SCRIPT_HOOK_TRACK && static_cast<ScriptTrackHook*>(hook)->trackId == id)
      return static_cast<ScriptTrackHook*>(hook);
  return nullptr;
}

void PluginSequence::CopyData(Sequence* destination, RemapTable*) {
  if (destination) destination->SetPluginId(pluginId_);
}

int32_t PluginSequence::GetTrackType() {
  return pluginId_;
}

void PluginSequence::SetPluginId(int32_t id) {
  pluginId_ = id;
}

int32_t PluginKey::GetTrackType() {
  return pluginId_;
}

void PluginKey::CopyData(Key* destination, RemapTable*) {
  if (!destination || destination->GetType() != GetType()) return;
  auto* to = static_cast<PluginKey*>(destination);
  data.CopyTo(&to->data);
  to->pluginId_ = pluginId_;
}

int32_t PluginKey::GetDataLevel() {
  return 0;
}

void PluginKey::Write(DataStream* stream, RemapTable*) {
  data.Write(stream);
}

int32_t PluginKey::Read(DataStream* stream, int32_t level, RemapTable*) {
  return data.Read(stream, level);
}

int32_t PluginKey::GetValueCount() {
  return MAX_A_PLUGDATA;
}

// Gives the key's own values without blending toward the next key, and passes the parameter on as
// the fraction.
int32_t PluginKey::GetValue(float* out, const Time& time, Key*, float parameter) {
  for (int32_t i = 0; i < MAX_A_PLUGDATA; ++i) out[i] = data.inter_values[i];
  out[MAX_A_PLUGDATA] = parameter;
  EvaluateLocalTime(nullptr, time, out + MAX_A_PLUGDATA + 1);
  return 1;
}

int32_t PluginKey::Edit(DialogWindow*) {
  return RunPluginKeyFunction(GetTrack(), &data, 1);
}

int32_t PluginKey::SetFromObject() {
  return RunPluginKeyFunction(GetTrack(), &data, 0);
}

void PluginKey::SetPluginId(int32_t id) {
  pluginId_ = id;
}

}  // namespace vorlan
