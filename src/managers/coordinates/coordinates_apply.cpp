/*
 * Applies the values typed into the coordinates fields to whatever the current tool edits: view,
 * camera, object, axes, points, texture or animation path. ApplyCoordinates turns sizes into
 * scales where needed and passes the input to one Apply function per tool. These check the target
 * and the matrices they depend on, record an undo step, make the change and post an event. They
 * return 1 when applied and 0 when refused; column2 means size, scale, zoom or focal length
 * depending on the tool.
 */
#include "managers/coordinates/coordinates_apply.h"

#include "geometry/object_axis.h"
#include "geometry/object_transform.h"
#include "managers/coordinates/coordinates_matrix.h"
#include "managers/coordinates/coordinates_values.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/node_header.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

// Below this a size or factor is taken as none: the scale stays.
constexpr double kLeastSize = 0.001;

// Has to run before the element is changed, as undo needs the former state. The callers give up
// when it fails, so nothing is changed without an undo step.
bool Record(Document* document, int32_t kind, NodeHeader* element) {
  return document->GetUndoBuffer()->AddUndo(kind, element) != 0;
}

// Rotation first, then the axis lengths, then the offset, which neither of them affects.
DMatrix Placement(const DVec3& position, const DVec3& scale, const DVec3& angles) {
  DMatrix m = ScaleAxes(Rotation(angles), scale);
  m.offset = position;
  return m;
}

// The local matrix that puts the object at a world placement; false when the
// parent's matrix is singular or the result does not fit a float.
bool WorldToLocal(const SceneObject* object, const DMatrix& world, Matrix* out) {
  DMatrix parentInverse;
  if (!Invert(ParentMatrix(object), &parentInverse)) return false;
  *out = Mul(parentInverse, world).ToMatrix();
  // Tested after narrowing: 1e39 is a finite double but lies beyond the float range of about
  // 3.4e38.
  return IsFinite(*out);
}

// The object's local matrix after SetPosition, SetScale and SetRotation.
DMatrix LocalAfter(const SceneObject* object, const DVec3& position, const DVec3& scale,
                   const DVec3& angles) {
  // Has to give the same matrix as the three setters in SetPlacement, because ApplyObjectAxis uses
  // it to test a placement before making it.
  DMatrix m = ScaleAxes(Mul(Rotation(angles), DMatrix(object->GetAxisResidual())), scale);
  m.offset = position;
  return m;
}

void SetPlacement(SceneObject* object, const CoordinatesInput& input) {
  object->SetPosition(input.position.x, input.position.y, input.position.z);
  object->SetScale(input.column2.x, input.column2.y, input.column2.z);
  object->SetRotation(input.direction.x, input.direction.y, input.direction.z);
}

}  // namespace

bool HasApplyTarget(Document* document) {
  SceneObject* object = document->GetActiveObject();
  switch (document->GetToolMode()) {
    case CoordinatesTool::kCamera:
      // The editor's own view is always there to edit; only camera editing needs an active camera.
      return !EditsCamera(document) || document->GetActiveCamera();
    case CoordinatesTool::kTexture:
    case CoordinatesTool::kTextureAxis:
      return object && document->GetActiveTextureTagData();
    case CoordinatesTool::kInverseKinematics:
      return false;
    default:
      return object != nullptr;
  }
}

// Turns wanted sizes into the object's own scale by proportion to its present world size. With box
// 100, axis length 2 and scale 2 the present size is 200, so a wanted 300 gives 2 * 300 / 200 = 3.
// A scaled parent is covered, since its factor is part of the axis lengths.
Vector SizeToScale(SceneObject* object, const Vector& sizes, int32_t sizeMode) {
  const DVec3 box = ToD(GetObjectSize(object, sizeMode == SIZE_MODE_SIZE_PLUS));
  const DVec3 axes = AxisLengths(GlobalMatrix(object));
  const DVec3 scale = ToD(object->GetScale());
  const DVec3 wanted = ToD(sizes);
  auto one = [](double scale, double wanted, double world) {
    // A flat object has no size along one axis; keeping the scale there avoids dividing by nearly
    // zero.
    return world > kLeastSize ? scale * wanted / world : scale;
  };
  return ToF({one(scale.x, wanted.x, box.x * axes.x), one(scale.y, wanted.y, box.y * axes.y),
              one(scale.z, wanted.z, box.z * axes.z)});
}

