// The Structure Manager's menu: element commands, the Polygons and Splines
// menus, spline insertion and the ASCII point files.
#include "animation/dialogs/object_dialogs.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_operations.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_point_commands.h"
#include "managers/structure/ascii_points_export.h"
#include "managers/structure/structure_edits.h"
#include "managers/structure/structure_manager.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {


constexpr int32_t kSelectSplineMessage = 4476;
constexpr int32_t kSelectPointMessage = 4135;
constexpr int32_t kAsciiFilter = 2011;
// One size serves the file path buffers and the object name buffer of the insert command.
constexpr int32_t kPathLength = 256;

// Enabled with an element table (a point tag outside the texture modes).
constexpr int32_t kElementCommands[] = {command_ids::kNewElement,       command_ids::kImportAscii, command_ids::kSaveAllPointsAsAscii,
                                        command_ids::kSaveActivePointsAsAscii, command_ids::kDelete,      command_ids::kSelectAll,
                                        command_ids::kDeselectAll,      command_ids::kInvertAll};
// MenuLoop enables these for a polygon object with a point tag outside the texture modes. Reverse
// Normals is not in the list because it also depends on the tool mode.
constexpr int32_t kPolygonCommands[] = {command_ids::kSplit, command_ids::kPolygonsLevel, command_ids::kPolygonsAlignToGrid, command_ids::kConvertToSpline};

}  // namespace

// The tests run left to right, so a null document or host ends the check before anything is called
// on it. After a nonzero answer the callers use GetActiveObject() without testing it again.
int32_t StructureManager::RequireObject(Document* document) {
  return document && host_ && host_->RequireActiveObject() && document->GetActiveObject();
}

// Type 0 accepts an object of any type. The views are stopped only after every check has passed,
// so a command that does not fit the object leaves the drawing alone.
SceneObject* StructureManager::Target(Document* document, int32_t type) {
  if (!RequireObject(document)) return nullptr;
  SceneObject* object = document->GetActiveObject();
  if (type && object->GetType() != type) return nullptr;
  // The views' drawing thread reads the object's points and tags.
  if (host_) host_->StopDrawing();
  return object;
}

// A 0 means either that no fitting object was active or that the operation declined; the callers
// that need to tell these apart must do so inside the operation.
int32_t StructureManager::RunOnObject(Document* document, int32_t type, const StructureOperation& operation) {
  SceneObject* object = Target(document, type);
  return object ? RunStructureOperation(document, object, operation) : 0;
}

