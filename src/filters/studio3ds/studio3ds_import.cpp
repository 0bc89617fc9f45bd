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
// Radians in one degree; the file gives falloff and roll angles in degrees.
constexpr float kDegree = 0.017453292519943295f;
constexpr int32_t kTextureNameCopy = 254;
// Map scales at or below this, negative ones included, count as 1 in FinishMesh, which divides by
// them.
constexpr float kLeastMapScale = 0.001f;

// Types other than 0, 1 and 3 become spherical, which is also what ClearMesh sets for a mesh
// without mapping information.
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

// Makes a UV tag of one entry per point. Null means that there is no tag; the builders then go on
// without coordinates and FinishMesh uses the mesh's own projection instead.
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
  // One character is set aside for the dot when the suffix comes without it. A three-letter suffix
  // without a dot leaves kTextureNameLength - 5 characters for the stem: the final null, three
  // letters and the dot.
  const size_t dot = suffix[0] && suffix[0] != '.' ? 1 : 0;
  const size_t room = size_t(kTextureNameLength - 1) - std::strlen(suffix) - dot;
  if (std::strlen(name) > room) name[room] = 0;
  SetSuffix(name, suffix);
}

}  // namespace

// Swaps the file's second and third coordinates and scales all three: with a factor of 1, the
// stored (1, 2, 3) becomes (1, 3, 2). Points, light and camera positions and targets all come
// through here, so they stay in one space.
Vector Studio3dsReader::ReadPoint(const uint8_t* p) const {
  return Vector(GetLEFloat(p) * factor_, GetLEFloat(p + 8) * factor_, GetLEFloat(p + 4) * factor_);
}

// Reads the object's name, then hands each mesh, light or camera chunk inside to its reader along
// with that name. With loadObjects_ off the contents are still skipped over, so that the next
// header is read from the right place.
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
    // The loop body never lowers remaining itself; ReadChunkHeader gets its address for that, and
    // a null header ends the loop.
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    if (id == CHUNK_3DS_MESH && loadObjects_) ReadMesh(id, length, name);
    else if (id == CHUNK_3DS_LIGHT && loadObjects_) ReadLight(id, length, name);
    else if (id == CHUNK_3DS_CAMERA && loadObjects_) ReadCamera(id, length, name);
    else Skip(length);
  }
}

// Resets what the chunk readers gather in members, so that nothing of one mesh reaches the next.
// It has to run before the first chunk of each mesh.
void Studio3dsReader::ClearMesh() {
  faces_.Clear();
  points_.Clear();
  groups_.Clear();
  smoothing_ = 0;
  mapped_ = 0;
  mappingProjection_ = PROJECTION_SPHERICAL;
}

