#pragma once
// The camera (type 5103): a scene object through which a view or a render looks,
// with its CameraInfo record (focal length, projection and depth of field). The
// same record is the value of a camera key.
#include <cstdint>

#include "scene/scene_object.h"

namespace vorlan {

// Depth-of-field settings, passed whole.
struct CameraFocus {
  float f_focus = 0.0f;
  float r_focus = 2000.0f;
  float s_focus = 1000.0f;
  int32_t dof = 0;  // 0 none, 1 front & rear, 2 front, 3 rear
};

// The projection types of a camera; only Central is a central projection.
enum : int32_t {
  PROJECTION_CENTRAL = 0,
  PROJECTION_PARALLEL = 1,
  PROJECTION_LEFT = 2,
  PROJECTION_RIGHT = 3,
  PROJECTION_FRONT = 4,
  PROJECTION_BACK = 5,
  PROJECTION_TOP = 6,
  PROJECTION_BOTTOM = 7,
  PROJECTION_MILITARY = 8,
  PROJECTION_FROG = 9,
  PROJECTION_BIRD = 10,
  PROJECTION_GENTLEMAN = 11,
  PROJECTION_ISOMETRIC = 12,
  PROJECTION_DIMETRIC = 13,
};

class CameraInfo {
 public:
  static constexpr int32_t kValueCount = 4;
  // Focus distances stay within this.
  static constexpr float kMaxFocus = 10000000.0f;

  CameraInfo() = default;

  float GetFocal() const { return focal; }
  // 1..10000 for the central projection, 0.0001..10000 for every other, by the
  // projection stored now.
  void SetFocal(float value);
  int32_t GetProjection() const { return pro; }
  void SetProjection(int32_t projection) { pro = projection; }
  CameraFocus GetFocus() const { return CameraFocus{f_focus, r_focus, s_focus, dof}; }
  void SetFocus(CameraFocus focus);

  static int32_t GetValueCount() { return kValueCount; }
  // focal, f_focus, s_focus, r_focus.
  void GetValues(float* out) const;
  // Keeps 0 <= f_focus <= s_focus <= r_focus <= kMaxFocus.
  void SetValues(const float* values);

  static int32_t GetVersion() { return 0; }
  // Nothing for a negative level; 1.
  int32_t Read(DataStream* stream, int32_t level);
  int32_t Write(DataStream* stream) const;

  float focal = 50.0f;
  float f_focus = 0.0f;
  float r_focus = 2000.0f;
  float s_focus = 1000.0f;
  int32_t dof = 0;
  int32_t pro = PROJECTION_CENTRAL;
};

// Handles of a camera, in its own coordinates (it looks along +z).
enum : int32_t {
  CAMERA_HANDLE_SHARPNESS = 0,
  CAMERA_HANDLE_TOP = 1,
  CAMERA_HANDLE_BOTTOM = 2,
  CAMERA_HANDLE_RIGHT = 3,
  CAMERA_HANDLE_LEFT = 4,
  // 5 to 8: the frame handles at z = 0 of the parallel projection.
  CAMERA_HANDLE_FRONT = 9,
  CAMERA_HANDLE_REAR = 10,
};

// The tool mode of a drag of an object's own handle.
inline constexpr int32_t kHandleDragMode = 1000;

class CameraObject : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The same as Draw.
  int32_t DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) override;
  // Body and origin; the active camera adds its frame, handles and focus planes.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // The Camera dialog on the name and record; 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
  // A hit handle starts a drag (mode 1000); always 0.
  int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) override;
  // Mode 1000 moves the dragged handle; other tools scale the focus distances.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  Vector* GetHandlePosition(Vector* out, int32_t handle);
  // Picture height over width of the document's render settings; 1 without one.
  float GetAspect();
  // The whole focus range follows a new sharpness distance (at least 0.001).
  void MoveFocus(float s);
  // Front focus within 0.001 .. s_focus - 0.001; rear at least s_focus + 0.001.
  void SetFrontFocus(float z);
  void SetRearFocus(float z);
  int32_t GetDraggedHandle() const { return dragHandle_; }

  CameraInfo info;

 private:
  void DrawBody(ViewDraw* view, const Matrix& m);
  void DrawFrame(ViewDraw* view, const Matrix& m, const Vector& colour);
  void DrawDepthOfField(ViewDraw* view, const Matrix& m, const Vector& colour);
  void DragFrameHandle(const Vector& p);

  // Drag state of the GUI thread; never saved or copied.
  Vector dragStart_;
  int32_t dragHandle_ = -1;
  int32_t dragQualifier_ = 0;
};

// Binds the camera to its id and lets the scene read and set focal lengths; 1,
// or 0 when the id is taken by something else.
int32_t RegisterCameraType();
// Lets the scene read and set focal lengths through the camera.
void InstallCameraFocalHooks();

}  // namespace vorlan
