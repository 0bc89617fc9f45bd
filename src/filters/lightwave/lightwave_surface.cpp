/*
 * Turns the bytes of a SURF chunk into an LwobSurface, that into a standard material, and both
 * into the look and texture placement of a part. The reader writes only values whose sub-chunks
 * are present, so the struct's defaults stand for the rest. The material is built in a fixed order
 * in which later steps read or overrule the results of earlier ones. The placement combines the
 * projection, axis, size and wraps the reader kept with the part's position and points.
 */
#include "filters/lightwave/lightwave_surface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "filters/kit/bounded_strings.h"
#include "filters/lightwave/lightwave_fields.h"
#include "geometry/mesh/mesh_utilities.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr float kPi = kLightwavePi;

// Levels are words with 256 = 100 %, rounded up to whole percents.
float LevelPercent(int32_t level) {
  // Adding 255 before the division rounds up: 64 gives 6655 / 256 = 25, so 0.25, and 1 gives 355 /
  // 256 = 1, so the smallest level stays above zero. Words above 256 are capped.
  return float(std::min((level * 100 + 255) / 256, 100)) / 100.0f;
}

float ColorPercent(uint8_t b) {
  return float((b * 100 + 254) / 255) / 100.0f;
}

float Clamp(float v, float low, float high) {
  return v < low ? low : (v > high ? high : v);
}

int32_t ProjectionOfType(const char* type) {
  static const struct {
    const char* name;
    int32_t projection;
  } kTypes[] = {{"Planar Image Map", PROJECTION_FLAT},
                {"Cylindrical Image Map", PROJECTION_CYLINDRICAL},
                {"Spherical Image Map", PROJECTION_SPHERICAL},
                {"Cubic Image Map", PROJECTION_CUBIC},
                {"Front Projection Image Map", PROJECTION_FRONTAL}};
  for (const auto& t : kTypes) {
    if (std::strcmp(type, t.name) == 0) return t.projection;
  }
  return PROJECTION_FLAT;
}

// Texture chunks and the slot they select; DTEX and LTEX only before a CTEX.
int32_t SlotOf(uint32_t id, int32_t colorSeen) {
  if (id == LwChunkId("CTEX")) return LWOB_SLOT_COLOR;
  // -1 is a texture chunk whose image is to be ignored, -2 no texture chunk at all. The reader
  // needs the difference: -1 still replaces the current slot, so the TIMG after it is dropped
  // instead of landing in the previous texture's slot.
  if (id == LwChunkId("DTEX") || id == LwChunkId("LTEX")) return colorSeen ? -1 : LWOB_SLOT_COLOR;
  if (id == LwChunkId("STEX")) return LWOB_SLOT_SPECULAR;
  if (id == LwChunkId("RTEX")) return LWOB_SLOT_REFLECTION;
  if (id == LwChunkId("TTEX")) return LWOB_SLOT_TRANSPARENCY;
  if (id == LwChunkId("BTEX")) return LWOB_SLOT_BUMP;
  return -2;
}

void SetChannelTexture(MaterialChannel* channel, const char* image) {
  CopyStringBounded(channel->tex, LastPathPart(image), kTextureNameLength);
}

}  // namespace

int32_t ReadLwobString(const uint8_t* data, int32_t length, int32_t offset, int32_t start, char* out,
                       int32_t capacity) {
  int32_t n = 0;
  while (offset < length) {
    const uint8_t c = data[offset++];
    if (c == 0) break;
    // Bytes beyond the capacity are still consumed, so the returned offset does not depend on the
    // size of out.
    if (n < capacity - 1) out[n++] = char(c);
  }
  out[n] = 0;
  // The parity is that of the file position, not of the offset: with start 0 an offset of 7 moves
  // on to 8, with start 1 it stays at 7. At the end of the data no pad is skipped.
  if (((start + offset) & 1) && offset < length) ++offset;
  return offset;
}

