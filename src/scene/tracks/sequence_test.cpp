#include "scene/tracks/sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene/files/data_stream.h"
#include "scene/tracks/sequence_list_head.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace sequence_test {

using testing::Bytes;
using testing::Frames;
using testing::PutLong;
using testing::PutReal;
using testing::ReadFromBytes;
using testing::Seconds;
using testing::StandInRealKey;
using testing::TraceCapture;
using testing::TrackFixture;
using testing::WrittenBytes;

class SequenceTest : public TrackFixture {
 protected:
  std::vector<float> KeyValues(Sequence* sequence) {
    std::vector<float> values;
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
      values.push_back(static_cast<StandInRealKey*>(key)->value);
    }
    return values;
  }
  std::vector<float> TimeKeyXs(Sequence* sequence) {
    std::vector<float> xs;
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) xs.push_back(PSRKeyData::Of(key)->value.x);
    return xs;
  }
};

TEST_F(SequenceTest, TotalEndCountsOneClosingFramePerPass) {
  struct Case {
    int32_t loops;
    double totalEndFrame;
  } cases[] = {{0, 10}, {1, 21}, {2, 32}, {9, 109}};
  for (const Case& c : cases) {
    Sequence* sequence = AddSequence(visibility, 0, 10, c.loops);
    Time end;
    EXPECT_TRUE(Time::Equal(sequence->GetTotalEnd(end), Frames(c.totalEndFrame))) << c.loops;
    sequence->Delete(1);
  }
  // Outside a document the repetitions are not counted.
  Sequence* free = AllocSequence(visibility);
  free->SetEnd(Frames(10));
  free->SetLoops(2);
  Time end;
  EXPECT_TRUE(Time::Equal(free->GetTotalEnd(end), Frames(10)));
  free->Delete(1);
}

TEST_F(SequenceTest, StartAndEndSnapToFramesInADocument) {
  Sequence* sequence = AddSequence(visibility, 0, 10);
  sequence->SetStart(Seconds(0.05));
  sequence->SetEnd(Seconds(1.03));
  EXPECT_TRUE(Time::Equal(sequence->GetStart(), Frames(1)));
  EXPECT_TRUE(Time::Equal(sequence->GetEnd(), Frames(25)));
}

TEST_F(SequenceTest, SequencesAreSortedAndRepetitionsMayNotOverlap) {
  TraceCapture trace;
  Sequence* first = AddSequence(visibility, 10, 20, 2);  // total end frame 42
  Sequence* touching = AllocSequence(visibility);
  touching->SetStart(Frames(42));
  touching->SetEnd(Frames(50));
  EXPECT_EQ(visibility->InsertSequence(touching), 0);
  EXPECT_EQ(trace.texts, (std::vector<std::string>{"WARNING: overlap"}));
  touching->SetStart(Frames(43));
  EXPECT_EQ(visibility->InsertSequence(touching), 1);
  Sequence* early = AddSequence(visibility, 0, 5);
  EXPECT_EQ(visibility->GetFirstSequence(), early);
  EXPECT_EQ(early->GetNext(), first);
  EXPECT_EQ(first->GetNext(), touching);

  // A looping newcomer whose repetitions reach into a later sequence is refused too.
  Sequence* looping = AllocSequence(visibility);
  looping->SetStart(Frames(6));
  looping->SetEnd(Frames(7));
  looping->SetLoops(3);  // frames 6..13
  EXPECT_EQ(visibility->InsertSequence(looping), 0);
  looping->Delete(1);

  // A sequence of another track type is refused.
  Sequence* other = AllocSequence(position);
  other->SetStart(Frames(100));
  EXPECT_EQ(visibility->InsertSequence(other), 0);
  EXPECT_EQ(trace.texts.back(), "Wrong sequence type");
  other->Delete(1);
}

