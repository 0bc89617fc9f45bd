#pragma once
// One picture of a document at its current time: the render parameters, the
// render scene data in a private pool, and the steps that fill and render it.
// Nothing of a frame's render data survives Render.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/render_params.h"
#include "scene/time.h"

namespace vorlan {

class Bitmap;
class DeformerList;
class DisplayInfo;
class DialogWindow;
class Document;
class Material;
class MemoryPool;
class MissingTextureList;
class RenderProgress;
class RenderSettings;
class SceneObject;
class Thread;
class ViewProjection;
struct LensLight;
struct RenderLight;
struct RenderObject;
struct TextureLayer;

class RenderFrame {
 public:
  RenderFrame() = default;
  ~RenderFrame() = default;
  RenderFrame(const RenderFrame&) = delete;
  RenderFrame& operator=(const RenderFrame&) = delete;

  // frameKind 1 a picture, 0 an editor view (view given, replacing the scene
  // camera); paneLeft -1 means no region. A result code.
  int32_t Render(Document* document, const ViewProjection* view, RenderSettings settings,
                 DialogWindow* outputWindow, Bitmap* port, int32_t alphaChannel,
                 int32_t depthChannel, MissingTextureList* missingTextures,
                 RenderProgress* progress, Thread* breakThread, int32_t frameKind, int32_t askUser,
                 int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 float subPixelX, float subPixelY);

  // The render scene data, copied by every render context.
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
  Material* firstMaterial = nullptr;
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  MissingTextureList* missingTextures = nullptr;
  float timeSeconds = 0.0f;
  int32_t illuminatingFirst = 0, illuminatingCount = 0;
  int32_t visibleFirst = 0, visibleCount = 0;

  // Used only while the frame converts the scene.
  Document* document = nullptr;
  RenderSettings* settings = nullptr;
  SceneObject* activeObject = nullptr;
  Matrix referenceMatrix;
  int32_t lightIndex = 0;
  int32_t lensIndex = 0;
  int32_t objectIndex = 0;
  Thread* breakThread = nullptr;

  RenderParams params;

  // The scene conversion (convert/scene_conversion.cpp): 1 ok, 0 out of memory.
  // Camera and projection values, the object table, foreground, background and sky.
  int32_t ConvertScene(RenderSettings* renderSettings, const ViewProjection* view, int32_t panorama);
  // First pass: caches for generated and deformed objects, and the count.
  int32_t PrepareObjects(SceneObject* first, SceneObject* active, int32_t insideActive, DisplayInfo display,
                         Matrix parent, DeformerList* deformers);
  // Second pass: fills the table in depth-first order, parents first.
  int32_t AddObjects(SceneObject* first, SceneObject* active, int32_t insideActive, DisplayInfo display,
                     RenderObject* layerOwner, int32_t casts, int32_t receives, float motionBlur, Matrix parent);
  // Fills one record from the object (its cache, when it has one) at the global matrix.
  int32_t ConvertObject(SceneObject* object, RenderObject* record, float visibility, int32_t casts,
                        int32_t receives, float motionBlur, Matrix global);
  // The texture layers of the source's texture tags; 0 out of memory.
  int32_t MakeTextureLayers(SceneObject* source, const Matrix& global, TextureLayer** layers,
                            int32_t* layerCount);

 private:
  void ClearSceneData();
  void ConvertCamera(RenderSettings* renderSettings, const ViewProjection* view, int32_t panorama);
  int32_t ConvertSingleRecord(int32_t type, RenderObject** slot);

  // Whether each object visited by the first pass makes a record, in visiting
  // order, so that the second pass fills exactly the records counted.
  std::vector<uint8_t> counted_;
  size_t visit_ = 0;
  // Where the second pass's records without texture tags of their own or an
  // owner take their layers: the nearest ancestor with one, else the top-level
  // ancestor; carried down since a child finds its parent only through its siblings.
  SceneObject* textureSource_ = nullptr;
  Matrix textureSourceGlobal_;
};

}  // namespace vorlan
