#pragma once
// The state of one LightWave scene load, shared by the line reader, the
// keyword handlers and the finishing pass.
#include <cstdint>

#include "filters/lightwave/lightwave_scene_reader.h"
#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "scene/files/file_result.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

class Document;
class Key;
class SceneObject;
class Time;
struct FileContext;

enum SceneEnvelopeKind : int32_t {
  ENVELOPE_MOTION = 0,
  ENVELOPE_LIGHT_INTENSITY = 1,
  ENVELOPE_FLARE_INTENSITY = 2,
};

struct LightwaveSceneState {
  LightwaveSceneState() = default;
  // Frees the buffers and any item the document did not take.
  ~LightwaveSceneState();
  LightwaveSceneState(const LightwaveSceneState&) = delete;
  LightwaveSceneState& operator=(const LightwaveSceneState&) = delete;

  void SetError(FileResult code) {
    if (result == FILE_RESULT_OK) result = code;
  }
  // A new item holding the object, made the current item; null (the object is
  // destroyed) without an object or when the table is full.
  SceneItemEntry* NewItem(SceneObject* object);
  SceneObject* CurrentObject() const { return current > 0 ? items[current].object : nullptr; }
  SceneItemEntry* CurrentItem() const { return current > 0 ? &items[current] : nullptr; }
  // The tokens from the index on, joined with single blanks.
  void JoinTokens(int32_t from, char* out, int32_t size) const;
  void StartEnvelope(int32_t kind);

  FileContext* context = nullptr;
  Document* document = nullptr;
  LightwaveSettings settings;
  FileResult result = FILE_RESULT_OK;
  FileHandle file = 0;
  int32_t fileSize = 0;
  int32_t filePosition = 0;
  uint8_t* buffer = nullptr;  // kSceneReadBlock bytes
  int32_t bufferLength = 0;
  int32_t bufferPosition = 0;
  int32_t lastEnd = 0;
  char line[kSceneLineLength] = {};
  char* tokens[kSceneTokenCount] = {};
  int32_t tokenCount = 0;
  char sceneDirectory[FILE_PATH_SIZE] = {};
  SceneItemEntry* items = nullptr;  // numbered from 1
  int32_t itemCount = 0;
  int32_t cut = 0;  // an item beyond the table was refused
  int32_t current = 0;
  int32_t lastLoaded = 0;
  int32_t boneFalloff = 2;
  int32_t camera = 0;
  float focal = 50.0f;
  SceneObject* environment = nullptr;
  float flareDistortion = 1.0f;
  double latestKey = 0.0;  // seconds
  int32_t envelopeLine = 0;  // 0: not in an envelope
  int32_t envelopeKind = ENVELOPE_MOTION;
  int32_t channels = 0;
  int32_t keyCount = 0;
  Vector position;
  Vector rotation;
  Vector scale{1.0f, 1.0f, 1.0f};
  float envelopeValue = 0.0f;
};

// The line's keyword through the keyword table (outside envelopes).
void RunSceneKeyword(LightwaveSceneState* state);
// "AddLight" and the light and lens-flare keywords; 0 for another keyword.
int32_t ReadLightKeyword(LightwaveSceneState* state);
// "LoadObject": the object file (or a clone, or a null object) as a new item.
void LoadSceneObject(LightwaveSceneState* state);
// The light's "Lensflares" child, made first when missing and make is set.
SceneObject* GetFlareLight(LightwaveSceneState* state, SceneObject* light, int32_t make);
// The first track of the type of the object, made when missing; null without memory.
Key* AddSceneKey(LightwaveSceneState* state, SceneObject* object, int32_t trackType, const Time& time);
// "EndBehavior 2": ten loops on the first sequences of the current item's tracks.
void LoopEnvelopeTracks(LightwaveSceneState* state);
// Lights and flares, hierarchy, pivots, track simplification, camera, time 0.
void FinishLightwaveScene(LightwaveSceneState* state);

FileResult LightwaveSceneReader(LightwaveSceneState* state, FileContext* context);

}  // namespace vorlan