// Sequences that come in start order, as files and scripts add them, are
// compared with the last one only; one that starts earlier is still checked
// against the others, refused on an overlap and else put in its gap.
TEST_F(SequenceTest, SequencesInStartOrderAreComparedWithTheLastOnly) {
  auto work = [&](int32_t n) {
    const int64_t visits = SequenceOverlapVisits();
    // Frames 4i .. 4i + 1, every other one repeated once (to 4i + 3).
    for (int32_t i = 0; i < n; ++i) AddSequence(visibility, 4 * i, 4 * i + 1, i % 2);
    EXPECT_EQ(visibility->GetSequenceCount(), n);
    const int64_t made = SequenceOverlapVisits() - visits;
    TraceCapture trace;
    struct Case {
      int32_t from, to, accepted;
    } cases[] = {
        {4 * n - 1, 4 * n + 5, 0},  // touches the last one's repetition
        {4 * n - 2, 4 * n + 5, 0},  // starts in it
        {1, 2, 0},                  // touches the first
        {2, 3, 1},                  // the gap behind the first
    };
    for (const Case& c : cases) {
      Sequence* sequence = AllocSequence(visibility);
      sequence->SetStart(Frames(c.from));
      sequence->SetEnd(Frames(c.to));
      EXPECT_EQ(visibility->InsertSequence(sequence), c.accepted) << c.from;
      if (!c.accepted) sequence->Delete(1);
    }
    EXPECT_EQ(trace.texts.size(), 3u);
    EXPECT_TRUE(Time::Equal(visibility->GetFirstSequence()->GetNext()->GetStart(), Frames(2)));
    visibility->GetSequenceList()->Clear();
    return made;
  };
  EXPECT_EQ(work(1000), 0);
  EXPECT_EQ(work(2000), 0);
}

TEST_F(SequenceTest, KeyInsertionKeepsTimeOrderAndReplacesAtEqualTimes) {
  Sequence* sequence = AddSequence(visibility, 0, 100);
  AddRealKey(sequence, Frames(10), 1);
  AddRealKey(sequence, Frames(30), 3);
  AddRealKey(sequence, Frames(20), 2);  // between
  AddRealKey(sequence, Frames(5), 0);   // before all
  AddRealKey(sequence, Frames(40), 4);  // after all
  EXPECT_EQ(KeyValues(sequence), (std::vector<float>{0, 1, 2, 3, 4}));
  for (double frame : {5.0, 20.0, 40.0}) AddRealKey(sequence, Frames(frame), 9);
  EXPECT_EQ(KeyValues(sequence), (std::vector<float>{9, 1, 9, 3, 9}));
  EXPECT_EQ(sequence->GetKeyCount(), 5);
  EXPECT_EQ(static_cast<StandInRealKey*>(sequence->FindKeyAt(Frames(30)))->value, 3);
  EXPECT_EQ(sequence->FindKeyAt(Frames(31)), nullptr);

  TraceCapture trace;
  Key* wrong = AllocKey(position);
  EXPECT_EQ(sequence->InsertKey(wrong), 0);
  EXPECT_EQ(trace.texts, (std::vector<std::string>{"Wrong key type"}));
  wrong->Delete(1);
}