int32_t ApplyCamera(Document* document, const CoordinatesInput& input, int32_t coordinateMode) {
  // When no camera is edited the input goes to the view: position is its offset and column2.x its
  // zoom. For a camera column2.x is the focal length.
  if (!EditsCamera(document)) {
    if (!Record(document, kUndoView, document)) return 0;
    EditorViewState* view = document->GetViewState();
    view->SetViewOffset(input.position.x, input.position.y, input.position.z);
    view->SetZoom(input.column2.x);
    PostEvent(DOCUMENT_CHANGED, 0, 0);
    return 1;
  }
  SceneObject* camera = document->GetActiveCamera();
  if (!camera) return 0;
  Matrix local;
  // Worked out before the undo step is recorded, so a refused placement leaves no undo step
  // behind.
  if (coordinateMode == COORDINATES_WORLD &&
      !WorldToLocal(camera, Placement(ToD(input.position), {1, 1, 1}, ToD(input.direction)),
                    &local)) {
    return 0;
  }
  if (!Record(document, UNDO_OBJECT_FULL, camera)) return 0;
  if (coordinateMode == COORDINATES_WORLD) {
    camera->SetMl(local);
  } else {
    camera->SetPosition(input.position.x, input.position.y, input.position.z);
    camera->SetRotation(input.direction.x, input.direction.y, input.direction.z);
  }
  SetCameraFocalLength(camera, input.column2.x);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

// Places the object with position, scale and direction together. World values are first turned
// into a local matrix; otherwise they go straight to the object's own fields.
int32_t ApplyObject(Document* document, const CoordinatesInput& input, int32_t coordinateMode) {
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  Matrix local;
  if (coordinateMode == COORDINATES_WORLD &&
      !WorldToLocal(object,
                    Placement(ToD(input.position), ToD(input.column2), ToD(input.direction)),
                    &local)) {
    return 0;
  }
  if (!Record(document, UNDO_OBJECT_DATA, object)) return 0;
  if (coordinateMode == COORDINATES_WORLD) {
    object->SetMl(local);
  } else {
    SetPlacement(object, input);
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

// Moves the object's axes while its points keep their place. The object gets the new placement,
// then the points are re-expressed from the old axes into the new ones.
int32_t ApplyObjectAxis(Document* document, const CoordinatesInput& input, int32_t coordinateMode) {
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  // The points are re-expressed in the new axes: they must have an inverse.
  Matrix local;
  DMatrix unused;
  if (coordinateMode == COORDINATES_WORLD) {
    if (!WorldToLocal(object,
                      Placement(ToD(input.position), ToD(input.column2), ToD(input.direction)),
                      &local) ||
        !Invert(DMatrix(local), &unused)) {
      return 0;
    }
  } else if (!Invert(
                 LocalAfter(object, ToD(input.position), ToD(input.column2), ToD(input.direction)),
                 &unused)) {
    return 0;
  }
  if (!Record(document, UNDO_OBJECT_FULL_R, object)) return 0;
  UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
  // The undo step just recorded carries a copy of the object as it was, which serves as the source
  // for the points.
  auto* copy = static_cast<SceneObject*>(static_cast<NodeHeader*>(entry ? entry->copy : nullptr));
  // Must be taken before the new placement is set, or old and new axes would be the same.
  const DMatrix before = LocalMatrix(object);
  if (coordinateMode == COORDINATES_WORLD) {
    object->SetMl(local);
  } else {
    SetPlacement(object, input);
  }
  DMatrix afterInverse;
  if (copy && Invert(LocalMatrix(object), &afterInverse)) {
    // The product leads from old local coordinates through the parent's space into the new ones.
    // If the axes move from x = 0 to x = 10, a point at 30 becomes 20 and stays where it was.
    MoveObjectAxis(object, copy, Mul(afterInverse, before).ToMatrix(),
                   CoordinatesTool::kObjectAxis);
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

// Position and direction go to the object, but the size goes into its points: they are scaled by
// the ratio of typed to present scale, and the typed scale is not set on the object.
int32_t ApplyModel(Document* document, const CoordinatesInput& input, int32_t coordinateMode) {
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  const DMatrix parent = ParentMatrix(object);
  const DMatrix global = GlobalMatrix(object);
  DMatrix unused;
  // Scaling along the object's own axes needs their inverse.
  if (!Invert(global, &unused)) return 0;
  Matrix local;
  // World placement reuses the present axis lengths, so the typed scale does not reach the axes
  // and take effect twice.
  const DVec3 worldScale = AxisLengths(global);
  const DVec3 scale = ToD(object->GetScale());
  if (coordinateMode == COORDINATES_WORLD &&
      !WorldToLocal(object, Placement(ToD(input.position), worldScale, ToD(input.direction)),
                    &local)) {
    return 0;
  }
  if (!Record(document, UNDO_OBJECT_FULL_R, object)) return 0;
  if (coordinateMode == COORDINATES_WORLD) {
    object->SetMl(local);
  } else {
    object->SetPosition(input.position.x, input.position.y, input.position.z);
    object->SetRotation(input.direction.x, input.direction.y, input.direction.z);
  }
  // Taken after the placement, so the points are scaled about the object's new position and axes.
  const DMatrix w = Mul(parent, LocalMatrix(object));
  // The fields show the object's own scale, so the factor is the typed value
  // over it: the values as shown change nothing, under a scaled parent too.
  auto factor = [](double wanted, double shown) { return shown != 0.0 ? wanted / shown : 1.0; };
  // A typed 3 over a present scale of 2 gives 1.5; a present scale of 0 gives 1, which leaves that
  // axis alone.
  const DVec3 f{factor(input.column2.x, scale.x), factor(input.column2.y, scale.y),
                factor(input.column2.z, scale.z)};
  DMatrix m;
  DMatrix wInverse;
  if (coordinateMode == COORDINATES_WORLD) {
    // Scales along the world axes about the object's origin. With the origin at 100 and a factor
    // of 2, a point at 130 goes to 160.
    m = Mul(Translation(w.offset),
            Mul(Scaling(f), Translation({-w.offset.x, -w.offset.y, -w.offset.z})));
  } else if (Invert(w, &wInverse)) {
    // Into the object's axes, scaled there, and back to world space.
    m = Mul(w, Mul(Scaling(f), wInverse));
  }
  const Matrix t = m.ToMatrix();
  if (IsFinite(t)) {
    TransformObjectPoints(object, object, t, 1, CoordinatesTool::kModel, parent.ToMatrix());
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ApplyTexture(Document* document, const CoordinatesInput& input) {
  Tag* tag = document->GetActiveObject() ? document->GetActiveTextureTag() : nullptr;
  TextureTagData* data = tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
  // The tag data is checked first, so an undo step is recorded only when there is something to
  // change.
  if (!data || !Record(document, UNDO_TAG_DATA, tag)) return 0;
  data->off_x = input.position.x;
  data->off_y = input.position.y;
  data->len_x = input.column2.x;
  data->len_y = input.column2.y;
  data->ClampRanges(1);
  data->ClampRanges(0);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t ApplyTextureAxis(Document* document, const CoordinatesInput& input,
                         int32_t coordinateMode) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = object ? document->GetActiveTextureTag() : nullptr;
  TextureTagData* data = tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
  if (!data) return 0;
  // The projection is relative to the object that carries the tag, so that object's matrix is the
  // one to use when the tag names it.
  if (SceneObject* owner = tag->GetObject()) object = owner;
  Matrix projection;
  if (coordinateMode == COORDINATES_WORLD) {
    DMatrix globalInverse;
    if (!Invert(GlobalMatrix(object), &globalInverse)) return 0;
    // Brings the world placement into the owner's space, where the tag keeps its projection.
    projection =
        Mul(globalInverse, Placement(ToD(input.position), ToD(input.column2), ToD(input.direction)))
            .ToMatrix();
    if (!IsFinite(projection)) return 0;
  }
  if (!Record(document, UNDO_TAG_DATA, tag)) return 0;
  if (coordinateMode == COORDINATES_WORLD) {
    data->SetMatrix(projection);
  } else {
    data->position = input.position;
    data->size = input.column2;
    data->SetRotation(input.direction.x, input.direction.y, input.direction.z);
  }
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

// Moves, turns and scales the selected elements by one matrix in object space. The input gives the
// position the selection's centre should reach and the size its box should get.
int32_t ApplyElements(Document* document, const CoordinatesInput& input, int32_t coordinateMode,
                      int32_t shift) {
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  const DMatrix global = GlobalMatrix(object);
  Vector centre, halfSize;
  object->GetSelectionBox(&centre, &halfSize);
  DVec3 position = ToD(input.position);
  // The box comes as half sizes: 50 means an extent of 100.
  DVec3 size{2.0 * halfSize.x, 2.0 * halfSize.y, 2.0 * halfSize.z};
  if (coordinateMode == COORDINATES_WORLD) {
    DMatrix globalInverse;
    if (!Invert(global, &globalInverse)) return 0;
    // The matrix acts on points in object space, so a world position has to be brought there
    // first.
    position = MulPoint(globalInverse, position);
    const DVec3 axes = AxisLengths(global);
    // Typed sizes are world lengths here, so the box is measured the same way. An extent of 100 on
    // an axis of length 2 counts as 200, and a typed 400 gives the factor 2.
    size = {size.x * axes.x, size.y * axes.y, size.z * axes.z};
  }
  // A single point or a flat selection has no extent to scale, so its factor is 1.
  auto factor = [](double wanted, double size) { return size >= kLeastSize ? wanted / size : 1.0; };
  const DVec3 f{factor(input.column2.x, size.x), factor(input.column2.y, size.y),
                factor(input.column2.z, size.z)};
  // The selection's centre to the origin, scaled, turned in the object's axes, to pos.
  const DMatrix m = Mul(
      Translation(position),
      Mul(Rotation(ToD(input.direction)),
          Mul(Scaling(f), Translation({-double(centre.x), -double(centre.y), -double(centre.z)}))));
  const Matrix t = m.ToMatrix();
  if (!IsFinite(t)) return 0;
  if (!Record(document, UNDO_OBJECT_FULL, object)) return 0;
  object->CallApplyTransform(object, t, shift, 1, document->GetToolMode());
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

// Transforms the whole position track of the active object, not just the key at the current time.
// One matrix is built in the parent's space, where the keys lie, and applied to each key of each
// sequence.
int32_t ApplyAnimationPath(Document* document, const CoordinatesInput& input,
                           int32_t coordinateMode) {
  SceneObject* object = document->GetActiveObject();
  Track* track = object ? object->FindTrack(TRACK_POSITION) : nullptr;
  if (!track) return 0;
  // Matrices act from right to left: the path is turned, then scaled, then moved.
  const DMatrix change = Mul(Translation(ToD(input.position)),
                             Mul(Scaling(ToD(input.column2)), Rotation(ToD(input.direction))));
  DMatrix m;
  if (coordinateMode == COORDINATES_WORLD) {
    // About the object's world position along the world axes, in the parent's space.
    const DMatrix parent = ParentMatrix(object);
    DMatrix parentInverse;
    if (!Invert(parent, &parentInverse)) return 0;
    const DVec3 o = GlobalMatrix(object).offset;
    const DMatrix about = Mul(Translation(o), Mul(change, Translation({-o.x, -o.y, -o.z})));
    // Read from the right: key values go from the parent's space to the world, change there and
    // come back.
    m = Mul(parentInverse, Mul(about, parent));
  } else {
    // The change in the object's own axes, acting in the parent's space.
    const DMatrix local = LocalMatrix(object);
    DMatrix localInverse;
    if (!Invert(local, &localInverse)) return 0;
    m = Mul(local, Mul(change, localInverse));
  }
  if (!IsFinite(m.ToMatrix())) return 0;
  if (!Record(document, UNDO_OBJECT_FULL, object)) return 0;
  for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
      PSRKeyData* data = PSRKeyData::Of(key);
      // Keys without this kind of data are passed over.
      if (!data) continue;
      data->value = ToF(MulPoint(m, ToD(data->value)));
      // The left and right values are directions, so they turn and scale but do not shift. A move
      // by 10 takes a value of 5 to 15 and leaves a left of 3 at 3.
      data->left = ToF(MulDirection(m, ToD(data->left)));
      data->right = ToF(MulDirection(m, ToD(data->right)));
    }
  }
  PostAnimationOfStep(document, ACTIVE_OBJECT_CHANGED);
  return 1;
}

int32_t ApplyCoordinates(Document* document, const CoordinatesInput& input, int32_t coordinateMode,
                         int32_t sizeMode, int32_t shift) {
  const int32_t tool = document->GetToolMode();
  // A copy, so that converting sizes to scales leaves the caller's input as typed.
  CoordinatesInput in = input;
  if (tool == CoordinatesTool::kObject || tool == CoordinatesTool::kObjectAxis ||
      tool == CoordinatesTool::kModel) {
    SceneObject* object = document->GetActiveObject();
    if (!object) return 0;
    // Only these three tools read column2 as the object's scale. The others get the typed values
    // unchanged, and ApplyElements does its own size arithmetic.
    if (sizeMode != SIZE_MODE_SCALE) in.column2 = SizeToScale(object, input.column2, sizeMode);
  }
  switch (tool) {
    case CoordinatesTool::kCamera:
      return ApplyCamera(document, in, coordinateMode);
    case CoordinatesTool::kObject:
      return ApplyObject(document, in, coordinateMode);
    case CoordinatesTool::kObjectAxis:
      return ApplyObjectAxis(document, in, coordinateMode);
    case CoordinatesTool::kModel:
      return ApplyModel(document, in, coordinateMode);
    case CoordinatesTool::kTexture:
      return ApplyTexture(document, in);
    case CoordinatesTool::kTextureAxis:
      return ApplyTextureAxis(document, in, coordinateMode);
    case CoordinatesTool::kAnimationPath:
      return ApplyAnimationPath(document, in, coordinateMode);
    case CoordinatesTool::kInverseKinematics:
      return 0;
    default:
      // Covers the tools by their numeric range, so a tool numbered between kPoints and kMagnet
      // without a case above is treated as editing elements.
      if (tool >= CoordinatesTool::kPoints && tool <= CoordinatesTool::kMagnet) {
        return ApplyElements(document, in, coordinateMode, shift);
      }
      return 0;
  }
}

}  // namespace vorlan
