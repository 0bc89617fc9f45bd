/*
 * Commands that place the active object's texture: turning it to an axis system, fitting it to the
 * object, a picture or a dragged region, and mirroring it. A command looks up the active texture
 * tag, computes its result in the object's space and then writes it to the tag. Results that are
 * not finite are refused before anything is written, so a 0 answer leaves the tag as it was. The
 * commands record no undo step themselves.
 */
#include "materials/texture_commands.h"

#include <cmath>

#include "objects/view_projection.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/message_box.h"
#include "platform/math/box.h"
#include "platform/math/rotation.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

// A floor's texture lies in its XZ plane.
constexpr float kFloorPitch = 1.5707963f;
// Half sizes below this keep the previous size (a flat box).
constexpr float kThinSize = 0.001f;
// Depth of the projection a region gives.
constexpr float kRegionDepth = 10.0f;

// Catches both infinities and NaN, which come up when a matrix cannot be inverted, for example for
// an object scaled to zero.
bool IsFinite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The active object and the data of its texture tag; false when either is missing.
bool ActiveTexture(Document* document, SceneObject** object, TextureTagData** data) {
  *object = document ? document->GetActiveObject() : nullptr;
  *data = *object ? document->GetActiveTextureTagData() : nullptr;
  // The data is looked up after an object was found, so this one test covers a missing document,
  // object and tag alike.
  return *data != nullptr;
}

// Sets the angles, turned down for a floor; 0 when they are no numbers.
int32_t SetAngles(SceneObject* object, TextureTagData* data, Vector angles) {
  // A quarter turn on the pitch brings the texture from the upright XY plane down into the floor's
  // XZ plane.
  if (object->GetType() == OBJECT_FLOOR) angles.y -= kFloorPitch;
  // Checked before SetRotation, so bad angles never reach the tag.
  if (!IsFinite(angles)) return 0;
  data->SetRotation(angles.x, angles.y, angles.z);
  return 1;
}

// The angles of three directions, each turned into the object's space by
// toObject; their lengths do not count.
Vector AnglesOfTurnedAxes(const Matrix& toObject, const Vector& a1, const Vector& a2, const Vector& a3) {
  Matrix axes;
  Vector::MulMatrixDirection(axes.v1, a1, toObject);
  Vector::MulMatrixDirection(axes.v2, a2, toObject);
  Vector::MulMatrixDirection(axes.v3, a3, toObject);
  // An object's scale stretches or shrinks the turned directions. The angles are read from a pure
  // rotation, so the lengths are brought back to 1 first.
  Vector::Normalized(axes.v1, axes.v1);
  Vector::Normalized(axes.v2, axes.v2);
  Vector::Normalized(axes.v3, axes.v3);
  Vector angles;
  return MatrixToHpb(angles, axes);
}

// Takes world coordinates into the object's space, where the tag keeps its position, angles and
// size.
Matrix InverseGlobal(const SceneObject* object) {
  Matrix m;
  object->GetGlobalMatrix(m);
  return MatrixInvert(m, m);
}

// One copy of the picture, unshifted and covering the texture's full extent.
void ResetTiling(TextureTagData* data) {
  data->off_x = data->off_y = 0.0f;
  data->len_x = data->len_y = 1.0f;
}

// Extends the box by the object's points, taken through toTexture x its global
// matrix; an object without points gives its box's corners.
void ExtendByObject(SceneObject* object, const Matrix& toTexture, Vector& min, Vector& max) {
  Matrix global, m;
  object->GetGlobalMatrix(global);
  // The right-hand matrix acts first: a point goes from the object into the world by global, then
  // into the texture's frame by toTexture.
  MatrixMul(m, toTexture, global);
  SceneObject* source = object->GetCacheOrSelf();
  // The polygon form is a temporary that belongs to this function; when none can be made, the
  // points of source itself are used.
  SceneObject* form = source->MakePolygonObject(source, 0, nullptr);
  const SceneObject* shape = form ? form : source;
  const Vector* points = shape->GetPoints();
  const int32_t count = points ? shape->GetPointCount() : 0;
  Vector p;
  for (int32_t i = 0; i < count; ++i) {
    MatrixMulVector(p, m, points[i]);
    BoxExtend(min, max, p.x, p.y, p.z);
  }
  // Deleted after the loop and not before, because points may lie inside the form.
  if (form) form->Delete(1);
  if (count > 0) return;
  Vector corners[8];
  object->GetBoxCorners(corners, m, 0);
  for (const Vector& c : corners) BoxExtend(min, max, c.x, c.y, c.z);
}

