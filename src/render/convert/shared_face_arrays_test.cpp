#include "render/convert/shared_face_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorlan {
namespace {
namespace shared_face_arrays_test {

// 1,000 words: the key reads 16 of them, so word 1 and word 500 are not read.
std::vector<int32_t> Faces(int32_t changedWord = -1, int32_t value = 0) {
  std::vector<int32_t> faces(2000);
  for (size_t i = 0; i < faces.size(); ++i) faces[i] = int32_t(i % 97);
  if (changedWord >= 0) faces[size_t(2 * changedWord)] = value;
  return faces;
}

int64_t Bytes(const std::vector<int32_t>& faces) { return int64_t(faces.size() * sizeof(int32_t)); }

TEST(SharedFaceArrays, EqualBytesShareTheFirstArrayAndBytesTheKeySkipsStillTellArraysApart) {
  SharedFaceArrays shared;
  const std::vector<int32_t> first = Faces(), copy = Faces(), changed = Faces(500, -1), changedCopy = Faces(500, -1),
                             early = Faces(1, -1);
  EXPECT_EQ(shared.Share(first.data(), Bytes(first)), first.data());
  EXPECT_EQ(shared.Share(copy.data(), Bytes(copy)), first.data());
  EXPECT_EQ(shared.Share(changed.data(), Bytes(changed)), changed.data());
  EXPECT_EQ(shared.Share(changedCopy.data(), Bytes(changedCopy)), changed.data());
  EXPECT_EQ(shared.Share(early.data(), Bytes(early)), early.data());
  // The same array met again is its own match.
  EXPECT_EQ(shared.Share(first.data(), Bytes(first)), first.data());
  // A shorter array with the same leading bytes is another array.
  EXPECT_EQ(shared.Share(copy.data(), Bytes(copy) - 8), copy.data());
  // Small arrays are answered as given.
  EXPECT_EQ(shared.Share(copy.data(), 256), copy.data());
  shared.Clear();
  EXPECT_EQ(shared.Share(copy.data(), Bytes(copy)), copy.data());
}

TEST(SharedFaceArrays, ArraysThatOnlyTheComparisonTellsApartAreKeptUpToAFewPerKey) {
  SharedFaceArrays shared;
  std::vector<std::vector<int32_t>> arrays;
  for (int32_t k = 0; k < 12; ++k) arrays.push_back(Faces(500, -1 - k));
  for (const auto& a : arrays) EXPECT_EQ(shared.Share(a.data(), Bytes(a)), a.data());
  // Copies of the first four find them; later ones were not kept, so their
  // copies stay their own (still right, only not shared).
  for (int32_t k = 0; k < 12; ++k) {
    const std::vector<int32_t> copy = Faces(500, -1 - k);
    EXPECT_EQ(shared.Share(copy.data(), Bytes(copy)), k < 4 ? arrays[size_t(k)].data() : copy.data()) << k;
  }
}

}  // namespace shared_face_arrays_test
}  // namespace
}  // namespace vorlan
