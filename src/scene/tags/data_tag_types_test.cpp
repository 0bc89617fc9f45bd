// The built-in data tags as the registry creates them: what they answer, how they
// follow point changes, and their stored forms.
#include "scene/tags/data_tag_types.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/math/vector.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "platform/os/type_registry.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/internal_tags.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/point_selection_tag.h"
#include "scene/scene_object.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/tag_test_support.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace data_tag_types_test {

using testing::Bytes;
using testing::PutBytes;
using testing::PutReal;
using testing::ReadTagBytes;
using testing::WriteTagBytes;

// A scene object that answers a type, for holding tags.
class Holder : public SceneObject {
  int32_t GetType() override { return OBJECT_POLYGON; }
};

// Each test is bracketed by two readings of the block count: SetUp notes it and TearDown compares.
// A test therefore has to Delete every tag it allocates itself, copies included, or it fails after
// its own checks have passed.
class DataTagsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TypeEntry* entry = nullptr;
    // The lookup keeps the types from being registered again when another suite in the same
    // process has done so. Registering here, before the first SetUp, also keeps the registry's own
    // allocations out of the leak count.
    if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) {
      ASSERT_EQ(RegisterDataTagTypes(), 1);
    }
  }
  void SetUp() override { baseline_ = MemGetTotalUsage().blocks; }
  void TearDown() override {
    SetAllocFailureCountdown(0);
    EXPECT_EQ(MemGetTotalUsage().blocks, baseline_) << "blocks leaked";
  }

  // A new tag of the type holding the given reals, element after element.
  static Tag* WithReals(int32_t type, const std::vector<float>& reals) {
    // The tag is made first because only it can tell its element size; the array is then sized to
    // fit. Ten reals for TAG_UV give 8 / 4 = 2 reals per element and so 5 elements. The type must
    // have elements, and the list's length must be a multiple of the reals per element, since the
    // loop copies the whole list.
    Tag* tag = AllocTag(type, 1);
    const int32_t perElement = tag->GetElementSize() / 4;
    tag->AllocateElements(int32_t(reals.size()) / perElement);
    float* data = static_cast<float*>(tag->GetData());
    for (size_t i = 0; i < reals.size(); ++i) data[i] = reals[i];
    return tag;
  }
  // Flattens the elements so that a whole array can be compared at once; a tag without data gives
  // an empty list. Two tangents of 24 bytes give 2 * 6 = 12 reals.
  static std::vector<float> Reals(Tag* tag) {
    const float* data = static_cast<const float*>(tag->GetData());
    if (!data) return {};
    return std::vector<float>(data, data + tag->GetCount() * (tag->GetElementSize() / 4));
  }

  int64_t baseline_ = 0;
};

