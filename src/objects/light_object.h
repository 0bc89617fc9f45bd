#pragma once
// The light (type 5102): a scene object carrying a LightData record, drawn as a
// star with its cone or falloff sphere, with handles for the cone, the falloff
// distance and the direction.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"

namespace vorlan {

// Handles of a light, in its own coordinates (it shines along +z).
enum : int32_t {
  LIGHT_HANDLE_DIRECTION = 0,
  LIGHT_HANDLE_ORIGIN = 1,  // not used
  LIGHT_HANDLE_TOP = 2,
  LIGHT_HANDLE_BOTTOM = 3,
  LIGHT_HANDLE_RIGHT = 4,
  LIGHT_HANDLE_LEFT = 5,
};

class LightObject : public SceneObject {
 public:
  // The record's level goes with the type chunk.
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // Star, cone or falloff circles; the active light adds its axis and handles.
  // Only reads, so that the view-drawing thread may run it.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // The Light sheet on the name and record; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
  // The renderer's per-frame visibility scales every intensity.
  void SetVisibility(float visibility) override;
  // A hit handle starts a drag (mode 1000); always 0.
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override;
  // Mode 1000 moves the dragged handle; other tools scale the distances.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  // Length of the cone along z and radius of its rim.
  void GetConeSize(float* length, float* radius) const;
  Vector* GetHandlePosition(Vector* out, int32_t handle) const;
  int32_t GetDraggedHandle() const { return dragHandle_; }

  LightData data;

 private:
  void DragConeHandle(const Vector& p);

  // Drag state of the GUI thread; never saved or copied.
  Vector dragStart_;
  int32_t dragHandle_ = -1;
  int32_t dragQualifier_ = 0;
};

struct LightDefaults : CommandDefaults {
  LightData data;
};

extern LightDefaults lightDefaults;
// The name from the string table and the default record.
void FillLightDefaults();

// The Light sheet, then a new light with the defaults record; 1 when created.
int32_t CmdLight(Document* document, DialogWindow* parent);

// Binds the light to its id; 1, or 0 when the id is taken by something else.
int32_t RegisterLightType();

}  // namespace vorlan