// Reads a mesh in two stages. The chunks first fill points_, faces_ and groups_, and only when all
// are read is the geometry built, because the number of material groups decides its shape. With
// one group the mesh itself holds the faces; with two or more it stays an empty parent with a
// child per group.
void Studio3dsReader::ReadMesh(int32_t, int32_t contentLength, const char* name) {
  ClearMesh();
  SceneObject* mesh = CreatePolygonObject(name, 0, 0, 0, 0);
  Studio3dsNodeRecord* record = mesh ? AddNodeRecord(mesh, nullptr) : nullptr;
  if (status_ || !record) {
    if (mesh) mesh->Delete(1);
    Skip(contentLength);
    return;
  }
  // The record is kept by index and looked up again through GetNode, so no pointer to it is held
  // while the chunks are read.
  const int32_t recordIndex = NodeIndex(record);
  // Tells ReadPoints and ReadMapping which object their noted bytes belong to. It is cleared after
  // the loop, before the mesh can be deleted.
  spanOwner_ = mesh;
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
        // Faces are checked against the points read so far, so the point chunk has to come first;
        // with no points yet, the first face already ends the list.
        ReadFaces(id, length, points_.GetCount());
        break;
      case CHUNK_3DS_MAPPING_COORDINATES:
        ReadMapping(length);
        break;
      case CHUNK_3DS_MESH_MATRIX:
        // Twelve floats: three axes of three each, then the offset in bytes 36 to 47, which the
        // constructor takes first. Only the offset is a length and gets the factor. The values go
        // in as the file orders them, without the swap of ReadPoint, and Studio3dsConvertMatrix
        // turns the whole matrix afterwards.
        if (const uint8_t* p = ReadFixed(length, 48)) {
          NoteSpan(mesh, CHUNK_3DS_MESH_MATRIX, p, length);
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
  spanOwner_ = nullptr;
  // After a read error the mesh is dropped. Its node record stays in the list, so its object
  // pointer is cleared and the noted spans are erased before the deletion; otherwise both would
  // refer to a dead object.
  if (status_) {
    GetNode(recordIndex)->object = nullptr;
    fileSpans_.erase(mesh);
    mesh->Delete(1);
    return;
  }
  if (points_.GetCount() > 0) {
    // Points without faces stay points (a mesh flattened to a line keeps its
    // place); material groups name faces, so such a mesh has none.
    const int32_t groupCount = faces_.GetCount() > 0 ? groups_.GetCount() : 0;
    if (groupCount < 2) {
      BuildSingleMesh(mesh, groupCount);
    } else {
      BuildGroupChildren(mesh, groupCount);
    }
  }
  // A mesh without points is inserted as well, as an empty polygon object.
  mesh->Update();
  InsertRead(mesh);
}

// Takes a 16-bit count and then 12 bytes per point. Three points need 2 + 36 = 38 bytes; a shorter
// chunk adds none. The texture coordinates start at zero and keep that unless ReadMapping fills
// them.
void Studio3dsReader::ReadPoints(int32_t contentLength) {
  const uint8_t* p = ReadFixed(contentLength, 2);
  if (!p) return;
  NoteSpan(spanOwner_, CHUNK_3DS_POINTS, p, contentLength);
  const int32_t count = int32_t(GetLE16(p));
  // A count beyond the chunk would take the next chunks' bytes for points.
  if (2 + 12 * int64_t(count) > contentLength) return;
  for (int32_t i = 0; i < count; ++i) {
    const Vector v = ReadPoint(p + 2 + 12 * i);
    const Point point{v.x, v.y, v.z, 0.0f, 0.0f};
    if (!points_.Append(&point)) return;
  }
}

// Puts the texture coordinates into the points already read, so it does nothing when it comes
// before them. Pairs beyond the last point are ignored, and points beyond the last pair keep (0,
// 0).
void Studio3dsReader::ReadMapping(int32_t contentLength) {
  const uint8_t* p = ReadFixed(contentLength, 2);
  if (!p) return;
  NoteSpan(spanOwner_, CHUNK_3DS_MAPPING_COORDINATES, p, contentLength);
  const int32_t count = int32_t(GetLE16(p));
  if (2 + 8 * int64_t(count) > contentLength) return;
  const int32_t pointCount = points_.GetCount();
  if (count == 0 || pointCount == 0) return;
  for (int32_t i = 0; i < count && i < pointCount; ++i) {
    auto* point = static_cast<Point*>(points_.Get(i));
    point->u = GetLEFloat(p + 2 + 8 * i);
    // The vertical direction is turned round: a stored 0.25 becomes 0.75.
    point->v = 1.0f - GetLEFloat(p + 6 + 8 * i);
  }
  mapped_ = 1;
}

// Reads the face list and then the chunks nested behind it, which name the material groups and the
// smoothing. The count and the list are read in separate steps, so that the nested chunks can go
// through ReadChunkHeader.
void Studio3dsReader::ReadFaces(int32_t, int32_t contentLength, int32_t pointCount) {
  if (contentLength < 2) {
    Skip(contentLength);
    return;
  }
  const uint8_t* p = ReadBytes(2);
  if (!p) return;
  const int32_t count = int32_t(GetLE16(p));
  // Four faces need 2 + 32 = 34 bytes. If the chunk is shorter, the list is not used, and only the
  // bytes after the count, already read, are left to skip.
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
    // The corners are stored last one first, and both builders take them as c, b, a. The two
    // orders belong together: changing one alone would turn the faces over. The final 0 marks the
    // face as not yet in a group.
    const Face face{c, b, a, 0};
    if (!faces_.Append(&face)) break;
  }
  // Counted from the file's number of faces and not from those kept, since the whole list has been
  // read even if a bad index cut it short. A chunk of 50 bytes with four faces leaves 50 - 2 - 32
  // = 16.
  int64_t remaining = contentLength - 2 - 8 * int64_t(count);
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    if (id == CHUNK_3DS_FACE_MATERIAL) {
      ReadGroup(length);
    } else if (id == CHUNK_3DS_SMOOTHING_GROUPS) {
      // Only the presence of the chunk counts; its contents are not looked at, and the whole mesh
      // gets one smoothing angle in FinishMesh.
      if (ReadBytes(length)) smoothing_ = 1;
    } else {
      Skip(length);
    }
  }
}