// Keys deleted, taken out, moved to the other sequence, put back anywhere or
// moved in time leave both chains sorted, each sequence's last key its own,
// every key knowing its sequence, and a lookup at a time finding what a walk
// from the first key finds.
TEST_F(SequenceTest, TheLastKeyStaysRightWhateverHappensToTheKeys) {
  Sequence* seqs[2] = {AddSequence(visibility, 0, 1000), AddSequence(visibility, 2000, 3000)};
  std::mt19937 random(146);
  std::vector<Key*> loose;
  auto pick = [&](Sequence* s) -> Key* {
    const int32_t count = s->GetKeyCount();
    if (count == 0) return nullptr;
    Key* key = s->GetFirstKey();
    for (int32_t i = int32_t(random() % uint32_t(count)); i > 0; --i) key = key->GetNext();
    return key;
  };
  for (int32_t step = 0; step < 3000; ++step) {
    Sequence* s = seqs[random() % 2];
    Sequence* other = s == seqs[0] ? seqs[1] : seqs[0];
    switch (random() % 8) {
      case 0: case 1:  // append
        AddRealKey(s, Frames(s->GetLastKey() ? s->GetLastKey()->GetTime().Get() * 25.0 + 1 : 0), float(step));
        break;
      case 2:  // anywhere, maybe on an existing time
        AddRealKey(s, Frames(double(random() % 400)), float(step));
        break;
      case 3:  // the last key freed
        if (Key* last = s->GetLastKey()) last->Delete(1);
        break;
      case 4:  // a key taken out and kept
        if (Key* key = random() % 2 ? s->GetLastKey() : pick(s)) {
          ListNode::Remove(key);
          loose.push_back(key);
        }
        break;
      case 5:  // a key moved to the other sequence
        if (Key* key = random() % 2 ? s->GetLastKey() : pick(s)) {
          ListNode::Remove(key);
          if (!other->InsertKey(key)) key->Delete(1);
        }
        break;
      case 6:  // moved in time; refused onto another key's time
        if (Key* key = pick(s)) {
          const Time to = Frames(double(random() % 400));
          Key* holder = nullptr;
          for (Key* k = s->GetFirstKey(); k; k = k->GetNext())
            if (k != key && Time::Equal(k->GetTime(), to)) holder = k;
          const std::vector<float> before = KeyValues(s);
          ASSERT_EQ(s->MoveKey(key, to), holder ? 0 : 1) << step;
          if (holder) {
            ASSERT_EQ(KeyValues(s), before) << step;
          } else {
            ASSERT_TRUE(Time::Equal(key->GetTime(), to)) << step;
          }
        }
        break;
      default:  // a loose key put back, or freed
        if (!loose.empty()) {
          Key* key = loose.back();
          loose.pop_back();
          if (random() % 2 == 0 || !s->InsertKey(key)) key->Delete(1);
        }
    }
    for (Sequence* each : seqs) {
      Key* first = each->GetFirstKey();
      ASSERT_EQ(each->GetLastKey(), first ? LastOfChain(first) : nullptr) << step;
      for (Key* k = first; k && k->GetNext(); k = k->GetNext())
        ASSERT_TRUE(Time::Less(k->GetTime(), k->GetNext()->GetTime())) << step;
      for (Key* k = first; k; k = k->GetNext()) ASSERT_EQ(k->GetSequence(), each) << step;
      const Time at = Frames(double(random() % 400));
      Key* walked = first;
      while (walked && !Time::Equal(walked->GetTime(), at)) walked = walked->GetNext();
      ASSERT_EQ(each->FindKeyAt(at), walked) << step;
    }
  }
  for (Key* key : loose) key->Delete(1);
}

// What a script or a command does to n keys (make them in time order or last
// first, reach each key's document, find each by its time, move each a little
// or to an end, clone each into another sequence) costs work in proportion
// to n: list heads and key lookups visit a few nodes per key at n and at 2n.
TEST_F(SequenceTest, KeyEditsVisitAFewNodesPerKey) {
  auto work = [&](int32_t n) {
    const int64_t steps = ListNode::HeadSteps();
    const int64_t visits = KeyLookupVisits();
    Sequence* sequence = AddSequence(visibility, 0, 4 * n);
    Sequence* copy = AddSequence(visibility, 4 * n + 10, 8 * n + 10);
    for (int32_t i = 0; i < n; ++i) AddRealKey(sequence, Frames(2 * i), float(i));
    std::vector<Key*> keys;
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
      EXPECT_EQ(key->GetDocument(), &document);
      keys.push_back(key);
    }
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(sequence->FindKeyAt(Frames(2 * i)), keys[i]);
      EXPECT_EQ(sequence->FindKeyAt(Frames(2 * i + 1)), nullptr);
    }
    // Each key past its next one, then each back in the other order.
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(sequence->MoveKey(keys[i], Frames(2 * i + 3)), 1);
    for (int32_t i = n - 1; i >= 0; --i) EXPECT_EQ(sequence->MoveKey(keys[i], Frames(2 * i)), 1);
    EXPECT_EQ(sequence->GetFirstKey(), keys[0]);
    EXPECT_EQ(sequence->GetLastKey(), keys[n - 1]);
    for (int32_t i = 0; i < n; ++i) {
      const Time to = Frames(2 * i + 4 * n + 10);
      EXPECT_EQ(copy->FindKeyAt(to), nullptr);
      Key* clone = keys[i]->Clone(nullptr, 0);
      clone->SetTime(to);
      EXPECT_EQ(copy->InsertKey(clone), 1);
    }
    EXPECT_EQ(copy->GetKeyCount(), n);
    EXPECT_EQ(KeyValues(copy), KeyValues(sequence));
    // Made last first, then each moved from the front behind the last.
    Sequence* reversed = AddSequence(visibility, 8 * n + 20, 12 * n + 20);
    for (int32_t i = n - 1; i >= 0; --i) AddRealKey(reversed, Frames(i), float(i));
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(reversed->MoveKey(reversed->GetFirstKey(), Frames(n + i)), 1);
    EXPECT_EQ(KeyValues(reversed), KeyValues(sequence));
    sequence->Delete(1);
    copy->Delete(1);
    reversed->Delete(1);
    return (ListNode::HeadSteps() - steps) + (KeyLookupVisits() - visits);
  };
  const int64_t once = work(1000);
  const int64_t twice = work(2000);
  EXPECT_LE(once, 20 * 1000);
  EXPECT_LE(twice, 2 * once + 100);
}

