#pragma once
// The drawing context of one editor pane: a view projection that also knows the
// document, the port (software bitmap or OpenGL surface), the thread asked whether
// to stop, the window refreshed during long draws and its own copy of the display
// settings. Object types draw through it via the ViewDraw interface.
#include <cstdint>
#include <unordered_set>

#include "objects/view_projection.h"
#include "scene/settings/display_settings.h"
#include "scene/view_draw.h"

namespace vorlan {

class Bitmap;
class DeformerList;
class Document;
class DrawArea;
class TextureTagData;
class Thread;
struct ViewLight;

class ViewDrawPane : public ViewDraw, public ViewProjection {
 public:
  // Milliseconds; tests put in their own clock.
  using TickSource = uint32_t (*)();

  ViewDrawPane();

  void Init(Document* document, DrawArea* window, Bitmap* port, const DisplaySettings* settings,
            Thread* progress, int32_t minDisplayMode, int32_t noFilmFrame, int32_t clearBeforeEditedPass);
  int32_t TestBreak();

  // The ViewDraw interface.
  using ViewDraw::GetObjectColor;
  using ViewDraw::SetColor;
  void SetColor(float r, float g, float b) override;
  Vector& GetObjectColor(Vector& out, SceneObject* object, Material* material) override;
  void DrawBoundingBox(SceneObject* object, Matrix m, int32_t enlarge, int32_t unused) override;
  int32_t DrawPolygonObject(SceneObject* object, const Vector* points, Material* material,
                            const DisplayInfo* display, int32_t hideBack, int32_t clipToView, int32_t clipNear,
                            int32_t elementMode) override;
  int32_t DrawObjectPoints(SceneObject* object, const Vector* points, Material* material) override;
  void DrawPoint(Vector p) override;
  void DrawLine(Vector a, Vector b) override;
  void DrawStar(Vector p, float size) override;
  void DrawCircle(const Matrix* m) override;
  int32_t HitPoint(Vector p, int32_t x, int32_t y) override;
  ViewProjection* GetProjection() override { return this; }
  int32_t IsBoxVisible(Vector centre, Vector halfSize, Matrix m, int32_t* crossesBorder,
                       int32_t* crossesCamera) override;
  void PointsToCamera(Matrix m, const Vector* in, Vector* out, int32_t count) override;
  Vector* ScreenToWorldAt(Vector* out, float x, float y, Vector reference) override;
  Vector* WorldToScreen(Vector* out, float x, float y, float z) override;

  // Primitives in window and camera coordinates.
  void DrawScreenLine(float x1, float y1, float z1, float x2, float y2, float z2);
  void DrawScreenMarker(float x, float y, float z);
  void DrawCameraLine(Vector a, Vector b, int32_t clipToView, int32_t clipNear);
  void DrawShadedTriangle(Vector p1, Vector p2, Vector p3, Vector c1, Vector c2, Vector c3) override;

  // Fills of the view rectangle with the film bars and the grid, and the axis system of a matrix.
  void DrawBackground(Bitmap* picture);
  void DrawObjectAxes(Matrix m);

  // Grids: flat in window coordinates for the axis views, on the world floor for the others.
  void DrawGrid();
  void DrawAxisViewGrid(float spacing);
  void DrawFloorGrid(float spacing);
  void DrawHorizontalWorldAxis(int32_t leftX, int32_t rightX, int32_t originY);
  void DrawVerticalWorldAxis(int32_t topY, int32_t bottomY, int32_t originX);

  // Shaded drawing: the pass's lights in camera space, the lighting of one point and the filled faces.
  int32_t BeginShading();
  void EndShading();
  int32_t CountLights(SceneObject* first);
  void CollectLights(SceneObject* first);
  Vector& ShadePoint(Vector& out, const Vector* point, const Vector* normal, const Vector* baseColour,
                     const Vector* ambientTerm, Vector eye);
  int32_t DrawShadedPolygonObject(SceneObject* object, const Vector* points, Material* material, int32_t gouraud,
                                  int32_t hideBack, int32_t clipToView, int32_t clipNear) override;

  // The curve of the object's position track with its keys; global is the object's full world matrix.
  void DrawAnimationPath(SceneObject* object, Matrix global);
  // The active texture tag's projection shape, tile grid, u and v edges and axes.
  void DrawTextureProjection(SceneObject* object, Matrix m);

  // The passes over the document's tree. The objects of the edited pass are
  // held here, not in their flag words: the window thread reads those flags
  // while a draw runs.
  void MarkEditedObjects();
  void ClearEditedMarks();
  bool IsMarked(const SceneObject* object) const { return marked_.count(object) != 0; }
  // Before every redraw: the bones' matrices as the document stands.
  void UpdateBones();
  int32_t DrawStaticObjects(Bitmap* backgroundPicture);
  int32_t DrawEditedObjects();
  int32_t DrawObjectTree(SceneObject* first, const DisplayInfo& parent, int32_t pass, int32_t inheritedHighlight,
                         const Matrix& parentMatrix, Material* inherited, DeformerList* deformers);
  void GetEffectiveDisplayInfo(DisplayInfo* inout, SceneObject* object);
  int32_t DrawObject(SceneObject* object, SceneObject* drawObject, const DisplayInfo& display, int32_t highlight,
                     const Matrix& global, Material* material, DeformerList* deformers);

  static void SetTickSource(TickSource source);
  static uint32_t CurrentTick();

  Document* document = nullptr;
  Bitmap* port = nullptr;
  Thread* progress = nullptr;
  DrawArea* window = nullptr;
  int32_t depthMode = 0;
  int32_t clearBeforeEditedPass = 0;
  Vector ambient;
  ViewLight* lights = nullptr;
  int32_t lightCount = 0;
  SceneObject* sunLight = nullptr;
  int32_t noFilmFrame = 1;
  int32_t minDisplayMode = 0;
  uint32_t lastRedrawTick = 0;
  DisplaySettings settings;

 private:
  // Records the light array has room for.
  int32_t lightCapacity_ = 0;
  std::unordered_set<const SceneObject*> marked_;

  void SetElementColor(int32_t index) { SetColor(settings.colors[index]); }
  void AddLight(ViewLight* light, SceneObject* object, const Matrix& global);
  // The tile's grid, u and v edges with their arrows, on one face of the projection.
  void DrawTextureGrid(const Matrix& t, const TextureTagData* data, int32_t face);
  Vector TextureGridPoint(const Matrix& t, const TextureTagData* data, int32_t face, float u, float v);
  void Marker(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t depth);
  void RefreshWindow();
  // Depth mode (with the lights) and the root display record of a pass; EndPass undoes the lights.
  DisplayInfo BeginPass();
  void EndPass();
};

// The world point of the texture projection's shape at (u, v) through the texture-to-world
// matrix; face picks the side of a cube.
Vector* TextureProjectionPoint(Vector* out, const Matrix& t, float u, float v, const TextureTagData* data,
                               int32_t face);

}  // namespace vorlan