// Reads one material group: a name, a 16-bit count and that many 16-bit face indices. The indices
// are not compared with the face list here; MakeGroupChild does that when it uses them.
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
  // The count is checked against what is left after the name: five indices need 2 + 10 = 12 bytes.
  // An empty group is not kept, so it does not add to the group count that ReadMesh goes by.
  if (indices == 0 || 2 + 2 * int64_t(indices) > rest) return;
  Studio3dsMaterialRecord* material = FindMaterial(name);
  // The name is looked up among the materials read so far. An unknown one gives -1: the group
  // still gets its geometry, but no texture tag.
  MeshGroup group{nullptr, material ? materials_.IndexOf(material) : -1};
  void* memory = MemAlloc(sizeof(GrowArray), kGroupTag);
  if (!memory) return;
  // The array is built in memory from MemAlloc, so it is released through FreeGroup. Once Append
  // has taken the group, groups_ holds the same pointer and this method must not free it.
  group.faces = new (memory) GrowArray();
  group.faces->Init(sizeof(int32_t), indices, nullptr);
  for (int32_t i = 0; i < indices; ++i) {
    const int32_t face = int32_t(GetLE16(p + 2 + 2 * i));
    if (!group.faces->Append(&face)) break;
  }
  // A group that cannot be kept whole is left out.
  if (group.faces->GetCount() != indices || !groups_.Append(&group)) FreeGroup(&group);
}

// Writes all points and faces into the mesh itself, keeping the file's numbering, so the indices
// need no translation. If there is no memory for them, the mesh is set back to no points and no
// faces rather than left half sized.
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
  // The sole group gives its material to the whole mesh, including faces that the group does not
  // name.
  const int32_t material = groupCount == 1 ? static_cast<MeshGroup*>(groups_.Get(0))->material : -1;
  FinishMesh(mesh, material, uvs != nullptr, false);
}

// Makes one child per group and one more for the faces that no group names: three groups take four
// passes. The extra pass must come last, because it relies on the marks that the group passes
// leave on their faces. Without memory for the table the mesh stays an empty parent.
void Studio3dsReader::BuildGroupChildren(SceneObject* mesh, int32_t groupCount) {
  const int32_t pointCount = points_.GetCount();
  auto* table = static_cast<int32_t*>(MemAllocArray(pointCount, sizeof(int32_t), kRenumberTag));
  if (!table) return;
  for (int32_t pass = 0; pass <= groupCount; ++pass) {
    // Zero means that a point has no number yet in this pass; numbers left from the pass before
    // would point into another child's points.
    std::memset(table, 0, sizeof(int32_t) * size_t(pointCount));
    if (SceneObject* child = MakeGroupChild(mesh->GetName(), table, pass, groupCount)) child->InsertUnder(mesh);
  }
  MemFree(table);
}

