// What the reader makes of the editor section: named objects (triangle meshes,
// lights, cameras) and materials.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "filters/kit/axis_angle.h"
#include "filters/kit/bounded_strings.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/written_points.h"
#include "filters/studio3ds/studio3ds_chunks.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/studio3ds/studio3ds_settings.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kGroupTag = 234;
constexpr int32_t kRenumberTag = 124578;
// 30 degrees.
constexpr float kSmoothingAngle = 0.5235988f;
constexpr float kDegree = 0.017453292519943295f;
constexpr int32_t kTextureNameCopy = 254;
constexpr float kLeastMapScale = 0.001f;

double Determinant3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// a x = b by Cramer's rule, det being a's determinant: in double, where the
// float products it checks against round.
void SolveByColumns(const double a[3][3], double det, const double b[3], double out[3]) {
  for (int32_t c = 0; c < 3; ++c) {
    double m[3][3];
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t j = 0; j < 3; ++j) m[i][j] = j == c ? b[i] : a[i][j];
    out[c] = Determinant3(m) / det;
  }
}

int32_t ProjectionOfMappingType(uint32_t type) {
  switch (type) {
    case 0:
      return PROJECTION_FLAT;
    case 1:
      return PROJECTION_CYLINDRICAL;
    case 3:
      return PROJECTION_UV;
    default:
      return PROJECTION_SPHERICAL;
  }
}

UVCoord* MakeUVs(SceneObject* object, int32_t count) {
  Tag* tag = object->MakeTag(TAG_UV, count, nullptr);
  return tag ? static_cast<UVCoord*>(tag->GetData()) : nullptr;
}

// The channel of a map chunk, or -1.
int32_t MapChannel(int32_t id) {
  switch (id) {
    case CHUNK_3DS_TEXTURE_MAP:
      return CHANNEL_COLOR;
    case CHUNK_3DS_SPECULAR_MAP:
      return CHANNEL_HIGHLIGHT;
    case CHUNK_3DS_OPACITY_MAP:
      return CHANNEL_TRANSPARENCY;
    case CHUNK_3DS_REFLECTION_MAP:
      return CHANNEL_ENVIRONMENT;
    case CHUNK_3DS_BUMP_MAP:
      return CHANNEL_BUMP;
    case CHUNK_3DS_SHININESS_MAP:
      return CHANNEL_HIGHLIGHT_COLOR;
    case CHUNK_3DS_SELF_ILLUMINATION_MAP:
      return CHANNEL_LUMINANCE;
    default:
      return -1;
  }
}

// The suffix in place of the name's own; the stem gives way so that the whole
// suffix fits a texture name.
void AdaptTextureName(char* name, const char* suffix) {
  StripSuffix(name);
  const size_t dot = suffix[0] && suffix[0] != '.' ? 1 : 0;
  const size_t room = size_t(kTextureNameLength - 1) - std::strlen(suffix) - dot;
  if (std::strlen(name) > room) name[room] = 0;
  SetSuffix(name, suffix);
}

}  // namespace

Vector Studio3dsReader::ReadPoint(const uint8_t* p) const {
  return Vector(GetLEFloat(p) * factor_, GetLEFloat(p + 8) * factor_, GetLEFloat(p + 4) * factor_);
}

void Studio3dsReader::ReadNamedObject(int32_t, int32_t contentLength) {
  char* text = nullptr;
  const int32_t count = ReadString(&text, contentLength);
  if (!text) return;
  char name[kStudio3dsNameLength];
  CopyStringBounded(name, text, kStudio3dsNameLength);
  int64_t remaining = contentLength - count;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    if (id == CHUNK_3DS_MESH && loadObjects_) ReadMesh(id, length, name);
    else if (id == CHUNK_3DS_LIGHT && loadObjects_) ReadLight(id, length, name);
    else if (id == CHUNK_3DS_CAMERA && loadObjects_) ReadCamera(id, length, name);
    else Skip(length);
  }
}

void Studio3dsReader::ClearMesh() {
  faces_.Clear();
  points_.Clear();
  groups_.Clear();
  smoothing_ = 0;
  mapped_ = 0;
  mappingProjection_ = PROJECTION_SPHERICAL;
}

void Studio3dsReader::ReadMesh(int32_t, int32_t contentLength, const char* name) {
  ClearMesh();
  SceneObject* mesh = CreatePolygonObject(name, 0, 0, 0, 0);
  Studio3dsNodeRecord* record = mesh ? AddNodeRecord(mesh, nullptr) : nullptr;
  if (status_ || !record) {
    if (mesh) mesh->Delete(1);
    Skip(contentLength);
    return;
  }
  const int32_t recordIndex = NodeIndex(record);
  int64_t remaining = contentLength;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    switch (id) {
      case CHUNK_3DS_POINTS:
        ReadPoints(length);
        break;
      case CHUNK_3DS_POINT_FLAGS:
      case CHUNK_3DS_MESH_COLOR:
        ReadBytes(length);
        break;
      case CHUNK_3DS_FACES:
        ReadFaces(id, length, points_.GetCount());
        break;
      case CHUNK_3DS_MAPPING_COORDINATES:
        ReadMapping(length);
        break;
      case CHUNK_3DS_MESH_MATRIX:
        if (const uint8_t* p = ReadFixed(length, 48)) {
          Matrix m(Vector(GetLEFloat(p + 36) * factor_, GetLEFloat(p + 40) * factor_, GetLEFloat(p + 44) * factor_),
                   Vector(GetLEFloat(p), GetLEFloat(p + 4), GetLEFloat(p + 8)),
                   Vector(GetLEFloat(p + 12), GetLEFloat(p + 16), GetLEFloat(p + 20)),
                   Vector(GetLEFloat(p + 24), GetLEFloat(p + 28), GetLEFloat(p + 32)));
          Studio3dsConvertMatrix(&m);
          GetNode(recordIndex)->meshMatrix = m;
        }
        break;
      case CHUNK_3DS_MAPPING_INFO:
        if (const uint8_t* p = ReadFixed(length, 2)) mappingProjection_ = ProjectionOfMappingType(GetLE16(p));
        break;
      default:
        Skip(length);
    }
  }
  if (status_) {
    GetNode(recordIndex)->object = nullptr;
    mesh->Delete(1);
    return;
  }
  if (points_.GetCount() > 0) {
    // Points without faces stay points (a mesh flattened to a line keeps its
    // place); material groups name faces, so such a mesh has none.
    const int32_t groupCount = faces_.GetCount() > 0 ? groups_.GetCount() : 0;
    if (groupCount < 2) {
      BuildSingleMesh(mesh, groupCount);
      try {
        const Vector* points = mesh->GetPoints();
        if (points) filePoints_[recordIndex].assign(points, points + mesh->GetPointCount());
      } catch (const std::bad_alloc&) {
        filePoints_.erase(recordIndex);
      }
    } else {
      BuildGroupChildren(mesh, groupCount);
    }
  }
  mesh->Update();
  InsertRead(mesh);
}

void Studio3dsReader::ReadPoints(int32_t contentLength) {
  const uint8_t* p = ReadFixed(contentLength, 2);
  if (!p) return;
  const int32_t count = int32_t(GetLE16(p));
  // A count beyond the chunk would take the next chunks' bytes for points.
  if (2 + 12 * int64_t(count) > contentLength) return;
  for (int32_t i = 0; i < count; ++i) {
    const Vector v = ReadPoint(p + 2 + 12 * i);
    const Point point{v.x, v.y, v.z, 0.0f, 0.0f};
    if (!points_.Append(&point)) return;
  }
}

void Studio3dsReader::ReadMapping(int32_t contentLength) {
  const uint8_t* p = ReadFixed(contentLength, 2);
  if (!p) return;
  const int32_t count = int32_t(GetLE16(p));
  if (2 + 8 * int64_t(count) > contentLength) return;
  const int32_t pointCount = points_.GetCount();
  if (count == 0 || pointCount == 0) return;
  for (int32_t i = 0; i < count && i < pointCount; ++i) {
    auto* point = static_cast<Point*>(points_.Get(i));
    point->u = GetLEFloat(p + 2 + 8 * i);
    point->v = 1.0f - GetLEFloat(p + 6 + 8 * i);
  }
  mapped_ = 1;
}

void Studio3dsReader::ReadFaces(int32_t, int32_t contentLength, int32_t pointCount) {
  if (contentLength < 2) {
    Skip(contentLength);
    return;
  }
  const uint8_t* p = ReadBytes(2);
  if (!p) return;
  const int32_t count = int32_t(GetLE16(p));
  if (2 + 8 * int64_t(count) > contentLength) {
    Skip(contentLength - 2);
    return;
  }
  p = ReadBytes(8 * count);
  if (!p) return;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + 8 * i;
    const int32_t a = int32_t(GetLE16(entry)), b = int32_t(GetLE16(entry + 2)), c = int32_t(GetLE16(entry + 4));
    // The first face of a bad index ends the list.
    if (a >= pointCount || b >= pointCount || c >= pointCount) break;
    const Face face{c, b, a, 0};
    if (!faces_.Append(&face)) break;
  }
  int64_t remaining = contentLength - 2 - 8 * int64_t(count);
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    if (id == CHUNK_3DS_FACE_MATERIAL) {
      ReadGroup(length);
    } else if (id == CHUNK_3DS_SMOOTHING_GROUPS) {
      if (ReadBytes(length)) smoothing_ = 1;
    } else {
      Skip(length);
    }
  }
}

void Studio3dsReader::ReadGroup(int32_t contentLength) {
  char name[kStudio3dsNameLength];
  char* text = nullptr;
  const int32_t count = ReadString(&text, contentLength);
  if (!text) return;
  CopyStringBounded(name, text, kStudio3dsNameLength);
  const int32_t rest = contentLength - count;
  const uint8_t* p = ReadFixed(rest, 2);
  if (!p) return;
  const int32_t indices = int32_t(GetLE16(p));
  if (indices == 0 || 2 + 2 * int64_t(indices) > rest) return;
  Studio3dsMaterialRecord* material = FindMaterial(name);
  MeshGroup group{nullptr, material ? materials_.IndexOf(material) : -1};
  void* memory = MemAlloc(sizeof(GrowArray), kGroupTag);
  if (!memory) return;
  group.faces = new (memory) GrowArray();
  group.faces->Init(sizeof(int32_t), indices, nullptr);
  for (int32_t i = 0; i < indices; ++i) {
    const int32_t face = int32_t(GetLE16(p + 2 + 2 * i));
    if (!group.faces->Append(&face)) break;
  }
  // A group that cannot be kept whole is left out.
  if (group.faces->GetCount() != indices || !groups_.Append(&group)) FreeGroup(&group);
}

