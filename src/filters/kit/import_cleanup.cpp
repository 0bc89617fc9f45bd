/*
 * Tidies an object tree by walking each sibling list and recursing into the children. One walk
 * drops texture tags that repeat the direct parent's and smoothing tags without points; another
 * puts texture projections back to a default. Two tags count as alike by material and tile flag
 * first, and by their projection only where a texture makes it visible. Two helpers stand apart
 * from the walks: one cuts a path to its name, the other cleans polygons before building edges.
 */
#include "filters/kit/import_cleanup.h"

#include <cmath>
#include <cstring>

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "materials/standard_material.h"
#include "platform/os/platform_text.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr float kTolerance = 0.01f;
constexpr double kFullTurn = 6.28318530718;
constexpr double kInverseTurn = 0.159154943091884854;
// The platform whose paths end in "volume:folder/name".
constexpr int32_t kForeignPathKind = 5;

// The channels whose texture changes how a projection looks.
constexpr int32_t kTexturedChannels[] = {CHANNEL_COLOR,       CHANNEL_LUMINANCE, CHANNEL_TRANSPARENCY,
                                         CHANNEL_REFLECTION,  CHANNEL_ENVIRONMENT, CHANNEL_BUMP,
                                         CHANNEL_HIGHLIGHT_COLOR};

bool Near(float a, float b) {
  return std::fabs(a - b) < kTolerance;
}

bool NearVector(const Vector& a, const Vector& b) {
  return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// Brings an angle into one turn from 0 up; floor rounds down, so -0.1 becomes about 6.183.
double ReduceAngle(double a) {
  return a - std::floor(a * kInverseTurn) * kFullTurn;
}

// A channel counts only when it is switched on and its texture name is not empty.
bool HasTexture(StandardMaterial* material) {
  for (int32_t channel : kTexturedChannels) {
    if (material->used[channel] && material->channels[channel]->tex[0]) return true;
  }
  return false;
}

}  // namespace

int32_t TextureAnglesEqual(Vector a, Vector b) {
  const float* pa = &a.x;
  const float* pb = &b.x;
  for (int32_t i = 0; i < 3; ++i) {
    // Written as a negated "less than" so that an angle that is no number counts as different.
    if (!(std::fabs(ReduceAngle(pa[i]) - ReduceAngle(pb[i])) < kTolerance)) return 0;
  }
  return 1;
}

// The type is checked before the cast to StandardMaterial. b's material needs no check of its own,
// as it must be the same pointer as a's.
int32_t TextureDataEqual(const TextureTagData* a, const TextureTagData* b) {
  if (!a || !b || !a->material || a->material->GetType() != MATERIAL_STANDARD) return 0;
  if (a->tile != b->tile || a->material != b->material) return 0;
  if (!HasTexture(static_cast<StandardMaterial*>(a->material))) return 1;
  return NearVector(a->position, b->position) && NearVector(a->size, b->size) &&
                 TextureAnglesEqual(a->angles, b->angles) && Near(a->off_x, b->off_x) &&
                 Near(a->off_y, b->off_y) && Near(a->len_x, b->len_x) && Near(a->len_y, b->len_y) &&
                 a->projection == b->projection
             ? 1
             : 0;
}

void RemoveRedundantTags(SceneObject* list, TextureTagData* parentData) {
  for (SceneObject* object = list; object; object = object->GetNext()) {
    auto* own = static_cast<TextureTagData*>(object->GetTextureTagData(0));
    // The children come first because they are compared with this object's tag, which the next
    // line may remove. An object without a tag passes null, so its children keep theirs even if a
    // higher ancestor's is alike.
    RemoveRedundantTags(object->GetDown(), own);
    if (parentData && own && TextureDataEqual(own, parentData)) object->KillTag(TAG_TEXTURE, 0);
    if (object->GetTag(TAG_SMOOTHING) && !object->GetTag(TAG_POINT)) object->KillTag(TAG_SMOOTHING, 0);
  }
}

void ResetTextureTags(SceneObject* list) {
  for (SceneObject* object = list; object; object = object->GetNext()) {
    ResetTextureTags(object->GetDown());
    auto* data = static_cast<TextureTagData*>(object->GetTextureTagData(0));
    // The children have been visited already, so skipping this object leaves nothing below it out.
    if (!data) continue;
    data->SetPosition(0, 0, 0);
    data->SetScale(100, 100, 100);
    data->SetRotation(0, 0, 0);
    data->off_x = data->off_y = 0;
    data->len_x = data->len_y = 1;
    data->tile = 1;
    data->projection = PROJECTION_SPHERICAL;
  }
}

void ImportedPathToName(char* path) {
  if (!path) return;
  const char* cut = std::strrchr(path, '/');
  // Tried only without a '/', so "a:b/c:d" gives "c:d".
  if (!cut) cut = std::strrchr(path, ':');
  // The ranges overlap, hence memmove; the extra byte is the terminator.
  if (cut) std::memmove(path, cut + 1, std::strlen(cut + 1) + 1);
  FileNameFromPlatform(kForeignPathKind, path);
}

int32_t CleanPolygonsAndBuildEdges(SceneObject* object) {
  // Edges are not built when the cleaning fails.
  return CleanPolygons(object) && BuildEdges(object) ? 1 : 0;
}

}  // namespace vorlan
