// The static and edited passes over a document's object tree, and the dispatch
// of one object by its display mode.
#include "editor/draw/view_draw_pane.h"

#include <unordered_set>

#include "objects/bones/bone_deform.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/draw_area.h"
#include "platform/os/editor_switches.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/object_info.h"
#include "scene/object_list_head.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kRefreshMs = 1000;

// Document tool modes as DrawObject compares them. It tests kToolPoints to kToolMagnet as an
// inclusive range, so the modes 6, 7 and 8 between them count too.
enum : int32_t { kToolTexture = 3, kToolTextureAxis = 4, kToolPoints = 5, kToolMagnet = 9 };

using Marks = std::unordered_set<const SceneObject*>;

// Marks the object and everything below it, but not its siblings. The object must not be null;
// marking one twice does no harm, as the marks are a set.
void MarkSubtree(Marks& marks, SceneObject* object) {
  marks.insert(object);
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) MarkSubtree(marks, child);
}

// Null is allowed, because a spline at the top of the tree has no parent.
bool IsGeneratorOfSplines(SceneObject* object) {
  const int32_t type = object ? object->GetType() : 0;
  return type == OBJECT_LOFT_NURBS || type == OBJECT_EXTRUDE_NURBS || type == OBJECT_LATHE_NURBS || type == OBJECT_SWEEP_NURBS;
}

// An FFD or bone changes what lies around it: mark its lists up the tree for as
// long as they hold something that works through the hierarchy.
void MarkDeformerSurroundings(Marks& marks, SceneObject* object) {
  TreeNode* node = object;
  while (node) {
    while (node->GetPrev()) node = node->GetPrev();
    // The link upwards is read from the first node of the list, which is why the loop above
    // rewinds. At the top level it can lead to a list head instead of an object, and the casts
    // below tell the two apart.
    TreeNode* up = node->GetUpLink();
    auto* parent = dynamic_cast<SceneObject*>(up);
    const bool parentIsHead = dynamic_cast<ObjectListHead*>(up) != nullptr;
    // The parent is marked before the list is examined, so it is included even when nothing in the
    // list spreads and the climb ends here.
    if (parent && !parentIsHead) marks.insert(parent);
    bool spreads = false;
    for (TreeNode* n = node; n; n = n->GetNext()) {
      auto* sibling = static_cast<SceneObject*>(n);
      ObjectInfo info;
      sibling->GetInfo(&info);
      if (info.worksThroughHierarchy || sibling->GetType() == OBJECT_BONE) spreads = true;
    }
    if (!spreads) return;
    // One spreading member is enough to mark the whole list with all its subtrees. The climb then
    // repeats the examination on the parent's own list, so an unrelated neighbour of the parent
    // stays unmarked unless that list holds a bone or a hierarchy object too.
    for (TreeNode* n = node; n; n = n->GetNext()) MarkSubtree(marks, static_cast<SceneObject*>(n));
    if (!parent || parentIsHead) return;
    node = parent;
  }
}

// Marks every active object with its subtree. The inside flag is handed down but not along:
// childrenInside starts afresh for each sibling, so objects after an active one are not marked on
// its account.
void MarkEdited(Marks& marks, SceneObject* first, bool inside) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    bool childrenInside = inside;
    if (inside) {
      marks.insert(object);
    } else if (object->GetFlags() & NODE_ACTIVE_OBJECT) {
      const int32_t type = object->GetType();
      auto* parent = static_cast<SceneObject*>(object->GetUp());
      // The generator is built from the spline, so it has to leave the static pass together with
      // it. Only the direct parent is looked at.
      if (type == OBJECT_SPLINE && IsGeneratorOfSplines(parent)) marks.insert(parent);
      if (type == OBJECT_FFD || type == OBJECT_BONE) MarkDeformerSurroundings(marks, object);
      marks.insert(object);
      childrenInside = true;
    }
    MarkEdited(marks, object->GetDown(), childrenInside);
  }
}

bool IsSkyOrEnvironment(SceneObject* object) {
  const int32_t type = object->GetType();
  return type == OBJECT_SKY || type == OBJECT_ENVIROMENT;
}

}  // namespace

// Must run before the two draws: the static pass leaves out what is marked, and the edited passes
// draw nothing else. Old marks are dropped first, so objects no longer active return to the static
// pass.
void ViewDrawPane::MarkEditedObjects() {
  marked_.clear();
  if (document) MarkEdited(marked_, document->GetFirstObject(), false);
}

