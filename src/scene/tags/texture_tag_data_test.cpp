/*
 * Checks a texture placement record from three sides: matrices set and read back, ranges clamped
 * by projection, and the stored form written and read again. Most cases build a record, pass it
 * through bytes in memory and compare the result, either within a tolerance or bit for bit. The
 * materials are addresses of plain ints, which serve only as keys and values of the remap tables
 * and must not be dereferenced.
 */
#include "scene/tags/texture_tag_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/math/rotation.h"
#include "scene/files/data_stream.h"
#include "scene/remap_table.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace texture_tag_data_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

// The tolerance is absolute, so it suits components of moderate size; a float near 500 already has
// steps of about 3e-5.
void ExpectVector(const Vector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

void ExpectMatrix(const Matrix& a, const Matrix& b) {
  for (auto part : {&Matrix::offset, &Matrix::v1, &Matrix::v2, &Matrix::v3}) {
    ExpectVector(a.*part, (b.*part).x, (b.*part).y, (b.*part).z);
  }
}

TEST(TextureTagDataTest, MatrixRoundTrips) {
  TextureTagData d;
  Matrix m;
  d.GetMatrix(m);
  ExpectMatrix(m, Matrix(Vector(), Vector(100, 0, 0), Vector(0, 100, 0), Vector(0, 0, 100)));

  // The axis lengths 2, 3 and 4 become the size, leaving unit axes, so the angles come out as
  // zero.
  const Matrix scaled(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 3, 0), Vector(0, 0, 4));
  d.SetMatrix(scaled);
  ExpectVector(d.position, 1, 2, 3);
  ExpectVector(d.size, 2, 3, 4);
  ExpectVector(d.angles, 0, 0, 0);
  ExpectMatrix(d.GetMatrix(m), scaled);

  // A turned and sheared frame comes back as given.
  Matrix turned;
  HpbToMatrix(turned, 0.5f, -0.3f, 0.2f);
  // Leaning the second axis towards x means that size and angles alone cannot give this frame; the
  // rest has to land in the base matrix.
  turned.v2.x += 0.25f;
  turned.offset = Vector(5, 6, 7);
  d.SetMatrix(turned);
  ExpectMatrix(d.GetMatrix(m), turned);

  // With all three axes zero there is no direction to decompose. SetMatrix then resets the angles
  // and the base, which still hold the turned and sheared frame from the step before.
  d.SetMatrix(Matrix(Vector(1, 1, 1), Vector(), Vector(), Vector()));
  ExpectVector(d.size, 0, 0, 0);
  ExpectVector(d.angles, 0, 0, 0);
  ExpectMatrix(d.baseMatrix, Matrix());
}

TEST(TextureTagDataTest, ClampRangesByProjection) {
  struct Case {
    int32_t projection, adjust;
    float offY, lenX, lenY;
    float wantOffY, wantLenX, wantLenY;
  };
  // The first two rows overrun the top: 0.8 + 0.5 = 1.3, so either the length shrinks to 0.2 or
  // the offset moves down to 0.5. The next two overrun the bottom: 0.2 - 0.5 = -0.3, so the length
  // becomes -0.2 or the offset 0.5. Cylindrical clamps only len_x, and flat clamps nothing.
  const Case cases[] = {
      {PROJECTION_SPHERICAL, 1, 0.8f, 1.0f, 0.5f, 0.8f, 1.0f, 0.2f},
      {PROJECTION_SPHERICAL, 0, 0.8f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f},
      {PROJECTION_SPHERICAL, 1, 0.2f, 1.0f, -0.5f, 0.2f, 1.0f, -0.2f},
      {PROJECTION_SPHERICAL, 0, 0.2f, 1.0f, -0.5f, 0.5f, 1.0f, -0.5f},
      {PROJECTION_CYLINDRICAL, 1, 5.0f, 3.0f, 3.0f, 5.0f, 1.0f, 3.0f},
      {PROJECTION_FLAT, 1, 5.0f, 3.0f, 3.0f, 5.0f, 3.0f, 3.0f},
  };
  for (const Case& c : cases) {
    TextureTagData d;
    d.projection = c.projection;
    d.off_y = c.offY;
    d.len_x = c.lenX;
    d.len_y = c.lenY;
    d.ClampRanges(c.adjust);
    EXPECT_NEAR(d.off_y, c.wantOffY, 1e-6f) << c.projection << " " << c.adjust;
    EXPECT_NEAR(d.len_x, c.wantLenX, 1e-6f) << c.projection << " " << c.adjust;
    EXPECT_NEAR(d.len_y, c.wantLenY, 1e-6f) << c.projection << " " << c.adjust;
  }
}

