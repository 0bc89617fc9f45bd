/*
 * Implements a sphere whose only own state is its radius. Draw takes one of two paths: plain
 * wireframes are drawn as circles straight from the radius and the matrix, while shaded or
 * deformed spheres go through a temporary mesh. That mesh is built by MakePolygonObject, drawn by
 * DrawMeshForm and deleted again within the same call.
 */
#include "objects/sphere_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/object_type_kit.h"
#include "scene/documents/application.h"
#include "platform/os/res_string.h"
#include "scene/files/data_stream.h"
#include "scene/deformer_list.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kSphereTypeName = 4345;
// Used for any request of 4 or fewer subdivisions; Draw asks for 0 and so gets 32.
constexpr int32_t kDefaultSegments = 32;

// The point k axis lengths away from o, used for the centres of the circles.
Vector Along(const Vector& o, float k, const Vector& axis) {
  return Vector(o.x + k * axis.x, o.y + k * axis.y, o.z + k * axis.z);
}

Vector Scaled(float k, const Vector& axis) {
  return Vector(k * axis.x, k * axis.y, k * axis.z);
}

// The polygon form in camera space, shaded (with elements over it in element
// tool modes) or as a wireframe.
int32_t DrawMeshForm(ViewDraw* view, SceneObject* mesh, const DisplayInfo* display, const Matrix& m,
                     Material* material, Document* document) {
  Vector centre, halfSize;
  mesh->GetBoxCenter(centre);
  mesh->GetBoxSize(halfSize);
  int32_t clipToView = 0, clipNear = 0;
  // A box out of view is a success with nothing drawn, not a failure.
  if (!view->IsBoxVisible(centre, halfSize, m, &clipToView, &clipNear)) return 1;
  Vector* points = mesh->GetPoints();
  const int32_t count = mesh->GetPointCount();
  if (!points || count <= 0) return 1;
  // Overwrites the mesh's own points with camera positions. The mesh must therefore be a
  // throwaway, and its box has to be read before this step.
  view->PointsToCamera(m, points, points, count);
  const int32_t mode = display ? display->display : DISPLAY_WIREFRAME;
  const int32_t hideBack = document->GetDisplayInfo()->backface_culling;
  if (mode != DISPLAY_GOURAUD && mode != DISPLAY_FLAT) {
    return view->DrawPolygonObject(mesh, points, material, display, hideBack, clipToView, clipNear, 0);
  }
  if (!view->DrawShadedPolygonObject(mesh, points, material, mode == DISPLAY_GOURAUD ? 1 : 0, hideBack, clipToView,
                                     clipNear)) {
    return 0;
  }
  if (!IsElementToolMode(document->GetToolMode())) return 1;
  return view->DrawPolygonObject(mesh, points, material, display, hideBack, clipToView, clipNear, 1);
}

}  // namespace

const SphereCircleTable& InitSphereCircleTable() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const SphereCircleTable table = [] {
    SphereCircleTable t{};
    for (int32_t i = 0; i <= 8; ++i) {
      // The factor is pi / 8. At i = 4 the sine is 1 and the cosine about 0, the circle through
      // the centre; at 0 and 8 the sine is about 0.
      t.sine[i] = float(std::sin(i * 0.39269908169872414));
      t.cosine[i] = float(std::cos(i * 0.39269908169872414));
    }
    return t;
  }();
  return table;
}

Vector& SphereObject::GetBoxSize(Vector& out) {
  // These are half sizes: radius 100 stands for a box from -100 to 100 on each axis.
  out = Vector(data.radius, data.radius, data.radius);
  return out;
}

void SphereObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t SphereObject::GetType() {
  return OBJECT_SPHERE;
}

void SphereObject::GetTypeName(char* buffer) {
  LoadResString(kSphereTypeName, buffer);
}

void SphereObject::CopyData(SceneObject* destination, RemapTable*) {
  // The type check makes the cast valid; a destination of another type is left alone.
  if (destination && destination->GetType() == OBJECT_SPHERE) static_cast<SphereObject*>(destination)->data = data;
}

void* SphereObject::GetData() {
  return &data;
}

void SphereObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteReal(data.radius);
}