TEST_F(DataTagsTest, EveryTypeAnswersItsIdInfoElementSizeAndName) {
  const struct {
    int32_t id;
    TagInfo info;
    int32_t elementSize;
    int32_t nameString;  // 0: no name
  } types[] = {
      {TAG_POINT, {1, 0, 0, 0}, 12, 0},        {TAG_TANGENT, {1, 0, 0, 0}, 24, 0},
      {TAG_UV, {1, 1, 0, 0}, 8, 6350},         {TAG_UVW, {1, 1, 0, 0}, 12, 6411},
      {TAG_ANCHOR, {1, 1, 0, 0}, 0, 6343},     {TAG_PROTECTION, {1, 1, 0, 0}, 0, 6365},
      {TAG_ACTIVATION, {1, 1, 0, 0}, 0, 6473}, {TAG_POINT_SELECTION, {0, 0, 0, 0}, 0, 0},
      {TAG_SURFACE_INDEX, {0, 0, 0, 0}, 4, 0}, {TAG_5640, {0, 0, 0, 0}, 0, 0},
      {TAG_SMOOTHING, {1, 1, 0, 0}, 0, 6239},  {TAG_MOTIONBLUR, {1, 1, 0, 0}, 0, 6406},
      {TAG_SHADOW, {1, 1, 0, 0}, 0, 6407},     {TAG_URL, {1, 1, 0, 0}, 0, 6469},
  };
  // Two elements are asked for on each type, so a count of 0 shows that a type without an element
  // size ignores the request.
  for (const auto& t : types) {
    SCOPED_TRACE(t.id);
    Tag* tag = AllocTag(t.id, 2);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), t.id);
    // No expected info contains a 9, so a field that GetInfo fails to fill shows up as a mismatch.
    TagInfo info{9, 9, 9, 9};
    EXPECT_EQ(tag->GetInfo(&info), &info);
    EXPECT_EQ(info.isUserTag, t.info.isUserTag);
    EXPECT_EQ(info.shownInManagers, t.info.shownInManagers);
    EXPECT_EQ(info.multipleAllowed, t.info.multipleAllowed);
    EXPECT_EQ(info.value, t.info.value);
    EXPECT_EQ(tag->GetElementSize(), t.elementSize);
    EXPECT_EQ(tag->GetCount(), t.elementSize ? 2 : 0);
    // The start text doubles as the expected result for types without a name: they have to leave
    // the caller's buffer alone.
    char name[kResStringSize] = "untouched";
    tag->GetIconName(name);
    EXPECT_STREQ(name, t.nameString ? FindResString(t.nameString) : "untouched");
    tag->Delete(1);
  }
  EXPECT_STREQ(FindResString(6411), "UVW Ccoordinates icon");
  // A second registration finds its own entries.
  EXPECT_EQ(RegisterDataTagTypes(), 1);
}

TEST_F(DataTagsTest, PointFollowingTagsResizeByTheTable) {
  // The table is indexed by the old element and gives its new place, or -1 for a dropped one. Here
  // five elements become three: 0 stays 0, 2 becomes 1, 4 becomes 2, and 1 and 3 go.
  const int32_t table[] = {0, -1, 1, -1, 2};
  auto* uv = static_cast<UVTag*>(WithReals(TAG_UV, {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f}));
  uv->xCyclic = 1;
  uv->yCyclic = 1;
  EXPECT_EQ(uv->FollowResize(3, 5, table), 1);
  EXPECT_EQ(Reals(uv), (std::vector<float>{0, 0.5f, 2, 2.5f, 4, 4.5f}));
  // The two flags belong to the tag and not to an element, so they have to outlive the change of
  // the array.
  EXPECT_EQ(uv->xCyclic, 1);
  EXPECT_EQ(uv->yCyclic, 1);
  uv->Delete(1);

  std::vector<float> five;
  for (int i = 0; i < 30; ++i) five.push_back(float(i));
  Tag* tangents = WithReals(TAG_TANGENT, five);
  EXPECT_EQ(tangents->FollowResize(3, 5, table), 1);
  // A tangent element is six reals, so index 6 opens new element 1, and the expected 12 is 2 * 6,
  // the first real of the old element.
  EXPECT_EQ(Reals(tangents)[6], 12.0f);  // old element 2 is now element 1
  EXPECT_EQ(tangents->GetCount(), 3);
  tangents->Delete(1);

  Tag* uvw = WithReals(TAG_UVW, std::vector<float>(five.begin(), five.begin() + 15));
  EXPECT_EQ(uvw->FollowResize(3, 5, table), 1);
  EXPECT_EQ(Reals(uvw), (std::vector<float>{0, 1, 2, 6, 7, 8, 12, 13, 14}));
  // A table entry outside the new array is refused: the tag stays.
  const int32_t bad[] = {0, 1, 3};
  EXPECT_EQ(uvw->FollowResize(3, 3, bad), 1);  // same count: nothing to do
  // Shrinking to two elements leaves only the places 0 and 1, so the entry 3 makes the call answer
  // 0. The count checked next shows that nothing was changed before the refusal.
  EXPECT_EQ(uvw->FollowResize(2, 3, bad), 0);
  EXPECT_EQ(uvw->GetCount(), 3);
  uvw->Delete(1);

  Tag* points = WithReals(TAG_POINT, std::vector<float>(five.begin(), five.begin() + 15));
  // The point tag answers 1 but keeps all five elements and their values, although the table drops
  // two: this call does not resize the points themselves.
  EXPECT_EQ(points->FollowResize(3, 5, table), 1);
  EXPECT_EQ(points->GetCount(), 5);
  EXPECT_EQ(Reals(points), std::vector<float>(five.begin(), five.begin() + 15));
  points->Delete(1);
}

