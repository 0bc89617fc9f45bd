#include "scene/scene_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "node_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/element_factories.h"
#include "scene/index_list.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/uv_tag.h"
#include "scene/object_list_head.h"
#include "scene/remap_table.h"
#include "scene/time.h"
#include "scene/view_draw.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace scene_object_test {

using testing::TestObject;
using testing::TestTrack;
using testing::TestTypes;

// Turns every test into a leak check as well: a forgotten clone, a detached subtree or a
// half-built copy fails the test even when its own expectations hold.
class SceneObjectTest : public ::testing::Test {
 protected:
  // types_ is constructed before SetUp runs and destroyed after TearDown, so blocks taken by its
  // constructor are on both sides of the comparison.
  void SetUp() override { baseline_ = MemGetTotalUsage().blocks; }
  void TearDown() override {
    // Disarms the countdown even when a test body returned early, so an injected failure can't
    // carry over into the next test.
    SetAllocFailureCountdown(0);
    EXPECT_EQ(MemGetTotalUsage().blocks, baseline_) << "blocks leaked";
  }

  // A polygon stand-in with a record, three points, a smoothing tag, two texture
  // tags and two tracks.
  TestObject* MakeRich() {
    // The caller owns the result and has to delete it, unless it hands it on, as
    // CloneOutOfMemoryLeavesNothingBehind does with InsertUnder and SetCache.
    TestObject* object = types_.NewObject(types_.polygon);
    object->record = 77;
    object->SetName("rich");
    object->SetPosition(1, 2, 3);
    object->SetScale(2, 2, 2);
    object->SetRotation(0.1f, 0.2f, 0.3f);
    object->SetBoxCenter(4, 5, 6);
    object->SetBoxSize(1, 1, 1);
    // CloneFlags expects exactly this word in a clone, or 0 when COPY_NO_FLAGS is given, so the
    // two have to change together.
    object->SetFlags(0x80);
    object->visibility = 0.5f;
    const Vector points[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Setting points brings a point tag into the list. The tags therefore end up as point,
    // smoothing, texture, texture, an order that several tests compare literally.
    types_.SetPoints(object, points, 3);
    types_.AddTag(object, types_.smoothing);
    types_.AddTag(object, types_.texture);
    types_.AddTag(object, types_.texture);
    types_.AddTrack(object, 1);
    types_.AddTrack(object, 2);
    return object;
  }

  // Follows the list from its first tag, so a comparison with the result checks order and
  // duplicates as well as presence.
  std::vector<int32_t> TagTypes(const SceneObject* object) {
    std::vector<int32_t> types;
    for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) types.push_back(tag->GetType());
    return types;
  }

  std::vector<int32_t> TrackValues(const SceneObject* object) {
    std::vector<int32_t> values;
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      // The cast isn't checked at run time, so this helper is valid only for objects whose tracks
      // are all TestTrack.
      values.push_back(static_cast<TestTrack*>(track)->value);
    }
    return values;
  }

  TestTypes types_;
  int64_t baseline_ = 0;
};

TEST_F(SceneObjectTest, DocumentIsFoundThroughTheRoots) {
  int documentStandIn = 0;
  // No Document lives at this address. The pointer may be stored and compared but must not be
  // dereferenced, which limits this test to lookups that hand it through.
  Document* document = reinterpret_cast<Document*>(&documentStandIn);
  ObjectListHead head;
  head.SetOwner(document);
  TestObject* first = types_.NewObject(types_.polygon);
  TestObject* second = types_.NewObject(types_.polygon);
  TestObject* child1 = types_.NewObject(types_.polygon);
  TestObject* child2 = types_.NewObject(types_.polygon);
  // Siblings are chained while still detached, and inserting the first of a chain takes the rest
  // along. That is how second reaches the head and child2 gets second as its parent, though
  // neither is inserted there by itself.
  second->InsertAfter(first);
  head.InsertFirst(first);
  child2->InsertAfter(child1);
  child1->InsertUnder(second);

  EXPECT_EQ(head.GetOwner(), document);
  EXPECT_EQ(head.GetFirst(), first);
  EXPECT_EQ(second->GetUpField(), &head);
  EXPECT_EQ(second->GetDocument(), document);
  EXPECT_EQ(child2->GetDocument(), document);
  // The list head is not an object, so GetUp answers null for a top-level object, while GetUpLink
  // still yields the head.
  EXPECT_EQ(first->GetUp(), nullptr);
  EXPECT_EQ(first->GetUpLink(), &head);
  EXPECT_EQ(child2->GetUp(), second);

  // Tags and tracks reach the document through their object.
  Tag* tag = types_.AddTag(child2, types_.texture);
  Track* track = types_.AddTrack(child2, 5);
  EXPECT_EQ(tag->GetObject(), child2);
  EXPECT_EQ(track->GetObject(), child2);
  EXPECT_EQ(track->GetDocument(), document);
  EXPECT_EQ(child2->GetTagList()->GetObject(), child2);

  // Taken out of the document, the subtree is free.
  second->Unlink();
  EXPECT_EQ(child2->GetDocument(), nullptr);
  EXPECT_EQ(second->GetDocument(), nullptr);
  // This has to release child1 and child2 with the tag and the track too, since nothing else in
  // the test frees them and TearDown counts blocks.
  second->Delete(1);
  // first stays in the list and isn't deleted by hand. For the block count to match, it has to go
  // when head leaves scope.
  EXPECT_EQ(head.GetFirst(), first);
}

