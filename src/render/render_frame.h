#pragma once
// One picture of a document at its current time: the render parameters, the
// render scene data in a private pool, and the steps that fill and render it.
// Nothing of a frame's render data survives Render.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/convert/shared_face_arrays.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"

namespace vorlan {

class Bitmap;
class DeformerList;
class DisplayInfo;
class DialogWindow;
class Document;
class MissingTextureList;
class RenderProgress;
class RenderSettings;
class SceneObject;
class Thread;
class ThreadPark;
class ViewProjection;
struct RenderObject;
struct TextureLayer;

class RenderFrame : public RenderSceneData {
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

  // Used only while the frame converts the scene.
  Document* document = nullptr;
  RenderSettings* settings = nullptr;
  SceneObject* activeObject = nullptr;
  int32_t lightIndex = 0;
  int32_t lensIndex = 0;
  int32_t objectIndex = 0;
  Thread* breakThread = nullptr;
  // Threads kept by the render job across its pictures; null: the threads kept
  // for pictures without a park (SharedPictureThreads).
  ThreadPark* threadPark = nullptr;

  RenderParams params;

  // The lights and the environment (convert/light_conversion.cpp): 1 ok, 0 out
  // of memory. Runs before ConvertScene.
  int32_t ConvertLights();
  // Adds the lights of the sibling list and their descendants to the counts.
  void CountLights(SceneObject* first, DisplayInfo display);
  // Fills the records at lightIndex and lensIndex; 0 out of memory.
  int32_t AddLights(SceneObject* first, DisplayInfo display, int32_t sceneLight);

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
  // The texture layers of the source's texture tags, the last tag first, placed
  // by the source's global matrix; without texture tags the count is 0 and the
  // array untouched. 0 out of memory.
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
  // Equal face arrays of the second pass's meshes, read as one.
  SharedFaceArrays sharedFaces_;
};

}  // namespace vorlan
