// The scene of a frame as flat render records: camera values, then two passes
// over the hierarchy (caches and count, then the table), then foreground,
// background and sky.
#include <climits>
#include <cmath>

#include "objects/bones/bone_deform.h"
#include "objects/camera_object.h"
#include "objects/particle_data.h"
#include "objects/sphere_object.h"
#include "objects/view_projection.h"
#include "platform/math/box.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/convert/camera_frame.h"
#include "render/convert/pool_records.h"
#include "render/convert/render_object.h"
#include "render/convert/render_visibility.h"
#include "render/convert/shared_face_arrays.h"
#include "render/render_frame.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/object_property_tags.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Value of the settings' panorama field that selects projection kind 3; ConvertCamera also wants
// the caller's panorama argument nonzero.
constexpr int32_t kPanoramicPicture = 4;

// (projectionKind, axisView) of a projection type.
void MapProjection(int32_t type, int32_t* kind, int32_t* axisView) {
  // The two range tests lean on the numeric order of the projection constants: LEFT to BOTTOM and
  // MILITARY to GENTLEMAN must stay contiguous. PROJECTION_LEFT gives (1, 1), and a type that no
  // test knows is treated as central, (0, 0).
  if (type == PROJECTION_CENTRAL) {
    *kind = 0, *axisView = 0;
  } else if (type == PROJECTION_PARALLEL) {
    *kind = 1, *axisView = 0;
  } else if ((type >= PROJECTION_LEFT && type <= PROJECTION_BOTTOM) || type == PROJECTION_ISOMETRIC ||
             type == PROJECTION_DIMETRIC) {
    *kind = 1, *axisView = 1;
  } else if (type >= PROJECTION_MILITARY && type <= PROJECTION_GENTLEMAN) {
    *kind = 2, *axisView = 1;
  } else {
    *kind = 0, *axisView = 0;
  }
}

// With no active object the first test passes for everything; otherwise only the active object and
// what lies below it pass. The display record comes from the caller, who has already resolved
// inheritance, while visibility is the object's own and is not inherited.
bool IsCandidate(SceneObject* object, SceneObject* active, int32_t insideActive, const DisplayInfo& display) {
  return (!active || object == active || insideActive) && !display.hide_render && object->visibility > 0.0f;
}

// A plane, a sphere, or a mesh with at least one face.
bool HasRenderGeometry(SceneObject* drawObject) {
  // Floors and spheres need no faces because ConvertObject turns them into analytic records. Other
  // types without faces, such as a group or the sky, get no entry in the table.
  const int32_t type = drawObject->GetType();
  return type == OBJECT_SPHERE || type == OBJECT_FLOOR || drawObject->GetTriangleCount() > 0 ||
         drawObject->GetQuadrangleCount() > 0;
}

// The first tag of the type when it holds exactly one element of that size per point.
Tag* PerPointTag(SceneObject* object, int32_t type, int32_t elementSize, int32_t pointCount) {
  // Only the first tag of the type is examined. Two UV elements on a mesh of three points give
  // null here, so later stages may index the array by point number without a check.
  Tag* tag = object->GetTag(type);
  return tag && tag->GetElementSize() == elementSize && tag->GetCount() == pointCount ? tag : nullptr;
}

// Its array, writable.
void* PerPointData(SceneObject* object, int32_t type, int32_t elementSize, int32_t pointCount) {
  Tag* tag = PerPointTag(object, type, elementSize, pointCount);
  return tag ? tag->GetData() : nullptr;
}

// Negative indices are rejected too: with three points, 0 to 2 pass and -1 and 3 do not. With no
// points every face fails.
bool InRange(int32_t index, int32_t pointCount) {
  return index >= 0 && index < pointCount;
}
bool FaceInRange(const Triangle& t, int32_t n) {
  return InRange(t.a, n) && InRange(t.b, n) && InRange(t.c, n);
}
bool FaceInRange(const Quadrangle& q, int32_t n) {
  return InRange(q.a, n) && InRange(q.b, n) && InRange(q.c, n) && InRange(q.d, n);
}