// The answer is 1 even when the command changed nothing, since the handlers' results are dropped
// here. Spline point commands are tested before the switch because they share one handler.
int32_t StructureManager::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (IsSplinePointCommand(id)) {
    RunOnObject(document, OBJECT_SPLINE,
                [&](SceneObject* o) { return RunSplinePointCommand(id, o, this); });
    SetMouseCursor(MOUSE_ARROW);
    return 1;
  }
  switch (id) {
    case command_ids::kClose:
      Close();
      break;
    case command_ids::kNewElement:
      NewElement(document);
      break;
    case command_ids::kSelectAll:
    case command_ids::kDeselectAll:
    case command_ids::kInvertAll:
      SelectionCommand(document, id);
      break;
    case command_ids::kPolygonsLevel:
      RunOnObject(document, OBJECT_POLYGON, LevelPolygonPoints);
      break;
    case command_ids::kPolygonsAlignToGrid:
      RunOnObject(document, OBJECT_POLYGON,
                  [this](SceneObject* o) { return AlignPolygonPointsToGrid(o, this); });
      break;
    case command_ids::kReverseNormals:
      RunOnObject(document, OBJECT_POLYGON, ReversePolygonNormals);
      break;
    case command_ids::kSplit:
      SplitPolygons(document);
      break;
    case command_ids::kConvertToSpline:
      ConvertToSpline(document);
      break;
    case command_ids::kInsert:
      InsertSplineCommand(document);
      break;
    case command_ids::kImportAscii:
      ImportAscii(document);
      break;
    case command_ids::kSaveAllPointsAsAscii:
      ExportAscii(document, 0);
      break;
    case command_ids::kSaveActivePointsAsAscii:
      ExportAscii(document, 1);
      break;
    case command_ids::kWorldCoordinates:
      // The menu item stands for world coordinates but the record stores the opposite flag: going
      // from 1 to 0 switches to world coordinates and sets the check mark. The flag changes even
      // while the window is closed, and the next table built picks it up.
      layout_->localCoordinates = !layout_->localCoordinates;
      if (IsOpen()) Redraw();
      break;
    case command_ids::kOnlyActiveElements:
      layout_->onlyActive = !layout_->onlyActive;
      if (IsOpen()) {
        // This switch changes which rows are listed, not just the text in them, so InitValues runs
        // before the repaint.
        InitValues();
        Redraw();
      }
      break;
    default:
      // Ids without a case above, such as Delete, Undo and Redo, are passed on here.
      ForwardCommand(id);
      break;
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

// Everything is worked out again from the current document on each call. Without a document the
// object and the undo buffer stay null, which turns off Undo, Redo and all element entries.
int32_t StructureManager::MenuLoop() {
  Document* document = ActiveDocument();
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  const int32_t mode = document ? document->GetToolMode() : 0;
  const bool texture = mode == TOOL_MODE_TEXTURE || mode == TOOL_MODE_TEXTURE_AXIS;
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(command_ids::kUndo, undo && undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo && undo->CanRedo());
  // The flags build on each other: polygon and spline imply elements, and hermite implies spline.
  // With a linear spline active in points mode, elements and spline hold but hermite does not, so
  // Insert is enabled while the Hermite-only commands are greyed.
  const bool elements = object && object->GetTag(TAG_POINT) && !texture;
  const bool polygon = elements && object->GetType() == OBJECT_POLYGON;
  const bool spline = elements && object->GetType() == OBJECT_SPLINE;
  const bool hermite =
      spline && GetSplineData(object) && GetSplineData(object)->type == SPL_HERMITE;
  for (int32_t id : kElementCommands) EnableMenuItem(id, elements);
  for (int32_t id : kPolygonCommands) EnableMenuItem(id, polygon);
  EnableMenuItem(command_ids::kReverseNormals,
                 polygon && (mode == TOOL_MODE_TRIANGLES || mode == TOOL_MODE_QUADRANGLES));
  for (int32_t id : kSplinePointCommandIds)
    EnableMenuItem(id, IsHermiteOnlyCommand(id) ? hermite : spline);
  EnableMenuItem(command_ids::kInsert, spline);
  EnableMenuItem(command_ids::kWorldCoordinates, !texture);
  CheckMenuItem(command_ids::kWorldCoordinates, !layout_->localCoordinates);
  CheckMenuItem(command_ids::kOnlyActiveElements, layout_->onlyActive != 0);
  return 1;
}

// Reading the tool mode inside the lambda needs no null test, because the operation runs only once
// Target has accepted the document.
int32_t StructureManager::NewElement(Document* document) {
  return RunOnObject(document, 0,
                     [&](SceneObject* o) { return o->NewElement(this, document->GetToolMode()); });
}

// This path uses RequireObject instead of Target, so the views are not stopped, and it records no
// undo step. Any id other than the first two counts as Invert All; Command passes just the three.
int32_t StructureManager::SelectionCommand(Document* document, int32_t id) {
  if (!RequireObject(document)) return 0;
  const StructureSelectionCommand command = id == command_ids::kSelectAll     ? STRUCTURE_SELECT_ALL
                                            : id == command_ids::kDeselectAll ? STRUCTURE_DESELECT_ALL
                                                                 : STRUCTURE_INVERT_ALL;
  return ChangeAllStructureElements(document, document->GetActiveObject(), command);
}

// The source is not wrapped in RunOnObject: the undo step belongs to the new object and is
// recorded where that is inserted. The busy cursor set here is turned back into an arrow at the
// end of Command.
int32_t StructureManager::SplitPolygons(Document* document) {
  SceneObject* object = Target(document, OBJECT_POLYGON);
  if (!object) return 0;
  SetMouseCursor(MOUSE_BUSY);
  return SplitStructurePolygons(document, object);
}

int32_t StructureManager::ConvertToSpline(Document* document) {
  SceneObject* object = Target(document, OBJECT_POLYGON);
  return object ? ConvertStructureToSpline(document, object) : 0;
}

int32_t StructureManager::ImportAscii(Document* document) {
  if (!RequireObject(document)) return 0;
  char path[kPathLength] = {};
  if (!SelectFileOrDirectory(this, path, 1, nullptr)) return 0;
  // Target comes after the requester, so cancelling never stops the views, and the object is the
  // one active once the path is chosen.
  SceneObject* object = Target(document, 0);
  return object ? ImportStructurePoints(document, object, path) : 0;
}

// Exporting only reads the object, so it takes neither an undo step nor the route through Target.
int32_t StructureManager::ExportAscii(Document* document, int32_t selectedOnly) {
  if (!RequireObject(document)) return 0;
  char path[kPathLength] = {};
  if (!SelectFile(this, path, kAsciiFilter, 0, "txt", GetFileSelectDirs().all)) return 0;
  return WriteAsciiPoints(path, document->GetActiveObject(), selectedOnly);
}

int32_t StructureManager::InsertSplineCommand(Document* document) {
  return RunOnObject(document, OBJECT_SPLINE, [&](SceneObject*) {
    char name[kPathLength] = {};
    // The dialog runs inside the operation, when the undo step already exists. Cancel answers 0,
    // which makes RunStructureOperation drop that step.
    if (!RunObjectNameDialog(document, this, name)) return 0;
    const int32_t done = InsertSplinePoints(document, name);
    if (done == INSERT_SPLINE_NOT_A_SPLINE) ShowMessage(this, kSelectSplineMessage);
    if (done == INSERT_SPLINE_NO_POINT) ShowMessage(this, kSelectPointMessage);
    // The negative codes must become 0 here, since RunStructureOperation takes any nonzero answer
    // as a change: a raw -1 would keep the undo step and post the event. A name that matches no
    // object gives 0 and shows no message.
    return done > 0 ? 1 : 0;
  });
}

}  // namespace vorlan
