#pragma once
// The bone (type 5125): one segment of a skeleton from its origin along +z for
// its length. Drawn as a double pyramid; the active bone shows its influence
// radii and its handles. Bones below an object deform its points once fixed.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/bones/bone_info.h"
#include "platform/os/type_registry.h"
#include "scene/scene_object.h"

namespace vorlan {

class Document;

// Handles: 0-5 on the outer radius, 6-11 on the inner one, 12 the end point.
inline constexpr int32_t kBoneHandleCount = 13;
inline constexpr int32_t kBoneEndHandle = 12;

class BoneObject : public SceneObject {
 public:
  Vector& GetBoxCenter(Vector& out) override;
  Vector& GetBoxSize(Vector& out) override;
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  // The whole record; the copy's parent reference is cleared.
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) override;
  // Only reads the bone, so that the view-drawing thread may run it.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // The rectangle around the projected double pyramid holds the position.
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  // The bone's sheet on name and record; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
  // A handle within 5 pixels starts a drag (mode 1000); always 0.
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override;
  // As MouseDown; on the end point it draws out a new child bone.
  void AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier) override;
  // Mode 1000 drags the taken handle; other tools scale the length.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  // Position of a handle in bone space; (0, 0, 0) for any other index.
  Vector GetHandlePosition(int32_t handle) const;
  int32_t GetDraggedHandle() const { return dragHandle_; }
  // 1 when the bone carries an activation tag.
  int32_t IsFixed() const;

  BoneInfo info;

 private:
  void TakeHandle(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode);
  void DragRadius(const Vector& p);
  void DragEndPoint(BoneObject* source, const Vector& p);

  // Drag state of the GUI thread; never saved or copied.
  Vector dragStart_;
  int32_t dragHandle_ = -1;
  int32_t dragQualifier_ = 0;
};

struct BoneDefaults : CommandDefaults {
  BoneInfo info;
};

extern BoneDefaults boneDefaults;
void FillBoneDefaults();

// The bone sheet on the defaults, then a new bone from them; 1 when created.
int32_t CmdBoneObject(Document* document, DialogWindow* parent);

// The child bone drawn out by the last Ctrl-click on an end point, looked up by
// its stamp in its document; null when it is gone.
BoneObject* GetPendingNewBone(Document* document);
// Forgets the pending bone when it belongs to the document (which closes).
void ForgetPendingNewBone(Document* document);

}  // namespace vorlan
