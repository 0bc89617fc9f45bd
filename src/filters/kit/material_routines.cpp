/*
 * Finds out which texture applies to an object and files imported materials and tracks into a
 * scene. The lookups climb through GetUp() until a first texture tag fits, and box fitting falls
 * back on them when it is given no data. On the reading side, AddImportedMaterial cleans the
 * texture paths with ImportedTexturePath, which falls back on StripTexturePath, and only then
 * looks for an equal material, because the paths count in that comparison. Nothing is kept between
 * calls.
 */
#include "filters/kit/material_routines.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "filters/kit/bounded_strings.h"
#include "materials/uv_generation.h"
#include "materials/standard_material.h"
#include "materials/texture_file_search.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTagTextureBitmap = 123452;
// Texture names are taken with at most 253 characters.
constexpr int32_t kTextureNameCopy = 254;
constexpr float kMinTextureSize = 0.001f;

TextureTagData* TextureData(SceneObject* object) {
  return static_cast<TextureTagData*>(object->GetTextureTagData(0));
}

}  // namespace

Bitmap* LoadTextureBitmap(const char* name, const char* documentPath) {
  if (!name) return nullptr;
  char copy[kTextureNameCopy];
  CopyStringBounded(copy, name, kTextureNameCopy);
  char path[kMaxPath];
  if (!FindTextureFile(documentPath, copy, path, kMaxPath)) return nullptr;
  // The picture is constructed by hand in a tagged block, so it must go through FreeTextureBitmap,
  // which runs the destructor before freeing the block; a plain delete would not match.
  void* block = MemAlloc(int32_t(sizeof(Bitmap)), kTagTextureBitmap);
  if (!block) return nullptr;
  auto* bitmap = new (block) Bitmap();
  if (bitmap->Load(path, 0, nullptr) > 0) return bitmap;
  FreeTextureBitmap(&bitmap);
  return nullptr;
}

void FreeTextureBitmap(Bitmap** bitmap) {
  if (!bitmap || !*bitmap) return;
  (*bitmap)->~Bitmap();
  MemFreePtr(bitmap);
}

// The result may come from a higher object than the tag GetInheritedTextureTag finds: with a bare
// tag on the child and wood on its parent, the child gets wood here but its own tag there.
Material* GetInheritedMaterial(SceneObject* object) {
  for (; object; object = object->GetUp()) {
    if (Material* material = object->GetTextureMaterial(0)) return material;
  }
  return nullptr;
}

TextureTagData* GetInheritedTextureTag(SceneObject* object) {
  for (; object; object = object->GetUp()) {
    if (TextureTagData* data = TextureData(object)) return data;
  }
  return nullptr;
}

void GetExportUVs(SceneObject* object, Tag** tag, UVCoord** data, int32_t* temporary, SceneObject* start) {
  *tag = nullptr;
  *data = nullptr;
  *temporary = 0;
  SceneObject* holder = start;
  while (holder && !TextureData(holder) && holder->GetUp()) holder = holder->GetUp();
  // The climb stops at the topmost object even when that has no tag, hence the second test of the
  // holder.
  if (!object || !holder || !TextureData(holder)) return;
  const TextureTagData* texture = TextureData(holder);
  if (texture->projection == PROJECTION_UV) {
    // Writers read one pair per point of the object they write.
    Tag* own = holder->GetTag(TAG_UV);
    // Three pairs serve a mesh of three points; a tag of two would be read past its end, so a
    // mismatch falls through to a new tag.
    if (own && own->GetCount() == object->GetPointCount()) *tag = own;
  }
  if (!*tag) {
    Matrix global;
    // The projection belongs to the object that carries the texture, so the holder's matrix is
    // used and not that of object.
    holder->GetGlobalMatrix(global);
    *tag = MakeUVTag(object, texture, global);
    *temporary = 1;
  }
  // The tag can be null here although *temporary is 1, so callers test it before deleting.
  if (*tag) *data = static_cast<UVCoord*>((*tag)->GetData());
}