TEST_F(SceneObjectTest, CloneFlags) {
  // The expected outcome of one clone. sameStamp is applied to the object, its first texture tag
  // and its first track alike, so COPY_KEEP_STAMP has to reach all three.
  struct Case {
    const char* name;
    int32_t flags;
    bool flagsCopied;
    bool sameStamp;
    std::vector<int32_t> tags;
    size_t tracks;
  };
  const std::vector<int32_t> all = {TAG_POINT, TAG_SMOOTHING, TAG_TEXTURE, TAG_TEXTURE};
  const Case cases[] = {
      {"plain", 0, true, false, all, 2},
      {"no flags word", COPY_NO_FLAGS, false, false, all, 2},
      {"shown tags only", COPY_SHOWN_TAGS_ONLY, true, false, {TAG_SMOOTHING, TAG_TEXTURE, TAG_TEXTURE}, 2},
      {"no tracks", COPY_NO_TRACKS, true, false, all, 0},
      {"keep stamp", COPY_KEEP_STAMP, true, true, all, 2},
  };
  // One source serves all cases, so a clone that changed its source would upset the cases after
  // it.
  TestObject* source = MakeRich();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto* clone = static_cast<TestObject*>(source->Clone(0, nullptr, test.flags));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeEntry(), &types_.polygon);
    EXPECT_EQ(clone->GetFlags(), test.flagsCopied ? 0x80 : 0);
    // Compares two truth values: a case with sameStamp false requires the stamps to differ, rather
    // than merely not caring.
    EXPECT_EQ(clone->GetStamp().Value() == source->GetStamp().Value(), test.sameStamp);
    EXPECT_EQ(TagTypes(clone), test.tags);
    EXPECT_EQ(clone->GetTag(TAG_TEXTURE)->GetStamp().Value() == source->GetTag(TAG_TEXTURE)->GetStamp().Value(),
              test.sameStamp);
    EXPECT_EQ(TrackValues(clone).size(), test.tracks);
    // With COPY_NO_TRACKS the clone has no first track, so the stamp comparison below would go
    // through a null pointer.
    if (test.tracks) {
      EXPECT_EQ(TrackValues(clone), (std::vector<int32_t>{1, 2}));
      EXPECT_EQ(clone->GetFirstTrack()->GetStamp().Value() == source->GetFirstTrack()->GetStamp().Value(),
                test.sameStamp);
    }
    EXPECT_EQ(clone->record, 77);
    EXPECT_STREQ(clone->GetName(), "rich");
    EXPECT_FLOAT_EQ(clone->visibility, 0.5f);
    clone->Delete(1);
  }
  // Point data moves with the tag.
  auto* clone = static_cast<TestObject*>(source->Clone(0, nullptr, 0));
  ASSERT_EQ(clone->GetPointCount(), 3);
  // Equal bytes at a different address: the clone has its own array, and deleting the clone leaves
  // the source's points alone.
  EXPECT_EQ(std::memcmp(clone->GetPoints(), source->GetPoints(), 3 * sizeof(Vector)), 0);
  EXPECT_NE(clone->GetPoints(), source->GetPoints());
  clone->Delete(1);
  source->Delete(1);
}

TEST_F(SceneObjectTest, CopyToAnotherTypeLeavesTheRecordBehind) {
  TestObject* source = MakeRich();
  TestObject* other = types_.NewObject(types_.other);
  // Differs from the 77 of the source, so a record copied across types would show. The record is
  // copied when both objects have the same type, as the copy to another polygon further down
  // confirms.
  other->record = 5;
  types_.AddTag(other, types_.activation);
  ASSERT_EQ(source->CopyTo(other, nullptr, 0), 1);
  EXPECT_EQ(other->record, 5);
  // The clones go in front, the destination's own tag stays behind them.
  EXPECT_EQ(TagTypes(other), (std::vector<int32_t>{TAG_POINT, TAG_SMOOTHING, TAG_TEXTURE, TAG_TEXTURE, TAG_ACTIVATION}));
  EXPECT_STREQ(other->GetName(), "rich");
  EXPECT_FLOAT_EQ(other->GetPosition().y, 2);
  EXPECT_FLOAT_EQ(other->GetScale().x, 2);
  EXPECT_FLOAT_EQ(other->GetRotation().z, 0.3f);
  EXPECT_FLOAT_EQ(other->GetRotationMatrix().v1.x, source->GetRotationMatrix().v1.x);
  Vector centre;
  EXPECT_FLOAT_EQ(other->GetBoxCenter(centre).z, 6);
  EXPECT_EQ(TrackValues(other), (std::vector<int32_t>{1, 2}));
  // A null destination is refused with 0, where a completed copy answers 1.
  EXPECT_EQ(source->CopyTo(nullptr, nullptr, 0), 0);

  TestObject* same = types_.NewObject(types_.polygon);
  source->CopyTo(same, nullptr, 0);
  EXPECT_EQ(same->record, 77);
  same->Delete(1);
  other->Delete(1);
  source->Delete(1);
}