void Studio3dsReader::BuildSingleMesh(SceneObject* mesh, int32_t groupCount) {
  const int32_t pointCount = points_.GetCount(), faceCount = faces_.GetCount();
  if (!ResizePolygonObject(mesh, pointCount, -1, faceCount, -1)) {
    ResizePolygonObject(mesh, 0, -1, 0, -1);
    return;
  }
  UVCoord* uvs = mapped_ ? MakeUVs(mesh, pointCount) : nullptr;
  Vector* points = mesh->GetPoints();
  for (int32_t i = 0; i < pointCount; ++i) {
    const auto* point = static_cast<const Point*>(points_.Get(i));
    points[i] = Vector(point->x, point->y, point->z);
    if (uvs) uvs[i] = UVCoord{point->u, point->v};
  }
  Triangle* triangles = mesh->GetTriangles();
  for (int32_t i = 0; i < faceCount; ++i) {
    const auto* face = static_cast<const Face*>(faces_.Get(i));
    triangles[i] = Triangle{face->c, face->b, face->a};
  }
  const int32_t material = groupCount == 1 ? static_cast<MeshGroup*>(groups_.Get(0))->material : -1;
  FinishMesh(mesh, material, uvs != nullptr, false);
}

void Studio3dsReader::BuildGroupChildren(SceneObject* mesh, int32_t groupCount) {
  const int32_t pointCount = points_.GetCount();
  auto* table = static_cast<int32_t*>(MemAllocArray(pointCount, sizeof(int32_t), kRenumberTag));
  if (!table) return;
  for (int32_t pass = 0; pass <= groupCount; ++pass) {
    std::memset(table, 0, sizeof(int32_t) * size_t(pointCount));
    if (SceneObject* child = MakeGroupChild(mesh->GetName(), table, pass, groupCount)) child->InsertUnder(mesh);
  }
  MemFree(table);
}

SceneObject* Studio3dsReader::MakeGroupChild(const char* name, int32_t* table, int32_t pass, int32_t groupCount) {
  const int32_t faceCount = faces_.GetCount();
  const MeshGroup* meshGroup = pass < groupCount ? static_cast<const MeshGroup*>(groups_.Get(pass)) : nullptr;
  const GrowArray* group = meshGroup ? meshGroup->faces : nullptr;
  // The faces this pass takes, in order; -1 for a group index beyond the faces.
  auto takenFace = [&](int32_t k) -> int32_t {
    const int32_t face = *static_cast<int32_t*>(group->Get(k));
    return face < faceCount ? face : -1;
  };
  int32_t numbered = 0, taken = 0;
  auto number = [&](const Face* face) {
    for (int32_t point : {face->c, face->b, face->a}) {
      if (!table[point]) table[point] = ++numbered;
    }
  };
  if (group) {
    taken = group->GetCount();
    for (int32_t k = 0; k < taken; ++k) {
      const int32_t index = takenFace(k);
      if (index < 0) continue;
      auto* face = static_cast<Face*>(faces_.Get(index));
      face->grouped = 1;
      number(face);
    }
  } else {
    for (int32_t i = 0; i < faceCount; ++i) {
      const auto* face = static_cast<const Face*>(faces_.Get(i));
      if (face->grouped) continue;
      ++taken;
      number(face);
    }
  }
  if (taken == 0 || numbered == 0) return nullptr;
  SceneObject* child = CreatePolygonObject(name, numbered, 0, taken, 0);
  if (!child) return nullptr;
  UVCoord* uvs = mapped_ ? MakeUVs(child, numbered) : nullptr;
  Vector* points = child->GetPoints();
  for (int32_t i = 0, n = points_.GetCount(); i < n; ++i) {
    if (!table[i]) continue;
    const auto* point = static_cast<const Point*>(points_.Get(i));
    points[table[i] - 1] = Vector(point->x, point->y, point->z);
    if (uvs) uvs[table[i] - 1] = UVCoord{point->u, point->v};
  }
  Triangle* triangles = child->GetTriangles();
  auto place = [&](int32_t slot, const Face* face) {
    triangles[slot] = Triangle{table[face->c] - 1, table[face->b] - 1, table[face->a] - 1};
  };
  if (group) {
    for (int32_t k = 0; k < taken; ++k) {
      const int32_t index = takenFace(k);
      if (index >= 0) place(k, static_cast<const Face*>(faces_.Get(index)));
    }
  } else {
    for (int32_t i = 0, slot = 0; i < faceCount; ++i) {
      const auto* face = static_cast<const Face*>(faces_.Get(i));
      if (face->grouped) continue;
      place(slot++, face);
    }
  }
  const int32_t material = meshGroup ? meshGroup->material : -1;
  FinishMesh(child, material, uvs != nullptr, true);
  child->Update();
  return child;
}

void Studio3dsReader::FinishMesh(SceneObject* mesh, int32_t materialIndex, bool withUVs, bool withPlacement) {
  mesh->Update();
  const Studio3dsMaterialRecord* record = materialIndex >= 0 ? GetMaterialRecord(materialIndex) : nullptr;
  if (record && record->material) {
    if (TextureTagData* data = mesh->AddTextureTag()) {
      data->material = record->material;
      data->projection = withUVs ? PROJECTION_UV : mappingProjection_;
      if (withPlacement) {
        data->off_x = record->uOffset;
        data->off_y = record->vOffset;
        data->len_x = record->uScale > kLeastMapScale ? 1.0f / record->uScale : 1.0f;
        data->len_y = record->vScale > kLeastMapScale ? 1.0f / record->vScale : 1.0f;
      }
    }
  }
  // Faces without area but with three corners of their own stay: a sliver's
  // area hangs on the rounding of its points, which each file writes anew, so
  // a file and the file written from what was read would keep different faces.
  if (CleanRepeatedPolygons(mesh)) BuildEdges(mesh);
  if (smoothing_) mesh->SetSmoothing(1, kSmoothingAngle);
}

void Studio3dsReader::InsertRead(SceneObject* object) {
  // In the file's order, ahead of what the document held before (a node
  // may have taken the last one elsewhere).
  if (lastRead_ && lastRead_->GetUp()) lastRead_ = nullptr;
  document_->InsertObject(object, nullptr, lastRead_, 0);
  lastRead_ = object;
}

void Studio3dsReader::MakeTarget(const char* name, int32_t owner, const Vector& target) {
  char targetName[kStudio3dsNameLength];
  CopyStringBounded(targetName, name, kStudio3dsNameLength);
  AppendStringBounded(targetName, ".t", kStudio3dsNameLength);
  SceneObject* object = CreatePolygonObject(targetName, 0, 0, 0, 0);
  Studio3dsNodeRecord* record = object ? AddNodeRecord(object, nullptr) : nullptr;
  if (!record) {
    if (object) object->Delete(1);
    return;
  }
  record->target = 1;
  record->partner = owner;
  // Without a node or position track the target stays at its point.
  record->position = target;
  MatrixTranslation(record->meshMatrix, target);
  GetNode(owner)->partner = NodeIndex(record);
  // Stands at its point until the keyframer's placement runs.
  object->SetPosition(target.x, target.y, target.z);
  object->Update();
  InsertRead(object);
}

void Studio3dsReader::ReadLight(int32_t, int32_t contentLength, const char* name) {
  const uint8_t* p = contentLength >= 12 ? ReadBytes(12) : nullptr;
  if (!p) {
    Skip(contentLength);
    return;
  }
  const Vector position = ReadPoint(p);
  int64_t remaining = contentLength - 12;
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  Studio3dsNodeRecord* record = light ? AddNodeRecord(light, nullptr) : nullptr;
  if (!record) {
    if (light) light->Delete(1);
    Skip(int32_t(remaining));
    return;
  }
  const int32_t recordIndex = NodeIndex(record);
  // Without a node or position track the light stays at its editor position.
  record->position = position;
  auto* data = static_cast<LightData*>(light->GetData());
  Vector angles, target;
  bool aimed = false;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    switch (id) {
      case CHUNK_3DS_COLOR_FLOAT:
        if ((p = ReadFixed(length, 12))) data->color = Vector(GetLEFloat(p), GetLEFloat(p + 4), GetLEFloat(p + 8));
        break;
      case CHUNK_3DS_COLOR_24:
        if ((p = ReadFixed(length, 3))) data->color = Vector(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        break;
      case CHUNK_3DS_SPOT_LIGHT:
        if ((p = ReadFixed(length, 20))) {
          target = ReadPoint(p);
          aimed = true;
          Vector direction;
          VectorSub(direction, target, position);
          VectorToHpb(angles, direction.x, direction.y, direction.z);
          angles.z = 0.0f;
          data->spot = 1;
          // The falloff; the hotspot before it is not used.
          data->angle = GetLEFloat(p + 16) * kDegree;
        }
        break;
      case CHUNK_3DS_LIGHT_OFF:
        data->nolight = 1;
        Skip(length);
        break;
      case CHUNK_3DS_LIGHT_MULTIPLIER:
        if ((p = ReadFixed(length, 4))) data->strength = GetLEFloat(p);
        break;
      default:
        Skip(length);
    }
  }
  light->SetName(name);
  light->SetPosition(position.x, position.y, position.z);
  light->SetRotation(angles.x, angles.y, angles.z);
  InsertRead(light);
  // The target follows its light, as a camera's follows the camera.
  if (aimed) MakeTarget(name, recordIndex, target);
}

void Studio3dsReader::ReadCamera(int32_t, int32_t contentLength, const char* name) {
  const uint8_t* p = ReadFixed(contentLength, 32);
  if (!p) return;
  const Vector position = ReadPoint(p);
  const Vector target = ReadPoint(p + 12);
  // The roll about the line of sight, in degrees.
  const float bank = GetLEFloat(p + 24) * kDegree;
  const float lens = GetLEFloat(p + 28);
  Vector direction;
  VectorSub(direction, target, position);
  Vector angles;
  VectorToHpb(angles, direction.x, direction.y, direction.z);
  Matrix m;
  HpbToMatrix(m, angles.x, angles.y, bank);
  m.offset = position;
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  Studio3dsNodeRecord* record = camera ? AddNodeRecord(camera, nullptr) : nullptr;
  if (!record) {
    if (camera) camera->Delete(1);
    return;
  }
  const int32_t recordIndex = NodeIndex(record);
  record->position = position;
  record->bank = bank;
  record->bankDegrees = GetLEFloat(p + 24);
  camera->SetName(name);
  camera->SetMg(m);
  InsertRead(camera);
  static_cast<CameraInfo*>(camera->GetData())->SetFocal(lens);
  // Only the first camera of a load becomes the active one, and then the view
  // is not fitted.
  if (!merging_) {
    document_->SetActiveCamera(camera);
    merging_ = 1;
  }
  MakeTarget(name, recordIndex, target);
}

