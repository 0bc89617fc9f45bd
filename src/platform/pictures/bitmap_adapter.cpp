/*
 * Gives access to a Bitmap by single pixels and by whole rows, whether Init created it or Attach
 * lent it. Pixels go through the bitmap's own calls. Rows use stored memory directly when
 * TrueColorRow and, where alpha matters, AlphaRow yield a pointer, and otherwise fall back to
 * GetPixel and SetPixel. owned decides who deletes the bitmap; channel is the alpha channel's
 * number, 0 for none.
 */
#include "platform/pictures/bitmap_adapter.h"

#include <cstring>
#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/bitmaps/render_image.h"

namespace vorlan {

namespace {
// Samples beyond colour carry alpha.
constexpr int32_t kColorSamples = 3;
constexpr int32_t kAlphaChannel = 1;
}  // namespace

BitmapAdapter::~BitmapAdapter() { Free(); }

// Reuses a bitmap that is already there and leaves its ownership as it was; one created here
// becomes owned. 1 sample gives depth 8 and 3 give 24; 4 also give 24, with alpha in a separate
// channel.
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

// Deletes the bitmap only when it is owned. The fields are cleared, so a second call does nothing.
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

// The four outputs must not be null. All are 0 outside the picture, and alpha is also 0 without a
// channel.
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

// Rows are stored bottom up: with height 100, y 0 is stored row 99. The 64-bit product keeps large
// pictures from overflowing. Callers check bitmap and y first.
uint8_t* BitmapAdapter::TrueColorRow(int32_t y) const {
  if (!bitmap->pixels || !bitmap->writer || bitmap->writer->Depth() != 24) return nullptr;
  return bitmap->pixels + int64_t(bitmap->height - 1 - y) * bitmap->rowBytes;
}

// Alpha rows run top down, unlike the colour rows. Channel numbers start at 1, so channel 1 is
// channels[0]; a plane of another size or sample width gives null.
uint8_t* BitmapAdapter::AlphaRow(int32_t y) const {
  if (channel < 1 || channel > kChannelPlaces) return nullptr;
  const RenderImage* image = bitmap->channels[channel - 1].picture;
  if (!image || !image->pixels || image->bytesPerPixel != 1 || image->width != bitmap->width ||
      image->height != bitmap->height) {
    return nullptr;
  }
  return image->pixels + int64_t(y) * image->rowBytes;
}

void BitmapAdapter::GetRow(int32_t y, uint8_t* out, int32_t bytes, bool bgr) {
  const int32_t width = bitmap ? bitmap->width : 0;
  if (!bitmap || y < 0 || y >= bitmap->height) {
    std::memset(out, 0, size_t(width) * size_t(bytes));
    return;
  }
  const uint8_t* stored = TrueColorRow(y);
  const uint8_t* alpha = bytes == 4 ? AlphaRow(y) : nullptr;
  if (!stored || (bytes == 4 && channel && !alpha)) {
    for (int32_t x = 0; x < width; ++x) {
      int32_t rgba[4];
      GetPixel(x, y, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
      uint8_t* p = out + int64_t(x) * bytes;
      if (bytes == 1) {
        p[0] = uint8_t(rgba[0]);
        continue;
      }
      p[0] = uint8_t(rgba[bgr ? 2 : 0]), p[1] = uint8_t(rgba[1]), p[2] = uint8_t(rgba[bgr ? 0 : 2]);
      if (bytes == 4) p[3] = uint8_t(rgba[3]);
    }
    return;
  }
  if (bytes == 3 && bgr) {
    std::memcpy(out, stored, size_t(width) * 3);
    return;
  }
  for (int32_t x = 0; x < width; ++x, stored += 3, out += bytes) {
    if (bytes == 1) {
      // Stored order is blue, green, red, so a one-byte row gets red, as in the pixel path.
      out[0] = stored[2];
      continue;
    }
    out[0] = stored[bgr ? 0 : 2], out[1] = stored[1], out[2] = stored[bgr ? 2 : 0];
    if (bytes == 4) out[3] = alpha ? alpha[x] : 0;
  }
}

void BitmapAdapter::SetRow(int32_t y, const uint8_t* in, int32_t bytes, bool bgr) {
  const int32_t width = bitmap ? bitmap->width : 0;
  if (!bitmap || y < 0 || y >= bitmap->height) return;
  uint8_t* stored = TrueColorRow(y);
  // Fetched for 3-byte input as well, because writing a row without alpha sets the channel to 0.
  uint8_t* alpha = channel ? AlphaRow(y) : nullptr;
  if (!stored || (channel && !alpha)) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = in + int64_t(x) * bytes;
      SetPixel(x, y, p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2], bytes == 4 ? p[3] : 0);
    }
    return;
  }
  if (bytes == 3 && bgr) {
    std::memcpy(stored, in, size_t(width) * 3);
  } else {
    for (int32_t x = 0; x < width; ++x, stored += 3, in += bytes) {
      stored[0] = in[bgr ? 0 : 2], stored[1] = in[1], stored[2] = in[bgr ? 2 : 0];
      if (alpha) alpha[x] = bytes == 4 ? in[3] : 0;
    }
    return;
  }
  // Reached only after the straight copy, which has not touched the alpha row.
  if (alpha) std::memset(alpha, 0, size_t(width));
}

int32_t BitmapAdapter::Reserved1(int32_t) { return 0; }
int32_t BitmapAdapter::Reserved2(int32_t) { return 0; }

// Attaching the bitmap already held keeps it alive but gives up ownership, so deleting it then
// falls to the caller.
void BitmapAdapter::Attach(Bitmap* target) {
  if (owned && target != bitmap) delete bitmap;
  bitmap = target;
  owned = 0;
  channel = target ? target->FirstChannel() : 0;
}

Bitmap* BitmapAdapter::GetBitmap() { return bitmap; }
// Nonzero makes Free and the destructor delete the bitmap, which must then have come from new.
void BitmapAdapter::SetOwned(int32_t value) { owned = value; }
int32_t BitmapAdapter::IsOwned() { return owned; }

}  // namespace vorlan
