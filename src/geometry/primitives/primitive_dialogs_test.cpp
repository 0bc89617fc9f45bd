/*
 * Drives the create commands through their dialogs and checks the defaults records, the messages
 * and the objects that result. A callback set with WhenValueDialogShown types into the controls
 * and sends command 1 for OK or 2 for Cancel while the create command is still running. The
 * assertions after the call then look at what the command left behind. Confirmed values carry over
 * from one command to the next within a test, and some assertions rely on that.
 */
#include "geometry/primitives/primitive_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/polygon/name_dialog_hook.h"
#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_test_support.h"
#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {
namespace primitive_dialogs_test {

class PrimitiveDialogTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    // The base SetUp creates the application and switches the dialogs off, so this has to follow
    // it.
    GetApplication()->optionDialogs = 1;
  }
  void TearDown() override {
    // Has to run before the base class frees the document and the application.
    Settle();
    CreateCommandTest::TearDown();
  }
  PromptRecorder prompts;
};

// Each refused entry keeps the dialog open with one message; the accepted one
// closes it with OK and creates the object.
TEST_F(PrimitiveDialogTest, RangesAreCheckedOnOk) {
  // The rows share one document and one set of defaults, so their order counts: the cylinder is
  // last because its name is expected on the first object afterwards.
  const struct {
    const char* what;
    int32_t (*command)(Document*, DialogWindow*);
    int32_t item;
    std::vector<const char*> refused;
    const char* accepted;
  } cases[] = {
      {"cone segments", &CmdCone, 1034, {"2", "32761", "x"}, "3"},
      {"disc segments", &CmdDisc, 1034, {"2", "-5"}, "3"},
      {"sphere segments", &CmdSurfaceSphere, 1034, {"3", "1000001"}, "4"},
      {"cube edge", &CmdCube, 1047, {"0", "10000001", "nan"}, "10000000"},
      {"plane segments", &CmdPlane, 1031, {"0", "21841"}, "21"},
      {"fractal subdivisions", &CmdFractal, 1038, {"0", "11"}, "1"},
      {"fractal starting value", &CmdFractal, 1062, {"-1", "101"}, "100"},
      {"figure size", &CmdFigure, 1059, {"0.5"}, "1"},
      {"cylinder name", &CmdCylinder, 1006, {""}, "Tube"},
  };
  for (const auto& c : cases) {
    // Messages of earlier rows would otherwise be counted in this one.
    prompts.shown.clear();
    size_t refusals = 0;
    WhenValueDialogShown([&](ValueDialog* d) {
      for (const char* bad : c.refused) {
        d->SetString(c.item, bad);
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << c.what << " " << bad;
      }
      // Counted before the accepted value is typed, so the number covers the refused entries
      // alone.
      refusals = prompts.shown.size();
      d->SetString(c.item, c.accepted);
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen()) << c.what << " " << c.accepted;
    });
    // The figure's sphere type is not registered here: the dialog still runs first.
    const int32_t made = c.command(&document, nullptr);
    EXPECT_EQ(refusals, c.refused.size()) << c.what;
    EXPECT_EQ(made, c.command == &CmdFigure ? 0 : 1) << c.what;
  }
  EXPECT_EQ(coneDefaults.segments, 3);
  EXPECT_EQ(sphereDefaults.segments, 4);
  // The 100 typed as a percentage is stored as the fraction 1.0.
  EXPECT_EQ(fractalDefaults.startValue, 1.0f);
  // The size is kept although the figure command answered 0, since OK had already written the
  // record.
  EXPECT_EQ(figureDefaults.size, 1.0f);
  EXPECT_STREQ(document.GetFirstObject()->GetName(), "Tube");
}

TEST_F(PrimitiveDialogTest, TorusRingMayNotBeNarrowerThanItsPipe) {
  WhenValueDialogShown([&](ValueDialog* d) {
    // The pipe is read before the ring, so 80 is already the lower limit when 79 is checked. Equal
    // radii are allowed, as the second OK shows.
    d->SetString(1039, "80");
    d->SetString(1037, "79");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(prompts.shown.size(), 1u);
    d->SetString(1037, "80");
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdTorus(&document, nullptr), 1);
  EXPECT_EQ(torusDefaults.ringRadius, 80.0f);
  EXPECT_EQ(torusDefaults.pipeRadius, 80.0f);
}

TEST_F(PrimitiveDialogTest, OkKeepsValuesForTheNextUseAndCancelChangesNothing) {
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1006, "Block");
    d->SetString(1047, "50");
    d->SetCheck(1042, 1);
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdCube(&document, nullptr), 1);
  // The check box for separate surfaces makes the cube a parent with six faces.
  EXPECT_EQ(ChildNames(document.GetFirstObject()).size(), 6u);

  // The next dialog shows the confirmed values; Cancel after typing keeps them.
  const CubeDefaults before = cubeDefaults;
  WhenValueDialogShown([](ValueDialog* d) {
    char text[64];
    d->GetString(1006, text, sizeof(text));
    EXPECT_STREQ(text, "Block");
    d->SetString(1006, "Other");
    // The zero edge is refused, but the name comes earlier in the table and has been read by then.
    // Cancel thus has to undo a record that is already partly changed.
    d->SetString(1047, "0");
    d->SendCommand(1);
    d->SetString(1047, "70");
    d->SetCheck(1042, 0);
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdCube(&document, nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &cubeDefaults, sizeof(CubeDefaults)), 0);
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Block"}));
  // The newest undo entry is still the creation of the first cube, so the cancelled run recorded
  // nothing after it.
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);

}

int32_t nameAsked = 0;
// Refuses the first time and accepts the second, writing the name both times. The hook is a plain
// function pointer, so the count lives outside the function.
int32_t NameAnswer(Document*, DialogWindow*, char* name) {
  ++nameAsked;
  std::strcpy(name, "Group");
  return nameAsked == 2;
}

TEST_F(PrimitiveDialogTest, EmptyObjectAsksForItsNameOnly) {
  const NameDialogHook old = SetNameDialogHook(&NameAnswer);
  EXPECT_EQ(CmdEmptyObject(&document, nullptr), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(CmdEmptyObject(&document, nullptr), 1);
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Group"}));
  // With the dialogs off the object is made without a question, which is why the count stays at 2.
  GetApplication()->optionDialogs = 0;
  EXPECT_EQ(CmdEmptyObject(&document, nullptr), 1);
  EXPECT_EQ(nameAsked, 2);
  // The checks above are EXPECTs, which do not leave the test, so a failed one still lets the old
  // hook be put back.
  SetNameDialogHook(old);
}

}  // namespace primitive_dialogs_test
}  // namespace
}  // namespace vorlan