void Studio3dsReader::ReadMaterial(int32_t, int32_t contentLength) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material || material->GetType() != MATERIAL_STANDARD) {
    if (material) material->Delete(1);
    SetReadError();
    return;
  }
  auto* standard = static_cast<StandardMaterial*>(material);
  standard->highlight.width = 0.0f;
  standard->highlight.height = 0.33f;
  Studio3dsMaterialRecord record;
  int64_t remaining = contentLength;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    Vector c;
    const int32_t channel = MapChannel(id);
    if (channel >= 0) {
      ReadMap(id, length, material, channel, &record);
      continue;
    }
    switch (id) {
      case CHUNK_3DS_MATERIAL_NAME: {
        char name[kStudio3dsNameLength];
        ReadNameChunk(length, name, kStudio3dsNameLength);
        material->SetName(name);
        CopyStringBounded(record.name, name, kStudio3dsNameLength);
        break;
      }
      case CHUNK_3DS_DIFFUSE:
        c = standard->color.col;
        ReadColor(id, length, &c);
        standard->color.col = c;
        standard->color.col_s = 1.0f;
        standard->used[CHANNEL_COLOR] = 1;
        break;
      case CHUNK_3DS_SPECULAR:
        c = standard->highlightColor.col;
        ReadColor(id, length, &c);
        standard->highlightColor.col = c;
        standard->highlightColor.col_s = 1.0f;
        break;
      case CHUNK_3DS_SHININESS: {
        ReadColor(id, length, &c);
        const float s = c.x;
        standard->highlight.width = (std::pow(36.552f, -s) + 0.007f * s * s - 1.308f * s + 63.448f) * 0.01f;
        standard->used[CHANNEL_HIGHLIGHT] = standard->highlight.height > 0.01f;
        break;
      }
      case CHUNK_3DS_SHININESS_STRENGTH:
        ReadColor(id, length, &c);
        standard->highlight.height = c.x * 0.005f;
        standard->used[CHANNEL_HIGHLIGHT] = standard->highlight.height > 0.01f;
        break;
      case CHUNK_3DS_TRANSPARENCY:
        ReadColor(id, length, &c);
        if (Vector::Length(c) > 0.01f) {
          standard->used[CHANNEL_TRANSPARENCY] = 1;
          VectorMulReal(standard->transparency.col, c, 0.01f);
          standard->transparency.col_s = 1.0f;
        }
        break;
      case CHUNK_3DS_SELF_ILLUMINATION:
        ReadColor(id, length, &c);
        // Divided by 255, not 100: a full self illumination is a dim glow.
        if (Vector::Length(c) > 0.01f) {
          standard->used[CHANNEL_LUMINANCE] = 1;
          VectorMulReal(standard->luminance.col, c, 1.0f / 255.0f);
          standard->luminance.col_s = 1.0f;
        }
        break;
      case CHUNK_3DS_AMBIENT:
      case CHUNK_3DS_TRANSPARENCY_FALLOFF:
      case CHUNK_3DS_REFLECTION_BLUR:
      case CHUNK_3DS_TWO_SIDED:
      case CHUNK_3DS_SHADING:
        ReadBytes(length);
        break;
      default:
        Skip(length);
    }
  }
  standard->used[CHANNEL_HIGHLIGHT_COLOR] = standard->used[CHANNEL_HIGHLIGHT];
  // In the file's order, as the objects.
  if (AddImportedMaterial(document_, &material, 1, lastMaterial_)) lastMaterial_ = material;
  record.material = material;
  if (Studio3dsMaterialRecord* added = static_cast<Studio3dsMaterialRecord*>(materials_.Append(&record))) {
    RememberMaterialName(added->name, materials_.IndexOf(added));
  }
}

void Studio3dsReader::ReadMap(int32_t, int32_t contentLength, Material* material, int32_t channel,
                              Studio3dsMaterialRecord* record) {
  auto* standard = static_cast<StandardMaterial*>(material);
  MaterialChannel* target = standard->channels[channel];
  int64_t remaining = contentLength;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    const uint8_t* p = nullptr;
    switch (id) {
      case CHUNK_3DS_PERCENT_INT:
        if ((p = ReadFixed(length, 2))) {
          const float strength = float(GetLE16(p)) * 0.01f;
          target->tex_s = strength;
          if (channel == CHANNEL_ENVIRONMENT) target->col = Vector(1.0f, 1.0f, 1.0f);
          else target->col_s = 1.0f - strength;
          if (strength > 0.005f) standard->used[channel] = 1;
        }
        break;
      case CHUNK_3DS_MAP_FILE: {
        char name[kMaxPath];
        ReadNameChunk(length, name, kTextureNameCopy);
        if (settings_.adaptTextures) AdaptTextureName(name, settings_.suffix);
        CopyStringBounded(target->tex, name, kTextureNameLength);
        break;
      }
      case CHUNK_3DS_MAP_U_SCALE:
        if ((p = ReadFixed(length, 4))) record->uScale = GetLEFloat(p);
        break;
      case CHUNK_3DS_MAP_V_SCALE:
        if ((p = ReadFixed(length, 4))) record->vScale = GetLEFloat(p);
        break;
      case CHUNK_3DS_MAP_U_OFFSET:
        if ((p = ReadFixed(length, 4))) record->uOffset = GetLEFloat(p);
        break;
      case CHUNK_3DS_MAP_V_OFFSET:
        if ((p = ReadFixed(length, 4))) record->vOffset = GetLEFloat(p);
        break;
      default:
        Skip(length);
    }
  }
}