// Drops the faces of the first tag of the type that name a point the object
// lacks, so no later stage reads outside the points; the kept ones move to the front.
template <class Face>
Face* KeepValidFaces(SceneObject* object, int32_t type, int32_t pointCount, int32_t* count) {
  Tag* tag = object->GetTag(type);
  *count = 0;
  // The count is already zero at this point, so a null result goes together with an empty range.
  // The element size must match exactly, or the bytes would be read as faces of another layout.
  if (!tag || tag->GetElementSize() != int32_t(sizeof(Face)) || !ReadTagElements(tag)) return nullptr;
  // The copy's faces may still be the document's array: read them where they
  // are and take them writable only when some must go. The renderer never
  // writes into a mesh's faces.
  const auto* read = static_cast<const Face*>(ReadTagElements(tag));
  const int32_t total = tag->GetCount();
  int32_t kept = 0;
  while (kept < total && FaceInRange(read[kept], pointCount)) ++kept;
  if (kept == total) {
    *count = kept;
    return const_cast<Face*>(read);
  }
  // The writable array may lie elsewhere than the one read so far, so from here on the faces are
  // read from and written to this one alone.
  auto* faces = static_cast<Face*>(tag->GetData());
  if (!faces) return nullptr;
  // Compacts in place and keeps the order. The write position never passes the read position, so
  // no unread face is lost: with three points, faces (0,1,7), (0,1,2), (-1,0,1), (2,1,0) leave the
  // second in slot 0 and the fourth in slot 1.
  for (int32_t i = kept; i < total; ++i) {
    if (FaceInRange(faces[i], pointCount)) faces[kept++] = faces[i];
  }
  // Shrinking keeps the leading faces; should it fail, the count alone hides the rest.
  if (kept < total && kept > 0 && tag->Resize(kept, total, nullptr)) faces = static_cast<Face*>(tag->GetData());
  *count = kept;
  return kept > 0 ? faces : nullptr;
}

// 0 when the frame pool runs out.
int32_t ConvertMesh(MemoryPool* pool, SceneObject* object, RenderObject* record, const Matrix& global,
                    SharedFaceArrays* shared) {
  // Fills the mesh part of a record whose points and point count ConvertObject has already set.
  // The points must be settled before the faces, because the faces are checked against the final
  // point count.
  const int32_t n = record->pointCount;
  record->kind = RENDER_MESH;
  record->uvwData = static_cast<Vector*>(PerPointData(object, TAG_UVW, int32_t(sizeof(Vector)), n));
  if (record->points && n > 0) {
    // The world-space points go into the frame pool: the copy's own may still
    // be the document's, and the pool's memory serves the next picture again.
    if (n > INT32_MAX / int32_t(sizeof(Vector))) return 0;
    // The check above keeps this product within 32 bits. The block is not cleared since the loop
    // below writes each point.
    auto* world = static_cast<Vector*>(PoolAlloc(pool, n * int32_t(sizeof(Vector)), false));
    if (!world) return 0;
    const Vector* local = record->points;
    // The box is grown from the points after they are moved, so it is aligned to the world axes
    // and fits the turned mesh tightly. Local x values 0 and 2, scaled by 2 and shifted by 10,
    // become 10 and 14: centre 12, half size 2.
    Vector min, max;
    BoxInit(min, max);
    for (int32_t i = 0; i < n; ++i) {
      Vector& p = world[i];
      p = local[i];
      p.MulMatrix(global);
      BoxExtend(min, max, p.x, p.y, p.z);
    }
    record->points = world;
    BoxToCenterSize(min, max, record->centre, record->halfSize);
  } else {
    // A zero count makes KeepValidFaces drop every face, so no face can refer to the absent
    // points. The box stays at the zeros of the cleared record.
    record->points = nullptr;
    record->pointCount = 0;
  }
  // These are positions, so the offset applies as well: x = 1 under scale 2 and offset 10 becomes
  // 12. They are changed in place, which is why they were fetched through the writable accessor.
  if (record->uvwData) {
    for (int32_t i = 0; i < n; ++i) record->uvwData[i].MulMatrix(global);
  }
  record->triangles = KeepValidFaces<Triangle>(object, TAG_TRIANGLE, record->pointCount, &record->triangleCount);
  record->quadrangles =
      KeepValidFaces<Quadrangle>(object, TAG_QUADRANGLE, record->pointCount, &record->quadrangleCount);
  // Sharing comes after the invalid faces are gone, so that the final contents are what is
  // compared. The pointer that comes back may be another mesh's array with equal faces, hence
  // nothing may write through it later. The byte count is formed in 64 bits to avoid overflow.
  record->triangles = static_cast<Triangle*>(const_cast<void*>(
      shared->Share(record->triangles, int64_t(record->triangleCount) * int64_t(sizeof(Triangle)))));
  record->quadrangles = static_cast<Quadrangle*>(const_cast<void*>(
      shared->Share(record->quadrangles, int64_t(record->quadrangleCount) * int64_t(sizeof(Quadrangle)))));
  // The cyclic flags are taken only together with usable coordinates; with a UV tag of the wrong
  // size both flags and the pointer stay zero.
  if (auto* uv = dynamic_cast<UVTag*>(object->GetTag(TAG_UV));
      uv && PerPointTag(object, TAG_UV, int32_t(sizeof(UVCoord)), n) && ReadTagElements(uv)) {
    // Only read, so a copy's coordinates may stay the document's.
    record->uvData = static_cast<UVCoord*>(const_cast<void*>(ReadTagElements(uv)));
    record->uvCyclicX = uv->xCyclic ? 1 : 0;
    record->uvCyclicY = uv->yCyclic ? 1 : 0;
  }
  if (auto* smoothing = dynamic_cast<SmoothingTag*>(object->GetTag(TAG_SMOOTHING))) {
    record->smooth = 1;
    record->smoothingAngle = smoothing->angle;
  }
  return 1;
}