void ViewDrawPane::ClearEditedMarks() { marked_.clear(); }

void ViewDrawPane::UpdateBones() {
  UpdateDocumentBones(document);
}

// Callers have found a first object by now, so the document is not null. Depth drawing is
// pointless when minDisplayMode lies above DISPLAY_FLAT, because GetEffectiveDisplayInfo then
// lifts every object past the shaded modes.
DisplayInfo ViewDrawPane::BeginPass() {
  depthMode = (port->HasZBuffer() && minDisplayMode <= DISPLAY_FLAT) ? 1 : 0;
  // Without room for the lights the pass is shaded by the default light.
  if (depthMode) BeginShading();
  const DisplayInfo* docInfo = document->GetDisplayInfo();
  DisplayInfo root;
  root.display = docInfo->display;
  root.backface_culling = docInfo->backface_culling;
  root.hide_render = 0;
  root.hide_editor = 0;
  return root;
}

// Pairs with BeginPass through depthMode, which therefore must not change between the two calls.
void ViewDrawPane::EndPass() {
  if (depthMode) EndShading();
}

int32_t ViewDrawPane::DrawStaticObjects(Bitmap* backgroundPicture) {
  DeformerList list;
  if (!list.Init(nullptr)) return 0;
  // The background precedes the check for objects, so an empty document still gets one.
  DrawBackground(backgroundPicture);
  SceneObject* first = document ? document->GetFirstObject() : nullptr;
  if (!first) return 1;
  const DisplayInfo root = BeginPass();
  const int32_t result = DrawObjectTree(first, root, 0, 0, Matrix(), nullptr, &list);
  EndPass();
  return result;
}

int32_t ViewDrawPane::DrawEditedObjects() {
  SceneObject* first = document ? document->GetFirstObject() : nullptr;
  if (!first) return 1;
  DeformerList list;
  if (!list.Init(nullptr)) return 0;
  const DisplayInfo root = BeginPass();
  if (clearBeforeEditedPass) DrawBackground(nullptr);
  int32_t result = 1;
  // Pass 1 draws the marked objects without highlight and pass 2 the highlighted ones, so the
  // selection comes after a generator or deformed neighbour that is redrawn with it.
  for (int32_t pass = 1; pass <= 2 && result; ++pass) {
    list.SetDeformerCount(0);
    list.SetBoneCount(0);
    result = DrawObjectTree(first, root, pass, 0, Matrix(), nullptr, &list);
  }
  EndPass();
  return result;
}

// On entry the record holds the parent's values. An object's own tag replaces them all except the
// culling, which stays as inherited from the document. A document mode other than
// DISPLAY_AS_OBJECT then overrides the tag, an unresolved mode becomes wireframe, and the minimum
// is applied last so that nothing falls below it.
void ViewDrawPane::GetEffectiveDisplayInfo(DisplayInfo* inout, SceneObject* object) {
  const int32_t culling = inout->backface_culling;
  if (const DisplayInfo* own = object->GetDisplayInfo()) *inout = *own;
  inout->backface_culling = culling;
  const int32_t docMode = document ? document->GetDisplayInfo()->display : DISPLAY_AS_OBJECT;
  if (docMode != DISPLAY_AS_OBJECT) inout->display = docMode;
  if (inout->display == DISPLAY_AS_OBJECT) inout->display = DISPLAY_WIREFRAME;
  if (inout->display < minDisplayMode) inout->display = minDisplayMode;
}