// Walks the siblings from first on and goes down into the children of each; a null first ends the
// recursion. Callers pass an object's first child, since passing the object would take in its
// siblings too.
void ExtendBySubtree(SceneObject* first, const Matrix& toTexture, Vector& min, Vector& max) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    ExtendByObject(o, toTexture, min, max);
    ExtendBySubtree(o->GetDown(), toTexture, min, max);
  }
}

// off += len, len = -len: the picture runs the other way over the same place.
int32_t Mirror(Document* document, bool horizontal) {
  SceneObject* object;
  TextureTagData* data;
  if (!ActiveTexture(document, &object, &data)) return 0;
  float& offset = horizontal ? data->off_x : data->off_y;
  float& length = horizontal ? data->len_x : data->len_y;
  // Worked out before either field is written, as offset and length refer straight into the tag.
  // Offset 0 and length 1 become 1 and -1; a second call gives 1 - 1 = 0 and 1 again, so mirroring
  // twice restores the start.
  const float moved = offset + length;
  if (!std::isfinite(moved) || !std::isfinite(length)) return 0;
  offset = moved;
  length = -length;
  return 1;
}

}  // namespace

int32_t TextureAlignToObjectAxis(Document* document) {
  SceneObject* object;
  TextureTagData* data;
  if (!ActiveTexture(document, &object, &data)) return 0;
  // Zero angles are the object's own axes; for a floor, SetAngles still adds the quarter turn.
  return SetAngles(object, data, Vector());
}

