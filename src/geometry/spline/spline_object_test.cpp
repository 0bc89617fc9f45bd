/*
 * Pins down how a spline object and its tags are stored, allocated and brought up to date. The
 * record and the coefficient tag are checked as bytes; whole splines are written and read back by
 * StoreAndReload, and the reloaded curve has to evaluate to the same floats. Allocation goes by
 * type id, so the spline types have to be registered before the first AllocTag or AllocObject. The
 * last test guards the position of the rebuilt cache in the tag list.
 */
#include "geometry/spline/spline_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/os/type_registry.h"
#include "scene/files/data_stream.h"
#include "scene/element_factories.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace spline_object_test {

using testing::Bytes;
using testing::MakeSpline;
using testing::ReadFromBytes;
using testing::RegularPolygon;
using testing::WrittenBytes;

TEST(SplineObjectTest, RecordStoredForm) {
  testing::RegisterSplineTestTypes();
  const SplineData defaults;
  EXPECT_STREQ(defaults.name, "Spline");
  const Bytes written = WrittenBytes([&](DataStream* s) { defaults.Write(s); });
  // Spells out the stored form byte by byte, so a change of field order, width or byte order in
  // Write fails here even when Read is changed to match and the round trip below still passes.
  const Bytes expected = {0x00, 0x06, 'S',  'p',  'l',  'i',  'n',  'e',  0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x14, 0x3D, 0xB2, 0xB8, 0xC2};
  EXPECT_EQ(written, expected);

  SplineData changed;
  changed.type = SPL_AKIMA;
  changed.closed = 1;
  changed.number = 7;
  std::strcpy(changed.name, "Outline");
  SplineData read;
  // Differs from the 7 that was written, so the value found after Read has to come from the
  // stream.
  read.number = 0;
  const Bytes bytes = WrittenBytes([&](DataStream* s) { changed.Write(s); });
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(read.Read(s, 0), 1); }), FILE_RESULT_OK);
  EXPECT_EQ(std::memcmp(&read, &changed, 8 + 7), 0);
  EXPECT_EQ(read.type, SPL_AKIMA);
  EXPECT_EQ(read.closed, 1);
  EXPECT_EQ(read.number, 7);
  EXPECT_EQ(read.angle, kDefaultSplineAngle);
  SplineData untouched;
  untouched.number = 99;
  // Level -1 answers 1 but leaves the record alone, so 99 survives the 7 in the stream.
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(untouched.Read(s, -1), 1); }), FILE_RESULT_OK);
  EXPECT_EQ(untouched.number, 99);
}

