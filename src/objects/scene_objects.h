#pragma once
// The parameterless scene objects: floor (5104), sky (5105), foreground (5123) and
// background (5124). Their meaning for a render comes from their texture tag's
// material; the renderer knows them by type. Only the floor draws something.
#include <cstdint>

#include "scene/scene_object.h"

namespace vorlan {

// Type name, icon and renaming common to the four.
class PlainSceneObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The Name dialog, always shown; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;

 protected:
  virtual int32_t TypeId() const = 0;
};

class FloorObject : public PlainSceneObject {
 public:
  // A 2000 x 2000 grid of 100-unit squares in the object's x-z plane.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;

 protected:
  int32_t TypeId() const override { return OBJECT_FLOOR; }
};

class SkyObject : public PlainSceneObject {
 protected:
  int32_t TypeId() const override { return OBJECT_SKY; }
};

class BackgroundObject : public PlainSceneObject {
 protected:
  int32_t TypeId() const override { return OBJECT_BACKGROUND; }
};

class ForegroundObject : public PlainSceneObject {
 protected:
  int32_t TypeId() const override { return OBJECT_FOREGROUND; }
};

}  // namespace vorlan