TEST_F(SequenceTest, TimeKeysMustLieInTheUnitRangeAndSortByX) {
  Sequence* sequence = AddSequence(position, 0, 25);
  TraceCapture trace;
  struct Case {
    float x;
    bool accepted;
  } cases[] = {{1.0f, true}, {0.0f, true}, {0.5f, true}, {1.0001f, false}, {-0.0001f, false}, {NAN, false}};
  for (const Case& c : cases) EXPECT_EQ(AddTimeKey(sequence, c.x, 0.0f) != nullptr, c.accepted) << c.x;
  EXPECT_EQ(TimeKeyXs(sequence), (std::vector<float>{0.0f, 0.5f, 1.0f}));
  AddTimeKey(sequence, 0.5f, 0.7f);  // replaces the key at 0.5
  EXPECT_EQ(sequence->GetTimeKeyCount(), 3);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(sequence->GetFirstTimeKey()->GetNext())->value.y, 0.7f);
  EXPECT_EQ(trace.texts.size(), 3u);
  EXPECT_EQ(trace.texts[0], "Wrong key type or out of range");
  // A key of another kind is no time key.
  Key* real = AllocKey(visibility);
  EXPECT_EQ(sequence->InsertTimeKey(real), 0);
  real->Delete(1);
}

TEST_F(SequenceTest, TimeCurveWithoutKeysOrWithAStraightLineGivesItsInput) {
  Sequence* sequence = AddSequence(position, 0, 25);
  EXPECT_FLOAT_EQ(sequence->MapTimeCurve(0.3f), 0.3f);
  AddTimeKey(sequence, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(sequence->MapTimeCurve(0.3f), 0.3f);
  AddTimeKey(sequence, 1.0f, 1.0f);
  sequence->UpdateTimeKeyTangents();
  for (float f : {0.0f, 0.5f, 1.0f}) EXPECT_NEAR(sequence->MapTimeCurve(f), f, 1e-6f) << f;
  // Automatic tangents of the end keys point to their only neighbour at half its distance.
  const PSRKeyData* first = PSRKeyData::Of(sequence->GetFirstTimeKey());
  EXPECT_FLOAT_EQ(first->right.x, 0.5f);
  EXPECT_FLOAT_EQ(first->left.y, -0.5f);
}

TEST_F(SequenceTest, SegmentWithoutCubicTermGivesAFiniteValue) {
  Sequence* sequence = AddSequence(position, 0, 25);
  Key* p = AddTimeKey(sequence, 0.0f, 0.0f);
  Key* q = AddTimeKey(sequence, 1.0f, 1.0f);
  // Slopes 1 at both ends: x(s) = s, so a3 = 0.
  PSRKeyData::Of(p)->right = Vector(1.0f, 0.0f, 0.0f);
  PSRKeyData::Of(q)->left = Vector(-1.0f, 0.0f, 0.0f);
  for (float f : {0.1f, 0.25f, 0.6f, 0.9f}) {
    const float y = sequence->MapTimeCurve(f);
    EXPECT_TRUE(std::isfinite(y)) << f;
    // y(s) = 3s^2 - 2s^3 at s = f.
    EXPECT_NEAR(y, 3 * f * f - 2 * f * f * f, 1e-5f) << f;
  }
  // A quadratic x(s) (a3 = 0 with a curved segment) also solves.
  PSRKeyData::Of(p)->right = Vector(0.5f, 0.0f, 0.0f);
  PSRKeyData::Of(q)->left = Vector(-1.5f, 0.0f, 0.0f);
  const float s = Sequence::SolveTimeCurveParameter(0.4f, PSRKeyData::Of(p)->value, PSRKeyData::Of(q)->value,
                                                    PSRKeyData::Of(p)->right, PSRKeyData::Of(q)->left.x);
  EXPECT_NEAR(0.5f * s + 0.5f * s * s, 0.4f, 1e-6f);
}

// x(s) of a segment, evaluated directly from the Hermite basis.
double SegmentX(double s, const Vector& p, const Vector& q, const Vector& pRight, float qLeftX) {
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * p.x + (s3 - 2 * s2 + s) * pRight.x + (3 * s2 - 2 * s3) * q.x - (s3 - s2) * qLeftX;
}

TEST(TimeCurveParameterTest, EverySolvedParameterMeetsItsFractionAsBisectionDoes) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    Vector p(unit(random) * 0.5f, 0, 0);
    Vector q(0.5f + unit(random) * 0.5f, 0, 0);
    const float width = q.x - p.x;
    // Slopes from 0 to 3 times the chord keep x(s) rising.
    Vector pRight(width * 3.0f * unit(random), 0, 0);
    const float qLeftX = -width * 3.0f * unit(random);
    const float f = p.x + width * unit(random);
    const float s = Sequence::SolveTimeCurveParameter(f, p, q, pRight, qLeftX);
    ASSERT_TRUE(s >= 0.0f && s <= 1.0f) << i;
    // Bisection of the rising x(s).
    double lo = 0, hi = 1;
    for (int step = 0; step < 60; ++step) {
      const double mid = 0.5 * (lo + hi);
      (SegmentX(mid, p, q, pRight, qLeftX) < f ? lo : hi) = mid;
    }
    ASSERT_NEAR(SegmentX(s, p, q, pRight, qLeftX), f, 1e-5) << i;
    ASSERT_NEAR(SegmentX(s, p, q, pRight, qLeftX), SegmentX(lo, p, q, pRight, qLeftX), 1e-5) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 20000);
}