namespace {

// The float nearest pi, either sign: half a turn, as the keys take it.
bool IsHalfTurn(float angle) {
  return std::fabs(angle) == 3.14159265f;
}

// An angle so many steps from the value: units in its last place, and for an
// angle all but 0 (the rounding of a turn that has none about that axis, whose
// last places follow no other angle) steps of 2^-27 from the nearest multiple,
// 0 among them: the estimates from a file lie that far from the angle written.
float StepAngle(float value, int32_t steps) {
  constexpr float kTiny = 0x1p-20f, kGrid = 0x1p-27f;
  if (std::fabs(value) >= kTiny) return StepUnits(value, steps);
  return (std::round(value / kGrid) + float(steps)) * kGrid;
}

// The unit axes of the turn a rotation key holds, worked in double (the
// float nearest pi read as half a turn, as the keyframer reads it), taken out
// of a carried frame (a held child's); false where that frame is singular.
bool KeyTurnAxes(const Vector& axis, float angle, const Matrix* carried, DVector u[3]) {
  const double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
  const double x = length > 0.0 ? axis.x / length : 0.0, y = length > 0.0 ? axis.y / length : 0.0,
               z = length > 0.0 ? axis.z / length : 0.0;
  const bool half = IsHalfTurn(angle);
  const double c = half ? -1.0 : std::cos(double(angle)), s = half ? 0.0 : std::sin(double(angle)), t = 1.0 - c;
  double axes[3][3] = {{c + x * x * t, x * y * t + z * s, x * z * t - y * s},
                       {x * y * t - z * s, c + y * y * t, y * z * t + x * s},
                       {x * z * t + y * s, y * z * t - x * s, c + z * z * t}};
  if (carried) {
    const AxesInverse inverse(*carried);
    if (!inverse.Valid()) return false;
    for (int32_t k = 0; k < 3; ++k) inverse.IntoDouble(axes[k][0], axes[k][1], axes[k][2], axes[k]);
  }
  for (int32_t k = 0; k < 3; ++k) {
    const double l = std::sqrt(axes[k][0] * axes[k][0] + axes[k][1] * axes[k][1] + axes[k][2] * axes[k][2]);
    if (!(l > 0.0)) return false;
    u[k].Set(axes[k][0] / l, axes[k][1] / l, axes[k][2] / l);
  }
  return true;
}

// Heading, pitch and bank of the turn a rotation key holds, worked in double
// and rounded once, nearest the object's own: where the angles that give the
// key back lie, to a unit or two in their last place. Under a carried frame
// (a held child) the turn is the frame's inverse times the key's.
Vector KeyTurnAngles(const Vector& axis, float angle, const Matrix* carried, const Vector& own) {
  DVector u[3];
  if (!KeyTurnAxes(axis, angle, carried, u)) return own;
  return Studio3dsAnglesNear(u, own);
}

// Angles and axis lengths, each within a few units in the last place of the
// object's own or of those the file's mesh matrix gives, whose mesh matrix as
// the writer gives it (meshOf) has the file's axes; the object's frame stands
// under above. Tries in number bounded.
bool FitTurnToMeshMatrix(SceneObject* object, const Matrix& above, const Matrix& file,
                         const std::function<Matrix()>& meshOf, const std::function<bool()>& accept,
                         Vector* estimate) {
  // The turn the file's matrix gives in the parent's frame.
  const Vector own = object->GetRotation(), scale = object->GetScale();
  const Vector near = Studio3dsTurnUnder(above, file, own);
  *estimate = near;
  // Each angle near the object's own and near the file's (and an exact 0 near
  // that), the file's nearest first.
  constexpr int32_t kTurnReach = 4, kLengthReach = 2;
  auto around = [](float own, float file) {
    std::vector<float> values;
    for (const float start : {file, own, std::fabs(file) < 1e-5f ? 0.0f : file})
      for (int32_t step = -kTurnReach; step <= kTurnReach; ++step)
        values.push_back(StepUnits(start, step));
    std::sort(values.begin(), values.end(),
              [file](float a, float b) { return std::fabs(a - file) < std::fabs(b - file); });
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  };
  const std::vector<float> headings = around(own.x, near.x), pitches = around(own.y, near.y),
                           banks = around(own.z, near.z);
  float lengths[3] = {scale.x, scale.y, scale.z};
  const float* lengths0[3] = {&scale.x, &scale.y, &scale.z};
  const Vector* axesOfFile[3] = {&file.v1, &file.v2, &file.v3};
  // An axis length within a few units that gives the file's axis, the others kept.
  auto fitLength = [&](int32_t axis) {
    for (int32_t l = 0; l <= 2 * kLengthReach; ++l) {
      // 0, +1, -1, +2, -2 units.
      lengths[axis] = StepUnits(*lengths0[axis], l % 2 ? (l + 1) / 2 : -(l / 2));
      object->SetScale(lengths[0], lengths[1], lengths[2]);
      const Matrix mesh = meshOf();
      const Vector* axes[3] = {&mesh.v1, &mesh.v2, &mesh.v3};
      if (SameVector(*axes[axis], *axesOfFile[axis])) return true;
    }
    lengths[axis] = *lengths0[axis];
    object->SetScale(lengths[0], lengths[1], lengths[2]);
    return false;
  };
  // The third axis follows heading and pitch alone; the bank then lays the
  // other two.
  for (const float h : headings) {
    for (const float p : pitches) {
      object->SetRotation(h, p, banks.front());
      if (!fitLength(2)) continue;
      for (const float bank : banks) {
        object->SetRotation(h, p, bank);
        if (fitLength(0) && fitLength(1) && accept()) return true;
      }
    }
  }
  object->SetRotation(own.x, own.y, own.z);
  object->SetScale(scale.x, scale.y, scale.z);
  return false;
}

// The distance from a float's size to the next float above it.
double UnitOf(float value) {
  const float size = std::fabs(value);
  return double(std::nextafter(size, HUGE_VALF)) - size;
}

// Narrows [lo, hi] (floats in order) to the run where f, monotone over it,
// equals want; false when there is none.
bool NarrowToEqual(const std::function<float(int64_t)>& f, float want, int64_t* lo, int64_t* hi) {
  const float first = f(*lo), last = f(*hi);
  const bool rising = first <= last;
  if (!(rising ? first <= want && want <= last : last <= want && want <= first)) return false;
  auto below = [&](int64_t q) { const float v = f(q); return rising ? v < want : v > want; };
  auto above = [&](int64_t q) { const float v = f(q); return rising ? v > want : v < want; };
  int64_t a = *lo, b = *hi;  // the first q not below
  while (a < b) {
    const int64_t mid = a + (b - a) / 2;
    if (below(mid)) a = mid + 1;
    else b = mid;
  }
  int64_t c = a, d = *hi + 1;  // the first q above
  while (c < d) {
    const int64_t mid = c + (d - c) / 2;
    if (above(mid)) d = mid;
    else c = mid + 1;
  }
  if (c <= a || !(f(a) == want)) return false;
  *lo = a;
  *hi = c - 1;
  return true;
}

// Walks the angles and axis lengths downhill on miss (how far what the
// writer would give lies from the file's floats, in their units), each alone
// and two angles by the same amount (near a quarter turn of pitch heading and
// bank act as one angle, the file pinning their sum or difference alone), in
// steps of 1, 2, 4 ... units, until accept. An angle near 0 steps in units
// far finer than the file resolves through an uneven holder: it reaches
// 64 * 2^-28 as well. The object keeps its state where none is accepted.
// Tries in number bounded.
bool DescendToFile(SceneObject* object, const std::function<double()>& miss, const std::function<bool()>& accept,
                   double finest = 0x1p-40) {
  const Vector hpb0 = object->GetRotation(), scale0 = object->GetScale();
  float state[6] = {hpb0.x, hpb0.y, hpb0.z, scale0.x, scale0.y, scale0.z};
  auto set = [&](const float* s) {
    object->SetRotation(s[0], s[1], s[2]);
    object->SetScale(s[3], s[4], s[5]);
  };
  double now = miss();
  // Floats that far off were not written from a state near this one (a file
  // of another program): not worth the tries.
  constexpr double kFarthest = 1e4;
  if (!(now < kFarthest)) return false;
  // Units in the last place (an angle at 0 or below finest, 2^-40 unless
  // given, in steps of it); an angle steps up to 64 units or 64 * 2^-28, whichever is more,
  // a length up to two units.
  auto unitOf = [finest](float value, int32_t a) { return a < 3 ? std::max(UnitOf(value), finest) : UnitOf(value); };
  auto reach = [&](int32_t a) {
    if (a >= 3) return int64_t(2);
    return std::max(int64_t(64), int64_t(std::min(64.0 * 0x1p-28 / unitOf(state[a], a), 0x1p30)));
  };
  static constexpr int32_t kPairs[3][2] = {{0, 2}, {0, 1}, {1, 2}};
  int32_t tries = 12000;
  while (tries > 0) {
    if (now == 0.0 && accept()) return true;
    float best[6] = {};
    double bestMiss = now;
    auto consider = [&](const float* s) {
      set(s);
      --tries;
      const double m = miss();
      if (m < bestMiss) {
        bestMiss = m;
        std::copy(s, s + 6, best);
      }
    };
    int64_t most[6], widest = 0;
    for (int32_t a = 0; a < 6; ++a) widest = std::max(widest, most[a] = reach(a));
    for (int64_t k = 1; k <= widest && tries > 0; k *= 2) {
      for (const int32_t sign : {1, -1}) {
        for (int32_t a = 0; a < 6; ++a) {
          if (k > most[a]) continue;
          float s[6];
          std::copy(state, state + 6, s);
          s[a] = float(double(state[a]) + double(sign * k) * unitOf(state[a], a));
          consider(s);
        }
        // Two angles by the same amount, k units of the coarser.
        for (const auto& pair : kPairs) {
          if (k > 64) break;
          const int32_t a = pair[0], b = pair[1];
          const double unit = std::max(unitOf(state[a], a), unitOf(state[b], b));
          for (const int32_t other : {1, -1}) {
            float s[6];
            std::copy(state, state + 6, s);
            s[a] = float(double(state[a]) + double(sign * k) * unit);
            s[b] = float(double(state[b]) + double(other * sign * k) * unit);
            consider(s);
          }
        }
      }
    }
    if (!(bestMiss < now)) break;
    now = bestMiss;
    std::copy(best, best + 6, state);
    set(state);
  }
  set(state);
  if (now == 0.0 && accept()) return true;
  object->SetRotation(hpb0.x, hpb0.y, hpb0.z);
  object->SetScale(scale0.x, scale0.y, scale0.z);
  return false;
}

bool SameAxesOf(const Matrix& a, const Matrix& b) {
  return SameVector(a.v1, b.v1) && SameVector(a.v2, b.v2) && SameVector(a.v3, b.v3) && SameVector(a.offset, b.offset);
}

}  // namespace

void Studio3dsReader::SettleOnFile(SceneObject* first, const Matrix& underGlobal, const Matrix* meshGlobal) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    const Matrix& parentGlobal =
        meshGlobal && ((object->GetType() == OBJECT_POLYGON && object->GetPointCount() > 0) || AimedTarget(object) >= 0)
            ? *meshGlobal
            : underGlobal;
    const int32_t index = RecordOf(object);
    bool ours = false;
    if (index >= 0 && revision_ >= 5 && object->GetType() == OBJECT_POLYGON && !GetNode(index)->target &&
        !object->IsProtected()) {
      const auto held = heldFrames_.find(object);
      ours = SettlePlacement(object, *GetNode(index), parentGlobal,
                             held != heldFrames_.end() ? &held->second : nullptr);
      // A node without mesh has only its keys to give back.
      if (!ours && object->GetPointCount() <= 0)
        SettleNodeTurn(object, *GetNode(index), held != heldFrames_.end() ? &held->second : nullptr);
    }
    // The global matrix as the writer composes it, from the top.
    Matrix local, global;
    MatrixMul(global, parentGlobal, object->GetLocalMatrix(local));
    if (index >= 0 && object->GetType() == OBJECT_POLYGON) {
      const auto found = filePoints_.find(index);
      if (found != filePoints_.end()) {
        // A half turn's sign settles on the points: they start from where
        // the reader put them.
        std::vector<Vector> before;
        const Vector hpb = object->GetRotation();
        if (ours && (IsHalfTurn(hpb.x) || IsHalfTurn(hpb.y) || IsHalfTurn(hpb.z)) && object->GetPoints()) {
          try {
            before.assign(object->GetPoints(), object->GetPoints() + object->GetPointCount());
          } catch (const std::bad_alloc&) {
            before.clear();
          }
        }
        int32_t missed = SettlePoints(object, found->second, global, ours);
        // A unit of turn moves only the few points whose roundings it tips.
        if (ours && missed > 0 && missed <= 16)
          missed = SettleTurnUnitOnPoints(object, parentGlobal, found->second, missed, &global);
        if (missed > 0 && !before.empty())
          SettleHalfTurnSign(object, parentGlobal, found->second, before, missed, &global);
      }
    }
    // An aimed holder standing as its aim: its children were written under
    // the file's frame turned exactly.
    if (object->GetDown()) {
      const Matrix under = HeldUnder(object, global);
      SettleOnFile(object->GetDown(), under, SameAxesOf(under, global) ? nullptr : &global);
    }
  }
}

void Studio3dsReader::SettleHalfTurnSign(SceneObject* object, const Matrix& parentGlobal,
                                         const std::vector<Vector>& file, const std::vector<Vector>& before,
                                         int32_t missed, Matrix* global) {
  // The float nearest pi is half a turn either way: keys and mesh matrix
  // come out the same, but its sine of either sign enters the object's
  // frame, and so its points. The sign whose frame gives back more of the
  // file's points is the one they were written from.
  const Vector hpb = object->GetRotation(), scale = object->GetScale();
  const float angles[3] = {hpb.x, hpb.y, hpb.z};
  float flipped[3];
  for (int32_t k = 0; k < 3; ++k) flipped[k] = IsHalfTurn(angles[k]) ? -angles[k] : angles[k];
  const int32_t index = RecordOf(object);
  if (index < 0 || size_t(object->GetPointCount()) != before.size()) return;
  std::vector<Vector> settled;
  try {
    settled.assign(object->GetPoints(), object->GetPoints() + object->GetPointCount());
  } catch (const std::bad_alloc&) {
    return;
  }
  const auto held = heldFrames_.find(object);
  const Matrix* carried = held != heldFrames_.end() ? &held->second : nullptr;
  object->SetRotation(flipped[0], flipped[1], flipped[2]);
  object->Update();
  const Vector kept = object->GetRotation();
  Matrix local, other;
  // Only where the flipped angles still give the file's keys and mesh matrix.
  if (SettlePlacement(object, *GetNode(index), parentGlobal, carried) &&
      SameVector(object->GetRotation(), kept)) {
    std::copy(before.begin(), before.end(), object->GetPoints());
    MatrixMul(other, parentGlobal, object->GetLocalMatrix(local));
    if (SettlePoints(object, file, other, true) < missed) {
      *global = other;
      object->Update();
      return;
    }
  }
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  object->SetScale(scale.x, scale.y, scale.z);
  std::copy(settled.begin(), settled.end(), object->GetPoints());
  object->Update();
}

