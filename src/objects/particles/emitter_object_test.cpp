/*
 * Tests the emitter by stepping its particle store and comparing the results with values worked
 * out by hand. Most cases follow one pattern: change the record, call ResetParticles, step from
 * frame 0, then look at the living particles. Where the claim is that two runs are identical, the
 * stores are compared byte by byte. The remaining cases cover the stored record, refused
 * parameters, drawing, hit testing and scaling.
 */
#include "objects/particles/emitter_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "objects/object_test_support.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace emitter_object_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    emitter = NewEmitter();
  }

  EmitterObject* NewEmitter() {
    auto* made = static_cast<EmitterObject*>(AllocObject(OBJECT_EMITTER));
    EXPECT_NE(made, nullptr);
    // ResetParticles answers 0 for an emitter in no document, so each one is inserted at once.
    if (made) document.InsertObject(made, nullptr, nullptr, 0);
    return made;
  }

  int32_t Count() const {
    ParticleTag* tag = emitter->GetParticleTag();
    // -1 tells a missing tag from an empty store, which counts 0.
    return tag ? tag->GetCount() : -1;
  }

  Bytes Store(EmitterObject* e) const {
    ParticleTag* tag = e->GetParticleTag();
    if (!tag) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(tag->GetParticles());
    // Comparing raw bytes is sound because the 44 bytes of a Particle are all members, with no
    // padding between them.
    return Bytes(bytes, bytes + size_t(tag->GetCount()) * sizeof(Particle));
  }

  int32_t Alive() const {
    int32_t alive = 0;
    ParticleTag* tag = emitter->GetParticleTag();
    // The masked flag is 0 or 1, so adding it up counts the living. Without a tag the loop ends at
    // once and the answer is 0.
    for (int32_t i = 0; tag && i < tag->GetCount(); ++i) alive += tag->GetParticles()[i].flags & kParticleAlive;
    return alive;
  }

  // Frame steps of the document's time from 0 up to frame last.
  void StepFrames(int32_t last, int32_t fps = 30) {
    Time t;
    // Always begins with frame 0, which restarts the particles. A test that wants to continue a
    // run has to call EmitParticles itself.
    for (int32_t frame = 0; frame <= last; ++frame) emitter->EmitParticles(t.Set(frame, fps), nullptr);
  }

  Document document;
  EmitterObject* emitter = nullptr;
};

// Turns text into bytes, two digits at a time. Spaces may stand only between whole pairs, since a
// digit is always taken together with the character after it.
Bytes Hex(const char* text) {
  Bytes out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(uint8_t(std::strtol(std::string(p, 2).c_str(), nullptr, 16)));
    p += 2;
  }
  return out;
}

// The 69 bytes are seventeen four-byte values and one single byte for the tangential switch.
TEST_F(EmitterTest, StoredRecordIsSixtyNineBigEndianBytesAndRereadsIdentically) {
  const Bytes expected = Hex(
      "00000064 00000064 00000000 43160000 00000000 41A00000 3F800000 00000000 3F800000 00000000 00000000 "
      "3F800000 00 00000000 42C80000 42C80000 00000000 00000000");
  const Bytes written = WrittenBytes([&](DataStream* s) { emitter->WriteData(s, nullptr); });
  ASSERT_EQ(written, expected);

  EmitterObject* read = NewEmitter();
  // Differs from the default, so the comparison below shows that reading really replaced it.
  read->info.speed = 1.0f;
  EXPECT_EQ(ReadFromBytes(written, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, 0, nullptr), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { read->WriteData(s, nullptr); }), expected);

  // Every member in its place: a changed record survives the round trip.
  emitter->info.tangential = 1;
  emitter->info.type = 1;
  emitter->info.a2 = 0.25f;
  // A fraction with a denominator other than 1 shows that both halves of the time are stored.
  emitter->info.lifetime.Set(3, 2);
  const Bytes changed = WrittenBytes([&](DataStream* s) { emitter->WriteData(s, nullptr); });
  ReadFromBytes(changed, [&](DataStream* s) { read->ReadData(s, 0, nullptr); });
  EXPECT_EQ(read->info.Equals(emitter->info), 1);

  // A negative level reads nothing.
  EmitterObject* untouched = NewEmitter();
  ReadFromBytes(changed, [&](DataStream* s) { EXPECT_EQ(untouched->ReadData(s, -1, nullptr), 1); });
  EXPECT_EQ(untouched->info.Equals(EmitterInfo()), 1);
}