TEST_F(SceneObjectTest, CloneWithChildrenKeepsTheTreeAndItsOrder) {
  TestObject* root = MakeRich();
  TestObject* a = types_.NewObject(types_.polygon);
  TestObject* b = types_.NewObject(types_.other);
  TestObject* c = types_.NewObject(types_.polygon);
  a->SetName("a");
  b->SetName("b");
  c->SetName("c");
  // Builds root with the children a and b, and c under b. This gives the clone both a sibling link
  // and a second level to reproduce, and b has a different type from the others.
  b->InsertAfter(a);
  a->InsertUnder(root);
  c->InsertUnder(b);
  RemapTable table;
  SceneObject* clone = root->Clone(1, &table, 0);
  ASSERT_NE(clone, nullptr);
  SceneObject* ca = clone->GetDown();
  ASSERT_NE(ca, nullptr);
  EXPECT_STREQ(ca->GetName(), "a");
  // The first child's up field points at the cloned parent, not at root; a link copied from the
  // source would fail here.
  EXPECT_EQ(ca->GetUpField(), clone);
  SceneObject* cb = ca->GetNext();
  ASSERT_NE(cb, nullptr);
  EXPECT_STREQ(cb->GetName(), "b");
  // b was made from the other type entry, so each cloned child has to be created from its own type
  // and not from that of the root.
  EXPECT_EQ(cb->GetType(), OBJECT_SPLINE);
  EXPECT_EQ(cb->GetUp(), clone);
  ASSERT_NE(cb->GetDown(), nullptr);
  EXPECT_STREQ(cb->GetDown()->GetName(), "c");
  EXPECT_EQ(cb->GetNext(), nullptr);
  // Without the flag, only the object.
  SceneObject* alone = root->Clone(0, nullptr, 0);
  EXPECT_EQ(alone->GetDown(), nullptr);
  alone->Delete(1);
  clone->Delete(1);
  root->Delete(1);
}

TEST_F(SceneObjectTest, CloneOutOfMemoryLeavesNothingBehind) {
  TestObject* root = MakeRich();
  TestObject* child = MakeRich();
  child->InsertUnder(root);
  // The object takes ownership of its cache, so no separate delete follows. The cache is itself a
  // full object with tags and tracks, which adds further allocations that can fail while cloning.
  root->SetCache(MakeRich());
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return root->Clone(1, nullptr, 0); },
      [](int32_t, SceneObject* clone) {
        // A run out of memory must give null and not a partial clone. A clone that does arrive
        // must carry its cache, so a failure while copying the cache can't pass as a success.
        if (!clone) return false;
        EXPECT_NE(clone->GetCache(), nullptr);
        clone->Delete(1);
        return true;
      },
      {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GT(runs.failed, 10);  // every tag, track, child and the cache failed once
  // The source's own cache has to survive all the failed attempts.
  EXPECT_EQ(static_cast<TestObject*>(root->GetCache())->record, 77);
  root->Delete(1);
}

TEST_F(SceneObjectTest, NameKeepsAtMost31Characters) {
  TestObject* object = types_.NewObject(types_.polygon);
  // Forty characters go in and 31 stay, so the kept name ends with the 0 at index 30. A longer
  // name is cut silently, and a null name below clears it.
  object->SetName("0123456789012345678901234567890123456789");
  EXPECT_EQ(std::string(object->GetName()), "0123456789012345678901234567890");
  object->SetName(nullptr);
  EXPECT_STREQ(object->GetName(), "");
  object->Delete(1);
}

TEST_F(SceneObjectTest, ProtectionTagLocksThePlacement) {
  TestObject* object = types_.NewObject(types_.polygon);
  // The position is set before the tag goes on. Once the protection tag is there, the setters for
  // position, scale, rotation and both matrices leave the placement as it is.
  object->SetPosition(1, 2, 3);
  types_.AddTag(object, types_.protection);
  EXPECT_EQ(object->IsProtected(), 1);
  Matrix before;
  object->GetLocalMatrix(before);
  Matrix moved;
  moved.offset = Vector(9, 9, 9);
  moved.v1 = Vector(2, 0, 0);
  object->SetPosition(5, 5, 5);
  object->SetScale(3, 3, 3);
  object->SetRotation(1, 1, 1);
  object->SetMl(moved);
  object->SetMg(moved);
  Matrix after;
  object->GetLocalMatrix(after);
  // Compares the whole matrix byte by byte, so a change to one axis or offset component is enough
  // to fail.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(Matrix)), 0);
  // The angles are read separately from the matrix: x must still be 0 and not the 1 passed above.
  EXPECT_FLOAT_EQ(object->GetRotation().x, 0);
  // The box and the name are not locked.
  object->SetBoxSize(1, 2, 3);
  object->SetName("locked");
  Vector size;
  EXPECT_FLOAT_EQ(object->GetBoxSize(size).y, 2);
  EXPECT_STREQ(object->GetName(), "locked");
  // The lock depends on the tag's presence, so removing it lets the next SetPosition through.
  object->KillTag(TAG_PROTECTION, 0);
  object->SetPosition(5, 5, 5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 5);
  object->Delete(1);
}