TEST(TextureTagDataTest, StoredFormMapsMaterialsThroughTheTable) {
  int first = 0;
  int second = 0;
  TextureTagData d;
  d.SetPosition(1, 2, 3);
  d.SetRotation(0.3f, 0.0f, 0.0f);
  d.projection = PROJECTION_CUBIC;
  d.material = reinterpret_cast<Material*>(&second);

  RemapTable toIndex;
  toIndex.Add(&first, reinterpret_cast<void*>(intptr_t(1)));
  toIndex.Add(&second, reinterpret_cast<void*>(intptr_t(2)));
  const Bytes written = WrittenBytes([&](DataStream* s) { d.Write(s, &toIndex); });
  // In order: three vectors, four reals, three one-byte flags, the projection, the material index,
  // and a matrix of four vectors.
  ASSERT_EQ(written.size(), 36u + 16u + 3u + 4u + 4u + 48u);
  // The index starts at byte 59 with its high byte first, so its low byte is at 62.
  EXPECT_EQ(written[36 + 16 + 3 + 4 + 3], 2);

  RemapTable toMaterial;
  // Index 2 leads to a different address than the one written, so a match below can only come from
  // this table's lookup.
  toMaterial.Add(reinterpret_cast<void*>(intptr_t(2)), &first);
  TextureTagData read;
  EXPECT_EQ(
      ReadFromBytes(written, [&](DataStream* s) { EXPECT_EQ(read.Read(s, 1, &toMaterial), 1); }),
      FILE_RESULT_OK);
  EXPECT_EQ(read.material, reinterpret_cast<Material*>(&first));
  EXPECT_EQ(read.projection, PROJECTION_CUBIC);
  Matrix a;
  Matrix b;
  ExpectMatrix(read.GetMatrix(a), d.GetMatrix(b));
  // Without a table the index is written as 0 rather than left out, so the record keeps its
  // length.
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { read.Write(s, nullptr); }).size(), written.size());

  // An index the table does not know gives no material.
  RemapTable unknown;
  unknown.Add(reinterpret_cast<void*>(intptr_t(7)), &first);
  // A material is set beforehand so that the null below proves Read cleared it. Level 0 stops
  // before the stored matrix, whose bytes stay unread.
  read.material = reinterpret_cast<Material*>(&second);
  ReadFromBytes(written, [&](DataStream* s) { read.Read(s, 0, &unknown); });
  EXPECT_EQ(read.material, nullptr);

  // Twenty bytes end inside the second vector, the size, which covers bytes 12 to 23.
  Bytes truncated(written.begin(), written.begin() + 20);
  TextureTagData broken;
  EXPECT_NE(ReadFromBytes(truncated, [&](DataStream* s) { broken.Read(s, 1, nullptr); }),
            FILE_RESULT_OK);
}

