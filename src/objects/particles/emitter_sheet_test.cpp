/*
 * Drives the emitter's sheet without a user. A zero timer is queued first, then the call that
 * shows the sheet blocks, and the callback fills in fields and presses buttons while that call is
 * still running. The tests judge the outcome by the returned code, the edited record and the
 * prompts recorded. One fixture works on a bare record through RunEmitterSheet; the derived one
 * edits an emitter inside a document and logs its EmitParticles calls, which shows whether an edit
 * reset the particles and which times the replay stepped through.
 */
#include "objects/particles/emitter_sheet.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "objects/object_test_support.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"

namespace vorlan {
namespace {
namespace emitter_sheet_test {

using namespace dialog_ids::EmitterSheet;

// Steps on the sheet that opens next, one per main-loop turn; a sheet still
// open after them is cancelled.
void WhenSheetShown(std::vector<std::function<void(EmitterSheet&)>> steps) {
  // The steps are captured by copy because the caller's vector is gone by the time the timer
  // fires. All of them run back to back in this one callback.
  QTimer::singleShot(0, [steps] {
    EmitterSheet* sheet = EmitterSheet::Running();
    ASSERT_NE(sheet, nullptr);
    for (const auto& step : steps) step(*sheet);
    // An accepted OK has already ended the sheet, while a refused one leaves it open. Without this
    // cancel an open sheet would keep the blocked call from returning.
    if (EmitterSheet::Running() == sheet) sheet->sheet.PressCancel();
  });
}

class EmitterSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterObjectTestTypes(); }
  void TearDown() override {
    // The hook is set through a free function and outlives the test that set it, so it is cleared
    // here to keep it from ending a later test's replay.
    SetEmitterReplayEscape(nullptr);
    Settle();
  }

  int32_t Run(EmitterDefaults* record, std::vector<std::function<void(EmitterSheet&)>> steps) {
    // The steps must be queued before the sheet starts, since the next call returns only once the
    // sheet is closed.
    WhenSheetShown(std::move(steps));
    return RunEmitterSheet(&document, nullptr, record);
  }

  static EmitterDefaults Named() {
    EmitterDefaults record;
    StrCopyBounded(record.name, "Emitter Object", kObjectNameLength);
    return record;
  }