void CleanTextureImageName(char* name) {
  if (StrCompareNoCase(name, "(NONE)") == 0) {
    name[0] = 0;
    return;
  }
  char* open = std::strrchr(name, '(');
  if (!open || StrCompareNoCase(open, "(SEQUENCE)") != 0) return;
  *open = 0;
  for (size_t n = std::strlen(name); n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'); --n) name[n - 1] = 0;
}

void ReadLwobSurface(const uint8_t* data, int32_t length, int32_t start, float factor, LwobSurface* out) {
  int32_t offset = ReadLwobString(data, length, 0, start, out->name, kSurfaceNameBytes);
  int32_t slot = -1;
  int32_t colorSeen = 0;
  int32_t takeProjection = 1;
  while (length - offset >= 6) {
    const uint32_t id = GetBE32(data + offset);
    const int32_t size = int32_t(GetBE16(data + offset + 4));
    offset += 6;
    const uint8_t* p = data + offset;
    const int32_t left = length - offset;
    // Numbers are read at their own size whatever the length says.
    int32_t fixed = 0;
    // Records the size of a numeric sub-chunk besides testing it; fixed stays 0 for other ids,
    // which sends them to the string handling below. It must come before any other condition, as
    // in need(2) && takeProjection, or an ignored value would be skipped by its declared size.
    auto need = [&](int32_t bytes) {
      fixed = bytes;
      return left >= bytes;
    };
    if (id == LwChunkId("COLR")) {
      if (need(4)) std::memcpy(out->color, p, 3);
    } else if (id == LwChunkId("DIFF")) {
      if (need(2)) out->diffuse = int32_t(GetBE16(p));
    } else if (id == LwChunkId("LUMI")) {
      if (need(2)) out->luminosity = int32_t(GetBE16(p));
    } else if (id == LwChunkId(kSpecularityChunk)) {
      if (need(2)) out->specular = int32_t(GetBE16(p));
    } else if (id == LwChunkId("GLOS")) {
      if (need(2)) out->glossiness = int32_t(GetBE16(p));
    } else if (id == LwChunkId("REFL")) {
      if (need(2)) out->reflection = int32_t(GetBE16(p));
    } else if (id == LwChunkId("TRAN")) {
      if (need(2)) out->transparency = int32_t(GetBE16(p));
    } else if (id == LwChunkId("RIND")) {
      if (need(4)) out->refraction = GetBEFloat(p);
    } else if (id == LwChunkId("SMAN")) {
      if (need(4)) out->smoothing = GetBEFloat(p);
    } else if (id == LwChunkId("FLAG")) {
      if (need(2)) out->flags = int32_t(GetBE16(p));
    } else if (id == LwChunkId("RFLT")) {
      if (need(2)) out->reflectionMode = int32_t(GetBE16(p));
    } else if (id == LwChunkId("TFLG")) {
      if (need(2) && takeProjection) {
        const int32_t flags = int32_t(GetBE16(p));
        // The lowest set bit decides, so 0x06 gives Y; no bit gives X.
        out->axis = (flags & 0x01) ? 0 : (flags & 0x02) ? 1 : (flags & 0x04) ? 2 : 0;
      }
    } else if (id == LwChunkId("TSIZ") || id == LwChunkId("TCTR")) {
      if (need(12) && takeProjection) {
        const Vector v(GetBEFloat(p) * factor, GetBEFloat(p + 4) * factor, GetBEFloat(p + 8) * factor);
        (id == LwChunkId("TSIZ") ? out->size : out->centre) = v;
      }
    } else if (id == LwChunkId("TFP0") || id == LwChunkId("TFP1")) {
      if (need(4) && takeProjection) (id == LwChunkId("TFP0") ? out->wrap0 : out->wrap1) = GetBEFloat(p);
    }
    if (fixed) {
      if (left < fixed) break;
      offset += fixed;
      continue;
    }
    // A size reaching past the chunk is clipped. Strings are read against this end, so a missing
    // zero cannot pull in bytes of the next sub-chunk.
    const int32_t end = std::min(length, offset + size);
    if (id == LwChunkId("RIMG")) {
      ReadLwobString(data, end, offset, start, out->reflectionImage, kSurfaceNameBytes);
    } else if (id == LwChunkId("TIMG")) {
      char image[kSurfaceNameBytes];
      ReadLwobString(data, end, offset, start, image, kSurfaceNameBytes);
      if (slot >= 0) {
        CleanTextureImageName(image);
        CopyStringBounded(out->images[slot], image, kSurfaceNameBytes);
      }
    } else if (const int32_t found = SlotOf(id, colorSeen); found != -2) {
      char type[kTextureTypeBytes];
      ReadLwobString(data, end, offset, start, type, kTextureTypeBytes);
      slot = found;
      // The colour texture's projection wins, otherwise the last texture's.
      takeProjection = !colorSeen;
      // Set after takeProjection is worked out, so the first CTEX still supplies the projection
      // and the textures after it do not.
      if (id == LwChunkId("CTEX")) colorSeen = 1;
      if (takeProjection) {
        out->textured = 1;
        out->projection = ProjectionOfType(type);
      }
    }
    offset = end;
  }
}

float LwobSmoothingDegrees(float radians) {
  const float degrees = radians * 180.0f / kPi;
  // Taking off a thousandth of a step keeps a tiny float excess from adding a whole one: 2000.0005
  // steps stay 2000, which is 10 degrees. An angle of 0 is then raised to 0.1.
  const float rounded = std::ceil(degrees / 0.005f - 1e-3f) * 0.005f;
  return Clamp(rounded, 0.1f, 179.5f);
}

Material* MakeLwobMaterial(Document* document, const LwobSurface& s, int32_t textures) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material || material->GetType() != MATERIAL_STANDARD) {
    if (material) material->Delete(1);
    return nullptr;
  }
  auto* m = static_cast<StandardMaterial*>(material);
  for (int32_t& used : m->used) used = 0;
  m->color.col = Vector(ColorPercent(s.color[0]), ColorPercent(s.color[1]), ColorPercent(s.color[2]));
  const float transparency = LevelPercent(s.transparency);
  const float reflection = LevelPercent(s.reflection);
  m->transparency.col = Vector(transparency, transparency, transparency);
  m->reflection.col = Vector(reflection, reflection, reflection);
  m->color.col_s = LevelPercent(s.diffuse);
  m->color.tex_s = 0.0f;
  m->color.tex[0] = 0;
  if (textures && s.images[LWOB_SLOT_COLOR][0]) {
    SetChannelTexture(&m->color, s.images[LWOB_SLOT_COLOR]);
    // An image takes over the whole diffuse level: DIFF 256 gives tex_s 1 and col_s 0.
    m->color.tex_s = m->color.col_s;
    m->color.col_s = 0.0f;
  }
  // Decided before transparency dims col_s further down, so a fully transparent surface with a
  // diffuse level keeps this channel on.
  m->used[CHANNEL_COLOR] = m->color.col_s != 0.0f || (m->color.tex_s != 0.0f && m->color.tex[0]);
  m->used[CHANNEL_TRANSPARENCY] = transparency != 0.0f;
  m->used[CHANNEL_REFLECTION] = reflection != 0.0f;
  m->luminance.tex[0] = 0;
  if (s.luminosity != 0) {
    m->luminance.col = m->color.col;
    // Copied while color.tex is still set: with a diffuse level of 0 the name is cleared below,
    // and a luminous surface would lose its image.
    CopyStringBounded(m->luminance.tex, m->color.tex, kTextureNameLength);
    const float level = LevelPercent(s.luminosity);
    if (textures && m->luminance.tex[0]) {
      m->luminance.tex_s = level;
      m->luminance.col_s = 0.0f;
    } else {
      m->luminance.col_s = level;
      m->luminance.tex_s = 0.0f;
    }
    m->used[CHANNEL_LUMINANCE] = 1;
  }
  if (m->color.tex_s == 0.0f) m->color.tex[0] = 0;
  if (m->luminance.tex_s == 0.0f) m->luminance.tex[0] = 0;
  if (m->used[CHANNEL_TRANSPARENCY]) {
    m->color.col_s *= 1.0f - transparency;
    m->luminance.col_s *= 1.0f - transparency;
  }
  m->environment.tex[0] = 0;
  if (textures && s.reflectionImage[0]) {
    SetChannelTexture(&m->environment, s.reflectionImage);
    m->environment.col = m->reflection.col;
    m->used[CHANNEL_ENVIRONMENT] = 1;
  }
  // An RFLT value overrules the presence of an image: without bit 0x02 Environment goes off,
  // exactly 2 turns Reflection off, and 3 leaves both as they are.
  if (s.reflectionMode >= 0) {
    if (!(s.reflectionMode & 0x02)) m->used[CHANNEL_ENVIRONMENT] = 0;
    if (s.reflectionMode == 2) m->used[CHANNEL_REFLECTION] = 0;
  } else if (s.reflectionImage[0]) {
    m->used[CHANNEL_REFLECTION] = 0;
  }
  m->highlightColor.tex[0] = m->transparency.tex[0] = m->reflection.tex[0] = m->bumpChannel.tex[0] = 0;
  if (textures) {
    const struct {
      int32_t slot;
      MaterialChannel* channel;
      int32_t index;
      int32_t black;
    } kMaps[] = {{LWOB_SLOT_SPECULAR, &m->highlightColor, CHANNEL_HIGHLIGHT_COLOR, 1},
                 {LWOB_SLOT_TRANSPARENCY, &m->transparency, CHANNEL_TRANSPARENCY, 1},
                 {LWOB_SLOT_REFLECTION, &m->reflection, CHANNEL_REFLECTION, 1},
                 {LWOB_SLOT_BUMP, &m->bumpChannel, CHANNEL_BUMP, 0}};
    // Runs after the reflection choice and the dimming, so an RTEX image switches Reflection back
    // on, and a TTEX image does not dim the colour strength.
    for (const auto& map : kMaps) {
      if (!s.images[map.slot][0]) continue;
      SetChannelTexture(map.channel, s.images[map.slot]);
      if (map.black) map.channel->col = Vector();
      m->used[map.index] = 1;
    }
  }
  const bool highlightTexture = m->highlightColor.tex[0] != 0;
  if (s.specular != 0 || highlightTexture) {
    m->used[CHANNEL_HIGHLIGHT] = 1;
    // An image gives full height even with a specular level of 0; without one, 128 gives 0.5 and
    // levels from 256 on give 1.
    m->highlight.height = highlightTexture ? 1.0f : std::min(s.specular / 256.0f, 1.0f);
    const struct {
      int32_t glossiness;
      float width;
    } kWidths[] = {{16, 0.25f}, {64, 0.18f}, {256, 0.1f}, {1024, 0.05f}};
    for (const auto& w : kWidths) {
      if (s.glossiness == w.glossiness) m->highlight.width = w.width;
    }
  } else {
    m->used[CHANNEL_HIGHLIGHT] = 0;
  }
  m->transparency.n = Clamp(s.refraction, 0.25f, 4.0f);
  if (s.flags & 0x08) m->highlight.shader = 1;
  // Comes last so that it overrules both the TRAN level and a TTEX image set above.
  if (s.flags & 0x200) {
    m->used[CHANNEL_TRANSPARENCY] = 1;
    m->transparency.col = Vector(1.0f, 1.0f, 1.0f);
    m->transparency.col_s = 1.0f;
    m->transparency.tex[0] = 0;
  }
  // The search comes before the insertion, so the new material cannot find itself. An existing one
  // is returned under the name it already has. Without a document nothing is compared or inserted,
  // and the caller is left holding the material.
  if (document) {
    // The first equal one, found by the content's hash.
    if (Material* existing = document->FindEqualMaterial(material)) {
      material->Delete(1);
      return existing;
    }
    material->SetName(s.name);
    document->InsertMaterial(material, nullptr, 0);
  }
  return material;
}

