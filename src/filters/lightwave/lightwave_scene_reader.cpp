/*
 * Turns the text of a LightWave scene into objects and animation keys. One loop fetches a line
 * from a block buffer, splits it in place and hands the tokens either to the keyword reader or,
 * while envelopeLine is not 0, to the envelope reader, which stores a value line in the state and
 * makes keys from it at the frame line that follows. The shared state object owns the file, the
 * buffer and the item table, and its tokens point into the current line, so they last only until
 * the next one is read. An error in its result field ends the loop.
 */
#include "filters/lightwave/lightwave_scene_reader.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/progress_percent.h"
#include "filters/lightwave/lightwave_fields.h"
#include "filters/lightwave/lightwave_scene_state.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/message_box.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr int32_t kItemTableTag = 620201;
constexpr int32_t kBufferTag = 620202;
constexpr int32_t kStateTag = 620203;
constexpr float kPi = kLightwavePi;
constexpr int32_t kEnvelopeLoops = 10;

bool IsLineEnd(int32_t c) {
  return c == '\r' || c == '\n';
}

// The sign is turned as well as the unit: 90 degrees become -pi / 2.
float NegatedRadians(float degrees) {
  return -(degrees * kPi / 180.0f);
}

// 1 with the next byte; 0 at the end of the file or after a failed block.
int32_t NextChar(LightwaveSceneState* s, uint8_t* out) {
  if (s->bufferPosition >= s->bufferLength) {
    if (s->filePosition >= s->fileSize || s->result != FILE_RESULT_OK) return 0;
    const int32_t left = s->fileSize - s->filePosition;
    const int32_t want = left < kSceneReadBlock ? left : kSceneReadBlock;
    const int32_t got = FileRead(s->file, s->buffer, want);
    if (got < 0) {
      s->SetError(FILE_RESULT_READ);
      return 0;
    }
    // The amount asked for never exceeds what the file size leaves, so a short read means that the
    // file does not match its size.
    if (got != want) {
      s->SetError(FILE_RESULT_STRUCTURE);
      return 0;
    }
    s->filePosition += got;
    s->bufferLength = got;
    s->bufferPosition = 0;
    ShowProgressPercent(s->context->progress, float(s->filePosition), float(s->fileSize));
  }
  *out = s->buffer[s->bufferPosition++];
  return 1;
}

// A CR LF or LF CR pair ends one line; two equal end characters make an empty
// line. A line longer than the buffer goes on as the next line.
bool ReadSceneLine(LightwaveSceneState* s) {
  int32_t n = 0;
  uint8_t c = 0;
  bool any = false;
  while (NextChar(s, &c)) {
    if (IsLineEnd(c)) {
      // The second character of a pair is dropped here, and clearing lastEnd lets the next end
      // character count again. In CR LF CR LF the first CR ends a line, its LF is dropped, the
      // second CR ends an empty line and its LF is dropped too.
      if (s->lastEnd && s->lastEnd != c && n == 0 && !any) {
        s->lastEnd = 0;
        continue;
      }
      s->lastEnd = c;
      s->line[n] = 0;
      return true;
    }
    any = true;
    s->lastEnd = 0;
    s->line[n++] = char(c);
    // Stopping at 127 characters leaves room for the closing zero. If the line end follows
    // directly, the next call returns an empty line, which the main loop passes over.
    if (n == kSceneLineLength - 1) break;
  }
  s->line[n] = 0;
  // A last line without an end character still counts; false means that no character was left.
  return any;
}

// Zeros are written over the blanks, so the line itself is changed and no text is copied. Tokens
// after the tenth are dropped.
void SplitSceneLine(LightwaveSceneState* s) {
  s->tokenCount = 0;
  char* p = s->line;
  while (*p && s->tokenCount < kSceneTokenCount) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    s->tokens[s->tokenCount++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (*p) *p++ = 0;
  }
}

