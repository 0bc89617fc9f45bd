#pragma once
// The lights of a frame as render records: one RenderLight per light that
// illuminates or shows visible light, one LensLight per light with lens effects,
// with its flare elements and beam glows. All live in the frame pool, cleared,
// so the fields the later preparation adds start at zero.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class LightData;
class ShadowMap;
struct TextureLayer;

enum : uint8_t {
  VISIBLE_LIGHT_NONE = 0,
  VISIBLE_LIGHT_XYZ_DECREASING = 1,
  VISIBLE_LIGHT_XY_DECREASING = 2,
  VISIBLE_LIGHT_Z_DECREASING = 3,
  VISIBLE_LIGHT_CONSTANT = 4,
  // Set by the light preparation: XYZ decreasing with equal radii.
  VISIBLE_LIGHT_SPHERE = 5,
};

struct RenderLight {
  // Filled by the light conversion.
  Vector colour;  // colour x strength when the light illuminates, else zero
  float distance;
  float angle;   // cone angle, radians
  float radius;  // of a parallel light
  float bias;    // shadow-map bias
  uint8_t parallel;
  uint8_t spot;
  uint8_t softLight;
  uint8_t decrease;
  uint8_t shadowType;  // 0 none, 1 soft (shadow map), 2 hard
  uint8_t mapSize;     // shadow-map size index: 128, 256, 512, 768
  uint8_t sceneLight;  // 0 for the environment's sun
  // Orthonormal axes; the third is the light's direction.
  Matrix matrix;
  TextureLayer* layers;
  int32_t layerCount;
  Vector visibleColour;  // colour x strength x brightness when it shows visible light
  Vector visibleRadii;
  float rate;
  float dust;
  float sampleDistance;
  // VISIBLE_LIGHT_*; the light preparation sets NONE where a radius the decay
  // divides by is 0, negative or not finite, and such a light shows nothing.
  uint8_t visibleMode;
  uint8_t volumetric;

  // Derived by the light preparation and the shadow-map pass; zero until then.
  float coneValue;  // radius^2 of a parallel light, -cos(angle / 2) of a spot
  Matrix inverseMatrix;
  // Samples the visible light can reach, inclusive; 2147483647 in all four when none.
  int32_t sampleX1, sampleY1, sampleX2, sampleY2;
  double tanHalfAngleSquared;
  // Makes the decay profile over the volume integrate to 1.
  double decayNormalisation;
  double inverseRadiusXSquared, inverseRadiusYSquared, inverseRadiusZSquared;
  double meanRadius;
  // A spot light's map in the first slot, a point light's cube faces in all six.
  ShadowMap* shadowMaps[6];
};

// One flare element: a reflex, a glow disc or the ring.
struct LensElement {
  Vector colour;  // times the reflex or glow strength
  int32_t kind;   // sprite shape of the lens pass
  float position;  // along the line from the light through the picture centre; 0 at the light
  float size;
  float ratio;  // height to width
};

namespace render {

// One beam glow of a lens light; apart from the light's own glow disc record.
struct LensGlow {
  Vector colour;  // times the glow strength
  float size;
  float ratio;  // times the glow ratio
  float gap;
  float width;     // of a beam
  float rotation;  // radians
  uint8_t randomAngles;
  uint8_t randomLengths;
  uint8_t tapered;
  int32_t beamCount;
  int32_t groups;
};

}  // namespace render

struct LensLight {
  // Filled by the light conversion.
  Vector colour;  // colour x strength with "Use Light Parameters", else white
  float distance;
  float angle;
  float radius;
  uint8_t parallel;
  uint8_t spot;
  uint8_t softLight;
  uint8_t decrease;
  uint8_t useLightParameters;
  uint8_t fadeBehindObjects;
  uint8_t fadeApproaching;
  uint8_t fadeNearBorder;
  Matrix matrix;
  LensElement* elements;
  render::LensGlow* glows;
  int32_t elementCount;
  int32_t glowCount;

  // Projected place, visible pixels and screen rectangle: filled by the light
  // preparation for the lens pass; zero until then.
  Vector screen;    // sample x, y and depth; camera space when behind the camera
  float glowArea;   // samples of the glow box; 0 behind the camera
  float coneValue;  // as the RenderLight's
  // The glow box within the picture, inclusive; left alone when it lies outside.
  int32_t glowX1, glowY1, glowX2, glowY2;
};

// Sets the element and glow counts of the light's lens effects.
int32_t CountLensElements(const LightData* data, LensLight* lens);
// Fills exactly the counted elements and glows into the arrays of the record.
int32_t FillLensElements(const LightData* data, LensLight* lens);
// The sprite of a reflex lens type: 1..13 stand for themselves, anything else is 0.
int32_t ReflexSpriteKind(int32_t lensType);
// Unit axes with the third kept in its direction; degenerate axes become the
// identity's. The offset stays.
void OrthonormalizeAxes(Matrix* m);

}  // namespace vorlan
