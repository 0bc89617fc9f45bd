// The keyword table of scene lines outside envelopes, and the loading of the
// object files a scene names.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "animation/object_name_key.h"
#include "animation/path_tracks.h"
#include "filters/kit/bounded_strings.h"
#include "filters/lightwave/lightwave_fields.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/lightwave/lightwave_scene_state.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/bones/bone_object.h"
#include "objects/enviroment_object.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/message_box.h"
#include "platform/os/file_system.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr float kPi = kLightwavePi;
constexpr int32_t kCameraString = 6027;
constexpr int32_t kEnvironmentString = 6105;
constexpr int32_t kNullObjectString = 6289;
constexpr int32_t kBoneString = 6290;
constexpr int32_t kMissingObjectQuestion = 6291;
constexpr int32_t kOpenFileMode = 1;
constexpr double kAlignSequenceEnd = 10.0;  // seconds
constexpr int32_t kHeadBytes = 1024;

using KeywordFn = void (*)(LightwaveSceneState* s);

// One row of the keyword table: the first token of a line, and the handler that reads the
// remaining tokens from the state.
struct SceneKeyword {
  const char* name;
  KeywordFn run;
};

// Null unless the current item is a bone, so the bone lines that rely on it do nothing after any
// other kind of item.
SceneItemEntry* CurrentBone(LightwaveSceneState* s) {
  SceneItemEntry* item = s->CurrentItem();
  return item && item->bone ? item : nullptr;
}

// The cast holds because AddBone sets the bone mark only on an item it allocated as OBJECT_BONE.
BoneInfo* CurrentBoneInfo(LightwaveSceneState* s) {
  SceneItemEntry* item = CurrentBone(s);
  return item ? &static_cast<BoneObject*>(item->object)->info : nullptr;
}

// A missing token reads as 0. Where 0 is itself a legal value, as in AmbIntensity and
// BoneStrength, the handler must test tokenCount too.
float TokenReal(LightwaveSceneState* s, int32_t i) {
  return i < s->tokenCount ? ParseSceneReal(s->tokens[i]) : 0.0f;
}

// A missing token reads as -1, not 0, so an EnableLensFlare line without a value does not switch
// the effects off, and FramesPerSecond rejects it as below 1.
int32_t TokenLong(LightwaveSceneState* s, int32_t i) {
  return i < s->tokenCount ? ParseSceneLong(s->tokens[i]) : -1;
}

// A polygon object without points, named so or with the default when empty.
SceneObject* MakeNullObject(const char* name) {
  return CreatePolygonObject(name[0] ? name : GetResString(kNullObjectString), 0, 0, 0, 0);
}

void FramesPerSecond(LightwaveSceneState* s) {
  const int32_t fps = TokenLong(s, 1);
  // Document and render settings take the rate together; a value outside 1 to 60 changes neither.
  if (fps < 1 || fps > 60) return;
  s->document->SetFps(fps);
  s->document->GetRenderSettings()->frameRate = fps;
}

void AddNullObject(LightwaveSceneState* s) {
  char name[kSceneNameBytes];
  s->JoinTokens(1, name, kSceneNameBytes);
  s->NewItem(MakeNullObject(name));
}

// Shared by the object, light and bone motion lines: the envelope belongs to whichever item is
// current, and without one none is started.
void ObjectMotion(LightwaveSceneState* s) {
  if (s->CurrentObject()) s->StartEnvelope(ENVELOPE_MOTION);
}

// Unlike the other motion lines, this one makes its own item. Its number, counted from 1, stays in
// s->camera, where 0 means no camera yet; ZoomFactor and FinishLightwaveScene depend on it.
void CameraMotion(LightwaveSceneState* s) {
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  if (camera) camera->SetName(GetResString(kCameraString));
  if (!s->NewItem(camera)) return;
  s->camera = s->itemCount;
  s->StartEnvelope(ENVELOPE_MOTION);
}

