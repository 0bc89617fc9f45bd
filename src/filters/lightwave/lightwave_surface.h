#pragma once
// The surface descriptions of LightWave object files: their SURF chunk read
// into values, the standard material made from them and the texture placement
// on the parts that carry the surface.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class Document;
class Material;
class SceneObject;

inline constexpr int32_t kSurfaceNameBytes = 256;
inline constexpr int32_t kTextureTypeBytes = 32;

enum LwobSlot : int32_t {
  LWOB_SLOT_COLOR = 0,
  LWOB_SLOT_SPECULAR,
  LWOB_SLOT_REFLECTION,
  LWOB_SLOT_TRANSPARENCY,
  LWOB_SLOT_BUMP,
  LWOB_SLOT_COUNT
};

struct LwobSurface {
  char name[kSurfaceNameBytes] = {};
  uint8_t color[3] = {200, 200, 200};
  int32_t diffuse = 0;
  int32_t luminosity = 0;
  int32_t specular = 0;
  int32_t glossiness = 16;
  int32_t reflection = 0;
  int32_t transparency = 0;
  float refraction = 1.0f;
  float smoothing = 89.5f * 3.14159265358979f / 180.0f;  // radians
  int32_t flags = 0;
  int32_t reflectionMode = -1;  // -1: no RFLT
  char reflectionImage[kSurfaceNameBytes] = {};
  char images[LWOB_SLOT_COUNT][kSurfaceNameBytes] = {};
  // The projection of the colour texture, else of the last texture.
  int32_t textured = 0;
  int32_t projection = 2;
  int32_t axis = 0;  // 0 X, 1 Y, 2 Z
  Vector size{1.0f, 1.0f, 1.0f};
  Vector centre;
  float wrap0 = 1.0f;
  float wrap1 = 1.0f;
};

// Reads a zero-terminated string at offset of data (length bytes, the first at
// file position start) into out (capacity bytes; the rest is dropped), then a
// pad byte when the file position is odd. The offset after it, at most length.
int32_t ReadLwobString(const uint8_t* data, int32_t length, int32_t offset, int32_t start, char* out,
                       int32_t capacity);
// The values of a SURF chunk; sub-chunks never reach past the chunk.
void ReadLwobSurface(const uint8_t* data, int32_t length, int32_t start, float factor, LwobSurface* out);
// "(NONE)" gives an empty name; a "(SEQUENCE)" ending is cut with the blanks before it.
void CleanTextureImageName(char* name);
// A standard material from the values, or an equal one of the document (the new
// one is destroyed then); null without memory. A new material is inserted first.
Material* MakeLwobMaterial(Document* document, const LwobSurface& surface, int32_t textures);
// Material, smoothing, normals and texture placement of one part.
void ApplyLwobSurfaceToPart(SceneObject* part, const LwobSurface& surface, Material* material, int32_t alignNormals);
// Smoothing angle in degrees: SMAN rounded up to a multiple of 0.005, within 0.1..179.5.
float LwobSmoothingDegrees(float radians);

}  // namespace vorlan