TEST_F(DataTagsTest, StoredFormsMatchTheirByteLayout) {
  auto* uv = static_cast<UVTag*>(WithReals(TAG_UV, {0.5f, 0.25f}));
  uv->xCyclic = 1;
  // The two flags come first, one byte each, with 0xFF for 1. The reals follow with the high byte
  // first: 3F 00 00 00 is 0.5 and 3E 80 00 00 is 0.25, which makes 2 + 8 = 10 bytes.
  EXPECT_EQ(WriteTagBytes(uv), (Bytes{0xFF, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3E, 0x80, 0x00, 0x00}));
  uv->Delete(1);

  // Tangents: each point's left tangent, then its right one.
  Tag* tangents = WithReals(TAG_TANGENT, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  auto* t = static_cast<Tangent*>(tangents->GetData());
  // One Tangent spans six reals, so the second one starts at the seventh.
  EXPECT_EQ(t[1].left.x, 7.0f);
  Bytes expected;
  for (int i = 1; i <= 12; ++i) PutReal(expected, float(i));
  EXPECT_EQ(WriteTagBytes(tangents), expected);
  tangents->Delete(1);

  Tag* points = WithReals(TAG_POINT, {1, -2, 0.5f});
  // High byte first again: 3F 80 00 00 is 1, C0 00 00 00 is -2 and 3F 00 00 00 is 0.5. No count
  // precedes the elements, so a reader has to know it from the tag.
  EXPECT_EQ(WriteTagBytes(points), (Bytes{0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0}));
  points->Delete(1);

  Tag* smoothing = AllocTag(TAG_SMOOTHING, 0);
  static_cast<SmoothingTag*>(smoothing)->angle = 2.0f;
  EXPECT_EQ(WriteTagBytes(smoothing), (Bytes{0x40, 0, 0, 0}));
  smoothing->Delete(1);
}

TEST_F(DataTagsTest, WrittenFormsReadBackToTheSameBytes) {
  const struct {
    int32_t type;
    int32_t count;
  } cases[] = {{TAG_POINT, 3},     {TAG_TANGENT, 2},    {TAG_UV, 4},     {TAG_UVW, 2},
               {TAG_SMOOTHING, 0}, {TAG_MOTIONBLUR, 0}, {TAG_SHADOW, 0}, {TAG_URL, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Tag* source = AllocTag(c.type, c.count);
    float* reals = static_cast<float*>(source->GetData());
    // The types listed with a count of 0 may still answer GetData with their record; the count
    // keeps this loop from writing over it.
    for (int i = 0; reals && i < c.count * source->GetElementSize() / 4; ++i) reals[i] = 0.1f * float(i) - 1.0f;
    if (c.type == TAG_UV) static_cast<UVTag*>(source)->yCyclic = 1;
    if (c.type == TAG_SMOOTHING) static_cast<SmoothingTag*>(source)->angle = 0.75f;
    // Motion blur starts at 1.0, shadow receiving at 1 and the address at its bare prefix. Values
    // other than these defaults make sure that a reader which skipped a field would be noticed.
    if (c.type == TAG_MOTIONBLUR) static_cast<MotionblurTag*>(source)->data.strength = 2.5f;
    if (c.type == TAG_SHADOW) static_cast<ShadowTag*>(source)->data.receive = 0;
    if (c.type == TAG_URL) static_cast<URLTag*>(source)->data.Set("http://example.org/", "Info");
    const Bytes bytes = WriteTagBytes(source);

    // The copy gets its element count here because the stored form does not carry it.
    Tag* copy = AllocTag(c.type, c.count);
    const auto read = ReadTagBytes(copy, bytes, 0);
    EXPECT_EQ(read.answer, 1);
    EXPECT_EQ(read.error, FILE_RESULT_OK);
    // The reader has to end exactly behind the last byte; in a longer stream anything else would
    // shift all that follows.
    EXPECT_EQ(read.position, int32_t(bytes.size()));
    // Writing the copy again compares any type by its bytes, without a look at its members.
    EXPECT_EQ(WriteTagBytes(copy), bytes);
    source->Delete(1);
    copy->Delete(1);
  }
}

TEST_F(DataTagsTest, PropertyTagsStoreTheirDefaultsAndKeepURLsShort) {
  Tag* shadow = AllocTag(TAG_SHADOW, 0);
  EXPECT_EQ(WriteTagBytes(shadow), (Bytes{0xFF, 0xFF}));
  shadow->Delete(1);
  Tag* url = AllocTag(TAG_URL, 0);
  // A text is stored as a two-byte length and its characters without a terminator. The default
  // address takes 2 + 7 bytes and the empty info just its length, 11 in all.
  EXPECT_EQ(WriteTagBytes(url), (Bytes{0, 7, 'h', 't', 't', 'p', ':', '/', '/', 0, 0}));
  // Both texts are far longer than their 256-byte arrays; 255 characters and the terminator are
  // what fits.
  static_cast<URLTag*>(url)->data.Set(std::string(300, 'u').c_str(), std::string(10000, 'i').c_str());
  EXPECT_EQ(std::string(static_cast<URLTag*>(url)->data.url), std::string(255, 'u'));
  EXPECT_EQ(std::string(static_cast<URLTag*>(url)->data.info).size(), 255u);
  url->Delete(1);
  Tag* blur = AllocTag(TAG_MOTIONBLUR, 0);
  EXPECT_EQ(static_cast<MotionblurTag*>(blur)->data.strength, 1.0f);
  blur->Delete(1);

}

TEST_F(DataTagsTest, TagsWithoutAStoredFormWriteNothing) {
  // Bytes are on offer, so a position still at 0 proves that the reader took none of them,
  // whatever it answers.
  const Bytes garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    int32_t type;
    int32_t readAnswer;
  } cases[] = {{TAG_ANCHOR, 1}, {TAG_PROTECTION, 1}, {TAG_ACTIVATION, 1},
               {TAG_POINT_SELECTION, 0}, {TAG_SURFACE_INDEX, 0}, {TAG_5640, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Tag* tag = AllocTag(c.type, 1);
    EXPECT_TRUE(WriteTagBytes(tag).empty());
    for (int32_t level : {0, -1}) {
      const auto read = ReadTagBytes(tag, garbage, level);
      EXPECT_EQ(read.answer, c.readAnswer);
      EXPECT_EQ(read.position, 0);
    }
    tag->Delete(1);
  }
}

TEST_F(DataTagsTest, ReadersStopAtTheFirstErrorAndReadNothingForANegativeLevel) {
  for (int32_t type : {TAG_POINT, TAG_TANGENT, TAG_UV, TAG_UVW, TAG_SMOOTHING}) {
    SCOPED_TRACE(type);
    Tag* tag = AllocTag(type, 3);
    // The filler bytes make a real other than 0, so any element read by mistake would show. The
    // zeros expected below also pin that new elements start cleared.
    const auto skipped = ReadTagBytes(tag, Bytes(200, 0x41), -1);
    EXPECT_EQ(skipped.answer, 1);
    EXPECT_EQ(skipped.position, 0);
    for (float r : Reals(tag)) EXPECT_EQ(r, 0.0f);
    tag->Delete(1);
  }

  // Five of the nine reals of three points, then a cut in the sixth.
  Tag* points = AllocTag(TAG_POINT, 3);
  Bytes cut;
  for (int i = 1; i <= 5; ++i) PutReal(cut, float(i));
  PutBytes(cut, {0x40, 0x40});
  const auto read = ReadTagBytes(points, cut, 0);
  EXPECT_EQ(read.error, FILE_RESULT_READ);
  // The sixth real has only two of its four bytes, so it keeps its 0, and so do the reals after
  // it.
  EXPECT_EQ(Reals(points), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0, 0}));
  points->Delete(1);

  // More bytes than the elements take are left in the stream.
  Tag* uv = AllocTag(TAG_UV, 1);
  const auto longer = ReadTagBytes(uv, Bytes(64, 0x3F), 0);
  // Two flag bytes and one element of 8 bytes are taken; the other 54 stay.
  EXPECT_EQ(longer.position, 10);
  EXPECT_EQ(longer.error, FILE_RESULT_OK);
  // The flag byte was 0x3F, so a byte that is neither 0 nor 0xFF still reads as 1.
  EXPECT_EQ(static_cast<UVTag*>(uv)->xCyclic, 1);
  uv->Delete(1);

  // A tag without elements reads no elements.
  Tag* none = AllocTag(TAG_UVW, 0);
  EXPECT_EQ(ReadTagBytes(none, Bytes(64, 0x3F), 0).position, 0);
  none->Delete(1);
}

