#include "platform/pictures/bitmap_adapter.h"

#include <new>

#include "platform/bitmaps/bitmap.h"

namespace vorlan {

namespace {
// Samples beyond colour carry alpha.
constexpr int32_t kColorSamples = 3;
constexpr int32_t kAlphaChannel = 1;
}  // namespace

BitmapAdapter::~BitmapAdapter() { Free(); }

int32_t BitmapAdapter::Init(int32_t width, int32_t height, int32_t samples) {
  if (!bitmap) {
    bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return 0;
    owned = 1;
  }
  const int32_t depth = samples > kColorSamples ? 24 : 8 * samples;
  if (bitmap->Init(width, height, depth) != 1) return 0;
  if (samples > kColorSamples) bitmap->AddChannel(kAlphaChannel);
  channel = bitmap->FirstChannel();
  return 1;
}

void BitmapAdapter::Free() {
  if (owned) delete bitmap;
  bitmap = nullptr;
  owned = 0;
  channel = 0;
}

int32_t BitmapAdapter::GetInfo(int32_t* width, int32_t* height, int32_t* depth, int32_t* hasAlpha,
                               int32_t* isBitmap) {
  if (!bitmap) return 0;
  if (width) *width = bitmap->width;
  if (height) *height = bitmap->height;
  if (depth) *depth = bitmap->depth;
  if (hasAlpha) *hasAlpha = channel != 0;
  if (isBitmap) *isBitmap = 1;
  return 1;
}

void BitmapAdapter::GetPixel(int32_t x, int32_t y, int32_t* r, int32_t* g, int32_t* b,
                             int32_t* alpha) {
  *r = *g = *b = *alpha = 0;
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return;
  int16_t red = 0, green = 0, blue = 0;
  bitmap->GetRgb(x, y, &red, &green, &blue);
  *r = red, *g = green, *b = blue;
  if (channel) {
    uint8_t value = 0;
    bitmap->GetChannelPixel(channel, x, y, &value);
    *alpha = value;
  }
}

void BitmapAdapter::SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t alpha) {
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return;
  bitmap->SetPixel(x, y, r, g, b);
  if (channel) bitmap->SetChannelPixel(channel, x, y, alpha);
}

int32_t BitmapAdapter::Reserved1(int32_t) { return 0; }
int32_t BitmapAdapter::Reserved2(int32_t) { return 0; }

void BitmapAdapter::Attach(Bitmap* target) {
  if (owned && target != bitmap) delete bitmap;
  bitmap = target;
  owned = 0;
  channel = target ? target->FirstChannel() : 0;
}

Bitmap* BitmapAdapter::GetBitmap() { return bitmap; }
void BitmapAdapter::SetOwned(int32_t value) { owned = value; }
int32_t BitmapAdapter::IsOwned() { return owned; }

}  // namespace vorlan
