#pragma once
// Reading LightWave scene files (text, first line "LWSC"): every object file the
// scene names, null objects, bones, lights with their lens flares, the camera
// and the ambient light, the motion and intensity envelopes as tracks, and the
// parent hierarchy.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/files/file_result.h"

namespace vorlan {

class Document;
class SceneObject;
struct FileContext;

// Items a scene may hold; reading stops before the 1999th.
inline constexpr int32_t kMaxSceneItems = 1998;
inline constexpr int32_t kSceneLineLength = 128;
inline constexpr int32_t kSceneTokenCount = 10;
inline constexpr int32_t kSceneNameBytes = 256;
inline constexpr int32_t kSceneReadBlock = 1024;

struct SceneItemEntry {
  SceneObject* object = nullptr;  // not yet in the document
  int32_t parent = 0;             // from "ParentObject", 0 none
  int32_t bone = 0;
  Vector pivot{1e7f, 1e7f, 1e7f};  // 1e7 in each component: none
  Vector axisAsRead;               // the object's axis before its pivot moved it
  char name[kSceneNameBytes] = {};  // the file named by "LoadObject"
};

inline bool HasPivot(const SceneItemEntry& item) {
  return !(item.pivot.x == 1e7f && item.pivot.y == 1e7f && item.pivot.z == 1e7f);
}

// 1 when the head's first line is exactly "LWSC".
int32_t RecognizeLightwaveScene(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// Reads the context's scene into its document; 0 or an error code.
FileResult LoadLightwaveScene(FileContext* context);

// Reads a scene with a fresh state (lightwave_scene_state.h).
// -1 for a token that is not a whole number.
int32_t ParseSceneLong(const char* text);
// ',' counts as '.'; 0 for no number.
float ParseSceneReal(const char* text);
// 1 and *out when the token is a real number.
int32_t ParseSceneRealChecked(const char* text, float* out);

}  // namespace vorlan
