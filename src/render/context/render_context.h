#pragma once
// Everything one render worker needs for one picture. The first worker's
// context is built from the frame's scene data (Build), which also prepares
// what all workers share; every further worker's context copies it (CopyFrom)
// and owns only its line buffers, query state and projection clone.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "materials/shading/shading_record.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"
#include "render/context/coverage_table.h"
#include "render/context/filter_weights.h"
#include "render/context/medium_stack.h"
#include "render/context/ray_query.h"
#include "render/convert/render_object.h"
#include "render/materials/default_material.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"

namespace vorlan {

class CameraProjection;
class DialogWindow;
class MemoryPool;
class RenderImage;
class RenderProgress;
class Thread;
class ThreadPark;
class WorkShare;
struct GridNode;
struct SharedGridBlocks;
struct GridsAhead;

struct RenderContext {
  static constexpr int32_t kPathBytes = 256;
  static constexpr int32_t kMaxRayDepth = 50;
  // Three pixel rows of sample lines at the largest oversampling factor.
  static constexpr int32_t kMaxSampleRows = 3 * kMaxOversamplingFactor;

  RenderContext();
  virtual ~RenderContext() = default;
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // Copies the parameters, the scene block and the path; keeps the rest.
  void Init(int32_t index, int32_t count, const char* path, const RenderParams* renderParams,
            DialogWindow* window, Bitmap* outputBitmap, RenderProgress* renderProgress,
            const RenderSceneData* sceneBlock, int32_t* shared);
  // The thread whose stop request ends this context's work.
  void SetOwner(Thread* thread) { owner = thread; }
  // 1 once the owner asked to stop; the answer is kept.
  int32_t TestBreak();
  int32_t IsComplete() const { return breakLatch == 0 ? 1 : 0; }
  // The band of picture lines the worker renders next; with even field first the
  // band starts one line lower. Only while the worker does not run.
  void SetLineRange(int32_t first, int32_t last);
  // Under the global lock: the line being rendered (at least the band's first)
  // and the last line, a pending limit already counting as the last.
  void GetLineRange(int32_t* current, int32_t* last);
  // Under the global lock: the band's new last line, taken at the next line step.
  void SetLineLimit(int32_t line);

  // The first worker's context: 0 ok, 1 no memory (or a failure seen), 2 texture
  // error, 6 stopped.
  int32_t Build();
  // A further worker's context from the built first one: 0 ok, 1 no memory.
  // CopyFrom is ShareFrom then MakeOwnBuffers.
  int32_t CopyFrom(RenderContext* first);
  // What the context shares with the first and copies of its state (medium
  // stack, projection), which the first worker changes once it renders: taken
  // before the first renders. Reads the first context only, so that several
  // workers share side by side. 0 ok, 1 no memory.
  int32_t ShareFrom(RenderContext* first);
  // The line buffers and the mailbox, which read nothing of the first
  // context: a worker makes them on its own thread. The first context keeps
  // the mailbox its build made and writes nothing that a further worker's
  // ShareFrom reads. 0 ok, 1 no memory. No stop is tested here:
  // the first worker makes them while the calling thread still owns its context.
  int32_t MakeOwnBuffers();
  // Set before the build when the first worker makes its line buffers on its
  // own thread (MakeOwnBuffers), beside the grids built ahead in its context.
  bool lineBuffersLater = false;
  // Bytes of the tested-face sets a copy makes for itself (CopySetBytes),
  // reckoned by the build when it made fewer sets than workers, else 0 (-1
  // before a build, when ShareFrom walks for them): one walk of 10,000
  // objects took each copy 15 to 25 us.
  int64_t copySetBytes = -1;
  int64_t CopySetBytes() const;
  // The line buffers from the frame pool: 1, or 0 without memory.
  int32_t AllocateLineBuffers();
  // The projection's table of column values (CameraProjection::columnU).
  int32_t MakeColumnTable();
  // The media the camera stands in.
  void FindCameraMedia();
  // Enters the layer's medium, or leaves it when it is on the stack already
  // (same material and owner). A stack that cannot grow sets the failure flag.
  void ToggleMedium(TextureLayer* layer, RenderObject* owner, float visibility);
  // Give back what the first (Release) or a further (ReleaseCopy) context
  // allocated outside the frame pool: 1, or 0 when a failure was seen while rendering.
  int32_t Release();
  int32_t ReleaseCopy();
  void ReleaseMaterials();
  void ReleaseShadowMaps();