// The nearest tag replaces the inherited strength instead of scaling it, so a tag with strength 0
// switches blur off for its subtree.
float MotionBlurValue(SceneObject* object, float inherited) {
  auto* tag = static_cast<MotionblurTagData*>(object->GetTagData(TAG_MOTIONBLUR, 0));
  return tag ? tag->strength : inherited;
}

// Restores the deformer and bone counts when a subtree is done, so that
// deformers act only on their own parent's subtree.
class DeformerMark {
 public:
  // Must be constructed before the object's own bones and deformers are collected; otherwise the
  // remembered counts would include them and they would leak to the next sibling.
  explicit DeformerMark(DeformerList* list)
      : list_(list), deformers_(list->GetDeformerCount()), bones_(list->GetBoneCount()) {}
  // Running as a destructor, this also covers the early returns inside the hierarchy loop. Cutting
  // the counts back suffices because collecting only adds behind the remembered ones.
  ~DeformerMark() {
    list_->SetDeformerCount(deformers_);
    list_->SetBoneCount(bones_);
  }

 private:
  DeformerList* list_;
  int32_t deformers_;
  int32_t bones_;
};

}  // namespace

// Works in two steps: the document's active camera gives the matrix, the motion reference and the
// lens values, then a view or the projection type may replace the matrix. Fields are reset first,
// so a frame converted again keeps nothing from an earlier camera.
void RenderFrame::ConvertCamera(RenderSettings* renderSettings, const ViewProjection* view, int32_t panorama) {
  SceneObject* cameraObject = document->GetActiveCamera();
  CameraInfo info;
  camera.SetIdentity();
  referenceMatrix.SetIdentity();
  viewScale = shear = Vector();
  filmBarLeftRight = filmBarTopBottom = 0;
  if (cameraObject) {
    // The parent frame carries no scale, so a camera below an object scaled by 3 still gets unit
    // axes and an unscaled distance from its parent.
    MatrixMul(camera, CameraParentFrame(cameraObject), RotationWithPosition(cameraObject->GetCacheOrSelf()));
    if (cameraObject->GetType() == OBJECT_CAMERA && cameraObject->GetData()) {
      info = *static_cast<CameraInfo*>(cameraObject->GetData());
    }
    // Current camera times the inverse of its previous matrix: a camera that went from z = -90 to
    // z = -100 gives a shift of -10. The default camera leaves the identity. This is taken before
    // the view or projection type alters the camera matrix.
    if (cameraObject != document->GetDefaultCamera()) {
      Matrix inverse;
      MatrixMul(referenceMatrix, camera, MatrixInvert(inverse, cameraObject->renderMatrix));
    }
  }
  // When the active camera is of another type or carries no data, these are the values a fresh
  // CameraInfo starts with.
  focalLength = info.focal;
  frontFocus = info.f_focus;
  sharpFocus = info.s_focus;
  rearFocus = info.r_focus;
  dofMode = info.dof;
  axisView = 0;
  panoramaStart = renderSettings->horizontalFrom;
  panoramaEnd = renderSettings->horizontalTo;
  // The sign is dropped, so -0.5 and 0.5 describe the same half angle.
  panoramaHalfAngle = std::fabs(renderSettings->verticalFrom);

  // Returning here leaves the camera as its object placed it, with view scale, shear and film bars
  // at the zeros set above, even if a view was passed.
  if (panorama && renderSettings->panorama == kPanoramicPicture) {
    projectionKind = 3;
    return;
  }
  int32_t type = info.pro;
  // A view takes precedence over the camera object's projection type and matrix; the motion
  // reference and lens values still come from the camera object.
  if (view) {
    type = view->GetViewType();
    view->GetCameraMatrix(&camera);
    viewScale = view->scale;
    shear = view->shear;
    if (view->filmBars == FILM_BARS_LEFT_RIGHT) filmBarLeftRight = view->filmStart;
    if (view->filmBars == FILM_BARS_TOP_BOTTOM) filmBarTopBottom = view->filmStart;
  } else {
    // The result goes to a temporary because the camera matrix is also the input.
    float oblique[2] = {0.0f, 0.0f};
    Matrix typed;
    GetViewTypeMatrix(camera, type, &typed, oblique);
    camera = typed;
    shear = Vector(oblique[0], oblique[1], 0.0f);
  }
  // Applies to both sources of the shear, so a view's (0.3, 0.4) is stored as (0.3, -0.4).
  shear.y = -shear.y;
  MapProjection(type, &projectionKind, &axisView);
}

