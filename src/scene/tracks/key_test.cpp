/*
 * Checks time snapping, the owner chain, cloning, list placement and the base class's answers on
 * keys. The fixture's visibility track supplies the sequences, so their keys reach an object and a
 * document; free keys come from AllocKey or are built directly. Keys in a sequence are left to it,
 * while a test deletes the clones and heap keys it keeps outside one.
 */
#include "scene/tracks/key.h"

#include <gtest/gtest.h>

#include "scene/tracks/key_list_head.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace key_test {

using testing::Frames;
using testing::Seconds;
using testing::StandInRealKey;
using testing::TrackFixture;

class KeyTest : public TrackFixture {};

TEST_F(KeyTest, SetTimeSnapsToTheDocumentsFramesOnlyInADocument) {
  Sequence* sequence = AddSequence(visibility, 0, 50);
  Key* key = AddRealKey(sequence, Seconds(0.5), 1.0f);
  // 1.03 s falls between two frames, so the key drops back to 1.0 s; the free key below has no
  // document to give a rate and keeps 1.03.
  key->SetTime(Seconds(1.03));
  EXPECT_FLOAT_EQ(key->GetTime().Get(), 1.0f);

  Key* free = AllocKey(visibility);
  free->SetTime(Seconds(1.03));
  EXPECT_FLOAT_EQ(free->GetTime().Get(), 1.03f);
  EXPECT_EQ(free->GetDocument(), nullptr);
  free->Delete(1);
}

TEST_F(KeyTest, OwnerChainReachesTheDocumentFromEveryKey) {
  Sequence* sequence = AddSequence(visibility, 0, 50);
  Key* first = AddRealKey(sequence, Frames(0), 0.0f);
  Key* later = AddRealKey(sequence, Frames(10), 1.0f);
  for (Key* key : {first, later}) {
    EXPECT_EQ(key->GetSequence(), sequence);
    EXPECT_EQ(key->GetTrack(), visibility);
    EXPECT_EQ(key->GetObject(), object);
    EXPECT_EQ(key->GetDocument(), &document);
  }
  // A headless chain: its first node is a free key.
  Key* a = AllocKey(visibility);
  Key* b = AllocKey(visibility);
  // Without a KeyListHead in front, the query that b passes along its chain finds no owner.
  b->InsertAfter(a);
  EXPECT_EQ(a->GetSequence(), nullptr);
  EXPECT_EQ(b->GetSequence(), nullptr);
  EXPECT_EQ(b->GetDocument(), nullptr);
  b->Delete(1);
  a->Delete(1);
}

TEST_F(KeyTest, CloneCopiesTimeFlagsAndRecordAndKeepsTheStampOnlyWhenAsked) {
  Sequence* sequence = AddSequence(visibility, 0, 50);
  Key* key = AddRealKey(sequence, Frames(7), 0.25f);
  key->SetFlags(0x80);
  for (int32_t keep : {0, 1}) {
    Key* clone = key->Clone(nullptr, keep);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeEntry(), key->GetTypeEntry());
    EXPECT_TRUE(Time::Equal(clone->GetTime(), Frames(7)));
    EXPECT_EQ(clone->GetFlags(), 0x80);
    EXPECT_FLOAT_EQ(static_cast<StandInRealKey*>(clone)->value, 0.25f);
    // Compared with keep itself, so StampEqual must answer exactly 0 or 1.
    EXPECT_EQ(StampEqual(clone->GetStamp(), key->GetStamp()), keep);
    clone->Delete(1);
  }
}

TEST_F(KeyTest, CloneWithoutATypeEntryAllocatesForItsTrack) {
  Sequence* sequence = AddSequence(visibility, 0, 50);
  // Built directly rather than by AllocKey, the key has no type entry, so Clone must take the type
  // from the track its sequence belongs to.
  StandInRealKey* key = new (testing::kStandInMemoryTag) StandInRealKey();
  key->value = 0.5f;
  key->SetTime(Frames(3));
  ASSERT_EQ(sequence->InsertKey(key), 1);
  Key* clone = key->Clone(nullptr, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), TRACK_VISIBILITY + 200);
  EXPECT_NE(clone->GetTypeEntry(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<StandInRealKey*>(clone)->value, 0.5f);
  clone->Delete(1);

  // A free key without an entry has no track to allocate for.
  StandInRealKey lone;
  EXPECT_EQ(lone.Clone(nullptr, 0), nullptr);
}

TEST(KeyListHeadTest, ChainsGoFirstOrLastAndClearFreesThemAll) {
  testing::RegisterStandInTypes();
  KeyListHead head;
  auto make = [](float value) {
    auto* key = new (testing::kStandInMemoryTag) StandInRealKey();
    key->value = value;
    return key;
  };
  head.Append(make(2));
  Key* chain = make(0);
  make(1)->InsertAfter(chain);
  // The chain 0, 1 goes in front of the 2 already there, so the order is 0, 1, 2 although 2 was
  // added first.
  head.InsertFirst(chain);
  head.Append(nullptr);
  head.InsertFirst(nullptr);
  std::vector<float> values;
  for (Key* key = head.GetFirst(); key; key = key->GetNext()) values.push_back(static_cast<StandInRealKey*>(key)->value);
  EXPECT_EQ(values, (std::vector<float>{0, 1, 2}));
  head.Clear();
  EXPECT_EQ(head.GetNext(), nullptr);
}

TEST(KeyBaseTest, TypeOperationsOfTheBaseLeaveADeveloperText) {
  testing::TraceCapture trace;
  Key key;
  EXPECT_EQ(key.GetType(), 0);
  EXPECT_EQ(key.GetTrackType(), 0);
  EXPECT_EQ(key.Read(nullptr, 0, nullptr), 0);
  EXPECT_EQ(key.GetValueCount(), 0);
  // Four calls answer 0 but only three texts are expected, so one of the answers comes silently.
  EXPECT_EQ(trace.texts, (std::vector<std::string>(3, "Wrong key type")));
}

}  // namespace key_test
}  // namespace
}  // namespace vorlan
