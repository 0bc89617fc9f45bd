/*
 * Streams a tag's element array as a flat run of floats with no count in front, so the array must
 * already have its final size when Read is called.
 */
#include "scene/tags/real_array_tag.h"

#include "scene/files/data_stream.h"

namespace vorlan {

void RealArrayTag::Write(DataStream* stream, RemapTable*) {
  const auto* reals = static_cast<const float*>(data_);
  const int64_t total = reals ? int64_t(count_) * (GetElementSize() / 4) : 0;
  for (int64_t i = 0; i < total; ++i) stream->WriteReal(reals[i]);
}

int32_t RealArrayTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  auto* reals = static_cast<float*>(data_);
  // An element of three reals takes 12 bytes, so 10 elements give 10 * (12 / 4) = 30 reals.
  const int64_t total = reals ? int64_t(count_) * (GetElementSize() / 4) : 0;
  for (int64_t i = 0; i < total && !stream->GetError(); ++i) stream->ReadReal(&reals[i]);
  return 1;
}

int32_t PointFollowingTag::FollowResize(int32_t newCount, int32_t oldCount, const int32_t* table) {
  return Resize(newCount, oldCount, table);
}

}  // namespace vorlan