void FitTextureToObject(SceneObject* object, TextureTagData* data) {
  if (!object) return;
  if (!data) data = GetInheritedTextureTag(object);
  if (!data) return;
  Vector center, size;
  object->GetBoxCenter(center);
  // The size is measured from the centre: x from -1 to 3 gives centre 1 and size 2. A flat object
  // has 0 on one axis, which the minimum lifts to 0.001.
  object->GetBoxSize(size);
  data->SetPosition(center.x, center.y, center.z);
  data->SetScale(size.x < kMinTextureSize ? kMinTextureSize : size.x,
                 size.y < kMinTextureSize ? kMinTextureSize : size.y,
                 size.z < kMinTextureSize ? kMinTextureSize : size.z);
}

int32_t AddImportedTrack(SceneObject* object, Track* track) {
  if (!object || !track) return 0;
  const int32_t type = track->GetType();
  Sequence* sequence = track->GetFirstSequence();
  // Tangents are set on the first sequence only and depend on its keys, so the track has to be
  // filled before it is passed in.
  if (sequence && (type == TRACK_POSITION || type == TRACK_SCALE || type == TRACK_DIRECTION))
    sequence->SetTangents();
  object->InsertTrack(track, 0);
  return 1;
}

void StripTexturePath(char* path) {
  if (!path) return;
  int32_t cut = -1;
  for (int32_t i = 0; path[i]; ++i) {
    if (path[i] == '/' || path[i] == '\\') cut = i;
  }
  // Colons count only without a slash: in C:\textures/wood.tif the cut is at 11, while
  // Disk:maps:stone.iff is cut at its second colon, index 9.
  if (cut < 0) {
    for (int32_t i = 0; path[i]; ++i) {
      if (path[i] == ':') cut = i;
    }
  }
  // Source and target overlap, so memmove is needed; the extra 1 carries the terminator along. A
  // path ending in a separator becomes empty.
  if (cut >= 0) std::memmove(path, path + cut + 1, std::strlen(path + cut + 1) + 1);
}

void ImportedTexturePath(char* path, const char* source, const char* holder, int32_t size) {
  if (!path) return;
  if (!holder) holder = source;
  const bool relative = path[0] && path[0] != '/' && !std::strpbrk(path, "\\:") && std::strchr(path, '/');
  if (relative && source && source[0] && holder[0]) {
    char folder[kMaxPath];
    char name[kMaxPath];
    SplitPath(holder, folder, name);
    char beside[kMaxPath];
    JoinPath(beside, folder, path);
    // Only the spelling the texture search will take, which looks from the
    // loaded file's folder.
    struct stat info;
    if (stat(beside, &info) == 0 && S_ISREG(info.st_mode)) {
      // folder held the holder's folder for the lookup and is now overwritten with the source's,
      // the part to be left off the front of beside.
      SplitPath(source, folder, name);
      const char* kept = beside + PathInsideFolder(beside, folder);
      // The strict comparison leaves room for the terminator.
      if (StrLen(kept) < size) {
        StrCopy(path, kept);
        return;
      }
    }
  }
  StripTexturePath(path);
}

int32_t AddImportedMaterial(Document* document, Material** material, int32_t reuse, Material* after,
                            const char* source, const char* holder) {
  if (!document || !material || !*material) return 0;
  Material* added = *material;
  // The cast holds for this type only; other materials go on without any path work.
  if (added->GetType() == MATERIAL_STANDARD) {
    auto* standard = static_cast<StandardMaterial*>(added);
    for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
      // The highlight channel has no texture of its own.
      if (i == CHANNEL_HIGHLIGHT) continue;
      char* texture = standard->channels[i]->tex;
      if (texture[0]) {
        ImportedTexturePath(texture, source, holder, kTextureNameLength);
      } else if (i == CHANNEL_ENVIRONMENT) {
        standard->used[i] = 0;
      }
    }
  }
  if (reuse) {
    // The first equal one in list order, found by the content's hash.
    if (Material* existing = document->FindEqualMaterial(added)) {
      // added is gone after this, so the pointer moves to the survivor, and callers go on with
      // *material and not with a copy they kept.
      added->Delete(1);
      *material = existing;
      return 0;
    }
  }
  document->InsertMaterial(added, after, 1);
  return 1;
}

}  // namespace vorlan