// Returns 0 when memory runs out and 1 otherwise, including after a stop request. The camera comes
// first because ConvertObject multiplies the motion reference into each record.
int32_t RenderFrame::ConvertScene(RenderSettings* renderSettings, const ViewProjection* view, int32_t panorama) {
  ConvertCamera(renderSettings, view, panorama);
  activeObject = renderSettings->activeObjectOnly ? document->GetActiveObject() : nullptr;
  objects = nullptr;
  objectCount = objectIndex = 0;
  counted_.clear();
  visit_ = 0;
  sharedFaces_.Clear();

  DeformerList deformers;
  if (!deformers.Init(nullptr)) return 0;
  const Matrix identity;
  SceneObject* first = document->GetFirstObject();
  ComputeBoneMatrices(first, nullptr, identity, identity);
  if (!PrepareObjects(first, activeObject, 0, DisplayInfo(), identity, &deformers)) return 0;
  // A scene without geometry leaves the table null and still succeeds.
  if (objectCount > 0) {
    objects = PoolAllocRecords<RenderObject>(pool, objectCount);
    if (!objects) return 0;
  }
  // The flags from the first pass are replayed from the start; visit_ is the position in them.
  visit_ = 0;
  textureSource_ = nullptr;
  // The top level starts without a layer owner, casting and receiving shadows, and without motion
  // blur.
  if (!AddObjects(first, activeObject, 0, DisplayInfo(), nullptr, 1, 1, 0.0f, identity)) return 0;
  // The records filled, which a stop request may leave below the count.
  objectCount = objectIndex;
  counted_.clear();
  sharedFaces_.Clear();

  return ConvertSingleRecord(OBJECT_FOREGROUND, &foreground) && ConvertSingleRecord(OBJECT_BACKGROUND, &background) &&
                 ConvertSingleRecord(OBJECT_SKY, &sky)
             ? 1
             : 0;
}

int32_t RenderFrame::ConvertSingleRecord(int32_t type, RenderObject** slot) {
  *slot = nullptr;
  // A missing or hidden object is a success with a null slot. With an active object set, only that
  // very object qualifies, not one below it. The ancestors are searched for display tags here
  // because no walk has carried a record down.
  SceneObject* object = document->FindObjectByType(type);
  if (!object || (activeObject && activeObject != object) || !(object->visibility > 0.0f) ||
      !IsRenderVisible(object)) {
    return 1;
  }
  auto* record = static_cast<RenderObject*>(PoolAlloc(pool, int32_t(sizeof(RenderObject)), true));
  if (!record) return 0;
  *slot = record;
  // Only the sky takes a blur strength, and only from its own tag.
  const float motionBlur = type == OBJECT_SKY ? MotionBlurValue(object, 0.0f) : 0.0f;
  Matrix global;
  object->GetGlobalMatrix(global);
  return ConvertObject(object, record, object->visibility, 0, 0, motionBlur, global);
}

