/*
 * Tests for animation tracks whose behaviour comes from a script plug-in. The fixture writes
 * script text to a plug-in file, loads it, and builds a plug-in track with two keys on a polygon
 * object. The tests then drive the track through the document or through its first key and compare
 * console text, key data and positions. A plug-in has to be loaded before its track is built,
 * because the track takes its stamp and name from the registered hook. Animated positions are read
 * from the object's cache, while the object itself keeps the position set at the start.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "animation/plugin_track.h"
#include "platform/os/text.h"
#include "scene/object_type_ids.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "scene/tracks/track_test_support.h"
#include "script_api/plugin_hooks.h"
#include "script_api/script_api_test_support.h"
#include "hang_guard.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace plugin_track_calls_test {

// Must equal the number in the RegisterTrack call of each plug-in source below, since the track
// finds its hook by this id.
constexpr int32_t kWavesId = 9100;

// A plug-in registers a track kind in main; its functions print what they get.
constexpr const char* kWavesPlugin = R"(
var kept;
main() { RegisterTrack(9100, "Waves", "animate", "edit", "record"); }
animate(doc, obj, copy, time, fraction, kd) {
  println(getclass(doc), getclass(copy), " ", kd->GetInterValue(0), " ", kd->delta, " ",
          kd->kdata2->GetInterValue(0), " ", kd->kdata2->GetString(4), " ", fraction, " ", time);
  copy->SetPosition(vector(kd->GetInterValue(0), 0, 0));
  kept = kd;
}
edit(kd) {
  println(kd->SetStaticValue(0, 5), kd->SetString(4, "four"), kd->SetString(5, "x"), kd->SetString(20, "x"),
          kd->GetStaticValue(20), " ", MAX_A_PLUGDATA, MAX_S_PLUGDATA);
  kept = kd;
  return 1;
}
record(kd) { return kept->GetInterValue(0); }
)";

class PluginTrackCallsTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    // The static runs the registration once per process; later tests only check the stored result.
    static const int32_t registered = RegisterScriptFileType();
    ASSERT_EQ(registered, 1);
    // Fixes the frame arithmetic: at 25 frames a second, frame 50 is 2 s.
    document->SetFps(25);
    object = AllocObject(OBJECT_POLYGON);
    object->SetPosition(1, 2, 3);
    document->InsertObject(object, nullptr, nullptr, 0);
  }
  void LoadWaves(const char* source = kWavesPlugin) {
    const std::string path = dir + "/waves.kav";
    // The stream is a temporary, so it is closed and the text is on disk before LoadPlugin opens
    // the path.
    std::ofstream(path, std::ios::binary) << source;
    ASSERT_EQ(LoadPlugin(path.c_str(), kPluginEngineKind), 1) << console.Text();
  }
  // Keys at 0 s and 2 s blending value 0 to 10.
  PluginTrack* AddWavesTrack() {
    auto* track = static_cast<PluginTrack*>(AllocTrack(TRACK_PLUGIN));
    // The id alone is enough for the lookup below. When a hook is found, the second SetPlugin call
    // completes the track with the hook's stamp and name.
    track->SetPlugin(0, 0, kWavesId, "");
    if (ScriptTrackHook* hook = PluginTrack::FindRegistration(track))
      track->SetPlugin(hook->GetStamp().low, hook->GetStamp().high, kWavesId, hook->name);
    object->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    sequence->SetStart(testing::Frames(0));
    sequence->SetEnd(testing::Frames(50));
    EXPECT_EQ(track->InsertSequence(sequence), 1);
    // Key 0 gets value 0, "first" and frame 0; key 1 gets value 10, "second" and frame 50.
    for (int32_t i = 0; i < 2; ++i) {
      auto* key = static_cast<PluginKey*>(AllocKey(track));
      key->data.inter_values[0] = 10.0f * i;
      StrCopyBounded(key->data.strings[4], i ? "second" : "first", kPluginTextLength);
      key->SetTime(testing::Frames(50 * i));
      EXPECT_EQ(sequence->InsertKey(key), 1);
    }
    return track;
  }

  SceneObject* object = nullptr;
};

TEST_F(PluginTrackCallsTest, ARegisteredScriptAnimatesACopyOfTheObject) {
  LoadWaves();
  PluginTrack* track = AddWavesTrack();
  char name[kTrackNameLength];
  track->GetName(name);
  EXPECT_STREQ(name, "Waves");
  console.Clear();
  document->AnimateObject(object, testing::Seconds(0.5));
  // 0.5 s lies a quarter of the way from 0 s to 2 s, so the fraction is 0.25 and value 0 blends to
  // 0 + 0.25 * 10 = 2.5. The 10 and "second" are read through kdata2, the later key.
  EXPECT_EQ(console.Text(),
            "[Class-Document][Class-PolygonObject] 2.500000 0.250000 10.000000 second 0.250000 0.500000\n");
  ASSERT_NE(object->GetCache(), nullptr);
  EXPECT_EQ(object->GetCache()->GetPosition().x, 2.5f);
  EXPECT_EQ(object->GetPosition().x, 1.0f);
}

TEST_F(PluginTrackCallsTest, KeyFunctionsEditTheKeyAndKeptKeyDataReachNothing) {
  LoadWaves();
  PluginTrack* track = AddWavesTrack();
  auto* key = static_cast<PluginKey*>(track->GetFirstSequence()->GetFirstKey());
  console.Clear();
  EXPECT_EQ(key->Edit(nullptr), 1);
  // Three setters succeed, SetString at index 20 answers 0 and GetStaticValue at 20 answers nil,
  // which shows that 20 is already past the end. The closing 2020 is the two limits, 20 and 20,
  // printed without a gap.
  EXPECT_EQ(console.Text(), "1110nil 2020\n");
  EXPECT_EQ(key->data.static_values[0], 5.0f);
  EXPECT_STREQ(key->data.strings[4], "four");
  // The record function reads through the KeyData edit kept: nil, so not done.
  key->data.inter_values[0] = 1.0f;
  // Value 0 of the key is now 1, so a kept KeyData that still reached it would make the record
  // function answer 1.
  EXPECT_EQ(key->SetFromObject(), 0);
  // Also the one the last animation kept.
  document->AnimateObject(object, testing::Seconds(0.5));
  EXPECT_EQ(key->SetFromObject(), 0);
}

// A script that raises an error, answers nil or misses a function: the key
// functions report not done, the animation still shows the copy, nothing breaks.
TEST_F(PluginTrackCallsTest, FailingScriptsLeaveTheObjectAlone) {
  LoadWaves(R"(
main() { RegisterTrack(9100, "Waves", "animate", "edit", ""); }
animate(doc, obj, copy, time, fraction, kd) { copy->SetPosition(vector(9, 9, 9)); return kd->Nothing(); }
edit(kd) { return nil; }
)");
  PluginTrack* track = AddWavesTrack();
  auto* key = static_cast<PluginKey*>(track->GetFirstSequence()->GetFirstKey());
  EXPECT_EQ(key->Edit(nullptr), 0);
  EXPECT_EQ(key->SetFromObject(), 0);
  // 3 s is past the last key at 2 s, and the animate function still runs. It moves the copy before
  // it raises the error, hence the 9 in the cache.
  document->AnimateObject(object, testing::Seconds(3));
  ASSERT_NE(object->GetCache(), nullptr);
  EXPECT_EQ(object->GetCache()->GetPosition().x, 9.0f);
  EXPECT_EQ(object->GetPosition().x, 1.0f);
}

TEST_F(PluginTrackCallsTest, RegisterTrackOnlyWhileLoadingAPlugin) {
  ASSERT_EQ(Compile(R"(test() { println(RegisterTrack(1, "x", "a", "b", "c")); } )"), 1);
  EXPECT_EQ(Call("test", {}), "0\n");
  // Looks at the first track hook of any id, so this also relies on no track hook being left from
  // another test.
  EXPECT_EQ(FindHookOfKind(SCRIPT_HOOK_TRACK, 0), nullptr);
}

// A render animates its document on its own thread: ending that thread stops
// an endless animate function at its line; the copy stays the object's
// cache, as after any failing call.
TEST_F(PluginTrackCallsTest, EndingTheRendersThreadStopsAnEndlessAnimate) {
  LoadWaves(R"(main() { RegisterTrack(9100, "Waves", "animate", "edit", "record"); }
animate(doc, obj, copy, time, fraction, kd) {
  copy->SetPosition(vector(9, 9, 9));
  println("looping");
  while (1) {}
}
)");
  AddWavesTrack();
  class Animating : public Thread {
   public:
    // Ending the thread here, not in the base destructor, keeps the members and Main valid for as
    // long as the thread runs, also when an ASSERT leaves the test early.
    ~Animating() override { End(); }
    int32_t Main() override {
      document->AnimateObject(object, testing::Seconds(0.5));
      return 1;
    }
    Document* document = nullptr;
    SceneObject* object = nullptr;
  };
  test::ConsoleWatch looping("looping");
  Animating render;
  render.document = document;
  render.object = object;
  ASSERT_EQ(render.Start(true, 0), 1);
  // The script prints the word after moving the copy and just before the loop, so from here on the
  // position is set and only the loop remains.
  ASSERT_TRUE(looping.Wait());
  EXPECT_TRUE(test::EndsWithin([&] { render.End(); }));
  // The 1 shows that AnimateObject returned and Main ran to its end after the script was stopped.
  EXPECT_EQ(render.Result(), 1);
  EXPECT_EQ(looping.After(), "\nRuntime error: 17 \nFile: waves.kav\nStopped by the user \nin line 5... \n");
  ASSERT_NE(object->GetCache(), nullptr);
  EXPECT_EQ(object->GetCache()->GetPosition().x, 9.0f);
}

}  // namespace plugin_track_calls_test
}  // namespace
}  // namespace vorlan