// Builds the child of one pass with only the points its faces use. The first walk numbers the
// points in the order they are met and counts the faces; the second copies them. The table holds
// the new index plus one: if the first face has c, b, a = 7, 2, 9, the entries 7, 2 and 9 become
// 1, 2, 3 and the points land in slots 0, 1, 2.
SceneObject* Studio3dsReader::MakeGroupChild(const char* name, int32_t* table, int32_t pass, int32_t groupCount) {
  const int32_t faceCount = faces_.GetCount();
  const MeshGroup* meshGroup = pass < groupCount ? static_cast<const MeshGroup*>(groups_.Get(pass)) : nullptr;
  const GrowArray* group = meshGroup ? meshGroup->faces : nullptr;
  // The faces this pass takes, in order; -1 for a group index beyond the faces.
  auto takenFace = [&](int32_t k) -> int32_t {
    // ReadFaces may have ended its list early, so a group can name faces that were not kept.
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
      // Keeps the face out of the last pass. The group passes do not look at the mark, so a face
      // named by two groups appears in both children.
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
  // Besides an empty last pass, this covers a group whose indices all lie beyond the face list:
  // taken is then above zero but no point was numbered.
  if (taken == 0 || numbered == 0) return nullptr;
  SceneObject* child = CreatePolygonObject(name, numbered, 0, taken, 0);
  if (!child) return nullptr;
  UVCoord* uvs = mapped_ ? MakeUVs(child, numbered) : nullptr;
  Vector* points = child->GetPoints();
  // Walks all of the mesh's points but copies only the numbered ones; the table gives each its
  // place, so this order need not match the numbering.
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
    // The slot is the position in the group and not a running count, to agree with taken, which
    // was set to the full length of the group.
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

// Does the steps common to whole meshes and group children: the texture tag, the removal of
// repeated polygons and the smoothing. A negative material index, or a record without a material,
// gives no tag. The map's offsets and scales go into the tag only when withPlacement is set, as it
// is for group children.
void Studio3dsReader::FinishMesh(SceneObject* mesh, int32_t materialIndex, bool withUVs, bool withPlacement) {
  mesh->Update();
  const Studio3dsMaterialRecord* record = materialIndex >= 0 ? GetMaterialRecord(materialIndex) : nullptr;
  if (record && record->material) {
    if (TextureTagData* data = mesh->AddTextureTag()) {
      data->material = record->material;
      // UV projection needs the coordinates, so without a UV tag the projection of the mapping
      // chunk is used, or the spherical default.
      data->projection = withUVs ? PROJECTION_UV : mappingProjection_;
      if (withPlacement) {
        data->off_x = record->uOffset;
        data->off_y = record->vOffset;
        // The tag holds the length of one tile, the file the number of repeats: a scale of 2 gives
        // a length of 0.5. A scale of 0.0005 would give 2000 and is replaced by 1.
        data->len_x = record->uScale > kLeastMapScale ? 1.0f / record->uScale : 1.0f;
        data->len_y = record->vScale > kLeastMapScale ? 1.0f / record->vScale : 1.0f;
      }
    }
  }
  // Faces without area but with three corners of their own stay: a sliver's
  // area hangs on the rounding of its points, which each file writes anew, so
  // a file and the file written from what was read would keep different faces.
  if (CleanRepeatedPolygons(mesh)) BuildEdges(mesh);
  // Set on each child as well, since smoothing_ belongs to the mesh whose chunks were just read.
  if (smoothing_) mesh->SetSmoothing(1, kSmoothingAngle);
}

void Studio3dsReader::InsertRead(SceneObject* object) {
  // In the file's order, ahead of what the document held before (a node
  // may have taken the last one elsewhere).
  if (lastRead_ && lastRead_->GetUp()) lastRead_ = nullptr;
  document_->InsertObject(object, nullptr, lastRead_, 0);
  lastRead_ = object;
}

// Adds an empty polygon object that stands for the point a light or camera looks at; for "Spot" it
// is named "Spot.t". The owner comes as a record index and must already have its record. If the
// object or its record cannot be made, the owner simply has no partner.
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
  // Links the pair in both directions by index. The owner's record is looked up only now, after
  // the target's has been added.
  GetNode(owner)->partner = NodeIndex(record);
  // Stands at its point until the keyframer's placement runs.
  object->SetPosition(target.x, target.y, target.z);
  object->Update();
  InsertRead(object);
}

// Reads the position, then the nested chunks for colour, strength and spot settings. The light
// object is made before those chunks, as they write straight into its data, while name, place and
// rotation are set at the end, when the aim is known.
void Studio3dsReader::ReadLight(int32_t, int32_t contentLength, const char* name) {
  const uint8_t* p = contentLength >= 12 ? ReadBytes(12) : nullptr;
  if (!p) {
    Skip(contentLength);
    return;
  }
  const Vector position = ReadPoint(p);
  uint8_t placeBytes[12];
  // The bytes can be noted only once the light and its record exist, so they are copied at once
  // instead of being reached later through p, which is used again for the chunks.
  std::memcpy(placeBytes, p, sizeof placeBytes);
  int64_t remaining = contentLength - 12;
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  Studio3dsNodeRecord* record = light ? AddNodeRecord(light, nullptr) : nullptr;
  if (!record) {
    if (light) light->Delete(1);
    Skip(int32_t(remaining));
    return;
  }
  NoteSpan(light, CHUNK_3DS_LIGHT, placeBytes, int32_t(sizeof placeBytes));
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
        // Bytes are brought to the range 0 to 1: 51 becomes 0.2.
        if ((p = ReadFixed(length, 3))) data->color = Vector(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        break;
      case CHUNK_3DS_SPOT_LIGHT:
        if ((p = ReadFixed(length, 20))) {
          NoteSpan(light, CHUNK_3DS_SPOT_LIGHT, p, length);
          // The chunk holds the target in bytes 0 to 11, the hotspot at 12 and the falloff at 16.
          // The rotation comes from the line between the light and its target, with no roll.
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

// Reads 32 bytes: position, target, roll and lens. The heading and pitch come from the line of
// sight, and the roll takes the place of the third angle when the matrix is built. Any bytes after
// these are noted with the span but not interpreted.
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
  NoteSpan(camera, CHUNK_3DS_CAMERA, p, contentLength);
  record->position = position;
  record->bank = bank;
  // The roll is also kept in degrees just as the file has it, free of the rounding of the
  // conversion.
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

// Builds a standard material from its chunks and a record that keeps its name and map placement
// for later. ReadGroup finds materials by name among these records, so a material has to be read
// before the meshes that use it.
void Studio3dsReader::ReadMaterial(int32_t, int32_t contentLength) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material || material->GetType() != MATERIAL_STANDARD) {
    if (material) material->Delete(1);
    SetReadError();
    return;
  }
  auto* standard = static_cast<StandardMaterial*>(material);
  // Starting values for a material that lacks these chunks. The height of 0.33 lies above the 0.01
  // limit below, so a shininess chunk without a strength chunk still switches the highlight on.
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
    // Map chunks are taken out first, as they share one reader that needs only the channel.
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
        // Starts from the present colour, so that whatever ReadColor leaves unset keeps its value.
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
        // A higher shininess gives a narrower highlight: 0 gives (1 + 63.448) * 0.01, about 0.64;
        // 50 gives about 0.16; and 100 gives about 0.026.
        standard->highlight.width = (std::pow(36.552f, -s) + 0.007f * s * s - 1.308f * s + 63.448f) * 0.01f;
        standard->used[CHANNEL_HIGHLIGHT] = standard->highlight.height > 0.01f;
        break;
      }
      case CHUNK_3DS_SHININESS_STRENGTH:
        ReadColor(id, length, &c);
        // A strength of 100 becomes a height of 0.5. A strength of 1 becomes 0.005, below the
        // limit, and switches the highlight off. Both chunks set the switch from the height, so
        // they may come in either order.
        standard->highlight.height = c.x * 0.005f;
        standard->used[CHANNEL_HIGHLIGHT] = standard->highlight.height > 0.01f;
        break;
      case CHUNK_3DS_TRANSPARENCY:
        ReadColor(id, length, &c);
        // The limit applies to the percentage before it is scaled, so only a value of practically
        // zero leaves the channel alone; 50 becomes 0.5.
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
          // A value of 100 becomes about 0.39.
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
  // Done after the loop, because the strength, shininess and specular map chunks can each change
  // the highlight switch and may come in any order.
  standard->used[CHANNEL_HIGHLIGHT_COLOR] = standard->used[CHANNEL_HIGHLIGHT];
  // In the file's order, as the objects.
  if (AddImportedMaterial(document_, &material, 1, lastMaterial_)) lastMaterial_ = material;
  // Set only after AddImportedMaterial, which receives the address of the pointer and so could
  // change it.
  record.material = material;
  if (Studio3dsMaterialRecord* added = static_cast<Studio3dsMaterialRecord*>(materials_.Append(&record))) {
    // The name and the index are those of the stored record, not of the local one, which ends with
    // this method.
    RememberMaterialName(added->name, materials_.IndexOf(added));
  }
}

// Fills one channel of the material from a map chunk. Texture name and strength go to the channel,
// while scales and offsets go to the material's single record; if several maps give them, the last
// one read counts.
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
          // The texture and the plain colour share the channel: 70 percent gives the texture 0.7
          // and the colour 0.3. The environment channel gets a white colour instead and keeps its
          // colour strength.
          target->tex_s = strength;
          if (channel == CHANNEL_ENVIRONMENT) target->col = Vector(1.0f, 1.0f, 1.0f);
          else target->col_s = 1.0f - strength;
          // The percentage is a whole number, so only 0 fails this test. It then leaves the
          // channel's switch as it was, which for the colour channel may already be on from the
          // diffuse chunk.
          if (strength > 0.005f) standard->used[channel] = 1;
        }
        break;
      case CHUNK_3DS_MAP_FILE: {
        char name[kMaxPath];
        // The name is read at nearly full length first and cut to kTextureNameLength only after
        // its suffix has been replaced, so that the suffix is found at the true end of the name.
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

}  // namespace vorlan
