/*
 * Drives plug-in tracks end to end with recording functions installed in place of the script
 * bindings, so no script is run. The fixture registers one track hook and installs the recorders;
 * a test then adds a track, animates the object or calls a key function, and checks what the
 * recorder was handed. The installed functions reach the running test's Recorder through one
 * global pointer, which has to be set before a call is made and stay valid until the hooks are
 * removed. Other cases cover missing registrations, reading stored tracks, non-finite key values
 * and two threads sharing one engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/plugin_track.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/file_result.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/script_hook.h"
#include "script/script_engine.h"

namespace vorlan::testing {
namespace {
namespace plugin_track_test {

constexpr int32_t kPluginId = 9100;

// What the recording table was handed; the script's answers are set per test.
struct Recorder {
  // Holds raw pointers from the call; tests compare them as addresses, while the key data they
  // pointed to is copied into data and next during the call.
  std::vector<PluginAnimateCall> animateCalls;
  std::vector<PluginKeyData> data, next;
  std::vector<int32_t> keyModes;
  int32_t keyAnswer = 1;
  int32_t animateAnswer = 1;
  Vector moveCopyTo{7, 8, 9};
  std::atomic<int32_t> inside{0};
  std::atomic<int32_t> mostInside{0};
  std::atomic<int32_t> runs{0};
};
// The hooks take plain function pointers, which cannot carry a fixture, so the functions find the
// current test's record here.
Recorder* recorder = nullptr;

int32_t RecordKeyCall(ScriptTrackHook*, PluginKeyData* data, int32_t mode) {
  recorder->keyModes.push_back(mode);
  // Written whatever the answer is, so a test can see that the key's own data was handed over and
  // not a copy.
  data->static_values[0] = 42.0f;
  return recorder->keyAnswer;
}

int32_t RecordAnimateCall(ScriptTrackHook*, const PluginAnimateCall& call) {
  recorder->animateCalls.push_back(call);
  recorder->data.push_back(*call.data);
  // Null at or after the last key, so next can hold fewer entries than data.
  if (call.next) recorder->next.push_back(*call.next);
  call.copy->SetPosition(recorder->moveCopyTo.x, recorder->moveCopyTo.y, recorder->moveCopyTo.z);
  return recorder->animateAnswer;
}

// Counts how many evaluations are inside the script at once.
int32_t OverlapAnimateCall(ScriptTrackHook*, const PluginAnimateCall&) {
  const int32_t now = ++recorder->inside;
  int32_t most = recorder->mostInside.load();
  // Raises the maximum without a lock: a failed exchange reloads most, and the loop ends once this
  // count is stored or another thread has stored one at least as high.
  while (now > most && !recorder->mostInside.compare_exchange_weak(most, now)) {
  }
  // Holds the call open long enough for a second thread to enter if nothing kept it out.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  --recorder->inside;
  ++recorder->runs;
  return 1;
}

// The recording key function with the given evaluation; null removes both.
void InstallCalls(decltype(&RecordAnimateCall) animate) {
  GetPluginTrackCalls().callKeyFunction.Set(animate ? &RecordKeyCall : nullptr);
  GetPluginTrackCalls().callAnimate.Set(animate);
}

class PluginTrackTest : public AnimationTypesTest {
 protected:
  void SetUp() override {
    RegisterPolygonTestTypes();
    AnimationTypesTest::SetUp();
    CreateApplication();
    recorder = &record;
    hook = new (4714) ScriptTrackHook();
    hook->engine = &engine;
    hook->trackId = kPluginId;
    StrCopyBounded(hook->name, "Waves", kScriptHookNameLength);
    GetScriptHookList()->AddFirst(hook);
    InstallCalls(&RecordAnimateCall);
    // Differs from the (7, 8, 9) the recorder gives the copy, so x tells the two apart: 1 is the
    // object, 7 the copy.
    object->SetPosition(1, 2, 3);
  }
  void TearDown() override {
    // The functions go before recorder is cleared, since they dereference it without a check.
    InstallCalls(nullptr);
    // Null when a test has already deleted the registration itself; such tests must clear the
    // pointer to avoid a second delete.
    if (hook) hook->Delete(1);
    FreeApplication();
    recorder = nullptr;
  }
  // Keys at 0 s and 2 s blending value 0 to 10; the second has fixed values and a text.
  PluginTrack* AddPluginTrack(SceneObject* owner, int32_t loops = 0) {
    auto* track = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
    // A stamp other than 0 marks the track as bound. The id is set before the sequence and keys
    // are allocated from the track, because they have to answer the same id.
    track->SetPlugin(1, 0, kPluginId, "Waves");
    owner->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(Frames(0));
    sequence->SetEnd(Frames(50));
    sequence->SetLoops(loops);
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    first = AddKeyOf<PluginKey>(track, sequence, 0, [](PluginKey* k) { k->data.inter_values[0] = 0.0f; });
    AddKeyOf<PluginKey>(track, sequence, 50, [](PluginKey* k) {
      k->data.inter_values[0] = 10.0f;
      k->data.static_values[3] = 3.0f;
      StrCopyBounded(k->data.strings[4], "second", kPluginTextLength);
    });
    return track;
  }
  void AnimateAt(double seconds) { document.AnimateObject(object, Seconds(seconds)); }

  Recorder record;
  ScriptEngine engine;
  ScriptTrackHook* hook = nullptr;
  PluginKey* first = nullptr;
};

TEST_F(PluginTrackTest, TheScriptGetsBlendedValuesTheNextKeyAndItsCopy) {
  AddPluginTrack(object);
  AnimateAt(0.5);
  ASSERT_EQ(record.animateCalls.size(), 1u);
  // Refers into the vector, so it may be used only until the next AnimateAt, whose push_back can
  // move the elements.
  const PluginAnimateCall& call = record.animateCalls[0];
  EXPECT_EQ(call.document, &document);
  EXPECT_EQ(call.object, object);
  EXPECT_NE(call.copy, object);
  // 0.5 s is a quarter of the 2 s between the keys: 0 + 0.25 * 10 = 2.5.
  EXPECT_FLOAT_EQ(record.data[0].inter_values[0], 2.5f);
  EXPECT_DOUBLE_EQ(call.delta, 0.25);
  EXPECT_NEAR(call.fraction, 0.25, 1e-6);
  EXPECT_NEAR(call.localTime, 0.5, 1e-6);
  ASSERT_EQ(record.next.size(), 1u);
  EXPECT_EQ(record.next[0].inter_values[0], 10.0f);
  EXPECT_EQ(record.next[0].static_values[3], 3.0f);
  EXPECT_STREQ(record.next[0].strings[4], "second");
  EXPECT_EQ(first->data.inter_values[0], 0.0f) << "the key's own data";
  // The copy the script moved is drawn; the object stays.
  ASSERT_EQ(object->GetCache(), call.copy);
  EXPECT_EQ(object->GetCache()->GetPosition().x, 7.0f);
  EXPECT_EQ(object->GetPosition().x, 1.0f);

  // At and after the last key there is no next key.
  AnimateAt(2.0);
  ASSERT_EQ(record.animateCalls.size(), 2u);
  EXPECT_EQ(record.animateCalls[1].next, nullptr);
  EXPECT_EQ(record.animateCalls[1].delta, 0.0);
  // A failed call leaves no cache (the copy is freed).
  record.animateAnswer = 0;
  AnimateAt(0.5);
  EXPECT_EQ(object->GetCache(), nullptr);
}

// Every pass of a loop sees the delta of the first; a time curve bends the
// values but not the delta.
TEST_F(PluginTrackTest, DeltaFollowsTheFirstPassAndIgnoresTheTimeCurve) {
  PluginTrack* track = AddPluginTrack(object, 2);
  AnimateAt(0.5);
  Time folded;
  Track::ToLocalTime(folded, Seconds(2.54), 25, track);
  // Guards the checks below: 2.54 s lies past the 2 s end, so only a folded time can be under 2.
  ASSERT_LT(folded.Get(), 2.0f) << "a time of the second pass";
  AnimateAt(2.54);
  ASSERT_EQ(record.animateCalls.size(), 2u);
  EXPECT_NEAR(record.animateCalls[1].delta, folded.Get() / 2.0, 1e-6);
  // Value 0 climbs by 10 in 2 s, which is 5 for each second of folded time.
  EXPECT_NEAR(record.data[1].inter_values[0], folded.Get() * 5.0, 1e-4) << "values follow the folded time";

  Track* position = AllocTrack(TRACK_POSITION);
  Sequence* sequence = track->GetFirstSequence();
  sequence->SetLoops(0);
  // x is the fraction of the sequence and y the fraction the values are taken at. At 0.5 s x is
  // 0.25, where the curve runs well below the straight line that would give 2.5.
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {0.5f, 0.1f}, {1.0f, 1.0f}}) {
    Key* key = AllocKey(position);
    PSRKeyData::Of(key)->value = Vector(x, y, 0);
    ASSERT_EQ(sequence->InsertTimeKey(key), 1);
  }
  sequence->UpdateTimeKeyTangents();
  AnimateAt(0.5);
  ASSERT_EQ(record.animateCalls.size(), 3u);
  EXPECT_DOUBLE_EQ(record.animateCalls[2].delta, 0.25);
  EXPECT_LT(record.data[2].inter_values[0], 2.0f) << "the curve slows the start";
  // Served only to allocate the curve's keys and was never inserted into an object, so the test
  // frees it.
  position->Delete(1);
}

TEST_F(PluginTrackTest, KeyFunctionsAnswerOnlyTheirScriptsOne) {
  AddPluginTrack(object);
  const struct {
    int32_t answer;
    int32_t edit;
  } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (const auto& c : cases) {
    record.keyAnswer = c.answer;
    EXPECT_EQ(first->Edit(nullptr), c.edit) << c.answer;
    EXPECT_EQ(first->SetFromObject(), c.edit) << c.answer;
  }
  EXPECT_EQ(record.keyModes, (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(first->data.static_values[0], 42.0f) << "edited in place";
  // An unknown mode and a null track are turned away before the hook is called, so the count of
  // modes stays at 8.
  EXPECT_EQ(RunPluginKeyFunction(first->GetTrack(), &first->data, 2), 0);
  EXPECT_EQ(RunPluginKeyFunction(nullptr, &first->data, 1), 0);
  EXPECT_EQ(record.keyModes.size(), 8u);
}

// Without a registration or without the script bindings' table nothing runs.
TEST_F(PluginTrackTest, UnboundTracksKeepTheirDataAndRunNothing) {
  PluginTrack* track = AddPluginTrack(object);
  // Step 0 has a registration but no installed functions; step 1 has the functions but no
  // registration.
  for (int32_t step = 0; step < 2; ++step) {
    if (step == 0) {
      InstallCalls(nullptr);
    } else {
      InstallCalls(&RecordAnimateCall);
      hook->Delete(1);
      hook = nullptr;
      track->SetPlugin(0, 0, kPluginId, "Waves");
      char name[kTrackNameLength];
      track->GetName(name);
      EXPECT_STREQ(name, "? Waves");
    }
    record.keyAnswer = 1;
    EXPECT_EQ(first->Edit(nullptr), 0) << step;
    EXPECT_EQ(first->SetFromObject(), 0) << step;
    AnimateAt(0.5);
    EXPECT_EQ(object->GetCache(), nullptr) << step;
  }
  EXPECT_TRUE(record.keyModes.empty());
  EXPECT_TRUE(record.animateCalls.empty());
}

// A stored track takes the name and stamp of the registration present when it
// is read; without one it keeps its stored name behind "? ".
TEST_F(PluginTrackTest, ReadingBindsToTheCurrentRegistration) {
  auto* stored = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
  stored->SetPlugin(0, 0, kPluginId, "Old name");
  const Bytes bytes = WrittenBytes([&](DataStream* s) { stored->WriteData(s); });
  stored->Delete(1);
  // The registered case comes first because the other one deletes the hook.
  for (bool registered : {true, false}) {
    if (!registered) {
      hook->Delete(1);
      hook = nullptr;
    }
    auto* read = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
    EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, 0), 1); }), FILE_RESULT_OK);
    char name[kTrackNameLength];
    read->GetName(name);
    EXPECT_STREQ(name, registered ? "Waves" : "? Old name");
    EXPECT_EQ(read->GetPluginStamp().Value() != 0, registered);
    EXPECT_EQ(read->GetType(), kPluginId);
    read->Delete(1);
  }
}

TEST_F(PluginTrackTest, KeysWithoutNumbersStillReachTheScript) {
  AddPluginTrack(object);
  // Blending NaN with the next key's 0 gives NaN again, so the value must arrive unchanged in
  // kind.
  first->data.inter_values[1] = NAN;
  first->data.static_values[2] = INFINITY;
  AnimateAt(0.5);
  ASSERT_EQ(record.animateCalls.size(), 1u);
  EXPECT_TRUE(std::isnan(record.data[0].inter_values[1]));
  EXPECT_EQ(object->GetPosition().x, 1.0f);
}

TEST_F(PluginTrackTest, ThreadsNeverRunOnePluginsEngineAtOnce) {
  // This function touches only the atomics; the recording one appends to vectors, which two
  // threads must not do at once.
  InstallCalls(&OverlapAnimateCall);
  // Each thread animates its own document and object, so the hook's engine, reached through the
  // same plug-in id, is what they share.
  Document other;
  other.SetFps(25);
  SceneObject* second = new (4713) PlainObject();
  other.GetObjectList()->InsertFirst(second);
  AddPluginTrack(object);
  AddPluginTrack(second);
  auto run = [](Document* d, SceneObject* o) {
    for (int32_t i = 0; i < 40; ++i) d->AnimateObject(o, Seconds(0.02 * i));
  };
  std::thread a(run, &document, object);
  std::thread b(run, &other, second);
  a.join();
  b.join();
  // Two threads of 40 frames each; a skipped evaluation would make the overlap check below
  // meaningless.
  EXPECT_EQ(record.runs.load(), 80);
  EXPECT_EQ(record.mostInside.load(), 1);
}

}  // namespace plugin_track_test
}  // namespace
}  // namespace vorlan::testing