TEST_F(SceneObjectTest, ActiveBitCallsTheHooksEveryTime) {
  TestObject* object = types_.NewObject(types_.polygon);
  EXPECT_EQ(object->SetFlag(NODE_ACTIVE_OBJECT), NODE_ACTIVE_OBJECT);
  // The bit is already set here, yet the hook runs again: two calls give two activations though
  // the flag changed once. Code in the hooks has to cope with being called repeatedly.
  EXPECT_EQ(object->SetFlag(NODE_ACTIVE_OBJECT), NODE_ACTIVE_OBJECT);
  EXPECT_EQ(object->activations, 2);
  EXPECT_EQ(object->ClearFlag(NODE_ACTIVE_OBJECT), 0);
  EXPECT_EQ(object->ClearFlag(NODE_ACTIVE_OBJECT), 0);
  EXPECT_EQ(object->deactivations, 2);
  // Other bits, and the active bit together with others, call nothing.
  EXPECT_EQ(object->SetFlag(NODE_ACTIVE_OBJECT | NODE_SELECTED), NODE_ACTIVE_OBJECT | NODE_SELECTED);
  EXPECT_EQ(object->ClearFlag(NODE_SELECTED), NODE_ACTIVE_OBJECT);
  EXPECT_EQ(object->activations, 2);
  EXPECT_EQ(object->deactivations, 2);
  object->Delete(1);
}

TEST_F(SceneObjectTest, InsertTagReplacesTypesAllowedOnce) {
  TestObject* object = types_.NewObject(types_.polygon);
  // Adding smooth2 below replaces and frees this tag, so from then on the pointer must not be
  // dereferenced.
  Tag* smooth1 = types_.AddTag(object, types_.smoothing);
  Tag* texture1 = types_.AddTag(object, types_.texture);
  Tag* smooth2 = types_.AddTag(object, types_.smoothing);  // after texture1
  EXPECT_EQ(object->GetTag(TAG_SMOOTHING), smooth2);
  EXPECT_EQ(TagTypes(object), (std::vector<int32_t>{TAG_TEXTURE, TAG_SMOOTHING}));
  types_.AddTag(object, types_.texture);
  EXPECT_EQ(TagTypes(object), (std::vector<int32_t>{TAG_TEXTURE, TAG_SMOOTHING, TAG_TEXTURE}));
  EXPECT_EQ(object->GetTag(TAG_TEXTURE, 0), texture1);
  EXPECT_NE(object->GetTag(TAG_TEXTURE, 1), nullptr);
  EXPECT_EQ(object->GetTag(TAG_TEXTURE, 2), nullptr);
  // A tag allowed once, inserted behind one of its own type, replaces it and goes first.
  Tag* smooth3 = reinterpret_cast<TagAllocator>(types_.smoothing.pointer)();
  // smooth2 is both the predecessor and the tag to be replaced. Once it is removed there is
  // nothing left to insert behind, so texture, smoothing, texture becomes smoothing, texture,
  // texture.
  object->InsertTag(smooth3, smooth2);
  EXPECT_EQ(object->GetFirstTag(), smooth3);
  EXPECT_EQ(TagTypes(object), (std::vector<int32_t>{TAG_SMOOTHING, TAG_TEXTURE, TAG_TEXTURE}));
  EXPECT_EQ(object->InsertTag(nullptr, nullptr), nullptr);
  (void)smooth1;
  // The index counts within one type, so 1 means the second texture tag and not the second tag in
  // the list.
  object->KillTag(TAG_TEXTURE, 1);
  EXPECT_EQ(TagTypes(object), (std::vector<int32_t>{TAG_SMOOTHING, TAG_TEXTURE}));
  object->Delete(1);
}

TEST_F(SceneObjectTest, TracksGoFirstOrLast) {
  TestObject* object = types_.NewObject(types_.polygon);
  types_.AddTrack(object, 1);
  types_.AddTrack(object, 2);
  auto* chain = static_cast<TestTrack*>(testing::AllocTestTrack());
  auto* chain2 = static_cast<TestTrack*>(testing::AllocTestTrack());
  chain->value = 3;
  chain2->value = 4;
  chain2->InsertAfter(chain);
  // A whole chain goes in front with its order kept: 3, 4 put before 1, 2 gives 3, 4, 1, 2.
  object->InsertTrack(chain, 1);
  EXPECT_EQ(TrackValues(object), (std::vector<int32_t>{3, 4, 1, 2}));
  auto* last = static_cast<TestTrack*>(testing::AllocTestTrack());
  last->value = 5;
  EXPECT_EQ(object->GetTrackList()->Append(last), last);
  // Appending null answers null and leaves the list as it was, which the next comparison confirms.
  EXPECT_EQ(object->GetTrackList()->Append(nullptr), nullptr);
  EXPECT_EQ(TrackValues(object), (std::vector<int32_t>{3, 4, 1, 2, 5}));
  object->KillAllTracks();
  EXPECT_EQ(object->GetFirstTrack(), nullptr);
  object->Delete(1);
}

