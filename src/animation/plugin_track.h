#pragma once
// Tracks of the kinds scripts register (5227). Every such track, its sequences and
// its keys remember the registered plug-in id, which they answer as their track
// type; the file keeps them under 5227. The keys blend 20 values and carry texts
// and fixed values for the script. Running the script functions comes with the
// script bindings; until then the track evaluates and leaves the object alone.
#include <cstdint>

#include "animation/track_family.h"
#include "platform/os/type_registry.h"

namespace vorlan {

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

class PluginTrack : public TypedTrack<TRACK_PLUGIN, 0, 3, MOVES_POSITION | MOVES_SCALE | MOVES_ROTATION, 0,
                                      EVALUATE_LINEAR> {
 public:
  PluginTrack();

  void CopyData(Track* destination, RemapTable* table) override;
  // The plug-in id, then the name.
  void WriteData(DataStream* stream) override;
  int32_t ReadData(DataStream* stream, int32_t level) override;
  // The registered name; "? " in front while no registration is bound.
  void GetName(char* buffer) override;
  // The plug-in id.
  int32_t GetType() override;
  // The 20 blended values, then the sequence fraction and the local time's
  // numerator and denominator.
  int32_t EvaluateSequence(Sequence* sequence, const Time& time, float* out) override;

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
  // The script's edit and record functions come with the script bindings.
  int32_t Edit(DialogWindow* window) override;
  int32_t SetFromObject() override;
  void SetPluginId(int32_t id) override;

 private:
  int32_t pluginId_ = 0;
};

}  // namespace vorlan
