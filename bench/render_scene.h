#pragma once
// The fixed scene of every renderer benchmark: 640 x 480, a camera of focal 50
// at (0, 600, -1400) aimed at (0, 40, 0), a floor at y = 0, 8 x 8 red spheres of
// radius 40 (reflecting 30 %) on a 100 grid at y = 40, and one white point light
// with hard shadows at (500, 1000, -500); Raytracer, shadows Soft and Hard,
// reflection All Objects, ray depth 6, antialiasing 1.5 Edge, oversampling 3 x 3.
// The mesh form has each sphere as its 32-segment polygon mesh. Larger grids
// (side x side, same spacing, centred) measure scenes of a real size.
// The light does not fade with distance (its "decrease" is off), since POV-Ray,
// the peer that bench/povray/sphere_grid.pov renders the same scene with, has
// no such fade.
#include <cstdint>

#include "editor/program_types.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"

namespace vorlan::bench {

enum class SphereForm { kPerfect, kMesh };

inline constexpr int32_t kSceneWidth = 640;
inline constexpr int32_t kSceneHeight = 480;
inline constexpr int32_t kSphereSegments = 32;
// The bench material's name in the document and the output.
inline constexpr const char* kSphereMaterialName = "Red 30 % reflection";

inline void SetRenderSceneSettings(RenderSettings* s) {
  s->width = kSceneWidth;
  s->height = kSceneHeight;
  s->renderMode = 3;     // Raytracer
  s->shadow = 2;         // Soft and Hard
  s->reflection = 2;     // All Objects
  s->rayDepth = 6;
  s->antialiasing = 1;   // 1.5 Edge
  s->oversampling = 1;   // 3 x 3
}

// Appends at the top level in order, after `after` when it is the last object
// (large grids would otherwise walk the list for every sphere); 0 when an
// object cannot be made.
inline SceneObject* AppendObject(Document* document, SceneObject* object, SceneObject* after = nullptr) {
  if (!object) return nullptr;
  SceneObject* last = after ? after : document->GetFirstObject();
  while (last && last->GetNext()) last = last->GetNext();
  document->InsertObject(object, nullptr, last, 0);
  return object;
}

// Fills an empty document; 1 on success.
inline int32_t BuildRenderScene(Document* document, SphereForm form, int32_t side = 8) {
  static const int32_t registered = RegisterProgramTypes();
  (void)registered;
  SetRenderSceneSettings(document->GetRenderSettings());

  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!material) return 0;
  material->SetName(kSphereMaterialName);
  material->color.col = Vector(0.8f, 0.1f, 0.1f);
  material->used[CHANNEL_REFLECTION] = 1;
  material->reflection.col = Vector(0.3f, 0.3f, 0.3f);
  document->InsertMaterial(material, nullptr, 0);

  SceneObject* camera = AppendObject(document, AllocObject(OBJECT_CAMERA));
  if (!camera) return 0;
  camera->SetName("Camera");
  camera->SetPosition(0.0f, 600.0f, -1400.0f);
  Vector hpb;
  VectorToHpb(hpb, 0.0f, 40.0f - 600.0f, 1400.0f);
  camera->SetRotation(hpb.x, hpb.y, 0.0f);
  static_cast<CameraInfo*>(camera->GetData())->focal = 50.0f;
  document->SetActiveCamera(camera);

  if (!AppendObject(document, AllocObject(OBJECT_FLOOR))) return 0;

  SceneObject* light = AppendObject(document, AllocObject(OBJECT_LIGHT));
  if (!light) return 0;
  light->SetPosition(500.0f, 1000.0f, -500.0f);
  auto* data = static_cast<LightData*>(light->GetData());
  data->color = Vector(1.0f, 1.0f, 1.0f);
  data->shadowmap = SHD_HARD;
  data->decrease = 0;

  const float first = -50.0f * float(side - 1);
  SceneObject* last = light;
  for (int32_t i = 0; i < side; ++i) {
    for (int32_t k = 0; k < side; ++k) {
      auto* sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
      if (!sphere) return 0;
      sphere->data.radius = 40.0f;
      sphere->SetPosition(first + 100.0f * float(i), 40.0f, first + 100.0f * float(k));
      if (!sphere->SetTextureMaterial(material)) return 0;
      SceneObject* object = sphere;
      if (form == SphereForm::kMesh) {
        object = sphere->MakePolygonObject(nullptr, kSphereSegments, nullptr);
        sphere->Delete(1);
        if (!object) return 0;
      }
      last = AppendObject(document, object, last);
    }
  }
  return 1;
}

}  // namespace vorlan::bench