// Checks the defaults and the one-off answers of the emitter and its tag.
TEST_F(EmitterTest, TypeTagAndDefaults) {
  char name[kResStringSize];
  emitter->GetTypeName(name);
  EXPECT_STREQ(name, "Emitter Object");
  EXPECT_EQ(emitter->GetParticleTag(), nullptr);
  Vector half;
  emitter->GetBoxSize(half);
  EXPECT_EQ(half.x, 50.0f);
  EXPECT_EQ(half.z, 0.0f);
  Time longest;
  emitter->info.lifetime_var = 0.5f;
  emitter->GetMaxTime(&longest);
  // 20 s times (1 + 0.5).
  EXPECT_FLOAT_EQ(longest.Get(), 30.0f);

  ASSERT_EQ(emitter->ResetParticles(), 1);
  TagInfo info;
  // Planted so that the zero sum below shows GetInfo clearing the structure and not merely leaving
  // it alone.
  info.value = 7;
  emitter->GetParticleTag()->GetInfo(&info);
  EXPECT_EQ(info.isUserTag + info.shownInManagers + info.multipleAllowed + info.value, 0);
  EXPECT_TRUE(WrittenBytes([&](DataStream* s) { emitter->GetParticleTag()->Write(s, nullptr); }).empty());
}

// Each row gives the store for the editor's count and for the render count. In the second row 20 s
// x 1.5 x 100 makes 3000; in the fourth 0.5 s x 7 is 3.5, which becomes 3.
TEST_F(EmitterTest, StoreSizeIsLongestLifetimeTimesBirthRate) {
  struct Case {
    float lifetimeSeconds, lifetimeVar;
    int32_t editorCount, renderCount;
    int32_t editorStore, renderStore;
  };
  const Case cases[] = {
      {20.0f, 0.0f, 100, 100, 2000, 2000},
      {20.0f, 0.5f, 100, 100, 3000, 3000},
      {0.0f, 0.0f, 100, 100, 0, 0},
      {0.5f, 0.0f, 3, 7, 1, 3},  // truncated toward zero
      {2.0f, 0.0f, 10, 1000, 20, 2000},
  };
  for (const Case& c : cases) {
    emitter->info.lifetime.SetSeconds(c.lifetimeSeconds);
    emitter->info.lifetime_var = c.lifetimeVar;
    emitter->info.editor_count = c.editorCount;
    emitter->info.render_count = c.renderCount;
    ASSERT_EQ(emitter->ResetParticles(), 1);
    EXPECT_EQ(Count(), c.editorStore) << c.lifetimeSeconds;
    ASSERT_EQ(ResetEmitterForRender(emitter), 1);
    EXPECT_EQ(Count(), c.renderStore) << c.lifetimeSeconds;
    // The render reset borrows editor_count, so it must have been put back.
    EXPECT_EQ(emitter->info.editor_count, c.editorCount);
  }
  // An empty store never emits.
  emitter->info.lifetime = Time();
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(60);
  EXPECT_EQ(Count(), 0);
  testing::RecordingView view;
  EXPECT_EQ(emitter->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  // Only the four edges of the rectangle, since there is no particle to draw.
  EXPECT_EQ(view.lines.size(), 4u);
}

TEST_F(EmitterTest, HostileCountsAndLifetimesClampOrRefuseTheReset) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float lifetime;
    int32_t count;
    int32_t reset;  // the answer of the reset
  };
  // A negative or NaN lifetime becomes 0 and a count of -5 becomes 0, so those resets succeed with
  // an empty store. 1e30 is cut to 1e7 s, which at 100 births a second asks for 1e9 particles and
  // is refused, as is INT_MAX.
  const Case cases[] = {
      {-1.0f, 100, 1}, {nan, 100, 1}, {1e30f, 100, 0}, {20.0f, INT_MAX, 0}, {20.0f, -5, 1},
  };
  for (const Case& c : cases) {
    EmitterInfo hostile;
    // Time's own setters refuse such values; a file or a script does not.
    std::memcpy(static_cast<void*>(&hostile.lifetime), &c.lifetime, sizeof(float));
    hostile.editor_count = c.count;
    // Through the setter.
    EXPECT_EQ(emitter->SetEmitterInfo(hostile), c.reset) << c.lifetime << " " << c.count;
    // A refused reset has already removed the old tag, hence the -1.
    EXPECT_TRUE(Count() == -1 || (Count() >= 0 && Count() <= 5000000)) << Count();
    EXPECT_GE(emitter->info.editor_count, 0);
    EXPECT_TRUE(std::isfinite(emitter->info.lifetime.Get()) && emitter->info.lifetime.Get() >= 0.0f);
    // Stepping and drawing must also work when the reset was refused and there is no tag.
    StepFrames(3);
    testing::RecordingView view;
    EXPECT_EQ(emitter->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);

    // Through the stored record.
    EmitterObject writer;
    // Assigned directly and not through SetEmitterInfo, so the values reach the stream unclamped.
    writer.info = hostile;
    const Bytes bytes = WrittenBytes([&](DataStream* s) { writer.WriteData(s, nullptr); });
    EmitterObject* read = NewEmitter();
    ReadFromBytes(bytes, [&](DataStream* s) { read->ReadData(s, 0, nullptr); });
    EXPECT_GE(read->info.editor_count, 0);
    EXPECT_TRUE(std::isfinite(read->info.lifetime.Get()) && read->info.lifetime.Get() >= 0.0f);
    // Reading clamps but does not reset. The same answer as above shows that both ways in lead to
    // the same record.
    EXPECT_EQ(read->ResetParticles(), c.reset);
  }
}