// A track of the type with a sequence from 0 to 10 seconds and a key at 0.
Key* AddAlignTrack(LightwaveSceneState* s, SceneObject* object, int32_t type) {
  Track* track = AllocTrack(type);
  Sequence* sequence = track ? AllocSequence(track) : nullptr;
  Key* key = sequence ? AllocKey(track) : nullptr;
  // Nothing is linked to the object yet, so whatever was allocated before the failure has to be
  // deleted here, the sequence before its track.
  if (!key) {
    if (sequence) sequence->Delete(1);
    if (track) track->Delete(1);
    s->SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  Time end;
  // Only a provisional end: ResolveAlignTracks later moves it to the latest key of the scene.
  end.SetSeconds(kAlignSequenceEnd);
  sequence->SetStart(Time());
  sequence->SetEnd(end);
  track->InsertSequence(sequence);
  key->SetTime(Time());
  sequence->InsertKey(key);
  object->InsertTrack(track, 0);
  return key;
}

void PathAlignment(LightwaveSceneState* s) {
  SceneObject* object = s->CurrentObject();
  // Only the value 1 asks for alignment, and a repeated line adds no second track.
  // FinishItemTracks drops the track again if the object ends up without a position sequence.
  if (!object || TokenLong(s, 1) != 1 || object->FindTrack(TRACK_ALIGN_TO_PATH)) return;
  AddAlignTrack(s, object, TRACK_ALIGN_TO_PATH);
}

// The target may be an item that comes later in the scene, so its number is stored as text in the
// key, for example "3". ResolveAlignTracks replaces it with the object's name when all items are
// there.
void TargetObject(LightwaveSceneState* s) {
  SceneObject* object = s->CurrentObject();
  const int32_t n = TokenLong(s, 1);
  if (!object || n < 1) return;
  Track* existing = object->FindTrack(TRACK_ALIGN_TO_OBJECT);
  if (existing && existing->GetFirstSequence()) return;
  if (auto* key = static_cast<AlignToObjectKey*>(AddAlignTrack(s, object, TRACK_ALIGN_TO_OBJECT)))
    std::snprintf(key->data.name, sizeof key->data.name, "%d", int(n));
}

void PivotPoint(LightwaveSceneState* s) {
  SceneItemEntry* item = s->CurrentItem();
  Vector pivot;
  if (!item || s->tokenCount < 4 || !ParseSceneRealChecked(s->tokens[1], &pivot.x) ||
      !ParseSceneRealChecked(s->tokens[2], &pivot.y) || !ParseSceneRealChecked(s->tokens[3], &pivot.z))
    return;
  // The scene's lengths are scaled by the user's factor: with 10, a pivot of 0.5 becomes 5.
  pivot.Scale(s->settings.factor);
  // Saved only while the item has no pivot; a second PivotPoint line would otherwise store the
  // axis already moved. LoadSceneObject puts clones back to this position.
  if (!HasPivot(*item)) item->axisAsRead = item->object->GetPosition();
  PlaceObjectAxis(item->object, pivot);
  item->pivot = pivot;
}

void ParentObject(LightwaveSceneState* s) {
  SceneItemEntry* item = s->CurrentItem();
  if (!item) return;
  item->parent = TokenLong(s, 1);
  // A bone's parent number counts from the object loaded last: with lastLoaded 4, parent 1 becomes
  // item 5. Other items keep the number as read, and FinishLightwaveScene looks it up among the
  // items that are not bones.
  if (item->bone && s->lastLoaded > 0) item->parent += s->lastLoaded;
}

void EnableLensFlare(LightwaveSceneState* s) {
  if (TokenLong(s, 1) == 0) s->document->GetRenderSettings()->lensEffects = 0;
}

void ZoomFactor(LightwaveSceneState* s) {
  const float zoom = TokenReal(s, 1);
  // A zoom of 3.2 gives 3.2 * 15.625 = 50. The result waits in focal until FinishLightwaveScene
  // sets it on the camera; a zoom line before the camera is ignored.
  if (s->camera && zoom >= 0.1f && zoom <= 1000.0f) s->focal = zoom * 15.625f;
}

// Made on first use and inserted into the document at once, whereas items wait for
// FinishLightwaveScene. Later ambient lines change the same object.
EnviromentInfo* Environment(LightwaveSceneState* s) {
  if (!s->environment) {
    SceneObject* environment = AllocObject(OBJECT_ENVIROMENT);
    if (!environment) {
      s->SetError(FILE_RESULT_MEMORY);
      return nullptr;
    }
    environment->SetName(GetResString(kEnvironmentString));
    s->document->InsertObject(environment, nullptr, nullptr, 1);
    s->environment = environment;
  }
  return &static_cast<EnviromentObject*>(s->environment)->info;
}

void AmbientColor(LightwaveSceneState* s) {
  EnviromentInfo* info = Environment(s);
  if (!info || s->tokenCount < 4) return;
  const Vector c(TokenReal(s, 1) / 255.0f, TokenReal(s, 2) / 255.0f, TokenReal(s, 3) / 255.0f);
  // Channels come as 0 to 255, so 128 becomes about 0.502. One channel out of range rejects the
  // whole colour, which keeps the previous one from being half replaced.
  if (c.x < 0.0f || c.x > 1.0f || c.y < 0.0f || c.y > 1.0f || c.z < 0.0f || c.z > 1.0f) return;
  info->diffuse_color = c;
}

void AmbIntensity(LightwaveSceneState* s) {
  EnviromentInfo* info = Environment(s);
  const float v = TokenReal(s, 1);
  if (info && s->tokenCount >= 2 && v >= 0.0f && v <= 1.0f) info->diffuse_strength = v;
}

void AddBone(LightwaveSceneState* s) {
  SceneObject* bone = AllocObject(OBJECT_BONE);
  if (bone) bone->SetName(GetResString(kBoneString));
  SceneItemEntry* item = s->NewItem(bone);
  if (!item) return;
  // NonBones leaves out marked items, so this mark decides how the parent numbers of all other
  // items are counted.
  item->bone = 1;
  // The bone belongs to the object loaded last until a ParentObject line names another parent.
  if (s->lastLoaded > 0) item->parent = s->lastLoaded;
  BoneInfo* info = &static_cast<BoneObject*>(bone)->info;
  // A length of 1 in scene units, kept unless BoneRestLength gives another.
  info->bonelen = s->settings.factor;
  // Indexed by falloff type: type 3 picks function 2 and type 5 picks function 5. Entry 0 only
  // fills the place below type 1.
  const int32_t functions[6] = {0, 0, 1, 2, 4, 5};
  info->function = s->boneFalloff >= 1 && s->boneFalloff <= 5 ? functions[s->boneFalloff] : 0;
}

void BoneName(LightwaveSceneState* s) {
  SceneObject* object = s->CurrentObject();
  if (!object) return;
  char name[kSceneNameBytes];
  s->JoinTokens(1, name, kSceneNameBytes);
  object->SetName(name[0] ? name : GetResString(kBoneString));
}

void BoneActive(LightwaveSceneState* s) {
  SceneItemEntry* item = CurrentBone(s);
  // A repeated line finds the tag and makes no second one; only a failed attempt to make it counts
  // as lack of memory.
  if (item && TokenLong(s, 1) != 0 && !item->object->GetTag(TAG_ACTIVATION) &&
      !item->object->MakeTag(TAG_ACTIVATION, 0, nullptr))
    s->SetError(FILE_RESULT_MEMORY);
}

void BoneFalloffType(LightwaveSceneState* s) {
  const int32_t n = TokenLong(s, 1);
  // Clamped instead of rejected: 9 becomes 5, and a missing value becomes 1. AddBone reads the
  // type when it makes a bone, so this line affects only bones added after it.
  s->boneFalloff = n < 1 ? 1 : (n > 5 ? 5 : n);
}

void BoneRestPosition(LightwaveSceneState* s) {
  BoneInfo* info = CurrentBoneInfo(s);
  if (!info || s->tokenCount < 4) return;
  const float f = s->settings.factor;
  info->pos_fix = Vector(TokenReal(s, 1) * f, TokenReal(s, 2) * f, TokenReal(s, 3) * f);
}

void BoneRestDirection(LightwaveSceneState* s) {
  BoneInfo* info = CurrentBoneInfo(s);
  if (!info || s->tokenCount < 4) return;
  // Degrees become radians with the sign turned: 90 gives about -1.571.
  const float k = -kPi / 180.0f;
  info->rot_fix = Vector(TokenReal(s, 1) * k, TokenReal(s, 2) * k, TokenReal(s, 3) * k);
}

void BoneRestLength(LightwaveSceneState* s) {
  BoneInfo* info = CurrentBoneInfo(s);
  const float length = TokenReal(s, 1);
  // Both lengths get the same value: 0.5 with a factor of 10 gives 5. A missing token reads as 0
  // and therefore leaves the length from AddBone.
  if (info && length > 0.0f) info->bonelen = info->len_fix = length * s->settings.factor;
}

void BoneStrength(LightwaveSceneState* s) {
  BoneInfo* info = CurrentBoneInfo(s);
  const float strength = TokenReal(s, 1);
  if (info && s->tokenCount >= 2 && strength >= 0.0f && strength <= 100.0f) info->strength = strength;
}

void ScaleBoneStrength(LightwaveSceneState* s) {
  BoneInfo* info = CurrentBoneInfo(s);
  if (info && TokenLong(s, 1) == 1) info->scale_strength = 1;
}

// The first matching row wins, and names not found here go to ReadLightKeyword; a row added with
// the name of a light keyword would hide it from that reader.
const SceneKeyword kSceneKeywords[] = {
    {"FramesPerSecond", &FramesPerSecond},
    {"LoadObject", &LoadSceneObject},
    {"AddNullObject", &AddNullObject},
    {"ObjectMotion", &ObjectMotion},
    {"LightMotion", &ObjectMotion},
    {"BoneMotion", &ObjectMotion},
    {"CameraMotion", &CameraMotion},
    {"PathAlignment", &PathAlignment},
    {"TargetObject", &TargetObject},
    {"PivotPoint", &PivotPoint},
    {"ParentObject", &ParentObject},
    {"EnableLensFlare", &EnableLensFlare},
    {"ZoomFactor", &ZoomFactor},
    {"AmbientColor", &AmbientColor},
    {"AmbIntensity", &AmbIntensity},
    {"AddBone", &AddBone},
    {"BoneName", &BoneName},
    {"BoneActive", &BoneActive},
    {"BoneFalloffType", &BoneFalloffType},
    {"BoneRestPosition", &BoneRestPosition},
    {"BoneRestDirection", &BoneRestDirection},
    {"BoneRestLength", &BoneRestLength},
    {"BoneStrength", &BoneStrength},
    {"ScaleBoneStrength", &ScaleBoneStrength},
};

// The last occurrence of word in text, compared without case; null when none.
const char* FindLastNoCase(const char* text, const char* word) {
  const char* found = nullptr;
  for (const char* p = text; *p; ++p) {
    // The casts to uint8_t in the comparison are needed because toupper is undefined for negative
    // char values.
    int32_t i = 0;
    while (word[i] && p[i] && std::toupper(uint8_t(p[i])) == std::toupper(uint8_t(word[i]))) ++i;
    // The scan goes on after a match, so a later one replaces it: in "/scenes/old/Scenes/a" the
    // second folder is returned.
    if (!word[i]) found = p;
  }
  return found;
}

// The scene path up to its "SCENES" and the name's parts from its "OBJECTS" on,
// a part followed by ':' (a drive or volume) left out.
bool BuildObjectsPath(LightwaveSceneState* s, const char* name, char* path) {
  // For the scene "/lw/Scenes/a.lws" and the name "D:Objects/Car/body.lwo", the head is "/lw/" and
  // the result "/lw/Objects/Car/body.lwo".
  const char* scenes = FindLastNoCase(s->context->path, "SCENES");
  const char* objects = FindLastNoCase(name, "OBJECTS");
  if (!scenes || !objects) return false;
  const int32_t head = int32_t(scenes - s->context->path);
  if (head >= FILE_PATH_SIZE) return false;
  std::memcpy(path, s->context->path, size_t(head));
  path[head] = 0;
  char part[kSceneNameBytes];
  int32_t n = 0;
  bool first = true;
  // The loop has no end condition because the terminating zero must also pass through the body, to
  // append the last part before the break.
  for (const char* p = objects;; ++p) {
    if (*p && *p != '/' && *p != '\\' && *p != ':') {
      if (n < kSceneNameBytes - 1) part[n++] = *p;
      continue;
    }
    part[n] = 0;
    // Empty parts, as between two slashes, add nothing. The first part gets no slash, since the
    // head normally ends with its own.
    if (*p != ':' && n > 0) {
      if (!first) AppendStringBounded(path, "/", FILE_PATH_SIZE);
      AppendStringBounded(path, part, FILE_PATH_SIZE);
      first = false;
    }
    n = 0;
    if (!*p) break;
  }
  // A path that fills the buffer may have been cut off, so it is refused even if it just fitted.
  return std::strlen(path) < size_t(FILE_PATH_SIZE - 1);
}

bool FindObjectFile(LightwaveSceneState* s, const char* name, char* path) {
  // The bare file name beside the scene is tried first, then the objects folder. The name is
  // appended directly, so sceneDirectory has to end with a slash.
  CopyStringBounded(path, s->sceneDirectory, FILE_PATH_SIZE);
  AppendStringBounded(path, LastPathPart(name), FILE_PATH_SIZE);
  if (FileExists(path)) return true;
  return BuildObjectsPath(s, name, path) && FileExists(path);
}

// Yes with a chosen file in path (its folder becomes the scene directory), No,
// or Cancel. Without messages the answer is No.
int32_t AskForMissingObject(LightwaveSceneState* s, const char* name, char* path) {
  if (!s->context->mode) return ANSWER_NO;
  for (;;) {
    char text[kSceneNameBytes + 128];
    std::snprintf(text, sizeof text, GetResString(kMissingObjectQuestion), name);
    const int32_t answer =
        MessageBoxText(text, PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION, s->context->progress);
    // Anything other than Yes or No counts as Cancel.
    if (answer != ANSWER_YES) return answer == ANSWER_NO ? ANSWER_NO : ANSWER_CANCEL;
    char chosen[kSelectPathSize] = {};
    CopyStringBounded(chosen, LastPathPart(name), kSelectPathSize);
    if (!SelectFileOrDirectory(s->context->progress, chosen, kOpenFileMode, nullptr) || !chosen[0])
      return ANSWER_CANCEL;
    // If the chosen file does not exist, the loop asks the question again.
    if (FileExists(chosen)) {
      CopyStringBounded(path, chosen, FILE_PATH_SIZE);
      CopyStringBounded(s->sceneDirectory, chosen, FILE_PATH_SIZE);
      // Cutting after the slash keeps the form FindObjectFile needs, and further objects in this
      // folder are then found without asking.
      if (char* slash = std::strrchr(s->sceneDirectory, '/')) slash[1] = 0;
      return ANSWER_YES;
    }
  }
}

bool IsLightwaveObjectFile(const char* path, int32_t mode) {
  FileHandle file = FileOpen(path, FILE_READ, mode);
  if (!file) return false;
  uint8_t head[kHeadBytes];
  const int32_t size = FileSize(file);
  // A file of 300 bytes is read whole, a larger one only up to 1024. For an empty file nothing is
  // read, and the recognizer decides with a size of 0.
  const int32_t want = size < kHeadBytes ? size : kHeadBytes;
  const int32_t got = want > 0 ? FileRead(file, head, want) : 0;
  FileClose(file);
  return got == want && RecognizeLightwaveObject(path, head, got, 0);
}

}  // namespace