  Document document;
  PromptRecorder prompts;
};

TEST_F(EmitterSheetTest, BirthRateBoundFollowsTheLifetime) {
  struct Case {
    double lifetime;
    int32_t most;
  };
  // At 0.5 and 20 seconds the rate times the lifetime is 250000. At 0.3 the same product would
  // allow about 833333, but the bound stays at 500000. Lifetimes of 0.001 and below share the
  // bound 10000.
  for (const Case& c : {Case{0.5, 500000}, Case{0.001, 10000}, Case{0.0005, 10000}, Case{20.0, 12500}, Case{0.3, 500000}})
    EXPECT_EQ(MaxBirthRate(c.lifetime), c.most) << c.lifetime;

  // Read back in the page: the bound of the lifetime just entered.
  EmitterDefaults record = Named();
  std::vector<size_t> promptsAfter;
  const int32_t result = Run(&record, {[&](EmitterSheet& s) {
    s.particle.SetString(kLifetimeField, "15");  // frames of the document's 30 per second
    // 15 frames at 30 per second are 0.5 seconds, whose bound is 500000, so this value is one too
    // many. The first OK must prompt once and leave the sheet open for the second try.
    s.particle.SetString(kEditorCountField, "500001");
    s.sheet.PressOk();
    promptsAfter.push_back(prompts.shown.size());
    s.particle.SetString(kEditorCountField, "500000");
    s.sheet.PressOk();
  }});
  EXPECT_EQ(result, 1);
  ASSERT_EQ(promptsAfter.size(), 1u);
  EXPECT_EQ(promptsAfter[0], 1u);
  EXPECT_EQ(record.info.editor_count, 500000);
  EXPECT_FLOAT_EQ(record.info.lifetime.Get(), 0.5f);
}

TEST_F(EmitterSheetTest, OpeningAngleLimitsDependOnTheShape) {
  struct Case {
    int32_t type;
    const char* a1;
    bool accepted;
  };
  const Case cases[] = {{1, "180", false}, {1, "179.5", true}, {0, "360", true}, {0, "360.01", false}};
  for (const Case& c : cases) {
    EmitterDefaults record = Named();
    // The recorder is shared by all cases of the loop, so only the growth since this point belongs
    // to the current case.
    const size_t before = prompts.shown.size();
    const int32_t result = Run(&record, {[&](EmitterSheet& s) {
      s.sheet.SelectPage(1);
      s.emitter.SetSelection(kTypeCombo, c.type);
      s.emitter.SetString(kA1Field, c.a1);
      s.sheet.PressOk();
    }});
    // A refused angle leaves the sheet open, and the cancel in WhenSheetShown then makes the
    // result 0.
    EXPECT_EQ(result, c.accepted ? 1 : 0) << c.type << " " << c.a1;
    EXPECT_EQ(prompts.shown.size() - before, c.accepted ? 0u : 1u) << c.type << " " << c.a1;
    if (c.accepted) {
      EXPECT_EQ(record.info.type, c.type);
    }
  }
}

TEST_F(EmitterSheetTest, VerticalAngleFollowsTheShapeWhileItChanges) {
  EmitterDefaults record = Named();
  record.info.type = 1;
  std::vector<bool> enabled;
  Run(&record, {[&](EmitterSheet& s) {
    s.sheet.SelectPage(1);
    enabled.push_back(s.emitter.IsItemEnabled(kA2Field));
    s.emitter.SetSelection(kTypeCombo, 0);
    // The command is sent by hand after the selection is set, so that the page handles the change
    // as it would a user's choice.
    s.emitter.SendCommand(kTypeCombo);
    enabled.push_back(s.emitter.IsItemEnabled(kA2Field));
    s.emitter.SetSelection(kTypeCombo, 1);
    s.emitter.SendCommand(kTypeCombo);
    enabled.push_back(s.emitter.IsItemEnabled(kA2Field));
  }});
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(record.info.type, 1);  // cancelled: the backup is back
}

// Counts its steps and their times.
class CountingEmitter : public EmitterObject {
 public:
  // The time is logged before the base step runs, so the list keeps the order in which the steps
  // were requested.
  void EmitParticles(const Time& t, PointerArray* modifiers) override {
    times.push_back(t.Get());
    EmitterObject::EmitParticles(t, modifiers);
  }
  std::vector<float> times;
};

class EmitterEditTest : public EmitterSheetTest {
 protected:
  void SetUp() override {
    EmitterSheetTest::SetUp();
    emitter = new (4711) CountingEmitter();
    emitter->SetName("Jet");
    document.InsertObject(emitter, nullptr, nullptr, 0);
    document.SetActiveObject(emitter);
    document.SetFps(25);
    ASSERT_EQ(emitter->ResetParticles(), 1);
    Time now;
    // 2/1 is two seconds, which is frame 50 at 25 frames per second; a full replay has to end
    // there.
    document.SetTime(now.Set(2, 1), 0, 0, 0, 0);
    // Cleared last, because the reset above already logs a step and the tests count from an empty
    // list.
    emitter->times.clear();
  }

  int32_t Edit(std::function<void(EmitterSheet&)> step) {
    WhenSheetShown({std::move(step)});
    return emitter->Edit(nullptr);
  }