TEST_F(SceneObjectTest, ApplyTransformAndSelectionBox) {
  TestObject* object = types_.NewObject(types_.polygon);
  const Vector points[4] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}};
  types_.SetPoints(object, points, 4);
  Matrix move;
  move.offset = Vector(1, 1, 1);
  // Keeps the points as they were before any transform. ApplyTransform needs such a copy and
  // answers 0 when it is null, as checked below.
  TestObject* copy = static_cast<TestObject*>(object->Clone(0, nullptr, 0));

  // Selected only, without a selection tag: nothing changes.
  EXPECT_EQ(object->ApplyTransform(copy, move, 0, 1, 5), 0);
  EXPECT_FLOAT_EQ(object->GetPoints()[0].x, 0);
  Vector centre, half;
  EXPECT_EQ(object->GetSelectionBox(&centre, &half), nullptr);

  auto* selection = static_cast<ElementSelections*>(types_.AddTag(object, types_.selection)->GetData());
  // A selection tag with nothing selected counts the same as no tag: there is no box, and the
  // result is null.
  EXPECT_EQ(object->GetSelectionBox(&centre, &half), nullptr);
  selection->points.Select(1);
  selection->points.Select(2);
  // Points 1 and 2 are (2, 0, 0) and (0, 4, 0), so the box runs from (0, 0, 0) to (2, 4, 0). Its
  // centre is (1, 2, 0) and its half size (1, 2, 0).
  EXPECT_EQ(object->GetSelectionBox(&centre, &half), &centre);
  EXPECT_FLOAT_EQ(centre.x, 1);
  EXPECT_FLOAT_EQ(centre.y, 2);
  EXPECT_FLOAT_EQ(half.x, 1);
  EXPECT_FLOAT_EQ(half.y, 2);
  EXPECT_FLOAT_EQ(half.z, 0);

  // Moves the two selected points by 1 on each axis: x of point 1 goes from 2 to 3 and y of point
  // 2 from 4 to 5, while points 0 and 3 stay. Going through CallApplyTransform also counts one
  // update.
  EXPECT_EQ(object->CallApplyTransform(copy, move, 0, 1, 5), 1);
  const Vector* moved = object->GetPoints();
  EXPECT_FLOAT_EQ(moved[0].x, 0);
  EXPECT_FLOAT_EQ(moved[1].x, 3);
  EXPECT_FLOAT_EQ(moved[2].y, 5);
  EXPECT_FLOAT_EQ(moved[3].z, 6);
  EXPECT_EQ(object->updates, 1);
  // Without the restriction to selected points, point 3 moves too, and its z goes from 6 to 7.
  EXPECT_EQ(object->ApplyTransform(copy, move, 0, 0, 5), 1);
  EXPECT_FLOAT_EQ(object->GetPoints()[3].z, 7);
  EXPECT_EQ(object->ApplyTransform(nullptr, move, 0, 0, 5), 0);
  TestObject* empty = types_.NewObject(types_.polygon);
  // An object without points has nothing to transform and answers 0, even with a valid copy.
  EXPECT_EQ(empty->ApplyTransform(copy, move, 0, 0, 5), 0);
  empty->Delete(1);
  copy->Delete(1);
  object->Delete(1);
}

TEST_F(SceneObjectTest, BoxCornersInTheirOrder) {
  TestObject* object = types_.NewObject(types_.polygon);
  object->SetBoxCenter(10, 20, 30);
  object->SetBoxSize(1, 2, 3);
  Matrix shift;
  shift.offset = Vector(100, 0, 0);
  Vector corners[8];
  object->GetBoxCorners(corners, shift, 0);
  // The size acts as a half extent: x is 10 plus or minus 1, shifted by 100 to 111 and 109, y is
  // 22 or 18, and z is 27 or 33. The four corners at the lower z come first, then the same four at
  // the higher z.
  const float expected[8][3] = {{111, 22, 27}, {111, 18, 27}, {109, 18, 27}, {109, 22, 27},
                                {111, 22, 33}, {111, 18, 33}, {109, 18, 33}, {109, 22, 33}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(corners[i].z, expected[i][2]) << i;
  }
  // A last argument of 1 enlarges the box by a twentieth: 10 + 1 * 1.05 is 11.05 and 30 - 3 * 1.05
  // is 26.85.
  object->GetBoxCorners(corners, Matrix(), 1);
  EXPECT_FLOAT_EQ(corners[0].x, 11.05f);
  EXPECT_FLOAT_EQ(corners[0].z, 30 - 3.15f);
  object->Delete(1);
}

// Writes the drawing calls into one string, so a single comparison checks which calls came, in
// what order and with which arguments.
class RecordingView : public ViewDraw {
 public:
  std::string log;
  void DrawBoundingBox(SceneObject* object, Matrix m, int32_t a, int32_t b) override {
    // Of the matrix just the x offset is logged, cut to a whole number, so a test should use a
    // whole x offset to tell matrices apart.
    log += "box " + std::string(object->GetName()) + " " + std::to_string(int(m.offset.x)) + " " +
           std::to_string(a) + std::to_string(b) + ";";
  }
  void SetColor(float r, float g, float b) override {
    // Each channel becomes one digit, its tenths: 0.1, 0.5 and 0.9 are logged as 159.
    log += "colour " + std::to_string(int(r * 10)) + std::to_string(int(g * 10)) + std::to_string(int(b * 10)) + ";";
  }
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    out = Vector(0.1f, 0.5f, 0.9f);
    return out;
  }
};