void ReadValueLine(LightwaveSceneState* s) {
  // These defaults stand for columns the line lacks, so a line of three numbers means no rotation
  // and a scale of 1.
  s->position = Vector();
  s->rotation = Vector();
  s->scale = Vector(1.0f, 1.0f, 1.0f);
  float v[9] = {};
  const int32_t count = s->tokenCount < 9 ? s->tokenCount : 9;
  for (int32_t i = 0; i < count; ++i) v[i] = ParseSceneReal(s->tokens[i]);
  if (s->envelopeKind != ENVELOPE_MOTION) {
    s->envelopeValue = v[0];
    return;
  }
  const float f = s->settings.factor;
  float* targets[9] = {&s->position.x, &s->position.y, &s->position.z, &s->rotation.x, &s->rotation.y,
                       &s->rotation.z, &s->scale.x,    &s->scale.y,    &s->scale.z};
  // With a factor of 10, "1 2 3 90 0 0 1 1 1" gives position 10, 20, 30, a first rotation of -pi /
  // 2 and scale 1. The order of the targets is the order of the columns.
  for (int32_t i = 0; i < count; ++i) {
    *targets[i] = i < 3 ? v[i] * f : i < 6 ? NegatedRadians(v[i]) : v[i];
  }
}

void SetPSRKey(Key* key, const Vector& value) {
  // AddSceneKey gives null for a second key at the same time as well as for a failed allocation,
  // so null is an ordinary case here.
  if (!key) return;
  PSRKeyData* data = PSRKeyData::Of(key);
  data->value = value;
  data->left = data->right = Vector();
}

float Clamp100(float v) {
  return v < 0.0f ? 0.0f : (v > 100.0f ? 100.0f : v);
}

void MakeEnvelopeKeys(LightwaveSceneState* s, int32_t frame) {
  SceneObject* object = s->CurrentObject();
  if (!object) return;
  Time time;
  time.Set(double(frame), double(s->document->GetFps() > 0 ? s->document->GetFps() : 30));
  switch (s->envelopeKind) {
    case ENVELOPE_MOTION:
      SetPSRKey(AddSceneKey(s, object, TRACK_POSITION, time), s->position);
      // The channel count decides which tracks arise: 3 gives position alone, 6 adds direction and
      // 9 adds scale.
      if (s->channels > 3) SetPSRKey(AddSceneKey(s, object, TRACK_DIRECTION, time), s->rotation);
      if (s->channels > 6) SetPSRKey(AddSceneKey(s, object, TRACK_SCALE, time), s->scale);
      break;
    case ENVELOPE_LIGHT_INTENSITY:
      // The current item may have another type, and the cast to LightKey below relies on the track
      // of a light.
      if (object->GetType() != OBJECT_LIGHT) break;
      if (auto* key = static_cast<LightKey*>(AddSceneKey(s, object, TRACK_LIGHT, time)))
        key->data.strength = Clamp100(s->envelopeValue);
      break;
    default: {
      // The flare's keys go to the light below the item. Without such a light the key is dropped
      // and no error is set.
      SceneObject* flare = object->GetDown();
      if (!flare || flare->GetType() != OBJECT_LIGHT) break;
      if (auto* key = static_cast<LightKey*>(AddSceneKey(s, flare, TRACK_LIGHT, time)))
        key->data.glow_strength = Clamp100(s->envelopeValue);
    }
  }
}

// Line 1 holds the channel count, line 2 the key count, then a value line and
// a frame line per key; after them everything up to "EndBehavior" is passed over.
void ReadEnvelopeLine(LightwaveSceneState* s) {
  const int32_t line = s->envelopeLine++;
  if (line >= 3 && StrCompareNoCase(s->tokens[0], "EndBehavior") == 0) {
    s->envelopeLine = 0;
    if (s->tokenCount >= 2 && ParseSceneLong(s->tokens[1]) == 2) LoopEnvelopeTracks(s);
    return;
  }
  if (line == 1) {
    s->channels = ParseSceneLong(s->tokens[0]);
  } else if (line == 2) {
    s->keyCount = ParseSceneLong(s->tokens[0]);
  } else if ((line - 3) / 2 < s->keyCount) {
    if ((line - 3) % 2 == 0) {
      ReadValueLine(s);
    } else {
      const int32_t frame = ParseSceneLong(s->tokens[0]);
      // A count or frame that is no number parses as -1 and so makes no key.
      if (frame >= 0 && s->channels >= 1) MakeEnvelopeKeys(s, frame);
    }
  }
}

}  // namespace

