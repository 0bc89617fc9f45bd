// The Structure Manager's menu: element commands, the Polygons and Splines
// menus, spline insertion and the ASCII point files.
#include <cstring>
#include <vector>

#include "animation/dialogs/object_dialogs.h"
#include "filters/illustrator/ascii_points.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_operations.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_point_commands.h"
#include "managers/structure/ascii_points_export.h"
#include "managers/structure/structure_manager.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

enum : int32_t {
  kNewElement = 40001,
  kClose = 40004,
  kUndo = 40019,
  kDelete = 40023,
  kSelectAll = 40029,
  kDeselectAll = 40030,
  kInvertAll = 40031,
  kLevelPolygons = 40099,
  kSplit = 40100,
  kSaveActivePoints = 40252,
  kAlignPolygons = 40254,
  kSaveAllPoints = 40255,
  kImportAscii = 40345,
  kWorldCoordinates = 40393,
  kReverseNormals = 40498,
  kConvertToSpline = 40499,
  kInsertSpline = 40550,
  kRedo = 40555,
  kOnlyActive = 40581,
};

constexpr int32_t kSelectSplineMessage = 4476;
constexpr int32_t kSelectPointMessage = 4135;
constexpr int32_t kAsciiFilter = 2011;
constexpr int32_t kPathLength = 256;

// Enabled with an element table (a point tag outside the texture modes).
constexpr int32_t kElementCommands[] = {kNewElement,       kImportAscii, kSaveAllPoints,
                                        kSaveActivePoints, kDelete,      kSelectAll,
                                        kDeselectAll,      kInvertAll};
constexpr int32_t kPolygonCommands[] = {kSplit, kLevelPolygons, kAlignPolygons, kConvertToSpline};

Matrix Global(SceneObject* object) {
  Matrix m;
  object->GetGlobalMatrix(m);
  return m;
}

}  // namespace

int32_t StructureManager::RequireObject(Document* document) {
  return document && host_ && host_->RequireActiveObject() && document->GetActiveObject();
}