int32_t SphereObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level reads nothing and keeps the present radius.
  if (level < 0) return 1;
  float radius = SphereData().radius;
  stream->ReadReal(&radius);
  // Only a NaN differs from itself. It is sorted out first because clamp would let it through;
  // otherwise -5 becomes 0 and 20,000,000 becomes 10,000,000.
  data.radius = radius == radius ? std::clamp(radius, 0.0f, kMaxSphereRadius) : SphereData().radius;
  return 1;
}

void SphereObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 345, 0);
}

int32_t SphereObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                           Material* material, DeformerList* deformers) {
  // Nothing to draw is no failure: a 0 would stop the view's later objects.
  Document* document = GetDocument();
  if (!document) return 1;
  SceneObject* drawn = object ? object : this;
  const int32_t mode = display ? display->display : DISPLAY_WIREFRAME;
  // Deformers can bend the surface out of round, so circles would no longer show it, even in
  // wireframe.
  if ((deformers && deformers->HasAny()) || mode == DISPLAY_GOURAUD || mode == DISPLAY_FLAT) {
    SceneObject* mesh = MakePolygonObject(drawn, 0, deformers);
    if (!mesh) return 0;
    const int32_t ok = DrawMeshForm(view, mesh, display, m, material, document);
    // The mesh belongs to this call and goes whether or not drawing succeeded.
    mesh->Delete(1);
    return ok;
  }

  view->SetColor(view->GetObjectColor(drawn, material));
  const SphereCircleTable& table = InitSphereCircleTable();
  const float r = data.radius;
  // Starts at 1 and ends at 7 because the circles at 0 and 8 would shrink to the poles. With
  // radius 100, i = 2 gives a circle of radius 70.7 whose centre lies 70.7 along v3.
  for (int32_t i = 1; i <= 7; ++i) {
    // The offset is the circle's centre and the first two axes span it; the third stays zero.
    const Matrix circle(Along(m.offset, r * table.cosine[i], m.v3), Scaled(r * table.sine[i], m.v1),
                        Scaled(r * table.sine[i], m.v2), Vector());
    view->DrawCircle(&circle);
  }
  // The same seven circles again, now stacked along v2.
  for (int32_t i = 1; i <= 7; ++i) {
    const Matrix circle(Along(m.offset, r * table.cosine[i], m.v2), Scaled(r * table.sine[i], m.v1),
                        Scaled(r * table.sine[i], m.v3), Vector());
    view->DrawCircle(&circle);
  }
  // One circle in the plane of v2 and v3 completes the 15.
  const Matrix great(m.offset, Scaled(r, m.v2), Scaled(r, m.v3), Vector());
  view->DrawCircle(&great);
  return 1;
}

int32_t SphereObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  return HitsProjectedBox(this, x, y, m, view);
}

// Shape comes from this sphere, while placement and tags come from source, or from this sphere
// when source is null. The caller owns the returned mesh and has to delete it.
SceneObject* SphereObject::MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) {
  PolygonObject* mesh = MakeSphereMesh(subdivisions > 4 ? subdivisions : kDefaultSegments, data.radius, Vector());
  if (!mesh) return nullptr;
  if (deformers && deformers->HasAny()) deformers->DeformPoints(mesh->GetPoints(), mesh->GetPointCount(), this);
  if (!(source ? source : this)->CopyTo(mesh, nullptr, COPY_SHOWN_TAGS_ONLY | COPY_NO_TRACKS)) {
    // A half-finished mesh is freed here, so null leaves nothing for the caller to clean up.
    mesh->Delete(1);
    return nullptr;
  }
  // Runs after deforming and copying, when the points have their final places.
  mesh->Update();
  mesh->SetSmoothing(1, 0.0f);
  return mesh;
}

int32_t SphereObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t) {
  // With a sphere as source the scale applies to its radius, not to this one's, so repeated calls
  // with an unchanged source do not build up.
  const float from = source && source->GetType() == OBJECT_SPHERE ? static_cast<SphereObject*>(source)->data.radius
                                                                  : data.radius;
  // Axis lengths 1, 1 and 4 average to 2, so radius 100 becomes 200: uneven scaling still gives a
  // round sphere.
  const float mean = float((double(Vector::Length(m.v1)) + Vector::Length(m.v2) + Vector::Length(m.v3)) *
                           0.3333333333333333);
  data.radius = from * mean;
  return 1;
}

}  // namespace vorlan