int32_t ParseSceneLong(const char* text) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole token must be a number, so "1.5" is refused; so is a value outside 32 bits. A
  // genuine -1 cannot be told from a failure.
  if (end == text || *end || value < INT32_MIN || value > INT32_MAX) return -1;
  return int32_t(value);
}

int32_t ParseSceneRealChecked(const char* text, float* out) {
  if (!text) return 0;
  char copy[255];
  int32_t n = 0;
  for (; text[n] && n < 254; ++n) copy[n] = text[n] == ',' ? '.' : text[n];
  copy[n] = 0;
  char* end = nullptr;
  const float value = std::strtof(copy, &end);
  // Text after the number is accepted, infinity and NaN are not. On failure the output stays
  // untouched, which lets ParseSceneReal return its preset 0.
  if (end == copy || !std::isfinite(value)) return 0;
  *out = value;
  return 1;
}

float ParseSceneReal(const char* text) {
  float value = 0.0f;
  ParseSceneRealChecked(text, &value);
  return value;
}

int32_t RecognizeLightwaveScene(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head) return 0;
  const int32_t limit = headLength < 1024 ? headLength : 1024;
  int32_t n = 0;
  while (n < limit && n < 127 && !IsLineEnd(head[n])) ++n;
  // The length test comes first, so the comparison never reads past a short head. A head that ends
  // right after the four letters also passes.
  return n == 4 && std::memcmp(head, "LWSC", 4) == 0;
}

LightwaveSceneState::~LightwaveSceneState() {
  if (file) FileClose(file);
  MemFree(buffer);
  if (items) {
    // Only after a failure before finishing do items stay outside the document.
    for (int32_t i = 1; i <= itemCount; ++i) {
      if (items[i].object) items[i].object->Delete(1);
    }
    MemFree(items);
  }
}

// Takes over the object: it is stored in the table or, when the table is full, deleted, and cut
// then ends the read loop. Slots are filled from 1, because parent number 0 means none. A refused
// object leaves the current item as it was.
SceneItemEntry* LightwaveSceneState::NewItem(SceneObject* object) {
  if (!object) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  if (itemCount >= kMaxSceneItems) {
    object->Delete(1);
    cut = 1;
    return nullptr;
  }
  SceneItemEntry* item = &items[++itemCount];
  *item = SceneItemEntry();
  item->object = object;
  current = itemCount;
  return item;
}

void LightwaveSceneState::JoinTokens(int32_t from, char* out, int32_t size) const {
  out[0] = 0;
  for (int32_t i = from; i < tokenCount; ++i) {
    if (i > from) AppendStringBounded(out, " ", size);
    AppendStringBounded(out, tokens[i], size);
  }
}

void LightwaveSceneState::StartEnvelope(int32_t kind) {
  // From 1 on, the main loop sends the lines that follow to ReadEnvelopeLine.
  envelopeLine = 1;
  envelopeKind = kind;
  channels = keyCount = 0;
}