  CountingEmitter* emitter = nullptr;
};

TEST_F(EmitterEditTest, AnUnchangedRecordOrANewNameDoesNotReset) {
  Tag* tag = emitter->GetParticleTag();
  EXPECT_EQ(Edit([](EmitterSheet& s) { s.sheet.PressOk(); }), 1);
  EXPECT_EQ(Edit([](EmitterSheet& s) {
              s.particle.SetString(kNameField, "Fountain");
              s.sheet.PressOk();
            }),
            1);
  EXPECT_STREQ(emitter->GetName(), "Fountain");
  // No logged step and the same tag pointer together show that neither a reset nor a replay took
  // place.
  EXPECT_TRUE(emitter->times.empty());
  EXPECT_EQ(emitter->GetParticleTag(), tag);
  EXPECT_EQ(Edit([](EmitterSheet& s) { s.sheet.PressCancel(); }), 0);
}

TEST_F(EmitterEditTest, AChangeResetsAndReplaysFrameByFrameUntilEscape) {
  ASSERT_EQ(Edit([](EmitterSheet& s) {
              s.particle.SetString(kSizeField, "2");
              s.sheet.PressOk();
            }),
            1);
  EXPECT_EQ(emitter->info.size, 2.0f);
  // The reset's start-up, then frames 0 .. 50 of 25 per second.
  ASSERT_EQ(emitter->times.size(), 52u);
  // Entry 0 is the reset's own step, so entry k belongs to frame k - 1: entry 1 is time 0 and
  // entry 51 is 50 / 25 = 2 seconds.
  for (size_t k = 1; k < emitter->times.size(); ++k) EXPECT_FLOAT_EQ(emitter->times[k], float(k - 1) / 25.0f);

  emitter->times.clear();
  static int32_t asked;
  // A static keeps its value when the test is repeated in one process, so the count starts over
  // here. The hook's lambda can use it without a capture.
  asked = 0;
  // The tenth question is answered with yes, by which time frames 0 to 9 have run. With the
  // reset's step before them and the closing step after them, that makes 12 entries.
  SetEmitterReplayEscape([] { return ++asked == 10; });
  ASSERT_EQ(Edit([](EmitterSheet& s) {
              s.particle.SetString(kSizeField, "3");
              s.sheet.PressOk();
            }),
            1);
  // Ten frames, then one step to the current time.
  ASSERT_EQ(emitter->times.size(), 12u);
  EXPECT_FLOAT_EQ(emitter->times[10], 9.0f / 25.0f);
  EXPECT_FLOAT_EQ(emitter->times[11], 2.0f);
  EXPECT_FLOAT_EQ(emitter->lastTime.Get(), 2.0f);
}

// Escape typed in the window while the replay runs up to a late time, or the
// quit request, arrives through the window system as the user gives it: the
// replay ends early with one step to the current time, and the key reaches no
// window.
TEST_F(EmitterEditTest, EscapeTypedOrAQuitDuringTheReplayEndsItEarly) {
  Time late;
  document.SetTime(late.SetSeconds(100000), 0, 0, 0, 0);
  // 2500001 steps, frame 0 included: long enough that the input arrives while the replay is still
  // running.
  const size_t frames = 100000 * 25 + 1;
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  window.GetHwnd()->activateWindow();
  Settle();
  for (LateInput end : {LateInput::kEscape, LateInput::kQuit}) {
    SCOPED_TRACE(end == LateInput::kEscape ? "Escape" : "quit");
    window.log.clear();
    // Each round starts from fresh particles, and the step logged by the reset is dropped before
    // the replay is measured.
    ASSERT_EQ(emitter->ResetParticles(), 1);
    emitter->times.clear();
    EXPECT_TRUE(EndedByLateInput(window.GetHwnd(), end, [&] { ReplayEmitter(&document, &window); }))
        << "nothing that arrived ended the replay";
    EXPECT_LT(emitter->times.size(), frames);
    ASSERT_FALSE(emitter->times.empty());
    EXPECT_FLOAT_EQ(emitter->times.back(), 100000.0f);
    EXPECT_EQ(window.Count("KeyDown"), 0);
  }
  window.Close();
  Settle();
}

}  // namespace emitter_sheet_test
}  // namespace
}  // namespace vorlan
