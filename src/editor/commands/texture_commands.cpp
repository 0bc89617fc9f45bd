/*
 * Fits the active texture tag to an object, image, region, axis or view, and generates UV and UVW
 * tags. The eight fittings are template instances that go through RunTextureCommand, which finds
 * the tag, records undo, runs the operation and drops the step when it fails. The two generators
 * record the whole object instead, because they add tags to it, and first ask whether sub-objects
 * count. They post their own event, while the fittings leave that to the command table.
 */
#include "editor/commands/texture_commands.h"

#include "editor/command_table.h"
#include "editor/view/pick_view_region.h"
#include "editor/view/view_pane_set.h"
#include "materials/texture_commands.h"
#include "materials/uv_generation.h"
#include "platform/gui/message_box.h"
#include "platform/os/event_list.h"
#include "platform/os/prompt.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kSelectObjectMessage = 4078;
constexpr int32_t kIncludeSubObjectsString = 6174;
constexpr int32_t kFourPaneLayout = 4;

// The given document's active object; without one "Please select an object".
SceneObject* ActiveObjectOrMessage(Document* document, DialogWindow* window) {
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  if (!object) MessageBoxId(kSelectObjectMessage, PROMPT_OK | PROMPT_ICONEXCLAMATION, window);
  return object;
}

// The pane of the current layout; in the four-pane layout the first one.
ViewDrawPane& CurrentPane(Document* document) {
  EditorViewState* state = document->GetViewState();
  const int32_t layout = state->paneLayout;
  // Layouts below four are themselves the pane index, so layout 2 gives pane 2, while layout 4
  // gives pane 0.
  return ViewPaneSet::Of(state)->GetPane(layout >= kFourPaneLayout ? 0 : layout);
}

// Hands the pane's camera matrix on by value, so the alignment follows whichever pane the layout
// shows at that moment.
int32_t AlignToView(Document* document, DialogWindow*) {
  Matrix camera;
  CurrentPane(document).GetCameraMatrix(&camera);
  return TextureAlignToView(document, camera);
}

// The rectangle the user drags in a pane.
int32_t AdaptToRegion(Document* document, DialogWindow* window) {
  int32_t x1, y1, x2, y2, left, right;
  const int32_t pane = PickViewRegion(window, document, &x1, &y1, &x2, &y2, &left, &right, 0);
  // No pane was picked; returning 0 makes RunTextureCommand drop the undo step it has already
  // recorded.
  if (pane < 0) return 0;
  const ViewDrawPane& view = ViewPaneSet::Of(document->GetViewState())->GetPane(pane);
  return TextureAdaptToRegion(document, float(x1), float(y1), float(x2), float(y2), &view);
}

// Adapts an operation that needs no window to the TextureOperation signature, so that it can be a
// template argument of TextureCommand.
template <int32_t (*Operation)(Document*)>
int32_t DocumentOnly(Document* document, DialogWindow*) {
  return Operation(document);
}

// Binds the operation at compile time. Each instance is a plain function that fits the table's
// handler pointer, which could not carry a captured operation.
template <TextureOperation Operation>
int32_t TextureCommand(Document* document, DialogWindow* window) {
  return RunTextureCommand(document, window, Operation);
}

// The sub-objects count when the object has some and the user says so.
bool IncludeSubObjects(SceneObject* object, DialogWindow* window) {
  // An object without children is never asked about: the test on GetDown ends the expression
  // before the message box opens.
  return object->GetDown() &&
         MessageBoxId(kIncludeSubObjectsString, PROMPT_YESNO | PROMPT_ICONQUESTION, window) == ANSWER_YES;
}

// Visits the given object, its later siblings and everything below them, each parent before its
// children. Callers pass an object's first child, so the object itself is left out; a null start
// visits nothing.
template <typename Visit>
void ForEachDescendant(SceneObject* first, Visit visit) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    visit(o);
    ForEachDescendant(o->GetDown(), visit);
  }
}

struct TextureCommandEntry {
  int32_t id;
  CommandHandler handler;
};

constexpr TextureCommandEntry kTextureCommands[] = {
    {command_ids::kAdaptToObject, &TextureCommand<&TextureAdaptToObject>},
    {command_ids::kAdaptToImage, &TextureCommand<&TextureAdaptToImage>},
    {command_ids::kAdaptToRegion, &TextureCommand<&AdaptToRegion>},
    {command_ids::kAlignToObjectAxis, &TextureCommand<&DocumentOnly<&TextureAlignToObjectAxis>>},
    {command_ids::kWorldAxis, &TextureCommand<&DocumentOnly<&TextureAlignToWorldAxis>>},
    {command_ids::kAdaptToView, &TextureCommand<&AlignToView>},
    {command_ids::kMirrorHorizontally, &TextureCommand<&DocumentOnly<&TextureMirrorHorizontally>>},
    {command_ids::kMirrorVertically, &TextureCommand<&DocumentOnly<&TextureMirrorVertically>>},
};

}  // namespace