// Saving again what was read gives the same bytes, whatever the angles; a matrix
// the placement values cannot give (shear) is still taken from the file.
TEST(TextureTagDataTest, RereadTagsWriteTheSameBytes) {
  TextureTagData d;
  d.SetPosition(10, -20, 30);
  // The base is still the identity here, so writing the size directly skips no refit: SetRotation
  // would leave an identity base alone as well.
  d.size = Vector(100, 37.5f, 3);
  d.SetRotation(0.7f, -1.1f, 2.9f);
  const Bytes written = WrittenBytes([&](DataStream* s) { d.Write(s, nullptr); });
  TextureTagData read;
  ReadFromBytes(written, [&](DataStream* s) { read.Read(s, 1, nullptr); });
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { read.Write(s, nullptr); }), written);

  Matrix sheared;
  d.GetMatrix(sheared);
  // The second axis gains half of the first, which is perpendicular to it: its length goes from
  // 37.5 to about 62.5, the root of 37.5² + 50², and it no longer stands at a right angle.
  sheared.v2 = Vector(sheared.v2.x + 0.5f * sheared.v1.x, sheared.v2.y + 0.5f * sheared.v1.y,
                      sheared.v2.z + 0.5f * sheared.v1.z);
  TextureTagData shearedTag;
  shearedTag.SetMatrix(sheared);
  const Bytes shearedBytes = WrittenBytes([&](DataStream* s) { shearedTag.Write(s, nullptr); });
  TextureTagData shearedRead;
  ReadFromBytes(shearedBytes, [&](DataStream* s) { shearedRead.Read(s, 1, nullptr); });
  Matrix a;
  Matrix b;
  ExpectMatrix(shearedRead.GetMatrix(a), shearedTag.GetMatrix(b));
}

// Stricter than comparing floats: 0.0 and -0.0 count as different here.
bool SameBits(const Matrix& a, const Matrix& b) {
  return std::memcmp(&a, &b, sizeof(Matrix)) == 0;
}

// Tags placed through a matrix (turned, sheared, mirrored, unevenly scaled, as
// the texture tools and transforms of their objects place them), some turned or
// sized again by values: the tag read from the file equals the tag that wrote
// it in every bit, the base matrix too, so saving it again and everything
// computed from it later (texture keys, transforms) give the same results.
TEST(TextureTagDataTest, TagsPlacedByMatrixReadBackBitForBit) {
  // The fixed seed repeats the same placements on each run, so a failing index can be looked at
  // again.
  std::mt19937 random(4711);
  std::uniform_real_distribution<float> angle(-3.1f, 3.1f), shear(-0.6f, 0.6f), scale(0.01f, 300.0f),
      offset(-500.0f, 500.0f);
  constexpr int32_t kTags = 400;
  std::vector<TextureTagData> live(kTags);
  for (int32_t i = 0; i < kTags; ++i) {
    Matrix m;
    HpbToMatrix(m, angle(random), angle(random), angle(random));
    // Every fourth tag stays a pure rotation with scaling; the others are sheared, and those with
    // i % 8 == 1 are mirrored too by the negative third axis.
    if (i % 4 != 0) {
      const Matrix lean(Vector(), Vector(1, shear(random), 0), Vector(shear(random), 1, shear(random)),
                        Vector(0, shear(random), i % 8 == 1 ? -1.0f : 1.0f));
      MatrixMul(m, m, lean);
    }
    m.v1.Scale(scale(random));
    m.v2.Scale(scale(random));
    m.v3.Scale(scale(random));
    m.offset = Vector(offset(random), offset(random), offset(random));
    TextureTagData& tag = live[size_t(i)];
    tag.projection = i % 8;
    tag.SetMatrix(m);
    // Changing angles or size under a base that is not the identity makes the record refit that
    // base. The divisors 3, 5 and 7 overlap, so tags such as 0 and 105 go through all three
    // changes in a row.
    if (i % 3 == 0) tag.SetRotation(angle(random), tag.angles.y, tag.angles.z);
    if (i % 5 == 0) tag.SetScale(scale(random), tag.size.y, scale(random));
    if (i % 7 == 0) {
      // Position, size, angles, offset and length, in the order SetValues takes them.
      const float values[TextureTagData::kValueCount] = {1, 2, 3, scale(random), 4, 5, angle(random), 0.5f, -1, 0, 0, 1, 1};
      tag.SetValues(values);
    }
  }
  const Bytes written = WrittenBytes([&](DataStream* s) {
    for (const TextureTagData& tag : live) tag.Write(s, nullptr);
  });
  std::vector<TextureTagData> read(kTags);
  // The records lie back to back without separators, so a Read that took too few or too many bytes
  // would also spoil the tags after it.
  ASSERT_EQ(ReadFromBytes(written, [&](DataStream* s) {
              for (TextureTagData& tag : read) tag.Read(s, 1, nullptr);
            }),
            FILE_RESULT_OK);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) {
              for (const TextureTagData& tag : read) tag.Write(s, nullptr);
            }),
            written);
  for (size_t i = 0; i < live.size(); ++i) {
    SCOPED_TRACE("placement " + std::to_string(i));
    // The bytes above hold only the combined matrix and the angles, so the base and the rotation
    // rebuilt from them are compared separately.
    EXPECT_TRUE(SameBits(read[i].baseMatrix, live[i].baseMatrix));
    EXPECT_TRUE(SameBits(read[i].rotationMatrix, live[i].rotationMatrix));
    Matrix a, b;
    ExpectMatrix(read[i].GetMatrix(a), live[i].GetMatrix(b));
  }

  // A matrix no base can give (an axis against a zero size) is taken apart.
  TextureTagData flat;
  // A zero x size makes the first written axis zero, whatever the rotation.
  flat.size = Vector(0, 50, 50);
  Bytes bytes = WrittenBytes([&](DataStream* s) { flat.Write(s, nullptr); });
  const size_t axis1 = bytes.size() - 36;  // offset, then the first axis
  bytes[axis1] = 0x40;                       // x of the first axis becomes 2
  TextureTagData taken;
  ASSERT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { taken.Read(s, 1, nullptr); }), FILE_RESULT_OK);
  // FitBase refuses a nonzero axis against a size of zero, so Read falls back to SetMatrix, which
  // takes the size from the axis length.
  EXPECT_EQ(taken.size.x, 2.0f);
}