template <class Operation>
int32_t StructureManager::RunOnObject(Document* document, int32_t type, Operation operation) {
  if (!RequireObject(document)) return 0;
  SceneObject* object = document->GetActiveObject();
  if (object->GetType() != type) return 0;
  // The views' drawing thread reads the object's points and tags.
  if (host_) host_->StopDrawing();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!operation(object)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t StructureManager::Command(int32_t id) {
  Document* document = ActiveDocument();
  if (IsSplinePointCommand(id)) {
    RunOnObject(document, OBJECT_SPLINE,
                [&](SceneObject* o) { return RunSplinePointCommand(id, o, this); });
    SetMouseCursor(MOUSE_ARROW);
    return 1;
  }
  switch (id) {
    case kClose:
      Close();
      break;
    case kNewElement:
      NewElement(document);
      break;
    case kSelectAll:
    case kDeselectAll:
    case kInvertAll:
      SelectionCommand(document, id);
      break;
    case kLevelPolygons:
      RunOnObject(document, OBJECT_POLYGON, LevelPolygonPoints);
      break;
    case kAlignPolygons:
      RunOnObject(document, OBJECT_POLYGON,
                  [this](SceneObject* o) { return AlignPolygonPointsToGrid(o, this); });
      break;
    case kReverseNormals:
      RunOnObject(document, OBJECT_POLYGON, ReversePolygonNormals);
      break;
    case kSplit:
      SplitPolygons(document);
      break;
    case kConvertToSpline:
      ConvertToSpline(document);
      break;
    case kInsertSpline:
      InsertSplineCommand(document);
      break;
    case kImportAscii:
      ImportAscii(document);
      break;
    case kSaveAllPoints:
      ExportAscii(document, 0);
      break;
    case kSaveActivePoints:
      ExportAscii(document, 1);
      break;
    case kWorldCoordinates:
      layout_->localCoordinates = !layout_->localCoordinates;
      if (IsOpen()) Redraw();
      break;
    case kOnlyActive:
      layout_->onlyActive = !layout_->onlyActive;
      if (IsOpen()) {
        InitValues();
        Redraw();
      }
      break;
    default:
      ForwardCommand(id);
      break;
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t StructureManager::MenuLoop() {
  Document* document = ActiveDocument();
  SceneObject* object = document ? document->GetActiveObject() : nullptr;
  const int32_t mode = document ? document->GetToolMode() : 0;
  const bool texture = mode == TOOL_MODE_TEXTURE || mode == TOOL_MODE_TEXTURE_AXIS;
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(kUndo, undo && undo->CanUndo());
  EnableMenuItem(kRedo, undo && undo->CanRedo());
  const bool elements = object && object->GetTag(TAG_POINT) && !texture;
  const bool polygon = elements && object->GetType() == OBJECT_POLYGON;
  const bool spline = elements && object->GetType() == OBJECT_SPLINE;
  const bool hermite =
      spline && GetSplineData(object) && GetSplineData(object)->type == SPL_HERMITE;
  for (int32_t id : kElementCommands) EnableMenuItem(id, elements);
  for (int32_t id : kPolygonCommands) EnableMenuItem(id, polygon);
  EnableMenuItem(kReverseNormals,
                 polygon && (mode == TOOL_MODE_TRIANGLES || mode == TOOL_MODE_QUADRANGLES));
  for (int32_t id : kSplinePointCommandIds)
    EnableMenuItem(id, IsHermiteOnlyCommand(id) ? hermite : spline);
  EnableMenuItem(kInsertSpline, spline);
  EnableMenuItem(kWorldCoordinates, !texture);
  CheckMenuItem(kWorldCoordinates, !layout_->localCoordinates);
  CheckMenuItem(kOnlyActive, layout_->onlyActive != 0);
  return 1;
}

int32_t StructureManager::NewElement(Document* document) {
  if (!RequireObject(document)) return 0;
  SceneObject* object = document->GetActiveObject();
  if (host_) host_->StopDrawing();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!object->NewElement(this, document->GetToolMode())) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t StructureManager::SelectionCommand(Document* document, int32_t id) {
  if (!RequireObject(document)) return 0;
  SceneObject* object = document->GetActiveObject();
  const int32_t mode = document->GetToolMode();
  if (id == kSelectAll) {
    object->SelectAll(mode);
  } else if (id == kDeselectAll) {
    object->DeselectAll(mode);
  } else if (IndexSelection* selection = ModeSelection(object->GetElementSelections(), mode)) {
    const int32_t count = ModeElementCount(object, mode);
    if (count > 0) selection->ToggleRange(0, count - 1);
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

void StructureManager::InsertBesideSource(Document* document, SceneObject* made,
                                          SceneObject* source) {
  const Matrix global = Global(source);
  document->InsertObject(made, nullptr, nullptr, 1);
  made->SetMg(global);
}

int32_t StructureManager::SplitPolygons(Document* document) {
  if (!RequireObject(document)) return 0;
  SceneObject* object = document->GetActiveObject();
  if (object->GetType() != OBJECT_POLYGON) return 0;
  if (host_) host_->StopDrawing();
  SetMouseCursor(MOUSE_BUSY);
  PolygonObject* made = vorlan::SplitPolygons(object);
  if (made) {
    InsertBesideSource(document, made, object);
    // One undo takes the split part back out.
    document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, made);
    PostEvent(DOCUMENT_CHANGED, 0, 0);
  }
  return made ? 1 : 0;
}

int32_t StructureManager::ConvertToSpline(Document* document) {
  if (!RequireObject(document)) return 0;
  SceneObject* object = document->GetActiveObject();
  if (object->GetType() != OBJECT_POLYGON) return 0;
  if (host_) host_->StopDrawing();
  SceneObject* made = vorlan::ConvertToSpline(object);
  if (!made) return 0;
  InsertBesideSource(document, made, object);
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_NEW, made);
  document->SetActiveObject(made);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t StructureManager::ImportAscii(Document* document) {
  if (!RequireObject(document)) return 0;
  char path[kPathLength] = {};
  if (!SelectFileOrDirectory(this, path, 1, nullptr)) return 0;
  SceneObject* object = document->GetActiveObject();
  if (host_) host_->StopDrawing();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!ImportAsciiPoints(document, path)) {
    undo->DiscardLast();
    return 0;
  }
  object->OnActivate();
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t StructureManager::ExportAscii(Document* document, int32_t selectedOnly) {
  if (!RequireObject(document)) return 0;
  char path[kPathLength] = {};
  if (!SelectFile(this, path, kAsciiFilter, 0, "txt", GetFileSelectDirs().all)) return 0;
  return WriteAsciiPoints(path, document->GetActiveObject(), selectedOnly);
}

int32_t StructureManager::InsertSplineCommand(Document* document) {
  return RunOnObject(document, OBJECT_SPLINE, [&](SceneObject*) {
    char name[kPathLength] = {};
    return RunObjectNameDialog(document, this, name) && InsertSpline(document, name);
  });
}

int32_t StructureManager::InsertSpline(Document* document, const char* name) {
  SceneObject* active = document ? document->GetActiveObject() : nullptr;
  SceneObject* source = active && name ? document->FindObject(name) : nullptr;
  if (!source) return 0;
  if (source->GetType() != OBJECT_SPLINE) {
    ShowMessage(this, kSelectSplineMessage);
    return 0;
  }
  SplineData* activeData = GetSplineData(active);
  SplineData* sourceData = GetSplineData(source);
  ElementSelections* selections = active->GetElementSelections();
  if (!activeData || !sourceData || !selections) return 0;
  int32_t at = -1;
  for (int32_t i = 0; i < active->GetPointCount() && at < 0; ++i) {
    if (selections->points.IsSelected(i)) at = i;
  }
  if (at < 0) {
    ShowMessage(this, kSelectPointMessage);
    return 0;
  }
  // The source may be the active spline itself, whose arrays grow below: the
  // points and tangents are copied first.
  const bool tangents = activeData->type == SPL_HERMITE && sourceData->type == SPL_HERMITE;
  const int32_t count = source->GetPointCount();
  std::vector<Vector> points(source->GetPoints(), source->GetPoints() + count);
  std::vector<Tangent> pairs;
  auto* sourceTangents =
      tangents ? static_cast<Tangent*>(source->GetTagData(TAG_TANGENT, 0)) : nullptr;
  if (sourceTangents) pairs.assign(sourceTangents, sourceTangents + count);
  Matrix inverse, frame, turn;
  MatrixInvert(inverse, Global(active));
  MatrixMul(frame, inverse, Global(source));
  turn = frame;
  turn.offset = Vector();
  for (int32_t k = 0; k < count; ++k) {
    Vector p;
    MatrixMulVector(p, frame, points[k]);
    const int32_t index = at + 1 + k;
    if (!AddSplinePoint(active, index, p.x, p.y, p.z)) break;
    active->GetElementSelections()->points.Select(index);
    auto* made = static_cast<Tangent*>(active->GetTagData(TAG_TANGENT, 0));
    if (made && !pairs.empty()) {
      MatrixMulVector(made[index].left, turn, pairs[k].left);
      MatrixMulVector(made[index].right, turn, pairs[k].right);
    }
  }
  active->Update();
  return 1;
}

}  // namespace vorlan
