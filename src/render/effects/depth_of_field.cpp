// Depth of field: each pixel is blurred over a window whose size follows its
// depth byte, from seven picture rows kept around the current one.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "render/effects/post_effects.h"
#include "render/render_progress.h"

namespace vorlan {
namespace {

constexpr int32_t kDepthOfFieldText = 6077;
constexpr int32_t kRingRows = 7;
constexpr int32_t kCentre = 3;
// The largest blur radius in pixels, both ways.
constexpr double kMaxRadius = 3.0;
// Of the film width in pixels: the radius of a fully blurred pixel.
constexpr double kRadiusPerFilmPixel = 0.00625;

class DepthRing {
 public:
  explicit DepthRing(PostEffectRecord* record) : r_(*record), width_(record->Width()) {}

  void Start() {
    for (int32_t j = 0; j <= kCentre; ++j) Load(j, r_.firstRow);
    for (int32_t j = kCentre + 1; j < kRingRows; ++j) Load(j, Clamped(r_.firstRow + (j - kCentre) * r_.rowStep));
  }

  // After row y: the oldest slot takes the row four steps further.
  void Advance(int32_t y) {
    Load(0, Clamped(y + 4 * r_.rowStep));
    head_ = (head_ + 1) % kRingRows;
  }

  // Ring row j (3 is the current row) at region column c, clamped into the region.
  const uint8_t* Pixel(int32_t j, int32_t c) const {
    return Row(j) + 3 * int64_t(std::clamp(c, 0, width_ - 1));
  }

 private:
  int32_t Clamped(int32_t row) const { return std::min(row, r_.lastRow); }
  uint8_t* Row(int32_t j) const { return r_.rows + int64_t((head_ + j) % kRingRows) * width_ * 3; }

  void Load(int32_t j, int32_t row) {
    uint8_t* out = Row(j);
    for (int32_t i = 0; i < width_; ++i) {
      int16_t red = 0, green = 0, blue = 0;
      r_.picture->GetRgb(r_.x1 + i + r_.paneLeft, row + r_.paneTop, &red, &green, &blue);
      out[3 * i] = uint8_t(red);
      out[3 * i + 1] = uint8_t(green);
      out[3 * i + 2] = uint8_t(blue);
    }
  }

  PostEffectRecord& r_;
  int32_t width_;
  int32_t head_ = 0;
};

void BlurPixel(PostEffectRecord& r, const DepthRing& ring, int32_t x, int32_t y, double w) {
  uint8_t depth = 0;
  r.picture->GetChannelPixel(r.depthChannel, x, y, &depth);
  const double l = depth / 255.99;
  double radius = l * (2.0 - l) * w;
  if (!(radius > 0.0)) return;
  double rv = r.aspect * radius;
  radius = std::min(radius, kMaxRadius);
  rv = std::min(rv, kMaxRadius);
  const int32_t x0 = int32_t(x - radius), xe = int32_t(x + radius);
  const int32_t j0 = int32_t(kCentre - rv), je = int32_t(kCentre + rv);
  const double fx = radius - std::floor(radius), fy = rv - std::floor(rv);
  const double area = double(std::abs(x0 - x)) * std::abs(j0 - kCentre);
  double sum[3] = {}, weights = 0.0;
  for (int32_t j = j0; j <= je; ++j) {
    const bool edgeRow = j == j0 || j == je;
    for (int32_t c = x0; c <= xe; ++c) {
      double weight = area - double(std::abs(c - x)) * std::abs(j - kCentre);
      const bool edgeColumn = c == x0 || c == xe;
      if (edgeColumn) weight *= edgeRow ? fx * fy : fx;
      else if (edgeRow) weight *= fy;
      const uint8_t* pixel = ring.Pixel(j, c - r.x1);
      for (int32_t k = 0; k < 3; ++k) sum[k] += weight * pixel[k];
      weights += weight;
    }
  }
  if (!(weights > 0.0)) return;
  r.picture->SetPixel(x + r.paneLeft, y + r.paneTop, int32_t(sum[0] / weights), int32_t(sum[1] / weights),
                      int32_t(sum[2] / weights));
}

}  // namespace

void RenderDepthOfField(PostEffectRecord* record) {
  if (record->progress) record->progress->SetStatus(kDepthOfFieldText, nullptr);
  if (record->Width() <= 0 || record->lastRow < record->firstRow) return;
  const double w = record->filmWidth * kRadiusPerFilmPixel;
  DepthRing ring(record);
  ring.Start();
  const double total = std::max(record->lastRow, 1);
  for (int32_t y = record->firstRow; y <= record->lastRow; y += record->rowStep) {
    if (record->Stopped()) break;
    for (int32_t x = record->x1; x <= record->x2; ++x) BlurPixel(*record, ring, x, y, w);
    ring.Advance(y);
    if (record->progress) record->progress->SetPercent(y / total);
  }
}

}  // namespace vorlan
