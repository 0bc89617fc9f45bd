#include "objects/sphere_object.h"

#include "geometry/mesh/sphere_mesh.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/res_string.h"
#include "scene/data_stream.h"
#include "scene/deformer_list.h"

namespace vorlan {

namespace {

constexpr int32_t kSphereTypeName = 4345;
constexpr int32_t kDefaultSegments = 32;

}  // namespace

void SphereObject::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
}

int32_t SphereObject::GetType() {
  return OBJECT_SPHERE;
}

void SphereObject::GetTypeName(char* buffer) {
  LoadResString(kSphereTypeName, buffer);
}

Vector& SphereObject::GetBoxSize(Vector& out) {
  out = Vector(data.radius, data.radius, data.radius);
  return out;
}

void SphereObject::CopyData(SceneObject* destination, RemapTable*) {
  if (destination && destination->GetType() == OBJECT_SPHERE) static_cast<SphereObject*>(destination)->data = data;
}

void* SphereObject::GetData() {
  return &data;
}

void SphereObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteReal(data.radius);
}

int32_t SphereObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  if (level >= 0) stream->ReadReal(&data.radius);
  return 1;
}

SceneObject* SphereObject::MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) {
  PolygonObject* mesh =
      MakeSphereMesh(subdivisions > 4 ? subdivisions : kDefaultSegments, data.radius, 0.0f, 0.0f, 0.0f);
  if (!mesh) return nullptr;
  if (deformers) deformers->DeformPoints(mesh->GetPoints(), mesh->GetPointCount(), this);
  if (source && !source->CopyTo(mesh, nullptr, COPY_SHOWN_TAGS_ONLY)) {
    mesh->Delete(1);
    return nullptr;
  }
  mesh->Update();
  if (!mesh->SetSmoothing(1, 0.0f)) {
    mesh->Delete(1);
    return nullptr;
  }
  return mesh;
}

int32_t SphereObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t) {
  if (!source || source->GetType() != OBJECT_SPHERE) return 0;
  const float scale = float((double(Vector::Length(m.v1)) + Vector::Length(m.v2) + Vector::Length(m.v3)) *
                            0.3333333333333333);
  data.radius = static_cast<SphereObject*>(source)->data.radius * scale;
  return 1;
}

}  // namespace vorlan