TEST_F(SequenceTest, TimeToFractionMeasuresTheKeyedSpan) {
  Sequence* sequence = AddSequence(visibility, 0, 20);
  EXPECT_FLOAT_EQ(sequence->TimeToFraction(Frames(5)), 0.25f);  // no key: start..end
  AddRealKey(sequence, Frames(10), 0);
  EXPECT_FLOAT_EQ(sequence->TimeToFraction(Frames(15)), 0.5f);  // one key: key..end
  AddRealKey(sequence, Frames(14), 0);
  EXPECT_FLOAT_EQ(sequence->TimeToFraction(Frames(11)), 0.25f);
  EXPECT_FLOAT_EQ(sequence->TimeToFraction(Frames(30)), 1.0f);
  EXPECT_FLOAT_EQ(sequence->TimeToFraction(Frames(0)), 0.0f);
  Sequence* free = AllocSequence(visibility);
  EXPECT_FLOAT_EQ(free->TimeToFraction(Frames(5)), 0.0f);
  free->Delete(1);

  // At every frame of a sequence with a key on each, no key is visited.
  Sequence* keyed = AddSequence(visibility, 100, 1100);
  for (int32_t f = 100; f <= 1100; ++f) AddRealKey(keyed, Frames(f), 0);
  const int64_t visits = KeyLookupVisits();
  for (int32_t f = 100; f <= 1100; ++f) EXPECT_FLOAT_EQ(keyed->TimeToFraction(Frames(f)), float(f - 100) / 1000) << f;
  EXPECT_EQ(KeyLookupVisits(), visits);
}

