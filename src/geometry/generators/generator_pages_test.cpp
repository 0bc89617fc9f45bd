/*
 * Drives the generator pages through real dialogs and checks what lands in the global settings
 * records. RunPage queues a list of steps, opens the page modally and returns how it closed; the
 * steps fill fields, send 1 for OK or 2 for Cancel and look at the page in between. Messages are
 * captured by the prompt recorder, so a refusal can be counted and its text compared. The records
 * are shared by the tests, which is why the fixture restores the defaults around each one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/generators/generator_pages.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/generators/generator_sheet.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/window_test_support.h"
#include "scene/documents/application.h"
#include "scene/documents/document_test_support.h"

namespace vorlan {
namespace {
namespace generator_pages_test {

// Fixture for pages run on the global records. Defaults are filled in before each test, and again
// afterwards so that edited settings do not leak into other tests of the program.
class GeneratorPageTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
    GetApplication()->optionDialogs = 1;
    FillGeneratorDefaults();
  }
  void TearDown() override {
    Settle();
    CreateCommandTest::TearDown();
    FillGeneratorDefaults();
  }
  // Opens the page on its record as a dialog of its own and runs the steps.
  template <class Page, class Record>
  int32_t RunPage(Record* record, std::function<void(ValueDialog*)> steps) {
    Page page(record);
    const int32_t fps = 25;
    // Answers -1 when the page cannot take its data, which keeps that apart from 0 for Cancel and
    // 1 for OK.
    if (!page.SetData(record, int32_t(sizeof(Record)), &fps, &GetApplication()->preferences.units, true)) return -1;
    // Must be queued before OpenModal, which does not return until the page is closed.
    WhenValueDialogShown(std::move(steps));
    page.OpenModal(nullptr);
    return page.IsOk();
  }
  // Sets the text on the Qt control itself: setText emits textChanged, so the page reacts as it
  // does to typing, even when the field is disabled at that moment.
  static void Type(ValueDialog* d, int32_t item, const char* text) {
    static_cast<QLineEdit*>(d->GetControl(item))->setText(text);
  }
  PromptRecorder prompts;
};

// Each refused entry keeps the page open with one message; the accepted one
// closes it and lands in the record.
TEST_F(GeneratorPageTest, TextFieldsAreCheckedOnOk) {
  const struct {
    const char* what;
    int32_t page;  // 0 Extrude, 1 Lathe, 2 Pipe, 3 Caps
    int32_t item;
    std::vector<const char*> refused;
    const char* accepted;
  } cases[] = {
      {"extrude steps", 0, 1038, {"0", "10001", "x"}, "10000"},
      {"extrude path", 0, 1020, {"10000001", "-10000001"}, "-10000000"},
      {"extrude name", 0, 1006, {""}, "Wall"},
      {"lathe subdivisions", 1, 1038, {"0", "10001"}, "24"},
      {"pipe subdivisions", 2, 1098, {"2"}, "3"},
      {"pipe radius", 2, 1003, {"0", "10000001"}, "10000000"},
      {"caps steps", 3, 1053, {"-1", "101"}, "0"},
      {"caps radius", 3, 1101, {"0"}, "0.5"},
  };
  // Records are not reset between rows, so the values accepted in the extrude and caps rows are
  // still there for the checks after the loop.
  for (const auto& c : cases) {
    prompts.shown.clear();
    size_t refusals = 0;
    auto steps = [&](ValueDialog* d) {
      for (const char* bad : c.refused) {
        d->SetString(c.item, bad);
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << c.what << " " << bad;
      }
      // Taken before the accepted entry is sent, so it covers the refused ones alone: three for
      // the extrude steps, one for the pipe subdivisions.
      refusals = prompts.shown.size();
      d->SetString(c.item, c.accepted);
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen()) << c.what << " " << c.accepted;
    };
    int32_t ok = 0;
    switch (c.page) {
      case 0: ok = RunPage<ExtrudePage>(&extrudeSettings, steps); break;
      case 1: ok = RunPage<LathePage>(&latheSettings, steps); break;
      case 2: ok = RunPage<PipePage>(&pipeSettings, steps); break;
      // The caps page has no record of its own here; it edits the caps part of the extrude
      // settings.
      default: ok = RunPage<CapsPage>(&extrudeSettings.caps, steps); break;
    }
    EXPECT_EQ(ok, 1) << c.what;
    EXPECT_EQ(refusals, c.refused.size()) << c.what;
  }
  EXPECT_EQ(extrudeSettings.steps, 10000);
  // Item 1020 is the z component of the path. Both this value and the 0.5 below are exact as
  // floats, so plain equality works.
  EXPECT_EQ(extrudeSettings.path.z, -10000000.0f);
  EXPECT_STREQ(extrudeSettings.name, "Wall");
  EXPECT_EQ(pipeSettings.subdivisions, 3);
  EXPECT_EQ(extrudeSettings.caps.stepsEnd, 0);
  EXPECT_EQ(extrudeSettings.caps.radiusStart, 0.5f);
}

// With 1 subdivision the whole turn is one step: 200 degrees is about 3.49 radians, above pi,
// while -200 gives -3.49 and passes the same comparison.
TEST_F(GeneratorPageTest, LatheRefusesTooLargeAnAngleStep) {
  const int32_t ok = RunPage<LathePage>(&latheSettings, [&](ValueDialog* d) {
    d->SetString(1016, "200");
    d->SetString(1038, "1");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->GetResult(), kCheckFailed);
    // An assertion rather than an expectation, because the next line indexes the list. On failure
    // it leaves just this lambda, not the test.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Angle step too large for the number of subdivisions");
    d->SetString(1016, "-200");  // a negative turn never trips the check
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(latheSettings.subdivisions, 1);
}

// Each row names the field typed into, the Round box it should tick and the other field of the
// same end, which must become enabled with it.
TEST_F(GeneratorPageTest, TypingIntoAFinishFieldTicksItsRound) {
  const struct {
    int32_t item, round, other;
  } cases[] = {{1053, 1055, 1004}, {1004, 1055, 1053}, {1050, 1054, 1101}, {1101, 1054, 1050}};
  for (const auto& c : cases) {
    // The previous row left a Round ticked in the record; without the reset, the first two
    // expectations would fail.
    FillGeneratorDefaults();
    RunPage<CapsPage>(&extrudeSettings.caps, [&](ValueDialog* d) {
      EXPECT_FALSE(d->IsItemEnabled(c.other));
      EXPECT_FALSE(d->IsItemEnabled(1381));
      Type(d, c.item, "5");
      EXPECT_EQ(d->GetCheck(c.round), 1) << c.item;
      EXPECT_TRUE(d->IsItemEnabled(c.other)) << c.item;
      EXPECT_TRUE(d->IsItemEnabled(1381)) << c.item;
      d->SendCommand(1);
    });
    EXPECT_EQ(c.round == 1055 ? extrudeSettings.caps.roundEnd : extrudeSettings.caps.roundStart, 1) << c.item;
  }
}

TEST_F(GeneratorPageTest, ScalingPathDisablesTheOwnMovementAndNamesItsObject) {
  // Released from its smart pointer because the spline is inserted into the document below.
  SplineObject* s = testing::MakeSpline({{0, 0, 0}, {1, 0, 0}}, SPL_LINEAR).release();
  s->SetName("Scaling Curve");
  // The pages look names up in the application's active document.
  auto* owned = new (testing::kDocumentTestMemoryTag) Document();
  owned->InsertObject(s, nullptr, nullptr, 0);
  // The earlier hook is kept and put back at the end, so later tests find it unchanged.
  const OpenFileHook previousHook = InstallDocumentOperations();
  AddDocument(owned);
  RunPage<PathPage>(&pathSettings, [&](ValueDialog* d) {
    EXPECT_TRUE(d->IsItemEnabled(1097));
    // A lower-case beginning of the name is enough for the lookup. The label shows the object's
    // exact name, while the record keeps the text as typed.
    Type(d, 1147, "scaling cur");
    char label[64] = {};
    d->GetString(1178, label, 64);
    EXPECT_STREQ(label, "Scaling Curve");
    for (int32_t item : {1097, 1016, 1024}) EXPECT_FALSE(d->IsItemEnabled(item)) << item;
    EXPECT_STREQ(pathSettings.scalingPathName, "scaling cur");
    Type(d, 1147, "");
    EXPECT_TRUE(d->IsItemEnabled(1024));
    // Without a spline path the page stays open.
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    // The scaling path is empty by now, so naming a spline here is all the page still needs to
    // close.
    Type(d, 1146, "Scaling Curve");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_STREQ(pathSettings.pathName, "Scaling Curve");
  SetOpenFileHook(previousHook);
}

// The sheet works on the record in place; Cancel gives it back byte for byte,
// the steps a page took on leaving included.
TEST_F(GeneratorPageTest, CancelRestoresTheRecord) {
  const ExtrudeSettings before = extrudeSettings;
  EXPECT_EQ(RunPage<ExtrudePage>(&extrudeSettings,
                                 [&](ValueDialog* d) {
                                   d->SetString(1038, "9");
                                   d->SetString(1006, "Other");
                                   // Runs the page's leave handling without closing it. The record
                                   // then really holds 9 before the cancel, so the comparison
                                   // below has something to prove.
                                   d->OnCommand(71);
                                   EXPECT_EQ(extrudeSettings.steps, 9);
                                   d->SendCommand(2);
                                 }),
            0);
  EXPECT_EQ(std::memcmp(&before, &extrudeSettings, sizeof(before)), 0);
  // The same check for the caps page, whose boxes and combos are stored on an ordinary command;
  // 1051 is enough to put form 6 in the record.
  const CapsSettings caps = extrudeSettings.caps;
  EXPECT_EQ(RunPage<CapsPage>(&extrudeSettings.caps,
                              [&](ValueDialog* d) {
                                d->SetCheck(1051, 1);
                                d->SetSelection(1381, 6);
                                d->OnCommand(1051);
                                EXPECT_EQ(extrudeSettings.caps.form, 6);
                                d->SendCommand(2);
                              }),
            0);
  EXPECT_EQ(std::memcmp(&caps, &extrudeSettings.caps, sizeof(caps)), 0);

  // The whole sheet, cancelled from its window.
  QTimer::singleShot(0, [] {
    // Runs inside the sheet's own event loop, since RunGeneratorSheet blocks until its window
    // closes. Rejecting the visible dialog is what lets that call return.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* sheet = qobject_cast<QDialog*>(w);
      if (sheet && sheet->isVisible()) sheet->reject();
    }
  });
  EXPECT_EQ(RunGeneratorSheet(GENERATOR_EXTRUDE, &document, nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &extrudeSettings, sizeof(before)), 0);
}

}  // namespace generator_pages_test
}  // namespace
}  // namespace vorlan