// First pass: replaces caches by deformed polygon meshes and notes for each visited object whether
// it will get a record. Matrix, display record and deformers travel down through the arguments.
int32_t RenderFrame::PrepareObjects(SceneObject* first, SceneObject* active, int32_t insideActive,
                                    DisplayInfo display, Matrix parent, DeformerList* deformers) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    // A stop counts as success and leaves the flag list short; AddObjects checks the length before
    // reading it.
    if (breakThread && breakThread->TestBreak()) return 1;
    SceneObject* drawObject = object->GetCacheOrSelf();
    const DisplayInfo own = DisplayInForce(object, display);
    Matrix local, global;
    MatrixMul(global, parent, drawObject->GetLocalMatrix(local));

    const DeformerMark mark(deformers);
    deformers->CollectBones(object);
    deformers->CollectDeformers(object);

    const bool candidate = IsCandidate(object, active, insideActive, own);
    if (candidate) {
      // A sphere record holds one radius, so any uneven scale or active deformer calls for
      // polygons: scale (2,2,2) stays a sphere, (1,2,1) becomes a mesh.
      const bool trueSphere = object->GetType() == OBJECT_SPHERE && MatrixIsUniform(global) && !deformers->HasAny();
      if (!trueSphere) {
        // Storing the mesh as the cache is how the second pass finds it. On null the object keeps
        // what it had and is judged by that.
        if (SceneObject* mesh = object->MakePolygonObject(drawObject, 0, deformers)) {
          object->SetCache(mesh);
          drawObject = mesh;
        }
      }
    }
    const bool counts = candidate && HasRenderGeometry(drawObject);
    // One flag is stored per object, counted or not, to keep the list in step with visit_ in the
    // second pass.
    counted_.push_back(counts ? 1 : 0);
    if (counts) ++objectCount;

    // The children are visited even if this object is hidden or not a candidate, since a child's
    // display tag can show it again.
    const int32_t inside = insideActive || object == active ? 1 : 0;
    if (object->GetType() == OBJECT_EMITTER) {
      // An emitter's children start with an empty list, so deformers collected further up do not
      // bend them.
      DeformerList emitterList;
      if (!emitterList.Init(nullptr)) return 0;
      if (!PrepareObjects(object->GetDown(), active, inside, own, global, &emitterList)) return 0;
    } else if (!PrepareObjects(object->GetDown(), active, inside, own, global, deformers)) {
      return 0;
    }
  }
  return 1;
}

// Second pass: must meet the objects in the same order as PrepareObjects, because the flags are
// matched by position alone. Shadow flags, blur and the layer owner are handed down by argument,
// the texture source through members.
int32_t RenderFrame::AddObjects(SceneObject* first, SceneObject* active, int32_t insideActive, DisplayInfo display,
                                RenderObject* layerOwner, int32_t casts, int32_t receives, float motionBlur,
                                Matrix parent) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (breakThread && breakThread->TestBreak()) return 1;
    SceneObject* drawObject = object->GetCacheOrSelf();
    const DisplayInfo own = DisplayInForce(object, display);
    Matrix local, global;
    MatrixMul(global, parent, drawObject->GetLocalMatrix(local));

    int32_t objectCasts = casts, objectReceives = receives;
    // A shadow tag replaces both inherited flags at once.
    if (auto* shadow = static_cast<ShadowTagData*>(drawObject->GetTagData(TAG_SHADOW, 0))) {
      objectCasts = shadow->cast;
      objectReceives = shadow->receive;
    }
    const float objectBlur = MotionBlurValue(drawObject, motionBlur);

    // Only what the first pass counted, and never beyond the table.
    const bool converted = visit_ < counted_.size() && counted_[visit_] && objectIndex < objectCount;
    ++visit_;
    const bool textured = object->GetTag(TAG_TEXTURE) != nullptr;
    SceneObject* const inheritedSource = textureSource_;
    const Matrix inheritedSourceGlobal = textureSourceGlobal_;
    // The source is the nearest object upwards with a texture tag or, when there is none, the
    // topmost ancestor. Its matrix is kept with it because the layers are built in that object's
    // space.
    if (textured || !inheritedSource) {
      textureSource_ = object;
      textureSourceGlobal_ = global;
    }
    // Stays null for an object without a record, so the children of a textured group without
    // geometry cannot borrow a record and fall back to the texture source.
    RenderObject* owner = nullptr;
    if (converted) {
      RenderObject* record = &objects[objectIndex];
      if (!ConvertObject(drawObject, record, object->visibility, objectCasts, objectReceives, objectBlur, global)) {
        return 0;
      }
      if (drawObject->GetTag(TAG_TEXTURE)) {
        record->layerOwner = record;
      } else if (layerOwner) {
        // The pointer is copied, not the layers: parent and child records refer to the same array.
        record->layers = layerOwner->layers;
        record->layerCount = layerOwner->layerCount;
        record->layerOwner = layerOwner;
      } else {
        // Reached when neither the object nor a converted ancestor supplies layers. The record
        // becomes their owner only if some were made, so an empty result is not passed on.
        if (!MakeTextureLayers(textureSource_, textureSourceGlobal_, &record->layers, &record->layerCount)) return 0;
        record->layerOwner = record->layerCount > 0 ? record : nullptr;
      }
      owner = record->layerOwner;
      ++objectIndex;
    }
    const int32_t inside = insideActive || object == active ? 1 : 0;
    const int32_t added =
        AddObjects(object->GetDown(), active, inside, own, owner, objectCasts, objectReceives, objectBlur, global);
    // Restored before the result is looked at, so the next sibling does not see a source set by
    // this one.
    textureSource_ = inheritedSource;
    textureSourceGlobal_ = inheritedSourceGlobal;
    if (!added) return 0;
  }
  return 1;
}