int32_t Studio3dsReader::SettleTurnUnitOnPoints(SceneObject* object, const Matrix& parentGlobal,
                                                const std::vector<Vector>& file, int32_t missed, Matrix* global) {
  // Angles a unit apart (an angle all but 0 and 0 itself) can give the same
  // keys and mesh matrix, each rounding its own way, while the points go
  // through the frame they make. Only a turn that gives back every point is
  // surely the one they were written from: one that gives back more of them
  // may not be found again on the next read.
  const int32_t index = RecordOf(object);
  if (index < 0 || !object->GetPoints() || size_t(object->GetPointCount()) != file.size()) return missed;
  std::vector<Vector> settled;
  try {
    settled.assign(object->GetPoints(), object->GetPoints() + object->GetPointCount());
  } catch (const std::bad_alloc&) {
    return missed;
  }
  const Vector hpb = object->GetRotation(), scale = object->GetScale();
  const auto held = heldFrames_.find(object);
  const Matrix* carried = held != heldFrames_.end() ? &held->second : nullptr;
  const float angles[3] = {hpb.x, hpb.y, hpb.z};
  for (int32_t k = 0; k < 3; ++k) {
    const float tries[3] = {StepAngle(angles[k], 1), StepAngle(angles[k], -1), 0.0f};
    const int32_t count = angles[k] != 0.0f && std::fabs(angles[k]) < 0x1p-20f ? 3 : 2;
    for (int32_t t = 0; t < count; ++t) {
      float turn[3] = {angles[0], angles[1], angles[2]};
      turn[k] = tries[t];
      object->SetRotation(turn[0], turn[1], turn[2]);
      object->SetScale(scale.x, scale.y, scale.z);
      object->Update();
      const Vector kept = object->GetRotation();
      // Only where the keys and mesh matrix stay the file's at that turn.
      if (!SettlePlacement(object, *GetNode(index), parentGlobal, carried) ||
          !SameVector(object->GetRotation(), kept) || !SameVector(object->GetScale(), scale))
        continue;
      // From where they settled: a unit of turn tips few of them.
      std::copy(settled.begin(), settled.end(), object->GetPoints());
      Matrix local, other;
      MatrixMul(other, parentGlobal, object->GetLocalMatrix(local));
      if (SettlePoints(object, file, other, true, true) == 0) {
        object->Update();
        *global = other;
        return 0;
      }
    }
  }
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  object->SetScale(scale.x, scale.y, scale.z);
  std::copy(settled.begin(), settled.end(), object->GetPoints());
  object->Update();
  return missed;
}

namespace {

// The frame a node's keys are written from: its local matrix after the frame
// it is carried in, made a turn with lengths.
Matrix KeyFrameOf(SceneObject* object, const Matrix* carried) {
  Matrix local, keyed;
  object->GetLocalMatrix(local);
  return NearestTurnWithLengths(RegularAxes(carried ? MatrixMul(keyed, *carried, local) : local));
}

// The turn key (axis, angle) written for a node at these angles and the
// key's lengths, after the frame it is carried in.
void KeyTurnAt(SceneObject* object, const Studio3dsNodeRecord& record, const Matrix* carried, const double* hpb,
               double* out) {
  object->SetRotation(float(hpb[0]), float(hpb[1]), float(hpb[2]));
  object->SetScale(record.scale.x, record.scale.y, record.scale.z);
  const Matrix frame = KeyFrameOf(object, carried);
  Vector axis;
  float angle = 0.0f;
  AxesToAxisAngle(frame, &axis, &angle);
  out[0] = axis.x;
  out[1] = axis.y;
  out[2] = axis.z;
  out[3] = angle;
}

// The step along which the turn key written from these angles changes
// least, scaled so its largest angle moves one unit in the last place.
Vector KeyNullLine(SceneObject* object, const Studio3dsNodeRecord& record, const Matrix* carried, const Vector& at) {
  auto key = [&](const double* hpb, double* out) { KeyTurnAt(object, record, carried, hpb, out); };
  const float want[4] = {record.rotationAxis.x, record.rotationAxis.y, record.rotationAxis.z, record.rotationAngle};
  const double base[3] = {at.x, at.y, at.z};
  double got[4], j[4][3];
  key(base, got);
  for (int32_t c = 0; c < 3; ++c) {
    double moved[3] = {base[0], base[1], base[2]}, out[4];
    const double h = 64.0 * UnitOf(float(base[c]));
    moved[c] += h;
    key(moved, out);
    for (int32_t k = 0; k < 4; ++k) j[k][c] = (out[k] - got[k]) / std::max(UnitOf(want[k]), 1e-12) / h;
  }
  double n[3][3] = {};
  for (int32_t p = 0; p < 3; ++p)
    for (int32_t q = 0; q < 3; ++q)
      for (int32_t k = 0; k < 4; ++k) n[p][q] += j[k][p] * j[k][q];
  // The adjugate of a nearly singular symmetric matrix: its largest column
  // lies along the direction of the smallest eigenvalue.
  double adj[3][3];
  for (int32_t p = 0; p < 3; ++p)
    for (int32_t q = 0; q < 3; ++q) {
      const int32_t p1 = (p + 1) % 3, p2 = (p + 2) % 3, q1 = (q + 1) % 3, q2 = (q + 2) % 3;
      adj[q][p] = n[p1][q1] * n[p2][q2] - n[p1][q2] * n[p2][q1];
    }
  int32_t column = 0;
  double longest = 0.0;
  for (int32_t q = 0; q < 3; ++q) {
    const double l = adj[0][q] * adj[0][q] + adj[1][q] * adj[1][q] + adj[2][q] * adj[2][q];
    if (l > longest) longest = l, column = q;
  }
  if (!(longest > 0.0) || !std::isfinite(longest)) return Vector(0.0f, 0.0f, 0.0f);
  double d[3] = {adj[0][column], adj[1][column], adj[2][column]};
  double scale = 0.0;
  for (int32_t c = 0; c < 3; ++c) scale = std::max(scale, std::fabs(d[c]) / UnitOf(float(base[c])));
  return Vector(float(d[0] / scale), float(d[1] / scale), float(d[2] / scale));
}

}  // namespace