TEST_F(SequenceTest, CloneCopiesSpanKeysAndTimeCurve) {
  Sequence* sequence = AddSequence(position, 0, 50, 2, 1);
  AddVectorKey(sequence, Frames(0), Vector(1, 2, 3));
  AddVectorKey(sequence, Frames(25), Vector(4, 5, 6), Vector(-1, 0, 0), Vector(1, 0, 0));
  AddTimeKey(sequence, 0, 0);
  AddTimeKey(sequence, 1, 1);
  sequence->SetFlags(0x80);
  for (int32_t keep : {0, 1}) {
    Sequence* clone = sequence->Clone(nullptr, keep);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(Time::Equal(clone->GetEnd(), Frames(50)));
    EXPECT_EQ(clone->GetLoops(), 2);
    EXPECT_EQ(clone->GetSoft(), 1);
    EXPECT_EQ(clone->GetFlags(), 0x80);
    EXPECT_EQ(clone->GetKeyCount(), 2);
    EXPECT_EQ(clone->GetTimeKeyCount(), 2);
    EXPECT_EQ(StampEqual(clone->GetStamp(), sequence->GetStamp()), keep);
    EXPECT_EQ(StampEqual(clone->GetFirstKey()->GetStamp(), sequence->GetFirstKey()->GetStamp()), keep);
    const PSRKeyData* last = PSRKeyData::Of(clone->GetLastKey());
    EXPECT_FLOAT_EQ(last->value.z, 6);
    EXPECT_FLOAT_EQ(last->right.x, 1);
    clone->Delete(1);
  }
  Sequence* target = AllocSequence(position);
  EXPECT_EQ(sequence->CopyTimeKeysTo(target), 1);
  EXPECT_EQ(TimeKeyXs(target), (std::vector<float>{0, 1}));
  target->Delete(1);
}

TEST_F(SequenceTest, ConnectTakesOverTheOtherSpanAndKeys) {
  Sequence* a = AddSequence(visibility, 10, 20);
  Sequence* b = AddSequence(visibility, 30, 40);
  AddRealKey(a, Frames(10), 1);
  AddRealKey(b, Frames(30), 3);
  AddRealKey(b, Frames(35), 4);
  EXPECT_EQ(a->Connect(&b), 1);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(visibility->GetSequenceCount(), 1);
  EXPECT_TRUE(Time::Equal(a->GetEnd(), Frames(40)));
  EXPECT_EQ(KeyValues(a), (std::vector<float>{1, 3, 4}));
  a->FitToKeys();
  EXPECT_TRUE(Time::Equal(a->GetStart(), Frames(10)));
  EXPECT_TRUE(Time::Equal(a->GetEnd(), Frames(35)));
}

TEST_F(SequenceTest, ScaleAndDistributeMoveKeysOntoFrames) {
  Sequence* sequence = AddSequence(visibility, 0, 20);
  AddRealKey(sequence, Frames(0), 0);
  AddRealKey(sequence, Frames(3), 1);
  AddRealKey(sequence, Frames(17), 2);
  sequence->ScaleTime(2.0f, 25.0f);
  EXPECT_TRUE(Time::Equal(sequence->GetEnd(), Frames(40)));
  EXPECT_TRUE(Time::Equal(sequence->GetFirstKey()->GetNext()->GetTime(), Frames(6)));
  sequence->DistributeKeys();
  EXPECT_TRUE(Time::Equal(sequence->GetFirstKey()->GetTime(), Frames(0)));
  EXPECT_TRUE(Time::Equal(sequence->GetFirstKey()->GetNext()->GetTime(), Frames(20)));
  EXPECT_TRUE(Time::Equal(sequence->GetLastKey()->GetTime(), Frames(34)));  // the last keeps its time
}

TEST_F(SequenceTest, AutomaticTangentsFollowTheChordOfTheNeighbours) {
  Sequence* sequence = AddSequence(position, 0, 100);
  Key* a = AddVectorKey(sequence, Frames(0), Vector(0, 0, 0));
  Key* b = AddVectorKey(sequence, Frames(10), Vector(4, 4, 0));
  Key* c = AddVectorKey(sequence, Frames(20), Vector(8, 0, 0));
  Key* d = AddVectorKey(sequence, Frames(30), Vector(8, 10, 0));
  sequence->SetTangents();
  // b sits at equal distances: chord (8, 0, 0) scaled to 0.25 x its distance.
  const float distance = std::sqrt(32.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(b)->right.x, 0.25f * distance);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(b)->right.y, 0.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(b)->left.x, -0.25f * distance);
  // c is nearer to b: the length follows the nearer neighbour.
  EXPECT_NEAR(Vector::Length(PSRKeyData::Of(c)->right), 0.25f * distance, 1e-5f);
  // End keys point to their only neighbour.
  EXPECT_FLOAT_EQ(PSRKeyData::Of(a)->right.x, 1.0f);
  EXPECT_FLOAT_EQ(PSRKeyData::Of(d)->right.y, 2.5f);
  sequence->ClearTangents();
  EXPECT_FLOAT_EQ(Vector::Length(PSRKeyData::Of(b)->right), 0.0f);
  sequence->UpdateKeyTangentsAround(c);  // c, its next and its previous key
  EXPECT_GT(Vector::Length(PSRKeyData::Of(b)->right), 0.0f);
  EXPECT_GT(Vector::Length(PSRKeyData::Of(d)->left), 0.0f);
  EXPECT_FLOAT_EQ(Vector::Length(PSRKeyData::Of(a)->right), 0.0f);
}

