#pragma once
// The leading render data of a frame: what the conversion fills and every render
// context copies whole as its scene block. Pointers lead into the frame pool.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/time.h"

namespace vorlan {

class Material;
class RenderMaterial;
class MemoryPool;
class MissingTextureList;
struct LensLight;
struct RenderLight;
struct RenderObject;

// The objects of the table in runs of kLineRunObjects (the last may be
// shorter): the lines any of a run's spheres and faces can draw on and the
// element indices the run takes, so that a sample line steps over whole runs
// of objects it cannot meet.
inline constexpr int32_t kLineRunObjects = 32;
struct ObjectLineRun {
  int32_t firstLine;  // above lastLine when none of the run draws
  int32_t lastLine;
  int32_t elements;
};

// The frame pool of one render: its preparation touches hundreds of MB on
// large scenes, so its chunks lie on 2 MB pages.
MemoryPool* CreateFramePool();

struct RenderSceneData {
  MemoryPool* pool = nullptr;
  Time time;
  int32_t framesPerSecond = 0;
  Vector ambient;
  Vector fogColour;
  float fogDistance = 0.0f;
  uint8_t fogOn = 0;
  RenderObject* sky = nullptr;
  RenderObject* foreground = nullptr;
  RenderObject* background = nullptr;
  Matrix camera;
  // Takes a point at the frame time to the camera of the previous frame.
  Matrix referenceMatrix;
  float focalLength = 0.0f;
  int32_t projectionKind = 0;
  int32_t axisView = 0;
  Vector viewScale;
  Vector shear;
  int32_t filmBarLeftRight = 0;
  int32_t filmBarTopBottom = 0;
  float frontFocus = 0.0f;
  float sharpFocus = 0.0f;
  float rearFocus = 0.0f;
  int32_t dofMode = 0;
  float panoramaStart = 0.0f;
  float panoramaEnd = 0.0f;
  float panoramaHalfAngle = 0.0f;
  RenderLight* lights = nullptr;
  int32_t lightCount = 0;
  LensLight* lensLights = nullptr;
  int32_t lensLightCount = 0;
  RenderObject* objects = nullptr;
  int32_t objectCount = 0;
  // One per kLineRunObjects objects, made by the object preparation; null before.
  ObjectLineRun* lineRuns = nullptr;
  // Beside lineRuns, one per object (a run of one): the walk reads these 12
  // bytes instead of each object's record and screen record on every line,
  // which on 10,000 objects missed the cache on every sample line.
  ObjectLineRun* objectLines = nullptr;
  // The workers whose tested-face sets the object preparation made (0 to
  // this count - 1); a context copied for another worker makes its own.
  int32_t testedSetWorkers = 0;
  // The document's materials, or a preview's own render materials.
  RenderMaterial* firstMaterial = nullptr;
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  MissingTextureList* missingTextures = nullptr;
  float timeSeconds = 0.0f;
  // Lights that illuminate surfaces (non-zero colour); null when none.
  RenderLight* firstIlluminating = nullptr;
  int32_t illuminatingCount = 0;
  // Lights that show visible light, those that also illuminate first; null when none.
  RenderLight* firstVisible = nullptr;
  int32_t visibleCount = 0;
};

}  // namespace vorlan