// Shared by the table and the three single records. It expects a cleared record, since fields that
// do not apply to the object's kind are left alone.
int32_t RenderFrame::ConvertObject(SceneObject* object, RenderObject* record, float visibility, int32_t casts,
                                   int32_t receives, float motionBlur, Matrix global) {
  // An all-zero first axis marks that no earlier matrix is stored; the object then moves with the
  // camera reference alone. Otherwise a point is taken into object space, out through the previous
  // matrix and through the camera reference: an object at x = 20 that was at 10 maps x = 21 to 11.
  const Matrix& previous = object->renderMatrix;
  if (previous.v1.x != 0.0f || previous.v1.y != 0.0f || previous.v1.z != 0.0f) {
    Matrix inverse;
    MatrixInvert(inverse, global);
    MatrixMul(record->motionMatrix, referenceMatrix, previous);
    MatrixMul(record->motionMatrix, record->motionMatrix, inverse);
  } else {
    record->motionMatrix = referenceMatrix;
  }
  Vector::Normalized(record->upAxis, global.v2);
  // Only read here; a mesh's are moved into world space in a block of its own.
  record->points = static_cast<Vector*>(const_cast<void*>(ReadTagElements(object->GetTag(TAG_POINT))));
  record->pointCount = record->points ? object->GetPointCount() : 0;
  record->visibility = visibility;
  record->motionBlur = motionBlur;
  record->castsShadows = casts ? 1 : 0;
  record->receivesShadows = receives ? 1 : 0;
  record->smooth = 0;

  switch (object->GetType()) {
    case OBJECT_FLOOR:
      record->kind = RENDER_PLANE;
      record->centre = global.offset;
      break;
    case OBJECT_SKY:
      record->kind = RENDER_SKY;
      // Without its offset the matrix only turns directions, so movement leaves the sky in place.
      record->motionMatrix.offset = Vector();
      break;
    case OBJECT_SPHERE: {
      record->kind = RENDER_SPHERE;
      record->centre = global.offset;
      auto* data = static_cast<SphereData*>(object->GetData());
      // The length of one axis serves as the scale, which presumes uniform scaling: radius 25
      // under scale 2 gives 50. Without data the radius is 0.
      const float r = Vector::Length(global.v1) * (data ? data->radius : 0.0f);
      record->halfSize = Vector(r, r, r);
      break;
    }
    default:
      if (!ConvertMesh(pool, object, record, global, &sharedFaces_)) return 0;
      break;
  }
  // Builds the object's own layers for every kind; AddObjects then replaces them with inherited
  // ones where the object has no texture tag.
  return MakeTextureLayers(object, global, &record->layers, &record->layerCount);
}

}  // namespace vorlan
