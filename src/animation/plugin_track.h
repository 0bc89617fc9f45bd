#pragma once
// Tracks of the kinds scripts register (5227). Every such track, its sequences and
// its keys remember the registered plug-in id, which they answer as their track
// type; the file keeps them under 5227. The keys blend 20 values and carry texts
// and fixed values for the script. The script functions run through hooks
// that the script bindings install; until then nothing runs.
#include <cstdint>

#include "animation/track_family.h"
#include "platform/os/hook.h"
#include "platform/os/type_registry.h"

namespace vorlan {

class Document;
class SceneObject;
class ScriptTrackHook;

// Values a plug-in key blends, and values it keeps fixed.
inline constexpr int32_t MAX_A_PLUGDATA = 20;
inline constexpr int32_t MAX_S_PLUGDATA = 20;
inline constexpr int32_t kPluginStringCount = 5;
// Plug-in texts and names, with the terminator.
inline constexpr int32_t kPluginTextLength = 256;

struct PluginKeyData {
  char strings[kPluginStringCount][kPluginTextLength] = {};
  float static_values[MAX_S_PLUGDATA] = {};
  float inter_values[MAX_A_PLUGDATA] = {};

  void CopyTo(PluginKeyData* destination) const { *destination = *this; }
  // The five texts, the fixed values, the blended values.
  void Write(DataStream* stream) const;
  // Nothing for a negative level; 1.
  int32_t Read(DataStream* stream, int32_t level);
};

// One run of a plug-in's evaluation function: the document, the animated object,
// its copy, the local time in seconds, the sequence fraction and the key data in
// force; next is the next key's data (null for none) and delta the fraction from
// the key toward it.
struct PluginAnimateCall {
  Document* document = nullptr;
  SceneObject* object = nullptr;
  SceneObject* copy = nullptr;
  double localTime = 0.0;
  double fraction = 0.0;
  PluginKeyData* data = nullptr;
  PluginKeyData* next = nullptr;
  double delta = 0.0;
};

// What the script bindings do for plug-in tracks: only they can make script
// instances. Both calls run while the hook's engine is locked; unset, no script
// runs.
struct PluginTrackCalls {
  // The edit (mode 1) or record (mode 0) function with a KeyData over data, which
  // the script edits in place; 1 when it answered the integer 1.
  Hook<int32_t (*)(ScriptTrackHook* hook, PluginKeyData* data, int32_t mode)> callKeyFunction;
  // The evaluation function; 1 when it was called (its answer does not count),
  // 0 when an instance could not be made.
  Hook<int32_t (*)(ScriptTrackHook* hook, const PluginAnimateCall& call)> callAnimate;
};

PluginTrackCalls& GetPluginTrackCalls();

class PluginTrack : public TypedTrack<TRACK_PLUGIN, 0, 3, MOVES_POSITION | MOVES_SCALE | MOVES_ROTATION, 0,
                                      EVALUATE_LINEAR> {
 public:
  PluginTrack();

  void CopyData(Track* destination, RemapTable* table) override;
  // The plug-in id, then the name. Reading binds the track to the current
  // registration of its id, whose name it takes; without one it stays unbound.
  void WriteData(DataStream* stream) override;
  int32_t ReadData(DataStream* stream, int32_t level) override;
  // The registered name; "? " in front while no registration is bound.
  void GetName(char* buffer) override;
  // The plug-in id.
  int32_t GetType() override;
  // The 20 blended values, then the sequence fraction and the local time's
  // numerator and denominator.
  int32_t EvaluateSequence(Sequence* sequence, const Time& time, float* out) override;
  // Hands a copy of the object to the plug-in's evaluation function and makes the
  // copy, as the script left it, the object's cache.
  void Animate(Document* document, SceneObject* object, const Time& time) override;

  void SetPlugin(uint32_t stampLow, uint32_t stampHigh, int32_t id, const char* name);
  // For a plug-in track, the newest track hook of the application's hook list
  // with the track's plug-in id; null otherwise.
  static ScriptTrackHook* FindRegistration(Track* track);
  int32_t GetPluginId() const { return pluginId_; }
  const Stamp& GetPluginStamp() const { return stamp_; }

 private:
  char name_[kPluginTextLength] = {};
  Stamp stamp_;  // of the registration; 0 while none is bound
  int32_t pluginId_ = 0;
};

class PluginSequence : public TypedSequence<TRACK_PLUGIN> {
 public:
  void CopyData(Sequence* destination, RemapTable* table) override;
  // The plug-in id, so that the sequence fits its track.
  int32_t GetTrackType() override;
  void SetPluginId(int32_t id) override;

 private:
  int32_t pluginId_ = 0;
};

class PluginKey : public TypedKey<TRACK_PLUGIN> {
 public:
  PluginKeyData data;

  int32_t GetTrackType() override;
  void CopyData(Key* destination, RemapTable* table) override;
  int32_t GetDataLevel() override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetValueCount() override;
  // The blended values, then the parameter and the time's numerator and denominator.
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  // The plug-in's edit and record functions on the key's data.
  int32_t Edit(DialogWindow* window) override;
  int32_t SetFromObject() override;
  void SetPluginId(int32_t id) override;

 private:
  int32_t pluginId_ = 0;
};

// The plug-in's edit (mode 1) or record (mode 0) function on the data; 1 when it
// answered 1, 0 without a registration, an installed hook or another mode.
int32_t RunPluginKeyFunction(Track* track, PluginKeyData* data, int32_t mode);

}  // namespace vorlan