bool Studio3dsReader::SettlePlacement(SceneObject* object, const Studio3dsNodeRecord& record,
                                      const Matrix& parentGlobal, const Matrix* carried) {
  // The frame the object's keys stand in, as the file's numbers compose it:
  // our writer writes a mesh matrix as the object's own frame under it.
  const Matrix above = FileFrameAbove(object, 0);
  // A mesh under an aimed camera or light two levels down standing as its
  // aim takes its own frame with the view's axes swapped as its keys; under
  // other aimed holders it writes its global matrix, its keys taken from it.
  const auto aimed = heldAims_.find(object);
  Matrix swap, toChild, inverse;
  if (aimed != heldAims_.end() && Studio3dsDeepHolder(static_cast<SceneObject*>(object->GetUp())) &&
      Studio3dsHeldTurn(MatrixMul(toChild, MatrixInvert(inverse, aimed->second), parentGlobal), &swap))
    carried = &swap;
  const bool keyedFromMesh = aimed != heldAims_.end() && carried != &swap;
  // The frame the writer's tracks would hold.
  auto nodeFrame = [&]() {
    Matrix local, keyed;
    object->GetLocalMatrix(local);
    if (keyedFromMesh)
      return Studio3dsHeldKeyFrame(aimed->second, Studio3dsPlainMeshMatrix(parentGlobal, local), factor_);
    return NearestTurnWithLengths(RegularAxes(carried ? MatrixMul(keyed, *carried, local) : local));
  };
  auto meshOf = [&]() {
    if (keyedFromMesh) {
      Matrix local;
      return Studio3dsPlainMeshMatrix(parentGlobal, object->GetLocalMatrix(local));
    }
    return Studio3dsMeshMatrix(above, nodeFrame(), object->GetScale(), factor_);
  };
  // What the writer would give of the object's own node: 0 another turn, 1
  // the file's turn, 2 its axis lengths too, 3 and its mesh matrix (a group
  // has none).
  auto match = [&]() {
    const Matrix frame = nodeFrame();
    Vector axis;
    float angle = 0.0f;
    AxesToAxisAngle(frame, &axis, &angle);
    if (record.rotationAngle != 0.0f && !(SameVector(axis, record.rotationAxis) && angle == record.rotationAngle))
      return 0;
    if (!SameVector(Studio3dsScaleKey(frame, object->GetScale()), record.scale)) return 1;
    if (object->GetPointCount() <= 0) return 3;
    const Matrix mesh = meshOf();
    const Matrix& file = record.meshMatrix;
    const Vector at(float(mesh.offset.x / factor_) * factor_, float(mesh.offset.y / factor_) * factor_,
                    float(mesh.offset.z / factor_) * factor_);
    return SameVector(mesh.v1, file.v1) && SameVector(mesh.v2, file.v2) && SameVector(mesh.v3, file.v3) &&
                   SameVector(at, file.offset)
               ? 3
               : 2;
  };
  int32_t best = match();
  if (best < 3 && keyedFromMesh) {
    // A turn within rounding of none, read back as its other triple (all three
    // angles near half a turn): float half turns leave the axes off by the
    // rounding of sin(pi), so the writer's keys and mesh matrix follow the
    // triple rather than the file. The plain triple near zero instead.
    const Vector r = object->GetRotation();
    const double pi = 3.141592653589793;
    auto nearHalf = [pi](float a) { return std::fabs(std::fabs(double(a)) - pi) < 1e-5; };
    if (nearHalf(r.x) && nearHalf(r.y) && nearHalf(r.z)) {
      auto wrap = [pi](double a) { return float(std::remainder(a, 2.0 * pi)); };
      object->SetRotation(wrap(double(r.x) + pi), wrap(pi - double(r.y)), wrap(double(r.z) + pi));
      object->Update();
      best = match();
    }
  }
  if (best == 3) return true;
  // The mesh matrix pins the node's frame closest: where the writer gives its
  // axes back, the tracks most often follow. A holder of an aimed camera or
  // light settles too: they are turned to their targets again after it
  // (PostProcess).
  Matrix basis = above;
  if (keyedFromMesh) basis = parentGlobal;
  else if (carried) MatrixMul(basis, above, *carried);
  const Vector hpb = object->GetRotation(), scale = object->GetScale();
  Vector fromMesh = hpb;
  if (object->GetPointCount() > 0 &&
      FitTurnToMeshMatrix(object, basis, record.meshMatrix, meshOf, [&] { return match() == 3; }, &fromMesh)) {
    object->Update();
    return true;
  }
  // Else angles within a few units in the last place of the object's own, of
  // those the key's turn gives in double and of those the mesh matrix gives,
  // all three together; each axis's length within a unit
  // (two for a held child, whose lengths pass through its holder's frame) of
  // its own.
  std::vector<Vector> starts{hpb};
  if (record.rotationAngle != 0.0f) {
    const Vector fromKey = KeyTurnAngles(record.rotationAxis, record.rotationAngle, carried, hpb);
    if (!SameVector(fromKey, hpb)) starts.push_back(fromKey);
  }
  if (!SameVector(fromMesh, hpb)) starts.push_back(fromMesh);
  // Under a holder standing as its aim, the turn the file's mesh matrix gives
  // under the turned frame, worked in double: an uneven frame's float
  // products stray more units than the steps reach.
  if (carried == &swap) {
    const AxesInverse back(above);
    const Vector* axes[3] = {&record.meshMatrix.v1, &record.meshMatrix.v2, &record.meshMatrix.v3};
    double turned[3][3];
    DVector u[3];
    bool regular = back.Valid();
    for (int32_t k = 0; k < 3 && regular; ++k) {
      back.IntoDouble(axes[k]->x, axes[k]->y, axes[k]->z, turned[k]);
      // Into the mesh's own frame: the swap's inverse is its transpose.
      const Vector* axis[3] = {&swap.v1, &swap.v2, &swap.v3};
      const double own[3] = {axis[0]->x * turned[k][0] + axis[0]->y * turned[k][1] + axis[0]->z * turned[k][2],
                             axis[1]->x * turned[k][0] + axis[1]->y * turned[k][1] + axis[1]->z * turned[k][2],
                             axis[2]->x * turned[k][0] + axis[2]->y * turned[k][1] + axis[2]->z * turned[k][2]};
      const double l = std::sqrt(own[0] * own[0] + own[1] * own[1] + own[2] * own[2]);
      regular = l > 0.0;
      if (regular) u[k].Set(own[0] / l, own[1] / l, own[2] / l);
    }
    if (regular) {
      const Vector near = Studio3dsAnglesNear(u, hpb);
      if (!SameVector(near, hpb) && !SameVector(near, fromMesh)) starts.insert(starts.begin() + 1, near);
    }
  }
  static const std::vector<Vector> kTurnSteps = UnitStepsWithin(4);
  static const std::vector<Vector> kLengthSteps = UnitStepsWithin(2);
  const float lengthReach = carried ? 2.0f : 1.0f;
  Vector bestTurn = hpb, bestScale = scale;
  auto keep = [&](int32_t got) {
    if (got <= best) return;
    best = got;
    bestTurn = object->GetRotation();
    bestScale = object->GetScale();
  };
  // Lengths around the object's own and around the scale key's: lengths
  // that near 1 round the turn key too, so the turn may come back only at
  // the key's, as the object's where the key was written from them.
  const Vector lengthStarts[2] = {scale, record.scale};
  const size_t lengthStartCount = SameVector(record.scale, scale) ? 1 : 2;
  // A bounded number of tries, so that files of other programs, whose
  // numbers our writer never gives, cost little more to read.
  int32_t tries = (carried ? 4000 : 2000) * int32_t(lengthStartCount);
  // Then, under a holder standing as its aim, where an angle lies below
  // 0.25, in steps no finer than 2^-25, and then 2^-23: its own units move
  // the frame by less than its floats resolve, and the reader's placement
  // through the holder's axes strays by more units than the steps reach.
  auto stepped = [](float value, float steps, double coarse) {
    if (coarse == 0.0) return StepAngle(value, int32_t(steps));
    const double unit = std::max(double(std::nextafter(std::fabs(value), HUGE_VALF)) - std::fabs(value), coarse);
    return float(double(value) + double(steps) * unit);
  };
  const bool fine =
      carried == &swap && std::min({std::fabs(hpb.x), std::fabs(hpb.y), std::fabs(hpb.z)}) < 0.25f;
  for (const double coarse : {0.0, 0x1p-25, 0x1p-23}) {
    if (coarse > 0.0 && (!fine || best == 3)) break;
    if (coarse > 0.0) tries = carried ? 4000 : 2000;
    for (size_t s = 0; s < starts.size() && best < 3 && tries > 0; ++s) {
      const Vector& from = starts[s];
      for (size_t t = 0; t < kTurnSteps.size() && best < 3 && tries > 0; ++t) {
        const Vector& step = kTurnSteps[t];
        object->SetRotation(stepped(from.x, step.x, coarse), stepped(from.y, step.y, coarse),
                            stepped(from.z, step.z, coarse));
        for (size_t f = 0; f < lengthStartCount && best < 3 && tries > 0; ++f) {
          const Vector& around = lengthStarts[f];
          object->SetScale(around.x, around.y, around.z);
          --tries;
          if (match() == 0) continue;
          for (size_t l = 0; best < 3 && l < kLengthSteps.size() && tries > 0; ++l) {
            const Vector& by = kLengthSteps[l];
            if (std::fabs(by.x) > lengthReach || std::fabs(by.y) > lengthReach || std::fabs(by.z) > lengthReach)
              continue;
            object->SetScale(StepUnits(around.x, int32_t(by.x)), StepUnits(around.y, int32_t(by.y)),
                             StepUnits(around.z, int32_t(by.z)));
            --tries;
            keep(match());
          }
        }
      }
    }
  }
  // A turn key whose small axis part pins one mix of the angles far finer
  // than the others: the angles writing the key lie along a line through the
  // Newton start, many units from it, where the key barely changes; walked
  // in units of its largest angle, lengths around the file's and its own.
  if (best < 2 && record.rotationAngle != 0.0f && !keyedFromMesh) {
    const Vector refined = NearerTurnStart(object, record, carried, hpb);
    const Vector line = KeyNullLine(object, record, carried, refined);
    for (int32_t k = 0; k <= 1024 && best < 3; ++k) {
      const double t = k % 2 ? (k + 1) / 2 : -(k / 2);
      object->SetRotation(float(refined.x + t * line.x), float(refined.y + t * line.y), float(refined.z + t * line.z));
      for (size_t f = 0; f < lengthStartCount && best < 3; ++f) {
        const Vector& around = lengthStarts[f];
        object->SetScale(around.x, around.y, around.z);
        if (match() == 0) continue;
        for (size_t l = 0; best < 3 && l < kLengthSteps.size(); ++l) {
          const Vector& by = kLengthSteps[l];
          if (std::fabs(by.x) > lengthReach || std::fabs(by.y) > lengthReach || std::fabs(by.z) > lengthReach)
            continue;
          object->SetScale(StepUnits(around.x, int32_t(by.x)), StepUnits(around.y, int32_t(by.y)),
                           StepUnits(around.z, int32_t(by.z)));
          keep(match());
        }
      }
    }
  }
  object->SetRotation(bestTurn.x, bestTurn.y, bestTurn.z);
  object->SetScale(bestScale.x, bestScale.y, bestScale.z);
  if (best < 3 && object->GetPointCount() > 0) {
    // How far the writer's floats of the node lie from the file's, each in
    // units of its size.
    const Matrix& file = record.meshMatrix;
    auto miss = [&]() {
      double total = 0.0;
      auto far = [&total](float got, float want, float size) {
        total += std::fabs(double(got) - double(want)) / UnitOf(size == 0.0f ? 1.0f : size);
      };
      const Matrix mesh = meshOf();
      const Vector* got[3] = {&mesh.v1, &mesh.v2, &mesh.v3};
      const Vector* want[3] = {&file.v1, &file.v2, &file.v3};
      for (int32_t k = 0; k < 3; ++k) {
        const float size = std::max({std::fabs(want[k]->x), std::fabs(want[k]->y), std::fabs(want[k]->z)});
        far(got[k]->x, want[k]->x, size);
        far(got[k]->y, want[k]->y, size);
        far(got[k]->z, want[k]->z, size);
      }
      const Matrix frame = nodeFrame();
      if (record.rotationAngle != 0.0f) {
        Vector axis;
        float angle = 0.0f;
        AxesToAxisAngle(frame, &axis, &angle);
        far(axis.x, record.rotationAxis.x, 0.5f);
        far(axis.y, record.rotationAxis.y, 0.5f);
        far(axis.z, record.rotationAxis.z, 0.5f);
        far(angle, record.rotationAngle, record.rotationAngle);
      }
      const Vector lengths = Studio3dsScaleKey(frame, object->GetScale());
      far(lengths.x, record.scale.x, record.scale.x);
      far(lengths.y, record.scale.y, record.scale.y);
      far(lengths.z, record.scale.z, record.scale.z);
      return total;
    };
    if (DescendToFile(object, miss, [&] { return match() == 3; })) {
      best = 3;
    } else if (record.rotationAngle != 0.0f &&
               std::min({std::fabs(record.rotationAxis.x), std::fabs(record.rotationAxis.y),
                         std::fabs(record.rotationAxis.z)}) < 1e-6f) {
      // A key's axis part near 0 (an angle near 0 beside a larger turn) is
      // pinned in its own units, which weigh nothing beside a part near 1:
      // downhill again with such parts counted in units of 1e-5 (finer would
      // put the start past the far bound).
      auto tinyMiss = [&](float floor) {
        double total = miss();
        Vector axis;
        float angle = 0.0f;
        AxesToAxisAngle(nodeFrame(), &axis, &angle);
        const float got[3] = {axis.x, axis.y, axis.z};
        const float want[3] = {record.rotationAxis.x, record.rotationAxis.y, record.rotationAxis.z};
        for (int32_t k = 0; k < 3; ++k)
          if (std::fabs(want[k]) < 1e-6f)
            total += std::fabs(double(got[k]) - double(want[k])) / UnitOf(std::max(std::fabs(want[k]), floor));
        return total;
      };
      // Then from the nearest state, in their own units, with an angle at 0
      // stepping far finer: the two tiny parts take pitch and bank together.
      double lowest = 1e30;
      Vector lowTurn = object->GetRotation(), lowScale = object->GetScale();
      auto track = [&]() {
        const double m = tinyMiss(1e-5f);
        if (m < lowest) {
          lowest = m;
          lowTurn = object->GetRotation();
          lowScale = object->GetScale();
        }
        return m;
      };
      if (DescendToFile(object, track, [&] { return match() == 3; })) {
        best = 3;
      } else {
        object->SetRotation(lowTurn.x, lowTurn.y, lowTurn.z);
        object->SetScale(lowScale.x, lowScale.y, lowScale.z);
        auto ownMiss = [&]() { return tinyMiss(1e-30f); };
        if (DescendToFile(object, ownMiss, [&] { return match() == 3; }, 0x1p-70)) best = 3;
        else {
          object->SetRotation(bestTurn.x, bestTurn.y, bestTurn.z);
          object->SetScale(bestScale.x, bestScale.y, bestScale.z);
        }
      }
    }
  }
  object->Update();
  return best == 3;
}

