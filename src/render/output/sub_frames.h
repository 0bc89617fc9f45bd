#pragma once
// The pieces of the frame loop that motion blur and fields need: the matrices
// of the previous frame, a fresh document copy for every sub-frame, the shifted
// sample grid of each sub-frame, and the sums the sub-frames are blended in.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class Bitmap;
class DialogWindow;
class Document;
class SceneObject;
class Time;

// The previous-frame matrix (renderMatrix) of the sibling list and all their
// children: parent x local, and for cameras rotations and positions only with
// their true global position. Children get the stored matrix as parent.
void StoreMotionMatrices(SceneObject* first, const Matrix& parent);
// Frees the generated or deformed copy of every object of the tree.
void FreeObjectCaches(SceneObject* first);
// FreeObjectCaches on the source, then Document::CopyTo: 1, or 0 without memory.
int32_t CopyDocumentForSubFrame(Document* source, Document* destination);

// Sub-frames of a scene motion blur setting (1 to 4): 5, 9, 16, 25; else 1.
int32_t SubFrameCount(int32_t sceneMotionBlur);
// The offset of the sample grid for sub-frame index of count.
void GetSubPixelOffset(int32_t count, int32_t index, float* x, float* y);
// t + (index / count) x span x (1 / rate) with span the strength in whole
// hundredths, plus 1 / rate for the second field pass; exact.
Time SubFrameTime(const Time& t, int32_t index, int32_t count, float strength, int32_t rate,
                  int32_t pass);

// Per pixel unsigned 16-bit sums of red, green, blue, then alpha and depth
// when the render keeps those channels. 25 sub-frames x weight 9 x 255 is the
// largest sum and still fits.
class AccumulationPicture {
 public:
  AccumulationPicture() = default;
  ~AccumulationPicture() { Free(); }
  AccumulationPicture(const AccumulationPicture&) = delete;
  AccumulationPicture& operator=(const AccumulationPicture&) = delete;

  // 1, or 0 without memory or for a size that is not positive.
  int32_t Init(int32_t width, int32_t height, bool alpha, bool depth);
  void Free();
  // All sums 0.
  void Clear();
  uint16_t* Pixel(int32_t x, int32_t y) {
    return sums_ + (int64_t(y) * width_ + x) * int64_t(values_);
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  uint16_t* sums_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t values_ = 0;
};

// Adds the port's pixels with the weights 4 for the upper-left neighbour, 2 for
// the upper and the left one and 1 for the pixel itself; a field (1 odd lines,
// 2 even lines) adds only its own lines, and only the left neighbour and the pixel.
void AccumulateSubFrame(Bitmap* port, AccumulationPicture* sums, int32_t alphaChannel,
                        int32_t depthChannel, int32_t field, int32_t width, int32_t height);
// The port becomes the sums divided by count x 9 (x 3 with fields); the window redraws.
void ResolveAccumulation(DialogWindow* window, Bitmap* port, AccumulationPicture* sums,
                         int32_t alphaChannel, int32_t depthChannel, int32_t count, int32_t field,
                         int32_t width, int32_t height);

}  // namespace vorlan
