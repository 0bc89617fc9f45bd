/*
 * Blends several renders, each with its own time and sample offset, into one picture. A
 * sub-frame's index and the count pick its time and its grid offset, and its document copy is
 * taken from a source whose object caches are freed first. Its rendered port is added to an
 * AccumulationPicture, which must be initialised and cleared before the first sub-frame. The sums
 * carry no record of their weights, so the resolve step must get the same channels as the
 * accumulation, the number of sub-frames added and the matching kind of field.
 */
#include "render/output/sub_frames.h"

#include <algorithm>
#include <cmath>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/memory.h"
#include "render/convert/camera_frame.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/time.h"

namespace vorlan {

namespace {

constexpr int32_t kAccumulationTag = 87776736;
constexpr int32_t kSubFrameCounts[5] = {1, 5, 9, 16, 25};

// Sample grid offsets for up to five and up to nine sub-frames.
constexpr float kFiveX[5] = {0.33f, 0.0f, 0.0f, 0.66f, 0.66f};
constexpr float kFiveY[5] = {0.33f, 0.0f, 0.66f, 0.0f, 0.66f};
constexpr float kNineX[9] = {0.0f, 0.2f, 0.6f, 0.8f, 0.0f, 0.2f, 0.6f, 0.8f, 0.4f};
constexpr float kNineY[9] = {0.0f, 0.2f, 0.6f, 0.8f, 0.8f, 0.6f, 0.2f, 0.0f, 0.4f};

// A camera's rotation and its position come from different sources: the product supplies the axes,
// then its offset is overwritten with the one from the global matrix. The parent argument plays no
// part for a camera.
Matrix MotionMatrixOf(SceneObject* object, const Matrix& parent) {
  Matrix m;
  if (object->GetType() == OBJECT_CAMERA) {
    MatrixMul(m, CameraParentFrame(object), RotationWithPosition(object));
    Matrix global;
    object->GetGlobalMatrix(global);
    m.offset = global.offset;
    return m;
  }
  Matrix local;
  return MatrixMul(m, parent, object->GetLocalMatrix(local));
}

// Adds the weighted port pixel (and channel values) at (x, y) to the sums.
void AddTap(Bitmap* port, uint16_t* sum, int32_t x, int32_t y, int32_t weight,
            int32_t alphaChannel, int32_t depthChannel) {
  int16_t r = 0, g = 0, b = 0;
  port->GetRgb(x, y, &r, &g, &b);
  sum[0] = uint16_t(sum[0] + weight * r);
  sum[1] = uint16_t(sum[1] + weight * g);
  sum[2] = uint16_t(sum[2] + weight * b);
  // Slots after blue are packed: with alpha off, depth lands in slot 3, not 4. Init must have been
  // told of the same channels, or this writes into the next pixel's sums.
  int32_t at = 3;
  for (int32_t channel : {alphaChannel, depthChannel}) {
    if (channel <= 0) continue;
    uint8_t value = 0;
    port->GetChannelPixel(channel, x, y, &value);
    sum[at] = uint16_t(sum[at] + weight * value);
    ++at;
  }
}

bool InField(int32_t y, int32_t field) {
  return field == 0 || (field == 1 && (y & 1)) || (field == 2 && !(y & 1));
}

}  // namespace

void StoreMotionMatrices(SceneObject* first, const Matrix& parent) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    // Stored before the descent, because the recursion hands this very field to the children as
    // their parent matrix.
    object->renderMatrix = MotionMatrixOf(object, parent);
    StoreMotionMatrices(object->GetDown(), object->renderMatrix);
  }
}

void FreeObjectCaches(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    object->FreeCache();
    FreeObjectCaches(object->GetDown());
  }
}

int32_t CopyDocumentForSubFrame(Document* source, Document* destination) {
  FreeObjectCaches(source->GetFirstObject());
  return source->CopyTo(destination);
}

int32_t SubFrameCount(int32_t sceneMotionBlur) {
  return sceneMotionBlur >= 1 && sceneMotionBlur <= 4 ? kSubFrameCounts[sceneMotionBlur] : 1;
}

void GetSubPixelOffset(int32_t count, int32_t index, float* x, float* y) {
  if (count <= 5) {
    index = std::clamp(index, 0, 4);
    *x = kFiveX[index];
    *y = kFiveY[index];
  } else if (count <= 9) {
    index = std::clamp(index, 0, 8);
    *x = kNineX[index];
    *y = kNineY[index];
  } else {
    // Larger counts form a square grid with the row in x and the column in y. For count 16 and
    // index 6, g is 4, so x is 1/4 and y is 2/4, and the shift below makes them 0.55 and 0.35. The
    // index is not clamped here as it is above.
    const int32_t g = int32_t(std::sqrt(double(count)));
    *x = float(index / g) / float(g);
    *y = float(index % g) / float(g);
  }
  *x += 0.3f;
  *y -= 0.15f;
}