TEST_F(SceneObjectTest, DrawBoxDrawsTheBoxInTheObjectColour) {
  TestObject* object = types_.NewObject(types_.polygon);
  object->SetName("drawn");
  RecordingView view;
  Matrix m;
  m.offset.x = 7;
  EXPECT_EQ(object->DrawBox(&view, object, m, nullptr), 1);
  // The colour has to be set before the box is drawn. Swapping the two calls would change the
  // string.
  EXPECT_EQ(view.log, "colour 159;box drawn 7 00;");
  object->Delete(1);
}

TEST_F(SceneObjectTest, CacheIsOwnedAndCopied) {
  TestObject* object = MakeRich();
  // Without a cache the object stands in for itself, so callers get an object in both cases.
  EXPECT_EQ(object->GetCacheOrSelf(), object);
  TestObject* cache = types_.NewObject(types_.polygon);
  cache->record = 9;
  types_.AddTag(cache, types_.texture);
  object->SetCache(cache);
  EXPECT_EQ(object->GetCacheOrSelf(), cache);
  object->SetCache(types_.NewObject(types_.polygon));  // frees the first cache
  object->GetCache()->SetName("cache");
  const Vector cachePoints[1] = {{5, 5, 5}};
  types_.SetPoints(object->GetCache(), cachePoints, 1);

  SceneObject* clone = object->Clone(0, nullptr, 0);
  ASSERT_NE(clone->GetCache(), nullptr);
  // The clone gets a cache of its own. Sharing one would free it twice when both owners are
  // deleted.
  EXPECT_NE(clone->GetCache(), object->GetCache());
  EXPECT_STREQ(clone->GetCache()->GetName(), "cache");

  // The current state is the cache's: its tags and base data, none of the tracks.
  SceneObject* state = object->CloneCurrentState();
  ASSERT_NE(state, nullptr);
  EXPECT_STREQ(state->GetName(), "cache");
  EXPECT_EQ(state->GetPointCount(), 1);
  EXPECT_EQ(state->GetFirstTrack(), nullptr);
  // The state stands alone: it has no cache in turn and is deleted by the caller like any other
  // clone.
  EXPECT_EQ(state->GetCache(), nullptr);
  state->Delete(1);

  object->FreeCache();
  EXPECT_EQ(object->GetCache(), nullptr);
  // With the cache gone, the object itself is the state: its own name, three points and record
  // return. Its two tracks are still left out.
  state = object->CloneCurrentState();
  EXPECT_STREQ(state->GetName(), "rich");
  EXPECT_EQ(state->GetPointCount(), 3);
  EXPECT_EQ(static_cast<TestObject*>(state)->record, 77);
  EXPECT_EQ(state->GetFirstTrack(), nullptr);
  state->Delete(1);
  clone->Delete(1);
  object->Delete(1);
}

TEST_F(SceneObjectTest, BaseOperationsThatTypesMustSupplyLeaveADiagnostic) {
  TraceCapture trace;
  SceneObject object;
  ObjectInfo info;
  // Starts non-zero so that the reset by GetInfo can be seen. The time and the name buffers in
  // these base class tests are filled beforehand for the same reason.
  info.dataVersion = 3;
  object.GetInfo(&info);
  EXPECT_EQ(info.dataVersion, 0);
  EXPECT_EQ(object.GetType(), 0);
  char name[32] = "x";
  object.GetTypeName(name);
  object.WriteData(nullptr, nullptr);
  EXPECT_EQ(object.ReadData(nullptr, 0, nullptr), 1);
  object.DeformPoints(nullptr, 0, nullptr, nullptr);
  // One message for each of the six calls GetInfo, GetType, GetTypeName, WriteData, ReadData and
  // DeformPoints. ReadData reports success nonetheless.
  EXPECT_EQ(trace.texts.size(), 6u);
  // Nor does a bare object clone itself without a type entry.
  EXPECT_EQ(object.Clone(0, nullptr, 0), nullptr);

  // The rest answer their defaults quietly.
  trace.texts.clear();
  Time time;
  time.Set(5, 1);
  object.GetMaxTime(&time);
  EXPECT_FLOAT_EQ(time.Get(), 0);
  EXPECT_EQ(object.GetData(), nullptr);
  EXPECT_EQ(object.Update(), 1);
  EXPECT_EQ(object.Edit(nullptr), 0);
  EXPECT_EQ(object.DoubleClick(nullptr, nullptr, 0, 0, 5), 0);
  EXPECT_EQ(object.MakePolygonObject(&object, 0, nullptr), nullptr);
  EXPECT_EQ(object.HitTest(0, 0, Matrix(), nullptr), 0);
  int32_t mode = 5;
  EXPECT_EQ(object.MouseDown(nullptr, 0, 0, 0, &mode), 0);
  // The mode belongs to the caller, and the base implementation leaves it untouched.
  EXPECT_EQ(mode, 5);
  EXPECT_EQ(object.IsHead(), 0);
  EXPECT_EQ(object.GetDocument(), nullptr);
  EXPECT_TRUE(trace.texts.empty());

  ObjectListHead head;
  EXPECT_EQ(head.IsHead(), 1);
  EXPECT_EQ(head.GetDocument(), nullptr);
}