void ApplyLwobSurfaceToPart(SceneObject* part, const LwobSurface& s, Material* material, int32_t alignNormals) {
  part->SetTextureMaterial(material);
  part->SetSmoothing((s.flags & 0x04) ? 1 : 0, LwobSmoothingDegrees(s.smoothing) * kPi / 180.0f);
  if ((s.flags & 0x100) && alignNormals) AlignPolygonNormals(part, 0);
  auto* data = static_cast<TextureTagData*>(part->GetTextureTagData(0));
  if (!data) return;
  data->off_x = data->off_y = 0.0f;
  data->tile = 1;
  if (!s.textured) {
    data->position = Vector();
    data->size = Vector(100.0f, 100.0f, 100.0f);
    data->SetRotation(0.0f, 0.0f, 0.0f);
    data->len_x = data->len_y = 1.0f;
    data->projection = PROJECTION_SPHERICAL;
    return;
  }
  Matrix world;
  part->GetGlobalMatrix(world);
  // The centre is measured from the part's origin: x 1 on a part at x 0.25 gives 0.75.
  VectorSub(data->position, s.centre, world.offset);
  data->projection = s.projection;
  Vector size(s.size.x * 0.5f, s.size.y * 0.5f, s.size.z * 0.5f);
  // A sphere ignores TSIZ and takes the largest absolute point coordinate on each axis. A part
  // without points, or with all of them at its origin, gets 10 so that the size is not zero.
  if (s.projection == PROJECTION_SPHERICAL) {
    float largest = 0.0f;
    const Vector* points = part->GetPoints();
    for (int32_t i = 0, n = part->GetPointCount(); i < n; ++i) {
      largest = std::max({largest, std::fabs(points[i].x), std::fabs(points[i].y), std::fabs(points[i].z)});
    }
    if (largest == 0.0f) largest = 10.0f;
    size = Vector(largest, largest, largest);
  }
  float lenX = 1.0f, lenY = 1.0f;
  if (s.projection == PROJECTION_SPHERICAL && s.wrap0 != 0.0f && s.wrap1 != 0.0f) {
    // A wrap of 2 gives a tile length of 0.5, and one of 0.5 is held at 1. A negative wrap0 keeps
    // its sign, wrap1 loses it.
    lenX = Clamp(1.0f / s.wrap0, -1.0f, 1.0f);
    lenY = Clamp(1.0f / std::fabs(s.wrap1), 0.0f, 1.0f);
  } else if (s.projection == PROJECTION_CYLINDRICAL && s.wrap0 != 0.0f) {
    lenX = Clamp(1.0f / s.wrap0, -1.0f, 1.0f);
  }
  if (lenX == 0.0f) lenX = 0.01f;
  if (lenY == 0.0f) lenY = 0.01f;
  // Rows 0 to 2 are the flat map on X, Y and Z, rows 3 to 5 the other projections. Flat on Y is
  // row 1, whose order 0, 2, 1 turns sizes 1, 2, 3 into 1, 3, 2.
  static const struct {
    float h, p, b;
    int32_t order[3];  // which of sx, sy, sz goes to x, y, z
  } kAxes[] = {{kPi / 2, 0, 0, {2, 1, 0}},        {0, -kPi / 2, 0, {0, 2, 1}}, {0, 0, 0, {0, 1, 2}},
               {kPi / 2, -kPi / 2, 0, {1, 0, 2}}, {0, 0, 0, {0, 1, 2}},        {0, -kPi / 2, 0, {0, 2, 1}}};
  // The axis must be 0 to 2, as the TFLG branch of the reader ensures, or the index leaves the
  // table.
  const int32_t code = s.axis + (s.projection != PROJECTION_FLAT ? 3 : 0);
  const float sizes[3] = {size.x, size.y, size.z};
  const auto& axis = kAxes[code];
  Vector placed(sizes[axis.order[0]], sizes[axis.order[1]], sizes[axis.order[2]]);
  // Sizes are stored without a sign; a negative one is expressed by the sign of the tile length
  // instead. There is no tile length for z, so its sign is just dropped.
  if (placed.x < 0.0f) {
    placed.x = -placed.x;
    lenX = -lenX;
  }
  if (placed.y < 0.0f) {
    placed.y = -placed.y;
    if (s.projection != PROJECTION_SPHERICAL) lenY = -lenY;
  }
  if (placed.z < 0.0f) placed.z = -placed.z;
  data->size = placed;
  data->SetRotation(axis.h, axis.p, axis.b);
  data->len_x = lenX;
  data->len_y = lenY;
}

}  // namespace vorlan