TEST_F(EmitterTest, FromRestOneSecondLeavesAHundredParticlesFlyingStraightUp) {
  ASSERT_EQ(emitter->ResetParticles(), 1);
  // The step to time 0 only prepares the particles, so none is alive yet.
  document.SetTime(Time(), 0, 0, 0, 0);
  EXPECT_EQ(Alive(), 0);
  Time t;
  for (int32_t frame = 1; frame <= 30; ++frame) document.SetTime(t.Set(frame, 30), 0, 0, 0, 0);
  // 100 births a second for 30 frames of 1/30 s. The tolerance of one allows for a birth that
  // falls on the boundary.
  EXPECT_NEAR(Alive(), 100, 1);
  const Particle* p = emitter->GetParticleTag()->GetParticles();
  for (int32_t i = 0; i < Count(); ++i) {
    if (!(p[i].flags & kParticleAlive)) continue;
    // With both angles and the speed variation at 0 the direction and the speed are exact, so no
    // tolerance is needed here.
    EXPECT_EQ(p[i].velocity.x, 0.0f);
    EXPECT_EQ(p[i].velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(p[i].velocity.z, 150.0f);
    // Births stay on the 100 by 100 rectangle, and upward flight leaves x and y alone.
    EXPECT_LE(std::fabs(p[i].position.x), 50.0f);
    EXPECT_LE(std::fabs(p[i].position.y), 50.0f);
    EXPECT_GE(p[i].position.z, 0.0f);
    // Born up to a step before the age reaches zero, then moved in that step.
    EXPECT_LE(p[i].position.z, 150.0f * (1.0f + 1.0f / 30.0f));
    EXPECT_FLOAT_EQ(p[i].axis.x, 1.0f);
  }
}

// Going back to time 0 has to forget the steps before it, including the random numbers they used
// up.
TEST_F(EmitterTest, TimeZeroRestartsTheSameWay) {
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(45);
  emitter->EmitParticles(Time(), nullptr);
  const Bytes first = Store(emitter);
  // A second start-up directly after the first must leave the very same bytes, or the first has
  // left something behind.
  emitter->EmitParticles(Time(), nullptr);
  EXPECT_EQ(Store(emitter), first);
  EXPECT_EQ(Alive(), 0);

  // Played again from 0 in the same steps, the living particles are the same.
  auto living = [&] {
    std::vector<Particle> out;
    const Particle* p = emitter->GetParticleTag()->GetParticles();
    for (int32_t i = 0; i < Count(); ++i)
      if (p[i].flags & kParticleAlive) out.push_back(p[i]);
    return Bytes(reinterpret_cast<const uint8_t*>(out.data()),
                 reinterpret_cast<const uint8_t*>(out.data() + out.size()));
  };
  StepFrames(20);
  const Bytes stepped = living();
  // Two empty results would also be equal, so there must be something to compare.
  ASSERT_FALSE(stepped.empty());
  StepFrames(20);
  EXPECT_EQ(living(), stepped);
}

// Two claims in one test: a speed of 0 leaves r4 unused, and a variation of 1 spreads the speed
// over its whole range.
TEST_F(EmitterTest, SpeedZeroDrawsNoSpeedFactorAndFullVariationSpansZeroToTwice) {
  emitter->info.speed = 0.0f;
  emitter->info.speed_var = 1.0f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  const Random before = emitter->r4;
  StepFrames(30);
  // Get01 changes the generator it is called on, so the draws are made on copies. If any step had
  // taken a number from r4, the two next values would differ.
  Random untouched = before;
  Random now = emitter->r4;
  EXPECT_EQ(now.Get01(), untouched.Get01());
  EXPECT_GT(Alive(), 0);
  for (int32_t i = 0; i < Count(); ++i) EXPECT_EQ(Vector::Length(emitter->GetParticleTag()->GetParticles()[i].velocity), 0.0f);

  emitter->info.speed = 150.0f;
  // 2 s at 1000 births a second, stepped for 60 frames, gives enough particles for the slowest and
  // fastest to come near the limits.
  emitter->info.lifetime.SetSeconds(2.0);
  emitter->info.editor_count = 1000;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(60);
  float slowest = 1e9f, fastest = 0.0f;
  const Particle* p = emitter->GetParticleTag()->GetParticles();
  for (int32_t i = 0; i < Count(); ++i) {
    if (!(p[i].flags & kParticleAlive)) continue;
    const float speed = Vector::Length(p[i].velocity);
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
  }
  EXPECT_GE(slowest, 0.0f);
  // speed_var is still 1, so speeds lie between 150 x 0 and 150 x 2. The checks after this want
  // both outer tenths of that range reached.
  EXPECT_LE(fastest, 300.0f);
  EXPECT_LT(slowest, 30.0f);
  EXPECT_GT(fastest, 270.0f);
}

TEST_F(EmitterTest, ABackwardStepAgesBackAndMovesBackAlongTheVelocities) {
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(30);
  const Bytes before = Store(emitter);
  // A copy is needed because the step changes the particles in place.
  const std::vector<Particle> was(emitter->GetParticleTag()->GetParticles(),
                                  emitter->GetParticleTag()->GetParticles() + Count());
  Time back;
  // From frame 30 back to frame 25 is 5/30 s, which takes 25 units off the height at a speed of
  // 150.
  emitter->EmitParticles(back.Set(25, 30), nullptr);
  const Particle* p = emitter->GetParticleTag()->GetParticles();
  int32_t moved = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    EXPECT_NEAR(p[i].age, was[i].age - 5.0f / 30.0f, 1e-5f);
    if (was[i].flags & kParticleAlive) {
      ++moved;
      EXPECT_NEAR(p[i].position.z, was[i].position.z - 150.0f * 5.0f / 30.0f, 1e-3f);
    }
  }
  EXPECT_GT(moved, 0);
}

