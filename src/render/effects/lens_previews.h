#pragma once
// The light dialog's lens previews, drawn without a scene into a square of the
// bitmap's smaller side at its top-left corner: the whole flare of a light, or
// one reflex or one beam glow filling 80 % of the square.
#include <cstdint>

namespace vorlan {

class Bitmap;
class LightData;
class Thread;
struct LensBeam;
struct LensReflex;

// With flag 0 and "Use Light Parameters" the flare takes the light's colour x
// strength. 1 drawn (also with nothing to draw or too little memory before
// drawing), 0 when a beam table cannot be allocated.
int32_t RenderFlarePreview(Thread* thread, Bitmap* picture, int32_t flag, const LightData* data);
// One of reflex and beam is given. 1 drawn, 0 when the beam table cannot be allocated.
int32_t RenderLensPreview(Thread* thread, Bitmap* picture, const LensReflex* reflex, const LensBeam* beam);

}  // namespace vorlan
