/*
 * Runs the factories against small test types registered under their own ids for the whole suite.
 * The allocators at the top make elements that record what the factories told them, refuse to
 * initialise, or are not made at all. Each test deletes what it creates, because the fixture
 * compares the number of memory blocks before and after it. Allocation failures are provoked by a
 * countdown, which the fixture resets.
 */
#include "scene/element_factories.h"

#include <gtest/gtest.h>

#include "node_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tracks/key.h"
#include "scene/material.h"
#include "scene/tags/point_tag.h"
#include "scene/tracks/sequence.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace element_factories_test {

using testing::kTestMemoryTag;
using testing::TestObject;

// Ids of the test types; none of them is a built-in id.
constexpr int32_t kObjectId = 5190;
constexpr int32_t kTrackId = 5290;
constexpr int32_t kSequenceId = 5390;
constexpr int32_t kKeyId = 5490;
constexpr int32_t kMaterialId = 5790;
constexpr int32_t kFailingMaterialId = 5791;
// Registered like the others, but its allocator returns null, so the lookup succeeds and the
// creation fails.
constexpr int32_t kNullObjectId = 5191;
// Not registered: it is only the type a plug-in track reports, to be found again in the new
// sequence or key.
constexpr int32_t kPluginId = 777;

// A track of the test type, or a plug-in track when plugin is set.
class FactoryTrack : public Track {
 public:
  int32_t plugin = 0;
  int32_t GetType() override { return plugin ? kPluginId : kTrackId; }
  int32_t GetBaseType() override { return plugin ? TRACK_PLUGIN : kTrackId; }
  int32_t GetSequenceType() override { return kSequenceId; }
  int32_t GetKeyType() override { return kKeyId; }
};

// Records the id handed over by AllocSequence; 0 means SetPluginId was not called.
class FactorySequence : public Sequence {
 public:
  int32_t pluginId = 0;
  void SetPluginId(int32_t id) override { pluginId = id; }
};

class FactoryKey : public Key {
 public:
  int32_t pluginId = 0;
  void SetPluginId(int32_t id) override { pluginId = id; }
};

// Counts the calls of InitNew and, as the count after a call is not 0, also reports success.
class FactoryMaterial : public Material {
 public:
  int32_t initialised = 0;
  int32_t InitNew() override { return ++initialised; }
};

// Refuses initialisation, which takes AllocMaterial down the path that deletes the material again.
class RefusingMaterial : public Material {
 public:
  int32_t InitNew() override { return 0; }
};

// Made is the class created, Element the base class returned. The return type matters: Allocate
// casts the registered pointer to a function returning Element*, and a function returning Made*
// would not match that cast.
template <class Element, class Made>
Element* Make() {
  return new (kTestMemoryTag) Made();
}
SceneObject* MakeObject() {
  auto* object = new (kTestMemoryTag) TestObject();
  // The new gives null when the allocation countdown strikes, so the object is tested before its
  // type is set. The type lets the clone test find this allocator again.
  if (object) object->type = kObjectId;
  return object;
}
SceneObject* MakeNothing() {
  return nullptr;
}