int32_t TextureAlignToWorldAxis(Document* document) {
  SceneObject* object;
  TextureTagData* data;
  if (!ActiveTexture(document, &object, &data)) return 0;
  // World axes seen from inside the object: the resulting angles cancel the object's own rotation,
  // so the texture stands straight in the world.
  const Matrix toObject = InverseGlobal(object);
  return SetAngles(object, data, AnglesOfTurnedAxes(toObject, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
}

int32_t TextureAlignToView(Document* document, const Matrix& camera) {
  SceneObject* object;
  TextureTagData* data;
  if (!ActiveTexture(document, &object, &data)) return 0;
  const Matrix toObject = InverseGlobal(object);
  // The camera's three axes are used but not its position, so the texture turns to the view
  // without moving.
  return SetAngles(object, data, AnglesOfTurnedAxes(toObject, camera.v1, camera.v2, camera.v3));
}

int32_t TextureAdaptToObject(Document* document, DialogWindow* window) {
  SceneObject* object;
  TextureTagData* data;
  if (!ActiveTexture(document, &object, &data)) return 0;
  // The question is put to the user when there are children to include; otherwise && skips it.
  const bool withChildren =
      object->GetDown() &&
      MessageBoxId(kIncludeSubObjectsQuestion, PROMPT_YESNO | PROMPT_ICONQUESTION, window) == ANSWER_YES;

  Matrix global, turn, toTexture;
  object->GetGlobalMatrix(global);
  data->GetRotationMatrix(turn);
  // The product leads from the texture's turned frame through the object into the world; inverted,
  // it takes world points into that frame, where the box can be measured along the texture's axes.
  MatrixMul(toTexture, global, turn);
  MatrixInvert(toTexture, toTexture);

  Vector min, max, centre, half, position;
  BoxInit(min, max);
  ExtendByObject(object, toTexture, min, max);
  if (withChildren) ExtendBySubtree(object->GetDown(), toTexture, min, max);
  // Half holds half sizes: a box from -1 to 3 gives centre 1 and half 2.
  BoxToCenterSize(min, max, centre, half);
  // The centre was measured in the turned frame; turn brings it back into the object's space,
  // where the tag's position is kept.
  MatrixMulVector(position, turn, centre);
  if (!IsFinite(position) || !IsFinite(half)) return 0;

  data->position = position;
  // Starts from the present size, so an axis along which the object is flat keeps its old value. A
  // plane would otherwise give size 0 and a projection that cannot be divided by.
  Vector size = data->size;
  if (half.x >= kThinSize) size.x = half.x;
  if (half.y >= kThinSize) size.y = half.y;
  if (half.z >= kThinSize) size.z = half.z;
  data->SetScale(size.x, size.y, size.z);
  ResetTiling(data);
  return 1;
}

int32_t TextureAdaptToImage(Document* document, DialogWindow* window) {
  TextureTagData* data = document ? document->GetActiveTextureTagData() : nullptr;
  // The fit to a picture's proportions is made for the flat projection; for the others, and for a
  // missing tag, the user gets a message.
  if (!data || data->projection != PROJECTION_FLAT) {
    MessageBoxId(kOnlyPlanarMessage, PROMPT_OK | PROMPT_ICONEXCLAMATION, window);
    return 0;
  }
  char path[kMaxPath] = {};
  if (!SelectPictureFile(window, path, 1, nullptr)) return 0;
  Bitmap picture;
  // The sizes are checked as well as the load, because the height is a divisor below.
  if (picture.Load(path, 0, nullptr) != 1 || picture.width <= 0 || picture.height <= 0) return 0;
  ResetTiling(data);
  // Must follow the reset, which sets this length to 1. A picture of 800 x 400 gives 2, twice as
  // wide as high, while the height stays 1.
  data->len_x = float(picture.width) / float(picture.height);
  return 1;
}

int32_t TextureAdaptToRegion(Document* document, float ax, float ay, float bx, float by,
                             const ViewProjection* pane) {
  SceneObject* object;
  TextureTagData* data;
  // A region without width or height would give a texture of size 0, so it is refused before the
  // tag is looked up.
  if (!pane || ax == bx || ay == by || !ActiveTexture(document, &object, &data)) return 0;
  Matrix global;
  object->GetGlobalMatrix(global);
  const Matrix toObject = InverseGlobal(object);

  // Both corners at the depth of the object's position.
  Vector a, b, middle;
  // A screen point alone is a line into the depth; the object's position picks the point on it, so
  // the region is measured where the object stands.
  pane->ScreenToWorldAt(&a, ax, ay, global.offset);
  pane->ScreenToWorldAt(&b, bx, by, global.offset);
  VectorAdd(middle, a, b);
  middle.Scale(0.5f);
  Matrix camera;
  pane->GetCameraMatrix(&camera);

  Vector axis1, axis2, centre, corner, d;
  Vector::MulMatrixDirection(axis1, camera.v1, toObject);
  Vector::MulMatrixDirection(axis2, camera.v2, toObject);
  // With unit axes, the dot products below are lengths in the object's own units, whatever its
  // scale.
  Vector::Normalized(axis1, axis1);
  Vector::Normalized(axis2, axis2);
  MatrixMulVector(centre, toObject, middle);
  MatrixMulVector(corner, toObject, b);
  VectorSub(d, corner, centre);
  const Vector angles = AnglesOfTurnedAxes(toObject, camera.v1, camera.v2, camera.v3);
  // The difference runs from the middle to one corner, so these are half sizes. On an unturned
  // object scaled by 2, a region 8 world units wide gives 4 / 2 = 2. The absolute value makes the
  // direction of the drag irrelevant.
  const Vector size(std::fabs(VectorDot(d, axis1)), std::fabs(VectorDot(d, axis2)), kRegionDepth);
  // Every value is checked before the first write below, so the tag is changed completely or not
  // at all.
  if (!IsFinite(centre) || !IsFinite(angles) || !IsFinite(size)) return 0;

  ResetTiling(data);
  data->projection = PROJECTION_FLAT;
  data->position = centre;
  data->SetRotation(angles.x, angles.y, angles.z);
  data->SetScale(size.x, size.y, size.z);
  return 1;
}

int32_t TextureMirrorHorizontally(Document* document) {
  return Mirror(document, true);
}

int32_t TextureMirrorVertically(Document* document) {
  return Mirror(document, false);
}

}  // namespace vorlan
