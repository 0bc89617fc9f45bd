/*
 * Gives the tag system the type, element size and stored share of three spline tags and streams
 * the coefficient reals, with count_ already set before Read because no count goes into the stream
 * here.
 */
#include "geometry/spline/spline_tags.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

constexpr int32_t kCoefficientElementSize = 12;
constexpr int32_t kLengthElementSize = 12;

}  // namespace

TagInfo* SplineCoefficientTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 0, 0, 0};
  return info;
}

int32_t SplineCoefficientTag::GetType() {
  return TAG_SPLINE_COEFFICIENT;
}

int32_t SplineCoefficientTag::GetElementSize() {
  return kCoefficientElementSize;
}

int32_t SplineCoefficientTag::GetStoredElementBytes() const {
  return 4;
}

void SplineCoefficientTag::Write(DataStream* stream, RemapTable*) {
  const float* reals = static_cast<const float*>(data_);
  // With count_ = 4 the tag holds 12 reals and writes 4, which agrees with the 4 stored bytes per
  // element; null data writes nothing.
  for (int32_t i = 0; reals && i < count_; ++i) stream->WriteReal(reals[i]);
}

int32_t SplineCoefficientTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  float* reals = static_cast<float*>(data_);
  // Stops at the first stream error but still returns 1, so a failed read shows only in the
  // stream's error state.
  for (int32_t i = 0; reals && i < count_ && !stream->GetError(); ++i) stream->ReadReal(&reals[i]);
  return 1;
}

TagInfo* SplineLengthTag::GetInfo(TagInfo* info) {
  *info = TagInfo{0, 0, 0, 0};
  return info;
}

int32_t SplineLengthTag::GetType() {
  return TAG_SPLINE_LENGTH;
}

int32_t SplineLengthTag::GetElementSize() {
  return kLengthElementSize;
}

int32_t SplineLengthTag::GetStoredElementBytes() const {
  return 0;
}

int32_t SplineLengthTag::Read(DataStream*, int32_t, RemapTable*) {
  return 1;
}

TagInfo* SplineActiveElementTag::GetInfo(TagInfo* info) {
  *info = TagInfo{0, 0, 0, 0};
  return info;
}

int32_t SplineActiveElementTag::GetType() {
  return TAG_SPLINE_ACTIVE_ELEMENT;
}

void* SplineActiveElementTag::GetData() {
  return &data;
}

}  // namespace vorlan