// Finds or creates the track, its first sequence and a key at the given time. Null comes back for
// a failure and for a duplicate time, but only a failure sets an error.
Key* AddSceneKey(LightwaveSceneState* s, SceneObject* object, int32_t trackType, const Time& time) {
  Track* track = object->FindTrack(trackType);
  if (!track) {
    track = AllocTrack(trackType);
    if (!track) {
      s->SetError(FILE_RESULT_MEMORY);
      return nullptr;
    }
    object->InsertTrack(track, 0);
  }
  Sequence* sequence = track->GetFirstSequence();
  if (!sequence) {
    sequence = AllocSequence(track);
    if (!sequence) {
      s->SetError(FILE_RESULT_MEMORY);
      return nullptr;
    }
    sequence->SetStart(Time());
    // The sequence first ends at its first key and grows when a later key arrives.
    sequence->SetEnd(time);
    track->InsertSequence(sequence);
  } else if (time.Get() > sequence->GetEnd().Get()) {
    sequence->SetEnd(time);
  }
  Key* key = AllocKey(track);
  if (!key) {
    s->SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  key->SetTime(time);
  if (!sequence->InsertKey(key)) {
    // A second key at the same time: the first one stays.
    key->Delete(1);
    return nullptr;
  }
  if (time.Get() > s->latestKey) s->latestKey = time.Get();
  return key;
}

void LoopEnvelopeTracks(LightwaveSceneState* s) {
  SceneObject* object = s->CurrentObject();
  if (!object) return;
  const int32_t types[] = {TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION, TRACK_LIGHT};
  // The loops go to each of these tracks the item has by now, not just to those of the envelope
  // that ended.
  for (int32_t type : types) {
    Track* track = object->FindTrack(type);
    if (Sequence* sequence = track ? track->GetFirstSequence() : nullptr) sequence->SetLoops(kEnvelopeLoops);
  }
  SceneObject* flare = object->GetType() == OBJECT_LIGHT ? object->GetDown() : nullptr;
  Track* track = flare ? flare->FindTrack(TRACK_LIGHT) : nullptr;
  if (Sequence* sequence = track ? track->GetFirstSequence() : nullptr) sequence->SetLoops(kEnvelopeLoops);
}

FileResult LightwaveSceneReader(LightwaveSceneState* s, FileContext* context) {
  s->context = context;
  s->document = context->document;
  if (const FilterSettings* settings = ContextFilterSettings(context)) s->settings = settings->lightwave;
  context->materialsAdded = 1;
  if (!context->loadObjects) return FILE_RESULT_OK;
  // The extra entry is slot 0, which holds no item. Early returns below free nothing themselves;
  // the destructor of the state does it.
  s->items = static_cast<SceneItemEntry*>(MemAllocArray(kMaxSceneItems + 1, sizeof(SceneItemEntry), kItemTableTag));
  s->buffer = static_cast<uint8_t*>(MemAllocRaw(kSceneReadBlock, kBufferTag));
  if (!s->items || !s->buffer) return FILE_RESULT_MEMORY;
  // The memory is raw, so each entry is constructed here to get its defaults, such as the pivot
  // value that means none.
  for (int32_t i = 0; i <= kMaxSceneItems; ++i) new (&s->items[i]) SceneItemEntry();
  // Regular files only: opening a FIFO or a device would block.
  if (!FileExists(context->path)) return FILE_RESULT_OPEN;
  s->file = FileOpen(context->path, FILE_READ, context->mode);
  if (!s->file) return FILE_RESULT_OPEN;
  s->fileSize = FileSize(s->file);
  CopyStringBounded(s->sceneDirectory, context->path, FILE_PATH_SIZE);
  if (char* slash = std::strrchr(s->sceneDirectory, '/')) slash[1] = 0;
  else s->sceneDirectory[0] = 0;
  while (s->result == FILE_RESULT_OK && !s->cut && ReadSceneLine(s)) {
    SplitSceneLine(s);
    if (s->tokenCount == 0) continue;
    // A new light ends an envelope that never saw its "EndBehavior".
    if (s->envelopeLine && StrCompareNoCase(s->tokens[0], "AddLight") != 0) ReadEnvelopeLine(s);
    else RunSceneKeyword(s);
  }
  FileClose(s->file);
  // Cleared so that the destructor does not close the file a second time.
  s->file = 0;
  // Reaching the item limit is no error: the items read so far are kept, and the message appears
  // only when mode is set.
  if (s->cut && context->mode) {
    char text[128];
    std::snprintf(text, sizeof text, "The scene was cut after %d items.", int(kMaxSceneItems));
    MessageBoxText(text, PROMPT_OK | PROMPT_ICONEXCLAMATION, context->progress);
  }
  FinishLightwaveScene(s);
  return s->result;
}

FileResult LoadLightwaveScene(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  auto* memory = MemAlloc(sizeof(LightwaveSceneState), kStateTag);
  if (!memory) return FILE_RESULT_MEMORY;
  auto* state = new (memory) LightwaveSceneState();
  const FileResult result = LightwaveSceneReader(state, context);
  // The state was built in memory from MemAlloc, so its destructor is called by hand, and only
  // after the result has been copied out.
  state->~LightwaveSceneState();
  MemFree(memory);
  return result;
}

}  // namespace vorlan
