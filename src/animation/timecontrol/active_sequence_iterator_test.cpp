/*
 * Tests the walk over selected sequences on small object trees built by the fixture. Walk collects
 * a whole pass for comparing the order, while the other tests step by hand to see where the walk
 * ends.
 */
#include "animation/timecontrol/active_sequence_iterator.h"

#include <vector>

#include "animation/timecontrol/time_control_test_support.h"

namespace vorlan {
namespace {
namespace active_sequence_iterator_test {

using ActiveSequenceIteratorTest = testing::TimeControlFixture;

std::vector<Sequence*> Walk() {
  std::vector<Sequence*> found;
  ActiveSequenceIterator sequences;
  for (Sequence* s = sequences.First(); s; s = sequences.Next()) found.push_back(s);
  return found;
}

// Unselected sequences lie between the selected ones, on the first track and on the child, and
// must be skipped without ending the walk. The grandchild's sequence still comes before the one on
// b.
TEST_F(ActiveSequenceIteratorTest, WalksTracksThenSubtreeThenLaterSiblingsOfEveryAncestor) {
  SceneObject* a = Add();
  SceneObject* child = Add(a);
  SceneObject* grandchild = Add(child);
  SceneObject* b = Add();
  Track* aTrack1 = AddTrack(a);
  Track* aTrack2 = AddTrack(a);
  Sequence* a1 = AddSequence(aTrack1, 0, 10);
  AddSequence(aTrack1, 11, 19, false);
  Sequence* a2 = AddSequence(aTrack1, 20, 30);
  Sequence* a3 = AddSequence(aTrack2, 0, 10);
  Sequence* deep = AddSequence(AddTrack(grandchild), 0, 10);
  AddSequence(AddTrack(child), 0, 10, false);
  Sequence* later = AddSequence(AddTrack(b), 0, 10);

  EXPECT_EQ(Walk(), (std::vector<Sequence*>{a1, a2, a3, deep, later}));
}

// The child has no later sibling, so Next has to climb to a and go on from there to b.
TEST_F(ActiveSequenceIteratorTest, FindsALaterTopLevelObjectAfterOneInsideAChild) {
  SceneObject* a = Add();
  SceneObject* child = Add(a);
  SceneObject* b = Add();
  Sequence* inChild = AddSequence(AddTrack(child), 0, 10);
  Sequence* inB = AddSequence(AddTrack(b), 0, 10);

  ActiveSequenceIterator sequences;
  EXPECT_EQ(sequences.First(), inChild);
  EXPECT_EQ(sequences.Next(), inB);
  EXPECT_EQ(sequences.Next(), nullptr);
  EXPECT_EQ(sequences.Next(), nullptr) << "stays at the end";
}

TEST_F(ActiveSequenceIteratorTest, EndsWithoutSelectionDocumentOrOwner) {
  Track* track = AddTrack(Add());
  EXPECT_EQ(ActiveSequenceIterator().First(), nullptr) << "nothing selected";

  Sequence* first = AddSequence(track, 0, 10);
  AddSequence(track, 11, 20);
  ActiveSequenceIterator sequences;
  ASSERT_EQ(sequences.First(), first);
  // A sequence taken out of its track has no way on.
  ListNode::Remove(first);
  // The track still holds a selected sequence, but the removed one no longer leads to it.
  EXPECT_EQ(sequences.Next(), nullptr);
  // Out of its track, the sequence is the test's to delete.
  first->Delete(1);

  ActivateDocument(nullptr);
  EXPECT_EQ(ActiveSequenceIterator().First(), nullptr) << "no active document";
}

}  // namespace active_sequence_iterator_test
}  // namespace
}  // namespace vorlan