TEST_F(SceneObjectTest, TagAndTrackBasesLeaveTheirDiagnostics) {
  TraceCapture trace;
  Tag tag;
  EXPECT_EQ(tag.GetType(), 0);
  TagInfo info{1, 1, 1, 1};
  tag.GetInfo(&info);
  EXPECT_EQ(info.multipleAllowed, 0);
  // One message from GetType and one from GetInfo. The calls that follow on the bare tag aren't
  // part of this count.
  EXPECT_EQ(trace.Count("Should never get here"), 2);
  EXPECT_EQ(tag.GetObject(), nullptr);
  EXPECT_EQ(tag.AllocateElements(10), 1);  // no element size: nothing to allocate
  EXPECT_EQ(tag.GetCount(), 0);
  EXPECT_EQ(tag.Edit(nullptr), 1);
  EXPECT_EQ(tag.Read(nullptr, 0, nullptr), 0);

  Track track;
  char name[8] = "x";
  track.GetName(name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(track.GetType(), 0);
  EXPECT_EQ(track.GetBaseType(), 0);
  EXPECT_EQ(track.GetSequenceType(), 0);
  EXPECT_EQ(track.GetKeyType(), 0);
  // The five getters for name, type, base type, sequence type and key type leave one message each.
  EXPECT_EQ(trace.Count("Wrong track type"), 5);
  EXPECT_EQ(track.RunsInRestrictedPass(), 1);
  EXPECT_EQ(track.ReadData(nullptr, 0), 1);
  EXPECT_EQ(track.GetPass(), 0);
  EXPECT_EQ(track.GetDocument(), nullptr);
  EXPECT_EQ(track.Clone(nullptr, 0), nullptr);
}

TEST_F(SceneObjectTest, TagElementsAreZeroedAndSurviveAFailedResize) {
  testing::TestTag* tag = static_cast<testing::TestTag*>(testing::AllocTestTag<TAG_POINT, 12, 0, 0>());
  ASSERT_EQ(tag->AllocateElements(4), 1);
  auto* points = static_cast<Vector*>(tag->GetData());
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(points[i].x + points[i].y + points[i].z, 0);
  points[0].x = 3;
  // A countdown of 1 makes the very next allocation fail, here the one for the larger element
  // array.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(tag->AllocateElements(8), 0);
  SetAllocFailureCountdown(0);
  // A failed resize must keep the old array: the count stays 4 and the value written above is
  // still there, so the tag remains usable.
  EXPECT_EQ(tag->GetCount(), 4);
  EXPECT_FLOAT_EQ(static_cast<Vector*>(tag->GetData())[0].x, 3);
  tag->Delete(1);
}

// Tag operations that create tags by type id, with the registered data tags.
class SceneObjectTagsTest : public SceneObjectTest {
 protected:
  static void SetUpTestSuite() {
    TypeEntry* entry = nullptr;
    // Looks the point tag up first, so the types aren't registered again if they are already
    // there. This runs before SetUp takes its baseline, so blocks held by the registry don't count
    // as leaks.
    if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) {
      ASSERT_EQ(RegisterDataTagTypes(), 1);
    }
  }

  // An object with five points (x = index), a UV tag (u = index), a smoothing tag
  // and a selection tag.
  TestObject* MakeMesh() {
    TestObject* object = types_.NewObject(types_.polygon);
    // Each tag is passed on as the predecessor of the next one, which fixes the order as point,
    // UV, smoothing, selection.
    Tag* points = object->MakeTag(TAG_POINT, 5, nullptr);
    Tag* uv = object->MakeTag(TAG_UV, 5, points);
    Tag* smoothing = object->MakeTag(TAG_SMOOTHING, 0, uv);
    object->MakeTag(TAG_POINT_SELECTION, 0, smoothing);
    for (int i = 0; i < 5; ++i) {
      object->GetPoints()[i].x = float(i);
      static_cast<UVCoord*>(uv->GetData())[i].u = float(i);
    }
    return object;
  }
  // Reads the u values in element order. The object must have a UV tag, as its count is read
  // without a check for null.
  static std::vector<float> Us(SceneObject* object) {
    std::vector<float> us;
    Tag* uv = object->GetTag(TAG_UV);
    for (int i = 0; i < uv->GetCount(); ++i) us.push_back(static_cast<UVCoord*>(uv->GetData())[i].u);
    return us;
  }
};