  // The first step of the build: adjusts the context's own scene block and
  // parameters (never the frame's) for the preparation that follows.
  void PrepareTables();

  // Steps of the build that the material, light, mesh, object, acceleration and
  // shadow-map preparation provide.
  virtual int32_t PrepareMaterials();  // 0 ok, 1 no memory, 2 texture error, 6 stopped
  virtual void PrepareLights();
  virtual int32_t ReconcileOptions();  // 1 when secondary rays are needed
  virtual int32_t DisplaceMeshes();    // these: 1 ok, 0 no memory or stopped
  virtual int32_t SplitQuadrangles(int32_t trace);
  virtual int32_t BuildElementTable(int32_t trace);
  virtual int32_t PrepareObjects(int32_t trace);
  virtual int32_t BuildAccelerationStructure();
  // Set when the acceleration structure was built beside the quadrangle splits.
  int32_t nodeSetBuilt = 0;
  // During the build of a large scene with several workers: the node set,
  // made by a helper beside the splits and the element table; null otherwise.
  WorkShare* nodeSetShare = nullptr;
  // The picture's kept system threads for the build's helpers; null: new threads.
  ThreadPark* threadPark = nullptr;
  // 1 when there was that share: its node set made, by this thread when the
  // helper had not begun on it; the result is then in nodeSetBuilt.
  int32_t JoinNodeSetThread();
  virtual int32_t BuildShadowMaps();
  // The texels of all the picture's shadow maps in one mapping, which
  // ReleaseShadowMaps gives back for the next picture to take again; null
  // when each map has a buffer of its own.
  void* shadowTexels = nullptr;
  size_t shadowTexelsMapped = 0;
  // True when the build draws shadow maps, which read every shadow-casting mesh's faces.
  bool DrawsShadowMaps() const;
  // Set by tests: every mesh is split at build, none waits for its records.
  bool eagerSplits = false;
  // The sample box of a camera-space triangle: first and last column and line.
  void TriangleLineRange(const Vector& p0, const Vector& p1, const Vector& p2, int32_t* firstColumn,
                         int32_t* firstLine, int32_t* lastColumn, int32_t* lastLine);
  // A mesh point moved by the displacement of the layer that covers it.
  Vector DisplacePoint(RenderObject* object, const Vector& point, const Vector& normal, const Vector& texturePoint,
                       const Vector& textureNormal, int32_t pointIndex);

  // Every ray query starts with one of these. BeginQuery clears the mailboxes
  // and marks the face the ray starts on as tested; ResetQuery (planes only)
  // keeps the mailboxes and the found-beyond flag.
  void BeginQuery(double maxDistance, int32_t originElement, int32_t skipSeeThrough, int32_t shadowMode);
  void ResetQuery(int32_t originElement);