// Registers the test types once for all tests and checks after each test that no memory block is
// left over.
class ElementFactoriesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Register(kObjectId, TYPE_OBJECT, reinterpret_cast<void*>(&MakeObject));
    Register(kNullObjectId, TYPE_OBJECT, reinterpret_cast<void*>(&MakeNothing));
    Register(kTrackId, TYPE_TRACK, reinterpret_cast<void*>(&Make<Track, FactoryTrack>));
    Register(kSequenceId, TYPE_SEQUENCE, reinterpret_cast<void*>(&Make<Sequence, FactorySequence>));
    Register(kKeyId, TYPE_KEY, reinterpret_cast<void*>(&Make<Key, FactoryKey>));
    Register(kMaterialId, TYPE_MATERIAL, reinterpret_cast<void*>(&Make<Material, FactoryMaterial>));
    Register(kFailingMaterialId, TYPE_MATERIAL, reinterpret_cast<void*>(&Make<Material, RefusingMaterial>));
    TypeEntry* entry = nullptr;
    // Point tags may have been registered already in the same process, so they are added only when
    // missing. TearDownTestSuite does not remove them; it takes back just the ids of this file.
    if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) RegisterDataTagTypes();
  }
  static void TearDownTestSuite() {
    for (int32_t id : {kObjectId, kNullObjectId, kTrackId, kSequenceId, kKeyId, kMaterialId, kFailingMaterialId}) {
      TypeRegistry::Remove(id);
    }
  }
  // ASSERT_EQ returns from the function it stands in, so a refused registration ends this helper
  // alone and the remaining types are still registered.
  static void Register(int32_t id, int32_t kind, void* allocator) {
    ASSERT_EQ(TypeRegistry::Register(id, kind, 0, allocator), 1) << id;
  }
  // Kind 0 is passed for ids of different kinds, so one helper serves objects, tracks, tags and
  // the rest. An id that is not found leaves the null set above.
  static const TypeEntry* EntryOf(int32_t id) {
    TypeEntry* entry = nullptr;
    TypeRegistry::Find(id, &entry, 0);
    return entry;
  }

  void SetUp() override { baseline_ = MemGetTotalUsage().blocks; }
  void TearDown() override {
    // The countdown is cleared first, so that a test that stopped early cannot make allocations
    // fail in the next one.
    SetAllocFailureCountdown(0);
    EXPECT_EQ(MemGetTotalUsage().blocks, baseline_) << "blocks leaked";
  }

  int64_t baseline_ = 0;
};

TEST_F(ElementFactoriesTest, EachFactoryCreatesItsKindAndKeepsTheEntry) {
  SceneObject* object = AllocObject(kObjectId);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetTypeEntry(), EntryOf(kObjectId));
  object->Delete(1);

  Track* track = AllocTrack(kTrackId);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetTypeEntry(), EntryOf(kTrackId));

  Sequence* sequence = AllocSequence(track);
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->GetTypeEntry(), EntryOf(kSequenceId));
  // The track's base type is kTrackId and not TRACK_PLUGIN, so no id is handed over.
  EXPECT_EQ(static_cast<FactorySequence*>(sequence)->pluginId, 0);
  sequence->Delete(1);

  Key* key = AllocKey(track);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetTypeEntry(), EntryOf(kKeyId));
  EXPECT_EQ(static_cast<FactoryKey*>(key)->pluginId, 0);
  key->Delete(1);
  track->Delete(1);

  Material* material = AllocMaterial(kMaterialId);
  ASSERT_NE(material, nullptr);
  // Exactly 1: AllocMaterial initialises the material once, not merely at least once.
  EXPECT_EQ(static_cast<FactoryMaterial*>(material)->initialised, 1);
  EXPECT_EQ(material->GetTypeEntry(), EntryOf(kMaterialId));
  material->Delete(1);
}

TEST_F(ElementFactoriesTest, PluginTracksGiveTheirIdToNewSequencesAndKeys) {
  // Lives on the stack and is not deleted; the factories only ask the track for its types.
  FactoryTrack track;
  track.plugin = 1;
  Sequence* sequence = AllocSequence(&track);
  Key* key = AllocKey(&track);
  ASSERT_NE(sequence, nullptr);
  ASSERT_NE(key, nullptr);
  // With plugin set, GetType answers 777 while GetSequenceType still answers 5390: the sequence is
  // found by the second and told the first.
  EXPECT_EQ(static_cast<FactorySequence*>(sequence)->pluginId, kPluginId);
  EXPECT_EQ(static_cast<FactoryKey*>(key)->pluginId, kPluginId);
  sequence->Delete(1);
  key->Delete(1);
}