TEST_F(EmitterTest, AMovingEmitterSpreadsItsBirthsAlongItsPath) {
  // With no extent and no speed a particle stays where it was born, so its x shows the emitter's
  // place at its birth.
  emitter->info.size_x = emitter->info.size_y = 0.0f;
  emitter->info.speed = 0.0f;
  emitter->info.editor_count = 1000;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  // Must come before the move: the emitter has to have a step at the origin for the next one to
  // start from.
  emitter->EmitParticles(Time(), nullptr);
  Matrix moved;
  moved.offset = Vector(300.0f, 0.0f, 0.0f);
  emitter->SetMg(moved);
  Time t;
  // One step of half a second covers the whole path. Births all placed at the end of it would
  // gather at 300 and fail the check for the least x.
  emitter->EmitParticles(t.Set(1, 2), nullptr);
  float least = 1e9f, most = -1e9f;
  const Particle* p = emitter->GetParticleTag()->GetParticles();
  int32_t alive = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!(p[i].flags & kParticleAlive)) continue;
    ++alive;
    least = std::min(least, p[i].position.x);
    most = std::max(most, p[i].position.x);
  }
  ASSERT_GT(alive, 100);
  EXPECT_GE(least, 0.0f);
  EXPECT_LE(most, 300.0f);
  EXPECT_LT(least, 30.0f);
  EXPECT_GT(most, 270.0f);
}