namespace {

// Units in the last place between two floats.
int64_t UnitsApart(float a, float b) {
  return std::llabs(FloatOrder(a) - FloatOrder(b));
}

// How many units the key written from these angles stands off the record's.
int64_t KeyMiss(SceneObject* object, const Studio3dsNodeRecord& record, const Matrix* carried, const Vector& hpb) {
  object->SetRotation(hpb.x, hpb.y, hpb.z);
  const Matrix frame = KeyFrameOf(object, carried);
  Vector axis;
  float angle = 0.0f;
  AxesToAxisAngle(frame, &axis, &angle);
  return UnitsApart(angle, record.rotationAngle) + UnitsApart(axis.x, record.rotationAxis.x) +
         UnitsApart(axis.y, record.rotationAxis.y) + UnitsApart(axis.z, record.rotationAxis.z);
}

}  // namespace

bool Studio3dsReader::SettleNodeTurn(SceneObject* object, const Studio3dsNodeRecord& record, const Matrix* carried) {
  // The writer's keys of a node without mesh: its local matrix, after the
  // frame it carries in, made a turn with lengths (0 another turn, 1 the
  // file's turn, 2 its lengths too).
  auto keyFrame = [&]() { return KeyFrameOf(object, carried); };
  auto match = [&]() {
    const Matrix frame = keyFrame();
    Vector axis;
    float angle = 0.0f;
    AxesToAxisAngle(frame, &axis, &angle);
    if (!(SameVector(axis, record.rotationAxis) && angle == record.rotationAngle)) return 0;
    return SameVector(Studio3dsScaleKey(frame, object->GetScale()), record.scale) ? 2 : 1;
  };
  if (match() == 2) return true;
  // The angles of the key's turn worked in double (taken out of the carried
  // frame), where the reader's float conversion may stand many units off: an
  // angle near 0 steps in units far finer than the key resolves, and one
  // beside a pitch near a quarter turn far coarser.
  DVector u[3], precise;
  if (!KeyTurnAxes(record.rotationAxis, record.rotationAngle, carried, u)) return false;
  AxesToHpbPrecise(precise, &u[0], &u[1], u[2], 1e-9);
  const Vector own = object->GetRotation(), scale = object->GetScale();
  // Of the two triples of the turn, the one nearer the object's own angles,
  // whole turns taken in double and rounded once.
  const double pi = 3.141592653589793;
  auto near = [&](double angle, float reference) {
    return angle + 2.0 * pi * std::round((double(reference) - angle) / (2.0 * pi));
  };
  const double direct[3] = {near(precise.x, own.x), near(precise.y, own.y), near(precise.z, own.z)};
  const double flipped[3] = {near(precise.x + pi, own.x), near(pi - precise.y, own.y), near(precise.z + pi, own.z)};
  auto change = [&](const double* t) {
    return std::fabs(t[0] - own.x) + std::fabs(t[1] - own.y) + std::fabs(t[2] - own.z);
  };
  const double* chosen = change(flipped) < change(direct) ? flipped : direct;
  const Vector start{float(chosen[0]), float(chosen[1]), float(chosen[2])};
  // Steps of each angle's own unit in the last place, and of a unit no finer
  // than the key's axis resolves; lengths within a unit (two for a carried
  // frame), the key's own lengths first.
  static const std::vector<Vector> kTurnSteps = UnitStepsWithin(3), kLengthSteps = UnitStepsWithin(2);
  const float lengthReach = carried ? 2.0f : 1.0f;
  const Vector lengthStarts[2] = {record.scale, scale};
  static constexpr double kKeyUnit = 1.0 / double(1 << 25);
  auto stepped = [](float value, float steps, bool coarse) {
    const double unit = std::max(double(std::nextafter(std::fabs(value), HUGE_VALF)) - std::fabs(value), kKeyUnit);
    return coarse ? float(double(value) + double(steps) * unit) : StepUnits(value, int32_t(steps));
  };
  // Where every angle steps no finer than that, once.
  const bool fine = std::min({std::fabs(start.x), std::fabs(start.y), std::fabs(start.z)}) < 0.25f;
  const size_t starts = SameVector(record.scale, scale) ? 1 : 2;
  auto search = [&](const Vector& from0, bool fineSteps) {
    int32_t tries = 3000;
    for (const bool coarse : {false, true}) {
      if (coarse && !fineSteps) break;
      for (size_t t = 0; t < kTurnSteps.size() && tries > 0; ++t) {
        const Vector& step = kTurnSteps[t];
        object->SetRotation(stepped(from0.x, step.x, coarse), stepped(from0.y, step.y, coarse),
                            stepped(from0.z, step.z, coarse));
        for (size_t f = 0; f < starts; ++f) {
          const Vector& from = lengthStarts[f];
          // Uneven lengths take part in the turn the writer finds.
          object->SetScale(from.x, from.y, from.z);
          --tries;
          if (match() == 0) continue;
          for (const Vector& l : kLengthSteps) {
            if (std::fabs(l.x) > lengthReach || std::fabs(l.y) > lengthReach || std::fabs(l.z) > lengthReach) continue;
            object->SetScale(StepUnits(from.x, int32_t(l.x)), StepUnits(from.y, int32_t(l.y)),
                             StepUnits(from.z, int32_t(l.z)));
            --tries;
            if (match() == 2) {
              object->Update();
              return true;
            }
          }
        }
      }
    }
    return false;
  };
  if (search(start, fine)) return true;
  // An axis component near 0 resolves far finer than a unit of the coarsest
  // angle moves it: the angles that give the key may lie many units from the
  // rounded start, along a line the other angles make up for. Newton steps
  // on the key's floats, each weighed in its own units, take the start there.
  if (const Vector refined = NearerTurnStart(object, record, carried, start); !SameVector(refined, start)) {
    if (search(refined, false)) return true;
  }
  // The key's axis is the float axes' rounding over the sine of its angle:
  // near half a turn the angles it was written from may lie further off than
  // the steps reach. Downhill on how far the key's floats lie, from the start.
  object->SetRotation(start.x, start.y, start.z);
  object->SetScale(record.scale.x, record.scale.y, record.scale.z);
  auto miss = [&]() {
    const Matrix frame = keyFrame();
    Vector axis;
    float angle = 0.0f;
    AxesToAxisAngle(frame, &axis, &angle);
    const Vector lengths = Studio3dsScaleKey(frame, object->GetScale());
    const float got[7] = {axis.x, axis.y, axis.z, angle, lengths.x, lengths.y, lengths.z};
    const float want[7] = {record.rotationAxis.x, record.rotationAxis.y, record.rotationAxis.z, record.rotationAngle,
                           record.scale.x, record.scale.y, record.scale.z};
    double total = 0.0;
    for (int32_t k = 0; k < 7; ++k) {
      const float size = k < 3 ? 0.5f : want[k] == 0.0f ? 1.0f : want[k];
      total += std::fabs(double(got[k]) - double(want[k])) / UnitOf(size);
    }
    return total;
  };
  if (DescendToFile(object, miss, [&] { return match() == 2; })) {
    object->Update();
    return true;
  }
  // An angle near 0 in a turn near a half turn: the key's small axis part,
  // which that angle moves, pins it far finer than the other parts, so the
  // angle read back stands tens of its units off any that write the key.
  // That angle within 64 units, the others within 2, for one writing the key;
  // else the reader's own angles.
  object->SetScale(scale.x, scale.y, scale.z);
  Vector kept = own;
  bool found = false;
  if (fine) {
    int32_t finest = 0;
    for (int32_t a = 1; a < 3; ++a)
      if (std::fabs((&start.x)[a]) < std::fabs((&start.x)[finest])) finest = a;
    for (int32_t i = -2; i <= 2 && !found; ++i) {
      for (int32_t j = -2; j <= 2 && !found; ++j) {
        for (int32_t k = 0; k <= 128 && !found; ++k) {
          // 0, 1, -1, 2, -2 ... units of the finest angle.
          const int32_t units[3] = {i, j, k % 2 ? (k + 1) / 2 : -(k / 2)};
          int32_t u = 0;
          Vector hpb = start;
          for (int32_t a = 0; a < 3; ++a)
            (&hpb.x)[a] = StepUnits((&start.x)[a], a == finest ? units[2] : units[u++]);
          if (KeyMiss(object, record, carried, hpb) != 0) continue;
          object->SetScale(record.scale.x, record.scale.y, record.scale.z);
          found = match() == 2 || (object->SetScale(scale.x, scale.y, scale.z), match() == 2);
          if (found) kept = hpb;
          else object->SetScale(scale.x, scale.y, scale.z);
        }
      }
    }
  }
  object->SetRotation(kept.x, kept.y, kept.z);
  object->Update();
  return found;
}

