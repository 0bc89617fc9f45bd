#pragma once
// One open scene: its object tree and materials, frame rate and current time, the
// editor's default camera (outside the tree), tool mode, edit action and axis
// locks, file location, render settings, editor view state and display record.
// The open documents hang in the DocumentList; documents belong to the GUI thread,
// and workers get a CopyTo copy.
#include <atomic>
#include <cstdint>
#include <memory>

#include "scene/display_info.h"
#include "scene/documents/editor_view_state.h"
#include "scene/list_node.h"
#include "scene/material.h"
#include "scene/object_list_head.h"
#include "scene/settings/render_settings.h"
#include "scene/time.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

class DataStream;
class MaterialIndex;
class RemapTable;
class SiblingNames;
class Tag;
class TextureTagData;

// The editor's tools and actions, as far as the scene tests them.
enum : int32_t {
  TOOL_CAMERA = 0,
  TOOL_MODEL = 12,
};

inline constexpr int32_t kDocumentPathLength = 256;
inline constexpr int32_t kEditActionCount = 5;

// Which axes the edit action works on, and in which system.
struct AxisLocks {
  int32_t x = 1;
  int32_t y = 1;
  int32_t z = 1;
  int32_t world = 0;
};

// The camera type installs these at start-up; the scene reads and sets focal
// lengths only through them.
using CameraFocalGetter = float (*)(SceneObject* camera);
using CameraFocalSetter = void (*)(SceneObject* camera, float focal);
void SetCameraFocalHooks(CameraFocalGetter getter, CameraFocalSetter setter);

// Focal length of a camera object; 50 for null, other types or without the hook.
float GetCameraFocalLength(SceneObject* object);
// Through the camera's own clamping setter; 0 for other types and while protected.
int32_t SetCameraFocalLength(SceneObject* object, float focal);

class Document : public ListNode {
 public:
  static constexpr int32_t kDefaultFps = 30;
  // Times are folded and divided by frames; a rate outside this range (from a
  // file or a caller) would make them spin or divide by zero.
  static constexpr int32_t kMinFps = 1;
  static constexpr int32_t kMaxFps = 1000;

  Document();
  ~Document() override;

  // 0 for documents, 1 for the DocumentList.
  int32_t IsHead() override;

  // Default camera.
  int32_t CreateDefaultCamera();
  SceneObject* GetDefaultCamera() const { return defaultCamera_; }
  SceneObject* GetActiveCamera();
  void SetActiveCamera(SceneObject* object);

  // Lookups.
  SceneObject* GetFirstObject() const { return objects_.GetFirst(); }
  SceneObject* FindObject(const char* name);
  SceneObject* FindObjectBestMatch(const char* name);
  SceneObject* FindObjectByType(int32_t type);
  Material* GetFirstMaterial() const { return materials_.GetFirst(); }
  Material* FindMaterial(const char* name);
  Material* FindMaterialBestMatch(const char* name);
  SceneObject* GetActiveObject();
  Tag* GetActiveTag();
  Tag* GetActiveTextureTag();
  TextureTagData* GetActiveTextureTagData();
  Material* GetActiveMaterial();

  // Active marks.
  void ClearActive(int32_t objects, int32_t tags, int32_t materials, SceneObject* except);
  void SetActiveObject(SceneObject* object);
  void SetActiveTag(SceneObject* object, Tag* tag);
  void SetActiveMaterial(Material* material);

  // Inserting and names.
  void InsertObject(SceneObject* object, SceneObject* parent, SceneObject* after,
                    int32_t uniqueName);
  // Takes the object out of its siblings (TreeNode::Unlink); unique naming
  // keeps what it knew of them instead of learning them anew.
  void UnlinkObject(SceneObject* object);
  void InsertMaterial(Material* material, Material* after, int32_t uniqueName);
  // Past .99 the numbers go on (.100, ...): no name is given twice.
  void MakeUniqueObjectName(SceneObject* object);
  void MakeUniqueMaterialName(Material* material);
  // The first material of the list that compares equal to the material
  // (Material::Compare), or null.
  Material* FindEqualMaterial(Material* material);
  // Names visited and candidates tried for unique object names, for the tests.
  int64_t GetNameWork() const;
  // Material names visited, candidates tried, cells of the content hash looked
  // into and materials compared, for the tests.
  int64_t GetMaterialWork() const;
  // Objects visited looking for the active camera or looking for or clearing
  // the active object, for the tests.
  int64_t GetActiveWork() const { return activeWork_.load(std::memory_order_relaxed); }
  void RemapLinks(RemapTable* table);
  void FreeContents();

  // Time.
  int32_t GetFps() const { return fps_; }
  // Clamped to kMinFps..kMaxFps.
  void SetFps(int32_t fps);
  const Time& GetTime() const { return time_; }
  // The latest end of anything animated; 5 s for an empty scene unless exact.
  Time& GetMaxTime(Time& out, int32_t exact);
  // Sets the current time and runs the scene passes for it.
  void SetTime(const Time& time, int32_t quantize, int32_t allPasses, int32_t restricted,
               int32_t activeEmitters);