TEST_F(ElementFactoriesTest, UnknownIdsAnswerNullWithTheirKindsText) {
  TraceCapture trace;
  EXPECT_EQ(AllocObject(5202), nullptr);
  EXPECT_EQ(AllocObject(kTrackId), nullptr);  // registered, but as a track
  // An id that is registered nowhere and one registered under another kind give the same text,
  // hence two.
  EXPECT_EQ(trace.Count("Oops, unknown object"), 2);
  EXPECT_EQ(AllocTag(kObjectId, 3), nullptr);
  EXPECT_TRUE(trace.Saw("Oops, unknown tag"));
  EXPECT_EQ(AllocTrack(kKeyId), nullptr);
  EXPECT_TRUE(trace.Saw("Oops, unknown track"));
  EXPECT_EQ(AllocMaterial(kObjectId), nullptr);
  EXPECT_TRUE(trace.Saw("Oops, unknown material"));

  // A track whose sequence and key types are not registered.
  class StrayTrack : public Track {
    int32_t GetType() override { return 1; }
    int32_t GetBaseType() override { return 1; }
    int32_t GetSequenceType() override { return kObjectId; }
    int32_t GetKeyType() override { return kSequenceId; }
  } stray;
  // Both types of this track are registered, but under other kinds: the sequence type is an
  // object's id and the key type a sequence's. The lookup goes by kind as well as id, so both
  // fail.
  EXPECT_EQ(AllocSequence(&stray), nullptr);
  EXPECT_TRUE(trace.Saw("Oops, unknown sequence"));
  EXPECT_EQ(AllocKey(&stray), nullptr);
  EXPECT_TRUE(trace.Saw("Oops, unknown key"));
  // A null track returns before any lookup.
  EXPECT_EQ(AllocSequence(nullptr), nullptr);
  EXPECT_EQ(AllocKey(nullptr), nullptr);
}

TEST_F(ElementFactoriesTest, FailedCreationsLeaveNothingBehind) {
  EXPECT_EQ(AllocObject(kNullObjectId), nullptr);
  // The material is made and then refuses InitNew. That it was deleted again shows in TearDown,
  // where a forgotten one would raise the block count.
  EXPECT_EQ(AllocMaterial(kFailingMaterialId), nullptr);
  // The first allocation from here on fails, which is the object itself.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(AllocObject(kObjectId), nullptr);
  SetAllocFailureCountdown(2);  // the tag is made, its elements are not
  EXPECT_EQ(AllocTag(TAG_POINT, 8), nullptr);
  SetAllocFailureCountdown(0);
}

TEST_F(ElementFactoriesTest, TagsComeWithTheirZeroedElements) {
  Tag* empty = AllocTag(TAG_POINT, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCount(), 0);
  // With a count of 0 AllocTag skips AllocateElements, so the tag has no data at all, and that is
  // not a failure.
  EXPECT_EQ(empty->GetData(), nullptr);
  EXPECT_EQ(empty->GetTypeEntry(), EntryOf(TAG_POINT));
  empty->Delete(1);

  Tag* points = AllocTag(TAG_POINT, 8);
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->GetCount(), 8);
  const auto* vectors = static_cast<const Vector*>(points->GetData());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vectors[i].x + vectors[i].y + vectors[i].z, 0.0f);
  points->Delete(1);
}

// Elements made directly with new or on the stack have no registry entry, so Clone has to find the
// allocator by type id. The clones come from the factories and therefore do have an entry.
TEST_F(ElementFactoriesTest, ObjectsWithoutAnEntryCloneThroughTheirTypeId) {
  TestObject source;
  source.type = kObjectId;
  // A value set on the source alone, to show that the clone got the contents and not just the
  // type.
  source.record = 12;
  SceneObject* clone = source.Clone(0, nullptr, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTypeEntry(), EntryOf(kObjectId));
  EXPECT_EQ(static_cast<TestObject*>(clone)->record, 12);
  clone->Delete(1);

  // A tag without an entry clones through AllocTag by its type.
  TestObject holder;
  holder.type = kObjectId;
  Tag* points = new (kTestMemoryTag) PointTag();
  points->AllocateElements(2);
  // The second element is set, not the first, so the check on the copy also shows that data beyond
  // the first element was copied.
  static_cast<Vector*>(points->GetData())[1] = Vector(1, 2, 3);
  holder.InsertTag(points, nullptr);
  Tag* copy = points->Clone(nullptr, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTypeEntry(), EntryOf(TAG_POINT));
  EXPECT_EQ(static_cast<Vector*>(copy->GetData())[1].z, 3.0f);
  EXPECT_EQ(StampEqual(copy->GetStamp(), points->GetStamp()), 1);
  // The copy was not inserted into an object, so it is deleted here; points was inserted into
  // holder and gets no Delete of its own.
  copy->Delete(1);
}

}  // namespace element_factories_test
}  // namespace
}  // namespace vorlan