TEST(SplineObjectTest, TypesAndFactory) {
  testing::RegisterSplineTestTypes();
  // A null allocator left under an id by the built-in type table is replaced.
  ASSERT_EQ(TypeRegistry::Remove(TAG_SPLINE_LENGTH), 1);
  ASSERT_EQ(TypeRegistry::Register(TAG_SPLINE_LENGTH, TYPE_TAG, 0, nullptr), 1);
  EXPECT_EQ(RegisterSplineTypes(), 1);
  // A second call finds the ids bound to the same kinds and answers 1 again, so registering twice
  // does no harm.
  EXPECT_EQ(RegisterSplineTypes(), 1);
  // Allocating through the id proves that the null allocator was replaced.
  Tag* length = AllocTag(TAG_SPLINE_LENGTH, 3);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->GetCount(), 3);
  length->Delete(1);

  Tag* active = AllocTag(TAG_SPLINE_ACTIVE_ELEMENT, 0);
  ASSERT_NE(active, nullptr);
  const auto* data = static_cast<SplineActiveElementData*>(active->GetData());
  EXPECT_EQ(data->active, 0);
  EXPECT_EQ(data->which, -1);
  EXPECT_EQ(data->index, -1);
  EXPECT_EQ(active->GetCount(), 0);
  Tag* clone = active->Clone(nullptr, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), TAG_SPLINE_ACTIVE_ELEMENT);
  clone->Delete(1);
  active->Delete(1);

  struct Expected {
    int32_t type, elementSize, storedBytes;
  };
  // A coefficient element takes 12 bytes in memory and 4 in a file. A length element is not stored
  // at all, which is why the table has to be rebuilt after loading.
  for (const Expected& e : {Expected{TAG_SPLINE_COEFFICIENT, 12, 4}, Expected{TAG_SPLINE_LENGTH, 12, 0},
                            Expected{TAG_SPLINE_ACTIVE_ELEMENT, 0, 0}}) {
    Tag* tag = AllocTag(e.type, 1);
    ASSERT_NE(tag, nullptr) << e.type;
    TagInfo info;
    tag->GetInfo(&info);
    EXPECT_EQ(info.shownInManagers, 0);
    EXPECT_EQ(info.multipleAllowed, 0);
    EXPECT_EQ(tag->GetElementSize(), e.elementSize);
    EXPECT_EQ(tag->GetStoredElementBytes(), e.storedBytes);
    tag->Delete(1);
  }

  EXPECT_EQ(CreateSplineObject("x", 1000000001), nullptr);
  EXPECT_EQ(CreateSplineObject("x", -1), nullptr);
  testing::SplinePtr spline(CreateSplineObject("Path", 3));
  ASSERT_NE(spline, nullptr);
  EXPECT_STREQ(spline->GetName(), "Path");
  EXPECT_EQ(spline->GetPointCount(), 3);
  EXPECT_EQ(spline->GetTag(TAG_TANGENT), nullptr);  // linear by default
  char name[256];
  spline->GetTypeName(name);
  EXPECT_STREQ(name, "Spline Object");
  ObjectInfo info;
  spline->GetInfo(&info);

  // Update boxes the points; a clone keeps the record.
  Vector* p = spline->GetPoints();
  p[0] = Vector(-1, 0, 2);
  p[1] = Vector(3, 4, 2);
  p[2] = Vector(1, -2, 6);
  // Written straight into the record, so the coefficient tag is left for Update to make.
  spline->data.type = SPL_CUBIC;
  EXPECT_EQ(spline->Update(), 1);
  Vector centre, half;
  spline->GetBoxCenter(centre);
  spline->GetBoxSize(half);
  // x runs from -1 to 3, giving the centre 1; y from -2 to 4 gives the half size 3 and z from 2 to
  // 6 gives 2.
  EXPECT_FLOAT_EQ(centre.x, 1.0f);
  EXPECT_FLOAT_EQ(half.y, 3.0f);
  EXPECT_FLOAT_EQ(half.z, 2.0f);
  EXPECT_NE(spline->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
  SceneObject* copy = spline->Clone(0, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetSplineData(copy)->type, SPL_CUBIC);
  copy->Delete(1);
}

// Writes the object's record and its tags (type, count, content), then reads
// them into a new object the way the document loader does: a tag that stores no
// elements is made with none, and Update runs after the object.
SceneObject* StoreAndReload(SceneObject* source) {
  const Bytes bytes = WrittenBytes([&](DataStream* s) {
    source->WriteData(s, nullptr);
    for (Tag* tag = source->GetFirstTag(); tag; tag = tag->GetNext()) {
      s->WriteLong(tag->GetType());
      s->WriteLong(tag->GetCount());
      tag->Write(s, nullptr);
    }
    // Type 0 ends the tag list; the reader stops on it before reading a count.
    s->WriteLong(0);
  });
  SceneObject* object = AllocObject(OBJECT_SPLINE);
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function has
  // to return the object.
  EXPECT_EQ(ReadFromBytes(bytes,
                          [&](DataStream* s) {
                            object->ReadData(s, 0, nullptr);
                            for (;;) {
                              int32_t type = 0, count = 0;
                              s->ReadLong(&type);
                              if (type == 0) break;
                              s->ReadLong(&count);
                              // The point and tangent tags keep their count.
                              if (type == TAG_SPLINE_COEFFICIENT || type == TAG_SPLINE_LENGTH) {
                                Tag* probe = AllocTag(type, 0);
                                // For a length tag written with a count of n the stream holds no
                                // elements, so making n here would leave a table of the right size
                                // with no stored content in it.
                                if (probe->GetStoredElementBytes() == 0) count = 0;
                                probe->Delete(1);
                              }
                              Tag* tag = object->MakeTag(type, count, nullptr);
                              tag->Read(s, 0, nullptr);
                            }
                          }),
            FILE_RESULT_OK);
  // Has to follow the tags: the box and the caches are computed from the points read above.
  object->Update();
  return object;
}