int32_t RunTextureCommand(Document* document, DialogWindow* window, TextureOperation operation) {
  if (!ActiveObjectOrMessage(document, window)) return 0;
  Tag* tag = document->GetActiveTextureTag();
  UndoBuffer* undo = document->GetUndoBuffer();
  // The step must be recorded before the operation runs, as it has to hold the tag's old values.
  // If it can't be recorded, the tag is left untouched.
  if (!tag || !undo->AddUndo(UNDO_TAG_DATA, tag)) return 0;
  // Only a result of exactly 1 keeps the step; any other value counts as no change.
  if (operation(document, window) == 1) return 1;
  undo->DiscardLast();
  return 0;
}

int32_t GenerateUvCoordinates(Document* document, DialogWindow* window) {
  SceneObject* object = ActiveObjectOrMessage(document, window);
  Tag* tag = object ? document->GetActiveTextureTag() : nullptr;
  TextureTagData* data = tag ? document->GetActiveTextureTagData() : nullptr;
  if (!data) return 0;
  const bool withChildren = IncludeSubObjects(object, window);
  UndoBuffer* undo = document->GetUndoBuffer();
  // The undo step covers the objects, not just the texture tag, since new UV tags are added to
  // them; with sub-objects the recursive kind is used.
  if (!undo->AddUndo(withChildren ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object)) return 0;

  Matrix owner;
  // The projection is placed relative to the object that holds the tag, which need not be the
  // active one; the active object is the fallback when the tag names no holder.
  SceneObject* holder = tag->GetObject();
  (holder ? holder : object)->GetGlobalMatrix(owner);
  const ViewDrawPane& pane = ViewPaneSet::Of(document->GetViewState())->GetPane(ViewPaneSet::kCameraPane);
  int32_t made = 0;
  if (withChildren) {
    // The sub-objects must come before the object itself: they read the same tag data, and the
    // success branch below overwrites its projection and offsets.
    ForEachDescendant(object->GetDown(), [&](SceneObject* o) { made |= GenerateUVTag(o, data, owner, &pane); });
  }
  if (GenerateUVTag(object, data, owner, &pane) == 1) {
    made = 1;
    // The old projection has to be tested before it is replaced on the next line; afterwards a
    // frontal tag could no longer be recognised.
    if (data->projection == PROJECTION_FRONTAL) data->tile = 0;
    data->projection = PROJECTION_UV;
    // Offset 0 and length 1 keep the earlier placement from being applied again on top of the
    // generated coordinates.
    data->off_x = data->off_y = 0.0f;
    data->len_x = data->len_y = 1.0f;
  }
  if (!made) {
    undo->DiscardLast();
    return 0;
  }
  // With sub-objects more than the active object has changed, so the wider event is posted.
  PostEvent(withChildren ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t GenerateUvwCoordinates(Document* document, DialogWindow* window) {
  SceneObject* object = ActiveObjectOrMessage(document, window);
  if (!object) return 0;
  const bool withChildren = IncludeSubObjects(object, window);
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(withChildren ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object)) return 0;
  int32_t made = GenerateUVWTag(object);
  // The results are joined with a bitwise or, so every descendant is visited even after one has
  // succeeded.
  if (withChildren) ForEachDescendant(object->GetDown(), [&](SceneObject* o) { made |= GenerateUVWTag(o); });
  if (!made) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(withChildren ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

void RegisterTextureCommands() {
  // The handlers record their undo steps themselves (kind 6 for the texture
  // tag); the table posts the event.
  for (const TextureCommandEntry& command : kTextureCommands) {
    CommandEntry entry;
    entry.id = command.id;
    entry.needsObject = 1;
    entry.handler = command.handler;
    entry.event = ACTIVE_OBJECT_CHANGED;
    AddCommand(entry);
  }
  // No event is set on this entry or the next, because their handlers choose and post one
  // themselves.
  CommandEntry uv;
  uv.id = command_ids::kGenerateUvCoordinates;
  uv.needsObject = 1;
  uv.handler = &GenerateUvCoordinates;
  AddCommand(uv);
  CommandEntry uvw;
  uvw.id = command_ids::kUvwCoordinates;
  uvw.level = 2;
  uvw.needsObject = 1;
  uvw.handler = &GenerateUvwCoordinates;
  AddCommand(uvw);
}

}  // namespace vorlan