TEST_F(DataTagsTest, CopiesCarryTheRecordsAlong) {
  auto* selection = static_cast<PointSelectionTag*>(AllocTag(TAG_POINT_SELECTION, 0));
  // Both ends of the range are included: 2 to 4 selects three points, and 0 to 9 below selects ten
  // quadrangles.
  selection->selections.points.SelectOnly(2, 4);
  selection->selections.edges.Select(1);
  selection->selections.triangles.Select(7);
  selection->selections.quadrangles.SelectOnly(0, 9);
  auto* copy = static_cast<PointSelectionTag*>(selection->Clone(nullptr, 0));
  ASSERT_NE(copy, nullptr);
  // The copy has to answer with its own record; a pointer carried over from the source would
  // dangle once the source is deleted.
  EXPECT_EQ(copy->GetData(), &copy->selections);
  EXPECT_EQ(copy->selections.points.GetCount(), 3);
  EXPECT_EQ(copy->selections.edges.IsSelected(1), 1);
  EXPECT_EQ(copy->selections.triangles.IsSelected(7), 1);
  EXPECT_EQ(copy->selections.quadrangles.GetCount(), 10);
  copy->Delete(1);
  selection->Delete(1);

  auto* uv = static_cast<UVTag*>(WithReals(TAG_UV, {0.5f, 0.25f, 1, 2}));
  uv->xCyclic = 1;
  auto* uvCopy = static_cast<UVTag*>(uv->Clone(nullptr, 1));
  ASSERT_NE(uvCopy, nullptr);
  EXPECT_EQ(uvCopy->xCyclic, 1);
  EXPECT_EQ(uvCopy->yCyclic, 0);
  EXPECT_EQ(Reals(uvCopy), Reals(uv));
  // The copy carries the source's stamp as well as its elements and flags.
  EXPECT_EQ(StampEqual(uvCopy->GetStamp(), uv->GetStamp()), 1);
  uvCopy->Delete(1);
  uv->Delete(1);

  auto* tag5640 = static_cast<Tag5640*>(AllocTag(TAG_5640, 0));
  tag5640->value = 42;
  EXPECT_EQ(*static_cast<int32_t*>(tag5640->GetData()), 42);
  tag5640->Delete(1);
}

// The object owns the tags made through it, so nothing is deleted here: the object goes at the end
// of the body, before TearDown counts. Making the second UV tag ends the first one, whose pointer
// must not be used afterwards, while the point tag keeps its place behind the new one.
TEST_F(DataTagsTest, ASecondTagOfATypeAllowedOnceReplacesTheFirst) {
  Holder object;
  Tag* first = object.MakeTag(TAG_UV, 2, nullptr);
  Tag* points = object.MakeTag(TAG_POINT, 2, first);
  ASSERT_NE(points, nullptr);
  Tag* second = object.MakeTag(TAG_UV, 4, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(object.GetFirstTag(), second);
  EXPECT_EQ(second->GetNext(), points);
  EXPECT_EQ(points->GetNext(), nullptr);
  EXPECT_EQ(object.GetTag(TAG_UV, 1), nullptr);
}

}  // namespace data_tag_types_test
}  // namespace
}  // namespace vorlan