  char documentPath[kPathBytes] = {};
  // The node set's own thread asks the break test beside the building thread.
  std::atomic<int32_t> breakLatch{0};
  int32_t failed = 0;  // set when a grid node cannot be built while rendering
  CameraProjection* projection = nullptr;
  // Copy of the frame's leading scene data; the arrays stay in the frame pool,
  // shared by every worker.
  RenderSceneData scene;
  uint8_t* sampleCaches = nullptr;  // a x supersampled width entries of 8 bytes
  float* pixelAverages = nullptr;   // three per pixel of the picture width
  uint8_t* edgeFlags = nullptr;     // one per pixel of the picture width
  int32_t samplesPerPixel = 0;
  // The visibility buffer: ray depth layers of the supersampled width.
  float* depthLine = nullptr;
  int32_t* elementLine = nullptr;
  // Element lines of the sample lines above and below, in the surface modes.
  int32_t* elementLineAbove = nullptr;
  int32_t* elementLineBelow = nullptr;
  uint8_t* gridScratch = nullptr;
  int32_t gridScratchBytes = 0;
  // This worker's stretch of the frame pool that small grid tables are cut from.
  char* gridTables = nullptr;
  int32_t gridTablesLeft = 0;
  int32_t sampleX = 0, sampleY = 0;  // the sample being shaded
  int32_t width = 0, height = 0;     // supersampled
  // Sample lines any sphere or face covers.
  int32_t geometryFirstLine = 0, geometryLastLine = 0;
  // Samples the visible-light volumes reach.
  int32_t visibleLightX1 = 0, visibleLightY1 = 0, visibleLightX2 = 0, visibleLightY2 = 0;
  // The camera's film frame in samples.
  float filmX = 0.0f, filmY = 0.0f, filmWidth = 0.0f, filmHeight = 0.0f;
  MediumStack media;
  RenderObject** elementTable = nullptr;  // element index to its object
  // Material and object of the primary hit when that material glows.
  RenderMaterial* glowMaterial = nullptr;
  RenderObject* glowObject = nullptr;
  float sampleTransparency = 0.0f;
  Bitmap picture;
  Vector autoLightDirection;  // towards the automatic light, world space
  // Evaluates a light's textures: all zero but the visibility.
  RenderObject lightObject{};
  ShadingRecord shading;
  // Given to every texture layer without a material.
  DefaultMaterial defaultMaterial;
  DialogWindow* pictureWindow = nullptr;
  Bitmap* output = nullptr;
  int32_t ownsDepthChannel = 0;
  RenderImage* glowImage = nullptr;  // shared
  uint8_t* motionBlurBuffer = nullptr;  // picture width x height x 8 bytes, shared
  Thread* owner = nullptr;
  RenderProgress* progress = nullptr;
  GridNode* gridNodes = nullptr;
  int32_t gridNodeCount = 0;
  // The one-mesh grids' blocks by their words, shared with the nodes; null
  // where a test set the nodes up by hand (nothing is shared then).
  SharedGridBlocks* sharedGrids = nullptr;
  // The state of the grids built ahead, shared with the nodes; null where a
  // test set the nodes up by hand (nothing is built ahead then).
  GridsAhead* gridsAhead = nullptr;
  // Copy of the frame's parameters, adjusted for this picture.
  RenderParams params;
  // Line hand-out: the band, the line being rendered, a last line set by the
  // hand-out (-1 none) and the look-back lines rendered above the band.
  int32_t firstLine = -1, lastLine = -1, currentLine = 0, pendingLimit = -1, lookBack = 0;
  // Nanoseconds the worker's last row took (0 before its first), which the
  // hand-out weighs the lines left with.
  int64_t rowNanos = 0;
  int32_t workerIndex = 0, workerCount = 0;
  // One glow and one alpha byte per sample-cache entry.
  uint8_t* sampleGlow = nullptr;
  uint8_t* sampleAlpha = nullptr;
  // Motion-blur line coverage for the radii 0.8, 1.0, ... 2.6.
  CoverageTable coverage[CoverageTable::kCount];
  RayQuery query;
  MemoryPool* contextPool = nullptr;  // the first context's only
  int32_t rayDepth = 0;
  int32_t* sharedWord = nullptr;
  uint8_t* mailbox = nullptr;  // a byte per render object and grid node, in blocks of 16
  uint8_t* sampleRows[kMaxSampleRows] = {};
  FilterWeights filter{};
  int32_t ringSize = 0;  // 3a sample rows
  int32_t bytesPerSample = 0;
  // The sample line the visibility buffer holds from the last rasterising
  // with neighbour lines, and the pixel row whose averages are kept.
  int32_t lastRasterizedLine = -1;
  int32_t averagedRow = -1;
  // Lowers the lens-effect lights' visibility counters by what hides them on
  // the current sample line.
  void AccumulateLensOcclusion();
  // Draws the flares of the lens-effect lights into the output picture: 1 done
  // (also with nothing to draw or when stopped), 0 out of memory.
  int32_t RenderLensEffects(Thread* breakThread);

 private:
  int32_t CreateProjection();
  int32_t AddDepthChannel();
  int32_t AllocateMotionBlur();
  int32_t AllocateGlowImage();
  int32_t AllocateMailbox();
  void NumberGlowMaterials();
};

}  // namespace vorlan