// Variation of speed, lifetime and direction is switched on so that the copy depends on the
// generators' states and not only on the parameters.
TEST_F(EmitterTest, ACopyContinuesTheSameRandomSequences) {
  emitter->info.speed_var = 0.5f;
  emitter->info.lifetime_var = 0.3f;
  emitter->info.type = 1;
  emitter->info.a1 = 0.5f;
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(20);
  auto* copy = static_cast<EmitterObject*>(emitter->Clone(0, nullptr, 0));
  ASSERT_NE(copy, nullptr);
  document.InsertObject(copy, nullptr, nullptr, 0);
  ASSERT_NE(copy->GetParticleTag(), nullptr);
  // The clone brings its particles along, with no reset of its own.
  EXPECT_EQ(Store(copy), Store(emitter));
  Time t;
  // Continues with frame 21. Starting over at 0 would restart both emitters and hide a difference
  // in their states.
  for (int32_t frame = 21; frame <= 40; ++frame) {
    emitter->EmitParticles(t.Set(frame, 30), nullptr);
    copy->EmitParticles(t, nullptr);
  }
  EXPECT_EQ(Store(copy), Store(emitter));
}

// Covers what the views ask of an emitter, first without a tag, then with living particles.
TEST_F(EmitterTest, DrawingHitAndScaling) {
  testing::RecordingView view;
  // Without particles the rectangle only, and the views go on drawing.
  ASSERT_EQ(emitter->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  EXPECT_EQ(view.lines.size(), 4u);

  document.SetFps(25);
  ASSERT_EQ(emitter->ResetParticles(), 1);
  StepFrames(25, 25);
  testing::RecordingView drawn;
  ASSERT_EQ(emitter->Draw(&drawn, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  // Four edges and one line for each living particle; those not alive add none.
  ASSERT_EQ(int32_t(drawn.lines.size()), 4 + Alive());
  EXPECT_EQ(drawn.lines[0].first.x, -50.0f);
  // The fourth line ends where the first began, which closes the outline.
  EXPECT_EQ(drawn.lines[3].second.x, -50.0f);
  for (size_t i = 4; i < drawn.lines.size(); ++i) {
    Vector d;
    VectorSub(d, drawn.lines[i].second, drawn.lines[i].first);
    // One frame of flight at 25 frames a second is 6 units.
    EXPECT_NEAR(Vector::Length(d), 150.0f / 25.0f, 1e-4f);
  }

  // The test view maps x to 100 + 10 x and y to 100 - 10 y.
  struct Hit {
    int32_t x, y, hit;
  };
  // The corners at 50 and -50 land on 600 and -400 in both directions. Points on the edge count as
  // hits, and one pixel further is a miss.
  for (const Hit& h : {Hit{100, 100, 1}, Hit{600, 600, 1}, Hit{-400, -400, 1}, Hit{601, 100, 0}, Hit{100, -401, 0}})
    EXPECT_EQ(emitter->HitTest(h.x, h.y, Matrix(), &view), h.hit) << h.x << " " << h.y;

  Matrix scale;
  MatrixScaling(scale, Vector(2.0f, 3.0f, 1.0f));
  const Vector scaleBefore = emitter->GetScale();
  ASSERT_EQ(emitter->ApplyTransform(emitter, scale, 0, 0, 0), 1);
  // The factors 2 and 3 go into the 100 by 100 extent, while the object's own scale has to stay as
  // it was.
  EXPECT_EQ(emitter->info.size_x, 200.0f);
  EXPECT_EQ(emitter->info.size_y, 300.0f);
  EXPECT_EQ(emitter->GetScale().x, scaleBefore.x);
  EXPECT_EQ(emitter->GetScale().y, scaleBefore.y);
}

}  // namespace emitter_object_test
}  // namespace
}  // namespace vorlan