  // The scene passes (document_passes.cpp).
  void Animate(int32_t passCount, int32_t restricted, int32_t activeEmitters);
  void AnimateTracks(SceneObject* object, const Time& time, int32_t pass, int32_t restricted);
  void AnimateObject(SceneObject* object, const Time& time);

  // Editor state.
  int32_t GetToolMode() const { return toolMode_; }
  int32_t GetPreviousToolMode() const { return previousToolMode_; }
  void SetToolMode(int32_t mode);
  int32_t GetEditAction() const { return editAction_; }
  void SetEditAction(int32_t action) { editAction_ = action; }
  AxisLocks* GetAxisLocks(int32_t action) { return &axisLocks_[action]; }

  // Every change gives the document a new state serial; undo and redo move it back
  // and forth along their entries. Saving keeps the current one as the save point,
  // so the document counts as changed exactly when it left that state.
  int32_t IsChanged() const { return serial_ != savePoint_ ? 1 : 0; }
  void SetChanged() { serial_ = ++lastSerial_; }
  void ClearChanged() { savePoint_ = serial_; }
  uint64_t GetChangeSerial() const { return serial_; }
  void SetChangeSerial(uint64_t serial) { serial_ = serial; }
  UndoBuffer* GetUndoBuffer() { return &undo_; }
  int32_t IsBeingDestroyed() const { return beingDestroyed_; }
  // Set while a filter loads into or saves the document: closing it then
  // would free it under the filter.
  int32_t IsBusy() const { return busy_; }
  void SetBusy(int32_t busy) { busy_ = busy; }
  // 0 while the document's name is not the file it was read from or saved to (a
  // foreign file given the own suffix): saving under it must ask first.
  int32_t IsSavedUnderName() const { return savedUnderName_; }
  void SetSavedUnderName(int32_t saved) { savedUnderName_ = saved; }

  // A private copy for a worker; 0 (and an empty destination) when memory runs out.
  int32_t CopyTo(Document* destination);

  // The document settings record.
  static int32_t GetSettingsVersion() { return 0; }
  int32_t ReadSettings(DataStream* stream, int32_t level);
  void WriteSettings(DataStream* stream);

  ObjectListHead* GetObjectList() { return &objects_; }
  MaterialListHead* GetMaterialList() { return &materials_; }
  RenderSettings* GetRenderSettings() { return &renderSettings_; }
  EditorViewState* GetViewState() { return &viewState_; }
  DisplayInfo* GetDisplayInfo() { return &display_; }
  char* GetDirectory() { return directory_; }
  char* GetName() { return name_; }

  Document* GetNext() const { return static_cast<Document*>(ListNode::GetNext()); }

 private:
  void FreeDefaultCamera();
  void NameAmongSiblings(SceneObject* object, TreeNode* parent, bool inserted, uint64_t versionBefore);
  // Through the material index when it can; true when so.
  bool NameMaterial(Material* material, bool keep);
  MaterialIndex* GetMaterialIndex();

  ObjectListHead objects_;
  MaterialListHead materials_;
  int32_t fps_ = kDefaultFps;
  Time time_;
  SceneObject* defaultCamera_ = nullptr;
  int32_t toolMode_ = TOOL_CAMERA;
  int32_t previousToolMode_ = TOOL_MODEL;
  uint64_t serial_ = 0;
  uint64_t savePoint_ = 0;
  uint64_t lastSerial_ = 0;
  int32_t beingDestroyed_ = 0;
  int32_t busy_ = 0;
  int32_t savedUnderName_ = 1;
  char directory_[kDocumentPathLength] = {};
  char name_[kDocumentPathLength] = {};
  RenderSettings renderSettings_;
  EditorViewState viewState_;
  DisplayInfo display_;
  int32_t editAction_ = 0;
  AxisLocks axisLocks_[kEditActionCount];
  // What unique naming learnt of each parent's children.
  std::unique_ptr<SiblingNames> siblingNames_;
  // Atomic: the view-draw thread looks for the active object as well.
  std::atomic<int64_t> activeWork_{0};
  // What unique material names and equal materials learnt of the materials.
  std::unique_ptr<MaterialIndex> materialIndex_;
  int64_t materialWork_ = 0;
  // Last, so its copies go before the scene they came from.
  UndoBuffer undo_;
};

// The end of every create command: the new object goes first on the top level
// under a unique name (unless its builder inserted it already), one undo step
// records it and it becomes active. An insertion that undo could not take back
// is not made: the object is taken out and destroyed, 0. A null object: 0.
int32_t InsertCreatedObject(Document* document, SceneObject* object, int32_t alreadyInserted);

}  // namespace vorlan