Time SubFrameTime(const Time& t, int32_t index, int32_t count, float strength, int32_t rate,
                  int32_t pass) {
  Time part;
  Time span;
  Time step;
  // With index 2 of 5, strength 0.5 and rate 25 the offset is 2/5 x 50/100 x 1/25 = 1/125 second;
  // pass 1 makes it 6/125.
  part.Set(index, count);
  span.Set(std::floor(double(strength) * 100.0), 100);
  step.Set(1, rate);
  Time offset;
  Time::Mul(offset, part, span);
  Time::Mul(offset, offset, step);
  if (pass == 1) Time::Add(offset, offset, step);
  Time out;
  return Time::Add(out, t, offset);
}

int32_t AccumulationPicture::Init(int32_t width, int32_t height, bool alpha, bool depth) {
  Free();
  const int32_t values = 3 + (alpha ? 1 : 0) + (depth ? 1 : 0);
  // Computed in 64 bits so that a size too large for the allocator's 32-bit argument is refused
  // rather than cut short by the cast below.
  const int64_t bytes = int64_t(width) * height * values * int64_t(sizeof(uint16_t));
  if (width <= 0 || height <= 0 || bytes > INT32_MAX) return 0;
  sums_ = static_cast<uint16_t*>(MemAllocRaw(int32_t(bytes), kAccumulationTag));
  if (!sums_) return 0;
  width_ = width;
  height_ = height;
  values_ = values;
  return 1;
}

void AccumulationPicture::Free() {
  if (sums_) MemFree(sums_);
  sums_ = nullptr;
  width_ = height_ = values_ = 0;
}

void AccumulationPicture::Clear() {
  // After Free the sizes are 0, so the range is empty and nothing is written.
  std::fill(sums_, sums_ + int64_t(width_) * height_ * values_, uint16_t(0));
}

void AccumulateSubFrame(Bitmap* port, AccumulationPicture* sums, int32_t alphaChannel,
                        int32_t depthChannel, int32_t field, int32_t width, int32_t height) {
  if (!port || !sums) return;
  width = std::min(width, sums->Width());
  height = std::min(height, sums->Height());
  for (int32_t y = 0; y < height; ++y) {
    if (!InField(y, field)) continue;
    // At the border the missing neighbour is replaced by the pixel itself, which keeps the total
    // weight the same everywhere: at (0, 0) all four taps read that pixel, with 4 + 2 + 2 + 1 = 9.
    const int32_t ym = std::max(y - 1, 0);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t xm = std::max(x - 1, 0);
      uint16_t* sum = sums->Pixel(x, y);
      if (field == 0) {
        AddTap(port, sum, xm, ym, 4, alphaChannel, depthChannel);
        AddTap(port, sum, x, ym, 2, alphaChannel, depthChannel);
      }
      AddTap(port, sum, xm, y, 2, alphaChannel, depthChannel);
      AddTap(port, sum, x, y, 1, alphaChannel, depthChannel);
    }
  }
}

void ResolveAccumulation(DialogWindow* window, Bitmap* port, AccumulationPicture* sums,
                         int32_t alphaChannel, int32_t depthChannel, int32_t count, int32_t field,
                         int32_t width, int32_t height) {
  if (!port || !sums) return;
  // Five white sub-frames without fields sum to 5 x 9 x 255 = 11475, and 11475 / 45 gives 255
  // again. All lines are resolved, so with fields both line sets must have been accumulated
  // before. The lower limit of 1 prevents a division by zero.
  const int32_t d = std::max(count, 1) * (field != 0 ? 3 : 9);
  width = std::min(width, sums->Width());
  height = std::min(height, sums->Height());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t* sum = sums->Pixel(x, y);
      port->SetPixel(x, y, sum[0] / d, sum[1] / d, sum[2] / d);
      int32_t at = 3;
      for (int32_t channel : {alphaChannel, depthChannel}) {
        if (channel <= 0) continue;
        port->SetChannelPixel(channel, x, y, sum[at] / d);
        ++at;
      }
    }
  }
  if (window) SendRedraw(window);
}

}  // namespace vorlan