TEST(TextureTagDataTest, CopyRepointsBothLinks) {
  int oldMaterial = 0;
  int newMaterial = 0;
  TextureTagData d;
  d.material = reinterpret_cast<Material*>(&oldMaterial);
  d.next_material = reinterpret_cast<Material*>(&oldMaterial);
  d.material_blend = 0.25f;
  // The source gets a nonzero stamp so that the zero expected in the copy shows that CopyTo leaves
  // it out.
  d.materialStamp = Stamp{9, 0};
  RemapTable table;
  table.Add(&oldMaterial, &newMaterial);
  TextureTagData copy;
  d.CopyTo(&copy, &table);
  EXPECT_EQ(copy.material, reinterpret_cast<Material*>(&newMaterial));
  EXPECT_EQ(copy.next_material, reinterpret_cast<Material*>(&newMaterial));
  EXPECT_EQ(copy.material_blend, 0.25f);
  EXPECT_EQ(copy.materialStamp.Value(), 0u);

  float values[TextureTagData::kValueCount] = {1,    2,    3,    4,    5,    6,   0.1f,
                                               0.2f, 0.3f, 0.0f, 0.8f, 2.0f, 0.5f};
  copy.SetValues(values);
  float back[TextureTagData::kValueCount];
  // The offset 0.8 and length 0.5 reach 1.3. SetValues clamps by length first, giving 0.2, and the
  // second pass by offset then finds nothing to move; in the opposite order the offset would drop
  // to 0.5 and the length stay.
  copy.GetValues(back);
  EXPECT_FLOAT_EQ(back[11], 1.0f);  // spherical: lengths within -1..1
  EXPECT_FLOAT_EQ(back[12], 0.2f);
  Matrix rotation;
  HpbToMatrix(rotation, 0.1f, 0.2f, 0.3f);
  ExpectMatrix(copy.rotationMatrix, rotation);
}

}  // namespace texture_tag_data_test
}  // namespace
}  // namespace vorlan
