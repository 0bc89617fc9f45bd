#include "scene/tracks/track_list_head.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace track_list_head_test {

using testing::Frames;
using testing::TrackFixture;

class TrackListHeadTest : public TrackFixture {};

// An object given n tracks one after the other, each with a sequence and a
// key that reach the document through it, visits a few list nodes per track
// at n and at 2n; the tracks keep their order and each knows its object.
TEST_F(TrackListHeadTest, TracksAddedOneByOneVisitAFewNodesEach) {
  auto work = [&](int32_t n) {
    const int64_t steps = ListNode::HeadSteps();
    std::vector<Track*> added;
    for (int32_t i = 0; i < n; ++i) {
      Track* track = AllocTrack(TRACK_VISIBILITY);
      object->InsertTrack(track, 0);
      added.push_back(track);
      Sequence* sequence = AddSequence(track, 0, 10);
      Key* key = AddRealKey(sequence, Frames(i % 10), 1.0f);
      EXPECT_EQ(key->GetDocument(), &document);
    }
    std::vector<Track*> listed;
    for (Track* track = visibility->GetNext(); track; track = track->GetNext()) {
      EXPECT_EQ(track->GetObject(), object);
      listed.push_back(track);
    }
    EXPECT_EQ(listed, added);
    for (Track* track : added) track->Delete(1);
    EXPECT_EQ(object->GetTrackList()->GetLast(), visibility);
    return ListNode::HeadSteps() - steps;
  };
  const int64_t once = work(1000);
  const int64_t twice = work(2000);
  EXPECT_LE(once, 8 * 1000);
  EXPECT_LE(twice, 2 * once + 100);
}

// A chain goes behind the last track whole; Append answers its last track, and
// nothing for null.
TEST_F(TrackListHeadTest, AppendTakesAChainAndAnswersItsLastTrack) {
  TrackListHead* list = object->GetTrackList();
  Track* a = AllocTrack(TRACK_POSITION);
  Track* b = AllocTrack(TRACK_VISIBILITY);
  b->InsertAfter(a);
  EXPECT_EQ(list->Append(a), b);
  EXPECT_EQ(list->Append(nullptr), nullptr);
  EXPECT_EQ(list->GetLast(), b);
  EXPECT_EQ(visibility->GetNext(), a);
  EXPECT_EQ(b->GetObject(), object);
  list->Clear();
  EXPECT_EQ(list->GetLast(), nullptr);
  EXPECT_EQ(list->GetFirst(), nullptr);
}

}  // namespace track_list_head_test
}  // namespace
}  // namespace vorlan