void RunSceneKeyword(LightwaveSceneState* s) {
  for (const SceneKeyword& keyword : kSceneKeywords) {
    // The line must have at least one token, as tokens[0] is compared without looking at
    // tokenCount.
    if (StrCompareNoCase(s->tokens[0], keyword.name) == 0) {
      keyword.run(s);
      return;
    }
  }
  ReadLightKeyword(s);
}

// Scene lines refer to items by number, so a file that is missing but answered with No, or one
// that yields no object, still gets a null object as its item. Errors and Cancel add none.
void LoadSceneObject(LightwaveSceneState* s) {
  char name[kSceneNameBytes];
  s->JoinTokens(1, name, kSceneNameBytes);
  // A file named again becomes a clone of the last item loaded from it.
  for (int32_t i = s->itemCount; i >= 1; --i) {
    // Items that did not come from a LoadObject line have an empty name and are passed over.
    if (!s->items[i].name[0] || StrCompareNoCase(s->items[i].name, name) != 0) continue;
    SceneObject* clone = s->items[i].object->Clone(1, nullptr, 0);
    // The new item has motion lines of its own and must not start with tracks of the one it was
    // copied from.
    if (clone) clone->KillAllTracks();
    // The copy starts as the file was read, before the first one's pivot.
    if (clone && HasPivot(s->items[i])) PlaceObjectAxis(clone, s->items[i].axisAsRead);
    if (SceneItemEntry* item = s->NewItem(clone)) {
      CopyStringBounded(item->name, name, kSceneNameBytes);
      s->lastLoaded = s->itemCount;
    }
    return;
  }
  char path[FILE_PATH_SIZE];
  SceneObject* object = nullptr;
  if (!FindObjectFile(s, name, path)) {
    const int32_t answer = AskForMissingObject(s, name, path);
    // Cancel ends the load as aborted, while No goes on with a null object named after the file.
    if (answer == ANSWER_CANCEL) {
      s->SetError(FILE_RESULT_ABORTED);
      return;
    }
    if (answer == ANSWER_NO) {
      char title[kSceneNameBytes];
      LightwaveFileTitle(name, title, kSceneNameBytes);
      object = MakeNullObject(title);
    }
  }
  if (!object) {
    // Reached with a path that was found or chosen; after the answer No, object is already set and
    // path is not used.
    if (!IsLightwaveObjectFile(path, s->context->mode)) {
      s->SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    const FileResult result = LightwaveObjectReader(s->document, &object, nullptr, path,
                                                    ContextFilterSettings(s->context), 1, 1, s->context->mode);
    if (result != FILE_RESULT_OK) {
      s->SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    if (object) {
      // The reader inserted it; the scene places it when finishing. Through
      // the document, so that naming the next one learns nothing anew.
      if (s->document) {
        s->document->UnlinkObject(object);
      } else {
        object->Unlink();
      }
      PlaceObjectAxis(object, Vector());
    } else {
      char title[kSceneNameBytes];
      LightwaveFileTitle(path, title, kSceneNameBytes);
      object = MakeNullObject(title);
    }
  }
  if (SceneItemEntry* item = s->NewItem(object)) {
    // Stores the name as the scene writes it, not the path found, so a repeated line matches even
    // if the user picked a different file.
    CopyStringBounded(item->name, name, kSceneNameBytes);
    s->lastLoaded = s->itemCount;
  }
}

}  // namespace vorlan
