#pragma once
// The perfect sphere (type 5106): an analytic sphere of a radius about the
// object's origin. It stores no points; the views draw it as circles, and a
// polygon form is made on request.
#include <cstdint>

#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

// The largest radius the dialog and readers accept.
inline constexpr float kMaxSphereRadius = 10000000.0f;

struct SphereData {
  float radius = 100.0f;
};

class SphereObject : public SceneObject {
 public:
  // (radius, radius, radius).
  Vector& GetBoxSize(Vector& out) override;
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  // A radius that is no number reads as 100; others are kept within 0 .. 10,000,000.
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // Shaded views and deformed spheres draw the polygon form, else 15 circles. 0
  // only when the polygon form cannot be made or a drawing call breaks off.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // The projected bounding box holds the window position.
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  // A latitude-longitude mesh (subdivisions above 4 are its segments, else 32)
  // carrying the source's placement and copyable tags; null on failure.
  SceneObject* MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) override;
  // The radius follows the mean length of the matrix's axes; nothing else changes.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;
  // The sphere's dialog on name and radius; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;

  SphereData data;
};

// Sines and cosines of i x pi / 8, i = 0 .. 8, the wire sphere's circles.
struct SphereCircleTable {
  float sine[9];
  float cosine[9];
};
const SphereCircleTable& InitSphereCircleTable();

struct PerfectSphereDefaults;
// The sphere dialog (128) on a name and radius in place, with a backup that Cancel
// puts back; 1 on OK and at once while the option dialogs are off.
int32_t RunPerfectSphereDialog(Document* document, DialogWindow* parent, PerfectSphereDefaults* block);

}  // namespace vorlan