// Returns 0 only when drawing fails; a break returns 1, so an interrupted draw does not count as
// an error. Flags, tags and children come from the object itself, but the local matrix comes from
// its draw object.
int32_t ViewDrawPane::DrawObjectTree(SceneObject* first, const DisplayInfo& parent, int32_t pass,
                                     int32_t inheritedHighlight, const Matrix& parentMatrix, Material* inherited,
                                     DeformerList* deformers) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (TestBreak()) return 1;
    SceneObject* drawObject = object->GetDrawObject();
    DisplayInfo record = parent;
    GetEffectiveDisplayInfo(&record, object);
    Material* own = object->GetTextureMaterial(0);
    Material* material = own ? own : inherited;
    const int32_t flags = object->GetFlags();
    const int32_t highlight = (inheritedHighlight || (flags & NODE_ACTIVE_OBJECT)) ? 1 : 0;
    Matrix local, global;
    drawObject->GetLocalMatrix(local);
    MatrixMul(global, parentMatrix, local);
    // Skipping before the recursion leaves out the camera's whole subtree as well.
    if (!noFilmFrame && (flags & NODE_ACTIVE_CAMERA)) continue;

    // The counts are saved here and restored after the children, so deformers and bones collected
    // for an object act on it and its subtree but not on its next sibling.
    const int32_t deformerCount = deformers->GetDeformerCount();
    const int32_t boneCount = deformers->GetBoneCount();
    deformers->CollectBones(object);
    deformers->CollectDeformers(object);
    const bool marked = IsMarked(object);
    // Pass 0 takes the unmarked objects; passes 1 and 2 share the marked ones by highlight. The
    // recursion below runs either way, since a marked object may hang under an unmarked parent.
    const bool inPass = pass == 0 ? !marked : (marked && highlight == (pass == 2 ? 1 : 0));
    if (inPass && !DrawObject(object, drawObject, record, highlight, global, material, deformers)) return 0;
    if (!DrawObjectTree(object->GetDown(), record, pass, highlight, global, material, deformers)) return 0;
    deformers->SetDeformerCount(deformerCount);
    deformers->SetBoneCount(boneCount);
  }
  return 1;
}

void ViewDrawPane::RefreshWindow() {
  if (!window || !progress || GetEditorSwitch(SWITCH_OPENGL)) return;
  const uint32_t now = CurrentTick();
  // The signed difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x3E9 it is
  // 1257, which is past the limit.
  if (int32_t(now - lastRedrawTick) > kRefreshMs) {
    window->Redraw();
    lastRedrawTick = now;
  }
}

int32_t ViewDrawPane::DrawObject(SceneObject* object, SceneObject* drawObject, const DisplayInfo& display,
                                 int32_t highlight, const Matrix& global, Material* material,
                                 DeformerList* deformers) {
  RefreshWindow();
  DisplayInfo record = display;
  if (!depthMode && record.display <= DISPLAY_FLAT) record.display = DISPLAY_WIREFRAME;
  if (object->GetType() == OBJECT_CAMERA && document && object == document->GetActiveCamera() &&
      GetViewType() == 0) {
    // The camera one looks through is not drawn, but 1 lets the tree walk go on to its children.
    return 1;
  }
  const int32_t active = (object->GetFlags() & NODE_ACTIVE_OBJECT) ? 1 : 0;
  const int32_t toolMode = document ? document->GetToolMode() : 0;
  // Hiding skips only the object's body; an active object still gets its axes and selection box
  // below.
  if (!record.hide_editor) {
    if (record.display == DISPLAY_BOX) {
      if (!object->DrawBox(this, drawObject, global, material)) return 0;
    } else if (record.display == DISPLAY_SKELETON) {
      SetColor(GetObjectColor(object, material));
      DrawPoint(global.offset);
      for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
        Vector end;
        // Child positions are relative to this object, so its global matrix takes them to the same
        // space as global.offset.
        MatrixMulVector(end, global, child->GetPosition());
        DrawLine(global.offset, end);
      }
    } else {
      // An active object gets no deformer list in the tool modes 5 to 9. Its children still
      // receive theirs.
      DeformerList* list = (active && toolMode >= kToolPoints && toolMode <= kToolMagnet) ? nullptr : deformers;
      if (!object->Draw(this, drawObject, &record, global, material, list)) return 0;
    }
  }
  const bool textureTool = toolMode == kToolTexture || toolMode == kToolTextureAxis;
  if (highlight) {
    const DisplayInfo* docInfo = document ? document->GetDisplayInfo() : nullptr;
    const bool showAll = docInfo && docInfo->show_all_axis;
    // Since highlight is required, show_all_axis adds axes only below active objects, not
    // throughout the document.
    if (!textureTool && (active || showAll) && !IsSkyOrEnvironment(object)) DrawObjectAxes(global);
    if (docInfo && docInfo->show_path && active && !IsSkyOrEnvironment(object)) {
      // The object's own matrices, not those of a generated copy.
      Matrix full;
      DrawAnimationPath(object, object->GetGlobalMatrix(full));
    }
    // Objects highlighted merely through an ancestor end here, without a selection box.
    if (!active) return 1;
    SetElementColor(COLOR_SELECTED);
    DrawBoundingBox(drawObject, global, 1, 0);
  }
  if (active && textureTool) DrawTextureProjection(object, global);
  return 1;
}

}  // namespace vorlan