Vector Studio3dsReader::NearerTurnStart(SceneObject* object, const Studio3dsNodeRecord& record, const Matrix* carried,
                                        const Vector& start) {
  auto key = [&](const double* hpb, double* out) { KeyTurnAt(object, record, carried, hpb, out); };
  const double want[4] = {record.rotationAxis.x, record.rotationAxis.y, record.rotationAxis.z, record.rotationAngle};
  double weight[4];
  for (int32_t k = 0; k < 4; ++k) weight[k] = 1.0 / std::max(UnitOf(float(want[k])), 1e-12);
  double at[3] = {start.x, start.y, start.z};
  for (int32_t round = 0; round < 4; ++round) {
    double got[4], r[4];
    key(at, got);
    for (int32_t k = 0; k < 4; ++k) r[k] = (want[k] - got[k]) * weight[k];
    // Differences over a few dozen units of each angle, well above the
    // float noise of the frame.
    double j[4][3];
    for (int32_t c = 0; c < 3; ++c) {
      double moved[3] = {at[0], at[1], at[2]}, out[4];
      const double h = 64.0 * UnitOf(float(at[c]));
      moved[c] += h;
      key(moved, out);
      for (int32_t k = 0; k < 4; ++k) j[k][c] = (out[k] - got[k]) * weight[k] / h;
    }
    double n[3][3] = {}, b[3] = {};
    for (int32_t p = 0; p < 3; ++p) {
      for (int32_t q = 0; q < 3; ++q)
        for (int32_t k = 0; k < 4; ++k) n[p][q] += j[k][p] * j[k][q];
      for (int32_t k = 0; k < 4; ++k) b[p] += j[k][p] * r[k];
    }
    const double det = Determinant3(n);
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) break;
    double d[3];
    SolveByColumns(n, det, b, d);
    // Only a few hundred units: further is another turn, not a rounding.
    bool moved = false;
    for (int32_t c = 0; c < 3; ++c) {
      if (!std::isfinite(d[c]) || std::fabs(d[c]) > 512.0 * UnitOf(float(at[c]))) return start;
      const double next = double(float(at[c] + d[c]));
      moved = moved || next != at[c];
      at[c] = next;
    }
    if (!moved) break;
  }
  return Vector(float(at[0]), float(at[1]), float(at[2]));
}

int32_t Studio3dsReader::SettlePoints(SceneObject* object, const std::vector<Vector>& file, const Matrix& global,
                                      bool ours, bool firstMiss) {
  const int32_t n = object->GetPointCount();
  Vector* points = object->GetPoints();
  if (!points || size_t(n) != file.size()) return 0;
  // A point as the writer puts it in the file and this reader takes it back.
  auto written = [&](const Vector& p) {
    const Vector f = Studio3dsFilePoint(global, p, factor_);
    return Vector(f.x * factor_, f.y * factor_, f.z * factor_);
  };
  static const std::vector<Vector> kNear = UnitStepsWithin(1), kFar = UnitStepsWithin(4);
  Matrix inverse;
  MatrixInvert(inverse, RegularAxes(global));
  auto search = [&](const Vector& from, const std::vector<Vector>& steps, const Vector& wanted, Vector* out) {
    for (const Vector& step : steps) {
      const Vector candidate(StepUnits(from.x, int32_t(step.x)), StepUnits(from.y, int32_t(step.y)),
                             StepUnits(from.z, int32_t(step.z)));
      if (SameVector(written(candidate), wanted)) return *out = candidate, true;
    }
    return false;
  };
  // The global matrix's axes as columns, in double: the point that gives the
  // file's value solved exactly starts the search where the writer's float
  // sums land, however far the reader's frame took the point from it.
  const double a[3][3] = {{global.v1.x, global.v2.x, global.v3.x},
                          {global.v1.y, global.v2.y, global.v3.y},
                          {global.v1.z, global.v2.z, global.v3.z}};
  const double offset[3] = {global.offset.x, global.offset.y, global.offset.z};
  const double det = Determinant3(a);
  // A frame that all but loses an axis leaves points free along it: a point
  // that writes the file's value there may lie far from the object's own, and
  // the axis may grow in time.
  const double l1 = Vector::Length(global.v1), l2 = Vector::Length(global.v2), l3 = Vector::Length(global.v3);
  const bool solvable = std::isfinite(det) && std::fabs(det) > 1e-3 * l1 * l2 * l3 &&
                        std::min({l1, l2, l3}) >= 1e-3 * std::max({l1, l2, l3});
  auto solve = [&](const Vector& wanted) {
    const double r[3] = {wanted.x - offset[0], wanted.y - offset[1], wanted.z - offset[2]};
    double out[3];
    SolveByColumns(a, det, r, out);
    return std::array<double, 3>{out[0], out[1], out[2]};
  };
  // Where the frame all but loses an axis, a solution may lie far along it:
  // right at this frame, wrong as soon as the frame moves. A point far out
  // beside its mesh's own size is written in units coarse beside its own: a
  // few of them taken back through the frame reach further.
  Vector from;
  double reach = 0.0, reaches[3] = {0.0, 0.0, 0.0};
  auto near = [&](double x, double y, double z) {
    return std::fabs(x - from.x) <= reaches[0] && std::fabs(y - from.y) <= reaches[1] &&
           std::fabs(z - from.z) <= reaches[2];
  };
  constexpr double kWrittenUnits = 4.0;
  auto setReach = [&](const Vector& wanted) {
    reach = 1e-5 * std::max({std::fabs(from.x), std::fabs(from.y), std::fabs(from.z), 1e-6f});
    const double ux = UnitOf(wanted.x), uy = UnitOf(wanted.y), uz = UnitOf(wanted.z);
    const Vector* rows[3] = {&inverse.v1, &inverse.v2, &inverse.v3};
    for (int32_t c = 0; c < 3; ++c) {
      const auto along = [c](const Vector* v) { return std::fabs(c == 0 ? v->x : c == 1 ? v->y : v->z); };
      reaches[c] = std::max(reach, kWrittenUnits * (along(rows[0]) * ux + along(rows[1]) * uy + along(rows[2]) * uz));
    }
  };
  // The writer rounds every product and partial sum, so a coordinate whose
  // terms are small beside the others' (a flat mesh's depth, a point near an
  // axis) is pinned only to within those roundings: far more of its own units
  // than a step search reaches. With the other two taken near the solution,
  // each written coordinate is monotone in the third, so the floats of the
  // third that write the file's point form a run, narrowed row by row.
  constexpr int32_t kPairReach = 4;
  static const std::vector<Vector> kPairs = [] {
    std::vector<Vector> pairs;
    for (const Vector& step : UnitStepsWithin(kPairReach))
      if (step.z == 0.0f) pairs.push_back(step);
    return pairs;
  }();
  auto alongRuns = [&](const std::array<double, 3>& exact, const Vector& wanted, Vector* out) {
    const float want[3] = {wanted.x, wanted.y, wanted.z};
    // A coordinate whose steps of its own, as far as they reach, move no
    // written coordinate by half a unit steps by what moves the coordinate it
    // moves most by half a unit: both fine coordinates of a point on a line
    // are taken, and neither can follow the solution in units of its own.
    double unit[3];
    for (int32_t c = 0; c < 3; ++c) {
      double pull = 0.0;
      for (int32_t row = 0; row < 3; ++row) pull = std::max(pull, std::fabs(a[row][c]) / UnitOf(want[row]));
      const double own = UnitOf(float(exact[size_t(c)]));
      unit[c] = pull > 0.0 && kPairReach * own * pull < 0.5 ? 0.5 / pull : own;
    }
    auto stepped = [&](int32_t c, float steps) {
      const float e = float(exact[size_t(c)]);
      return unit[c] > UnitOf(e) ? float(exact[size_t(c)] + double(steps) * unit[c]) : StepUnits(e, int32_t(steps));
    };
    // The smallest coordinate the most likely to run.
    int32_t order[3] = {0, 1, 2};
    std::sort(order, order + 3,
              [&](int32_t p, int32_t q) { return std::fabs(exact[size_t(p)]) < std::fabs(exact[size_t(q)]); });
    for (const int32_t k : order) {
      const int32_t u = (k + 1) % 3, v = (k + 2) % 3;
      for (const Vector& step : kPairs) {
        float c[3];
        c[u] = stepped(u, step.x);
        c[v] = stepped(v, step.y);
        int64_t lo = FloatOrder(float(exact[size_t(k)] - reach)), hi = FloatOrder(float(exact[size_t(k)] + reach));
        bool run = true;
        for (int32_t row = 0; row < 3 && run; ++row) {
          const auto writtenRow = [&](int64_t q) {
            c[k] = FloatAt(q);
            const Vector w = written(Vector(c[0], c[1], c[2]));
            return row == 0 ? w.x : row == 1 ? w.y : w.z;
          };
          run = NarrowToEqual(writtenRow, want[row], &lo, &hi);
        }
        if (!run) continue;
        c[k] = FloatAt(std::clamp(FloatOrder(float(exact[size_t(k)])), lo, hi));
        const Vector candidate(c[0], c[1], c[2]);
        if (SameVector(written(candidate), wanted)) return *out = candidate, true;
      }
    }
    return false;
  };
  constexpr int32_t kMissesBeforeGivingUp = 16;
  int32_t missesInARow = 0, missed = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Vector& wanted = file[size_t(i)];
    if (SameVector(written(points[i]), wanted)) continue;
    bool found = false;
    from = points[i];
    setReach(wanted);
    const std::array<double, 3> exact = solvable ? solve(wanted) : std::array<double, 3>{from.x, from.y, from.z};
    const bool reached = solvable && near(exact[0], exact[1], exact[2]);
    if (reached) {
      found = search(Vector(float(exact[0]), float(exact[1]), float(exact[2])), kNear, wanted, &points[i]);
      // A mesh whose points the runs keep missing was not written from this
      // frame: the rest of its points do without them. A mesh whose node
      // missed the file is still written from this frame next time.
      if (!found && missesInARow < kMissesBeforeGivingUp) {
        found = alongRuns(exact, wanted, &points[i]);
        missesInARow = found ? 0 : missesInARow + 1;
      }
    }
    // A point near zero on an axis steps in far finer units than the world
    // point it helps write: the miss, taken back through the frame made
    // regular, moves it first.
    for (int32_t pass = 0; pass < (ours ? 3 : 0) && !found; ++pass) {
      const Vector w = written(from);
      const double dx = double(wanted.x) - w.x, dy = double(wanted.y) - w.y, dz = double(wanted.z) - w.z;
      from = Vector(float(from.x + inverse.v1.x * dx + inverse.v2.x * dy + inverse.v3.x * dz),
                    float(from.y + inverse.v1.y * dx + inverse.v2.y * dy + inverse.v3.y * dz),
                    float(from.z + inverse.v1.z * dx + inverse.v2.z * dy + inverse.v3.z * dz));
      found = search(from, kNear, wanted, &points[i]);
    }
    if (!found) found = search(points[i], kFar, wanted, &points[i]);
    if (!found) {
      ++missed;
      if (firstMiss) break;
      // It goes with the points found, where the file puts it through the
      // frame the node settled to: the mesh matrix it was first read through
      // may stand some of the file's units away, and the mesh would bend.
      if (reached) points[i] = Vector(float(exact[0]), float(exact[1]), float(exact[2]));
    }
  }
  return missed;
}

}  // namespace vorlan