// The stored form: start and end as two reals each, loops, soft, time-key count,
// one vector per time key.
Bytes StoredSequence(int32_t count, int32_t vectors) {
  Bytes bytes;
  for (float v : {1.0f, 5.0f, 2.0f, 1.0f}) PutReal(bytes, v);
  PutLong(bytes, 3);
  bytes.push_back(0xFF);  // true
  PutLong(bytes, static_cast<uint32_t>(count));
  for (int32_t i = 0; i < vectors; ++i) {
    for (float v : {float(i) / float(vectors), 0.25f, 0.0f}) PutReal(bytes, v);
  }
  return bytes;
}

TEST_F(SequenceTest, StoredFormRoundTripsByteForByte) {
  const Bytes stored = StoredSequence(3, 3);
  Sequence* sequence = AllocSequence(position);
  EXPECT_EQ(ReadFromBytes(stored, [&](DataStream* s) { EXPECT_EQ(sequence->ReadData(s, 0), 1); }), 0);
  EXPECT_TRUE(Time::Equal(sequence->GetStart(), Seconds(0.2)));
  EXPECT_TRUE(Time::Equal(sequence->GetEnd(), Seconds(2)));
  EXPECT_EQ(sequence->GetLoops(), 3);
  EXPECT_EQ(sequence->GetSoft(), 1);
  EXPECT_EQ(TimeKeyXs(sequence), (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
  // Tangents were computed after the last key.
  EXPECT_GT(PSRKeyData::Of(sequence->GetFirstTimeKey())->right.x, 0.0f);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { sequence->WriteData(s, 0); }), stored);
  // A negative level reads and writes nothing.
  EXPECT_EQ(ReadFromBytes(Bytes{}, [&](DataStream* s) { EXPECT_EQ(sequence->ReadData(s, -1), 1); }), 0);
  EXPECT_EQ(sequence->GetTimeKeyCount(), 3);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { sequence->WriteData(s, -1); }), Bytes{});
  sequence->Delete(1);
}

TEST_F(SequenceTest, BrokenStoredFormsEndInAStickyErrorWithoutExtraKeys) {
  struct Case {
    const char* what;
    Bytes bytes;
    FileResult error;
    int32_t keys;
  };
  Bytes truncatedHead = StoredSequence(2, 2);
  truncatedHead.resize(10);
  Bytes truncatedKeys = StoredSequence(2, 2);
  truncatedKeys.resize(truncatedKeys.size() - 5);
  const Case cases[] = {
      {"head cut short", truncatedHead, FILE_RESULT_READ, 0},
      {"second vector cut short", truncatedKeys, FILE_RESULT_STRUCTURE, 0},
      {"count beyond the bytes", StoredSequence(5, 4), FILE_RESULT_STRUCTURE, 0},
      {"huge count", StoredSequence(0x7FFFFFFF, 1), FILE_RESULT_STRUCTURE, 0},
      {"negative count", StoredSequence(-1, 1), FILE_RESULT_STRUCTURE, 0},
      {"count that fits", StoredSequence(2, 3), FILE_RESULT_OK, 2},
  };
  for (const Case& c : cases) {
    Sequence* sequence = AllocSequence(position);
    AddTimeKey(sequence, 0.5f, 0.5f);  // the reader empties the curve first
    const FileResult error = ReadFromBytes(c.bytes, [&](DataStream* s) {
      sequence->ReadData(s, 0);
      int32_t more = 7;
      s->ReadLong(&more);  // nothing after the first error
      if (s->GetError()) {
        EXPECT_EQ(more, 7);
      }
    });
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(sequence->GetTimeKeyCount(), c.keys) << c.what;
    sequence->Delete(1);
  }
}

}  // namespace sequence_test
}  // namespace
}  // namespace vorlan