TEST(SplineObjectTest, ReloadedSplinesEvaluateAsBefore) {
  auto cubic = MakeSpline({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, -1, 2}}, SPL_CUBIC);
  auto bspline = MakeSpline(RegularPolygon(7), SPL_BSPLINE, 1);
  ASSERT_EQ(InitSplineLength(bspline.get()), 1);
  auto hermite = MakeSpline({{0, 0, 0}, {2, 1, 0}, {4, 0, 3}}, SPL_HERMITE);
  // A tangent set by hand shows that Hermite tangents come from the file and are not recomputed.
  static_cast<Tangent*>(hermite->GetTag(TAG_TANGENT)->GetData())[1].right = Vector(0, 0, 5);

  // The coefficient tag stores only its first count reals.
  const Bytes stored = WrittenBytes([&](DataStream* s) { cubic->GetTag(TAG_SPLINE_COEFFICIENT)->Write(s, nullptr); });
  EXPECT_EQ(stored.size(), size_t(cubic->GetTag(TAG_SPLINE_COEFFICIENT)->GetCount()) * 4);

  for (SceneObject* source : {static_cast<SceneObject*>(cubic.get()), static_cast<SceneObject*>(bspline.get()),
                              static_cast<SceneObject*>(hermite.get())}) {
    testing::SplinePtr reloaded(static_cast<SplineObject*>(StoreAndReload(source)));
    EXPECT_EQ(GetSplineData(reloaded.get())->type, GetSplineData(source)->type);
    for (float t : {0.0f, 0.13f, 0.5f, 0.9f, 1.0f}) {
      const Vector a = GetSplinePos(source, t), b = GetSplinePos(reloaded.get(), t);
      // Compared without tolerance: the same points and parameters go through the same
      // calculation, so the results have to match exactly.
      EXPECT_EQ(a.x, b.x) << t;
      EXPECT_EQ(a.y, b.y) << t;
      EXPECT_EQ(a.z, b.z) << t;
    }
  }
  // The length table came back empty and counts as missing until rebuilt.
  testing::SplinePtr reloaded(static_cast<SplineObject*>(StoreAndReload(bspline.get())));
  EXPECT_EQ(GetSplineLength(reloaded.get()), 0.0f);
  ASSERT_EQ(InitSplineLength(reloaded.get()), 1);
  EXPECT_EQ(GetSplineLength(reloaded.get()), GetSplineLength(bspline.get()));
}

TEST(SplineObjectTest, CoefficientTagOfFourElementsStoresFourReals) {
  testing::RegisterSplineTestTypes();
  Tag* written = AllocTag(TAG_SPLINE_COEFFICIENT, 4);
  Tag* read = AllocTag(TAG_SPLINE_COEFFICIENT, 4);
  ASSERT_TRUE(written && read);
  float* reals = static_cast<float*>(written->GetData());
  // Four elements of 12 bytes hold twelve floats, all filled here; Write is to store the first
  // four, 16 bytes.
  for (int32_t i = 0; i < 12; ++i) reals[i] = float(i + 1);
  const Bytes bytes = WrittenBytes([&](DataStream* s) {
    written->Write(s, nullptr);
    // A marker behind the tag: reading more than four reals would put 99 into back[4], which has
    // to stay 0.
    s->WriteReal(99.0f);
  });
  EXPECT_EQ(bytes.size(), 5u * 4u);
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(read->Read(s, 0, nullptr), 1); }), FILE_RESULT_OK);
  const float* back = static_cast<const float*>(read->GetData());
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], float(i + 1)) << i;
  for (int32_t i = 4; i < 12; ++i) EXPECT_EQ(back[i], 0.0f) << i;
  written->Delete(1);
  read->Delete(1);
}

// The interpolation cache is rebuilt on every update: it keeps its place among
// the tags, so that undo and a file give back the order the user left.
TEST(SplineObjectTest, RebuiltCacheKeepsItsPlaceAmongTheTags) {
  const struct {
    int32_t type;
    int32_t closed;
  } cases[] = {{SPL_CUBIC, 0}, {SPL_AKIMA, 0}, {SPL_BSPLINE, 1}, {SPL_CUBIC, 1}};
  auto types = [](SceneObject* o) {
    std::vector<int32_t> list;
    for (Tag* t = o->GetFirstTag(); t; t = t->GetNext()) list.push_back(t->GetType());
    return list;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    testing::SplinePtr spline = MakeSpline(RegularPolygon(5), c.type, c.closed);
    ASSERT_TRUE(spline);
    Tag* cache = spline->GetTag(TAG_SPLINE_COEFFICIENT);
    ASSERT_NE(cache, nullptr);
    // Two more tags give the cache neighbours, so a cache that was removed and added elsewhere
    // would change the list of types.
    spline->MakeTag(TAG_PROTECTION, 0, nullptr);
    spline->MakeTag(TAG_SMOOTHING, 0, cache);
    const std::vector<int32_t> before = types(spline.get());
    // A moved point makes the old coefficients wrong, so Update has to compute new ones. The cache
    // pointer is not used after that, since the tag may have been replaced.
    spline->GetPoints()[1].y += 3.0f;
    ASSERT_EQ(spline->Update(), 1);
    EXPECT_EQ(types(spline.get()), before);
  }
}

}  // namespace spline_object_test
}  // namespace
}  // namespace vorlan