TEST_F(SceneObjectTagsTest, MakeTagCreatesByIdAndSmoothingIsReplaced) {
  TestObject* object = types_.NewObject(types_.polygon);
  EXPECT_EQ(object->MakeTag(5202, 0, nullptr), nullptr);
  Tag* points = object->MakeTag(TAG_POINT, 4, nullptr);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(object->GetPointCount(), 4);

  EXPECT_EQ(object->SetSmoothing(1, 0.5f), 1);
  // The new tag goes to the front, ahead of the point tag that was there before.
  EXPECT_EQ(object->GetFirstTag()->GetType(), TAG_SMOOTHING);
  // A second call replaces the tag instead of adding another: index 1 stays empty and the value
  // read is 1.25.
  EXPECT_EQ(object->SetSmoothing(1, 1.25f), 1);
  EXPECT_EQ(object->GetTag(TAG_SMOOTHING, 1), nullptr);
  EXPECT_FLOAT_EQ(*static_cast<float*>(object->GetTagData(TAG_SMOOTHING, 0)), 1.25f);
  // Switching smoothing off removes the tag and still answers 1, so 0 is left to mean failure, as
  // in the allocation case below.
  EXPECT_EQ(object->SetSmoothing(0, 1.0f), 1);
  EXPECT_EQ(object->GetTag(TAG_SMOOTHING), nullptr);

  SetAllocFailureCountdown(1);
  EXPECT_EQ(object->SetSmoothing(1, 1.0f), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(object->GetTag(TAG_SMOOTHING), nullptr);
  object->Delete(1);
}

TEST_F(SceneObjectTagsTest, PointFollowingTagsFollowAnIndexList) {
  TestObject* object = MakeMesh();
  // Deleting points 1 and 3: the editing shrinks the point tag, the others follow.
  IndexList deleted;
  deleted.Add(1);
  deleted.Add(3);
  ASSERT_EQ(object->GetTag(TAG_POINT)->ApplyIndexList(&deleted, 0), 1);
  // The object is told the count before the deletion, 5, although its point tag already has 3.
  // Dropping elements 1 and 3 from u = 0, 1, 2, 3, 4 leaves 0, 2, 4, and the point tag isn't
  // shrunk a second time.
  EXPECT_EQ(object->ApplyIndexList(5, &deleted, 0), 1);
  EXPECT_EQ(object->GetPointCount(), 3);
  EXPECT_EQ(Us(object), (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(object->GetPoints()[2].x, 4.0f);

  // Inserting at the end, as adding a point does.
  IndexList appended;
  appended.Add(3);
  ASSERT_EQ(object->GetTag(TAG_POINT)->ApplyIndexList(&appended, 1), 1);
  // Index 3 lies just past the three old elements, so the insertion appends one, and its u comes
  // out as 0.
  EXPECT_EQ(object->ApplyIndexList(3, &appended, 1), 1);
  EXPECT_EQ(Us(object), (std::vector<float>{0, 2, 4, 0}));

  // Without a table the leading elements stay.
  EXPECT_EQ(object->TranslateTags(2, 4, nullptr), 1);
  EXPECT_EQ(Us(object), (std::vector<float>{0, 2}));
  EXPECT_EQ(object->GetPointCount(), 4);  // resized by the editing, not by following
  object->Delete(1);
}

TEST_F(SceneObjectTagsTest, AFailingTagStopsTheTranslation) {
  TestObject* object = MakeMesh();
  const int32_t bad[] = {0, 1, 2, 3, 4};  // 3 and 4 lie beyond three elements
  EXPECT_EQ(object->TranslateTags(3, 5, bad), 0);
  // The refused translation must leave the UV values as they were, not cut down to three elements.
  EXPECT_EQ(Us(object), (std::vector<float>{0, 1, 2, 3, 4}));
  IndexList tooMany;
  // Six deletions from five elements can't be carried out, so the list is refused before any tag
  // changes.
  for (int i = 0; i < 6; ++i) tooMany.Add(i);
  EXPECT_EQ(object->ApplyIndexList(5, &tooMany, 0), 0);
  IndexList some;
  some.Add(0);
  SetAllocFailureCountdown(1);
  EXPECT_EQ(object->ApplyIndexList(5, &some, 0), 0);
  SetAllocFailureCountdown(0);
  // The list itself was valid here and the allocation failed, and again the five elements remain.
  EXPECT_EQ(Us(object).size(), 5u);
  object->Delete(1);
}

TEST_F(SceneObjectTagsTest, CopiesCloneTheRealTags) {
  TestObject* object = MakeMesh();
  // This setting sits in the tag itself and not in its element array, so copying the elements
  // alone would lose it.
  static_cast<UVTag*>(object->GetTag(TAG_UV))->yCyclic = 1;
  *static_cast<float*>(object->GetTagData(TAG_SMOOTHING, 0)) = 0.5f;

  SceneObject* all = object->Clone(0, nullptr, 0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(TagTypes(all), TagTypes(object));
  EXPECT_EQ(Us(all), Us(object));
  EXPECT_EQ(static_cast<UVTag*>(all->GetTag(TAG_UV))->yCyclic, 1);
  EXPECT_EQ(*static_cast<float*>(all->GetTagData(TAG_SMOOTHING, 0)), 0.5f);

  // Shown tags only: points and selections stay behind.
  SceneObject* shown = object->Clone(0, nullptr, COPY_SHOWN_TAGS_ONLY);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(TagTypes(shown), (std::vector<int32_t>{TAG_UV, TAG_SMOOTHING}));

  TestObject* state = types_.NewObject(types_.polygon);
  // Fills an existing object rather than creating one. No cache is set, so the state is the
  // object's own, and unlike the clone with shown tags it includes the point and selection tags.
  EXPECT_EQ(object->CopyCurrentStateTo(state), 1);
  EXPECT_EQ(TagTypes(state), TagTypes(object));
  EXPECT_EQ(state->GetPoints()[4].x, 4.0f);
  all->Delete(1);
  shown->Delete(1);
  state->Delete(1);
  object->Delete(1);
}

}  // namespace scene_object_test
}  // namespace
}  // namespace vorlan
