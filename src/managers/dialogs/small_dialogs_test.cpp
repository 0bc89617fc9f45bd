/*
 * Drives the small modal dialogs through their run functions and checks what each hands back. A
 * test first queues a callback with WhenValueDialogShown, then calls the run function; the
 * callback types into fields and sends commands while the dialog is open, command 1 being OK. The
 * order matters, since the run function returns only after the dialog has ended. Results are then
 * read from the return value, the caller's variables and the recorded prompts. A dialog whose
 * input was refused is still open when its callback ends, and its run function is expected to
 * return 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "managers/dialogs/about_dialog.h"
#include "managers/dialogs/editor_options_dialog.h"
#include "managers/dialogs/frames_per_second_dialog.h"
#include "managers/dialogs/key_dialog.h"
#include "managers/dialogs/magnet_settings_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/name_fields.h"
#include "managers/dialogs/palettes_dialog.h"
#include "managers/dialogs/values_tangents_dialog.h"
#include "managers/dialogs/name_dialog.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/window_test_support.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace small_dialogs_test {

using namespace dialog_ids::AboutDialog;
using namespace dialog_ids::FramesPerSecondDialog;
using namespace dialog_ids::KeyDialog;
using namespace dialog_ids::MagnetSettingsDialog;
using namespace dialog_ids::NameDialog;
using namespace dialog_ids::PalettesDialog;
using namespace dialog_ids::ValuesAndTangentsDialog;

// The qualified call selects the DialogWindow version of GetText, whatever ValueDialog declares
// under that name.
std::string Text(ValueDialog* d, int32_t item) {
  char text[kFieldTextSize];
  d->DialogWindow::GetText(item, text, sizeof text);
  return text;
}

// Shared fixture: the document runs at 25 frames per second, so frame numbers in the tests convert
// to round times, and prompts collects the messages that refusals raise.
class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { document.SetFps(25); }
  void TearDown() override { Settle(); }
  Document document;
  PromptRecorder prompts;
};

TEST_F(SmallDialogsTest, KeyTimeWithinItsLimits) {
  // At 25 frames per second the limits of 1 and 3 seconds are frames 25 and 75, the two values
  // typed below.
  Time lower, upper, time;
  lower.Set(1, 1);
  upper.Set(3, 1);
  // Both limits are accepted; one frame past the upper is refused, the dialog
  // staying open.
  for (const char* typed : {"25", "75"}) {
    // Each pass starts at 2 seconds, frame 50, which is neither typed value, so a match afterwards
    // proves that the dialog stored the time.
    time.Set(2, 1);
    WhenValueDialogShown([typed](ValueDialog* d) {
      d->SetString(kTimeField, typed);
      d->SendCommand(1);
    });
    EXPECT_EQ(RunKeyDialog(&document, nullptr, &time, lower, upper), 1);
    EXPECT_EQ(time.GetFrame(25), std::atoi(typed)) << typed;
  }
  EXPECT_TRUE(prompts.shown.empty());
  bool stayedOpen = false;
  WhenValueDialogShown([&](ValueDialog* d) {
    // The time still holds frame 75 from the last pass of the loop. Searching backwards from
    // position 0 is a prefix test, so text after the number does not matter.
    EXPECT_EQ(Text(d, kTimeField).rfind("75", 0), 0u);
    // Frame 76 is 3.04 seconds, one frame past the upper limit.
    d->SetString(kTimeField, "76");
    d->SendCommand(1);
    stayedOpen = d->IsOpen();
  });
  EXPECT_EQ(RunKeyDialog(&document, nullptr, &time, lower, upper), 0);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(time.Get(), 3.0f);  // cancelled: kept
}

TEST_F(SmallDialogsTest, NameKeepsAtMost31Characters) {
  char name[kNameLength] = "Cube";
  WhenValueDialogShown([](ValueDialog* d) {
    // Forty characters are typed; the dialog is expected to cut the name to 31 and still accept
    // it, not to refuse it.
    d->SetString(kNameField, std::string(40, 'n').c_str());
    d->SendCommand(1);
  });
  ASSERT_EQ(RunNameDialog(&document, nullptr, name), 1);
  EXPECT_EQ(std::string(name), std::string(31, 'n'));
}

TEST_F(SmallDialogsTest, ValuesAndTangentsByMode) {
  Vector value(0.5f, 0, 0), left(0, 0, 0), right(0, 0, 0);
  std::string labels;
  WhenValueDialogShown([&](ValueDialog* d) {
    // The three letters repeat for each group of rows, so the fourth label read, from a later
    // group, is H again.
    for (int32_t item : {kFirstRowLabel, 1338, 1339, 1343}) labels += Text(d, item);
    // 0.5 radians times 180 / pi is 28.648 degrees.
    EXPECT_EQ(Text(d, 1029).rfind("28.648", 0), 0u) << Text(d, 1029);  // degrees
    // One above the limit of 10000000 is refused with a prompt and leaves the dialog open, so the
    // same callback can correct the field and press OK again. Item 1134 is z of the value and 1136
    // is z of the right tangent.
    d->SetString(1134, "10000001");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SetString(1134, "10000000");
    d->SetString(1136, "-90");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunValuesTangentsDialog(&document, nullptr, &value, &left, &right, 2), 1);
  EXPECT_EQ(labels, "HPBH");
  EXPECT_EQ(prompts.shown.size(), 1u);
  EXPECT_NEAR(value.x, 0.5f, 1e-5);
  // The stored angle is about 174533 radians, where neighbouring floats lie roughly 0.016 apart,
  // hence the wide tolerance.
  EXPECT_NEAR(value.z, 10000000 * kRadiansPerDegree, 1);
  EXPECT_NEAR(right.z, -M_PI / 2, 1e-6);

  // The vectors carry over from the first run. Mode 1 shows them without conversion, so the large
  // z of the value is now 174533 and still lies within the limit. Item 1030 is x of the left
  // tangent.
  WhenValueDialogShown([&](ValueDialog* d) {
    EXPECT_EQ(Text(d, kFirstRowLabel), "X");
    d->SetString(1030, "7");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunValuesTangentsDialog(&document, nullptr, &value, &left, &right, 1), 1);
  EXPECT_EQ(left.x, 7.0f);
}

TEST_F(SmallDialogsTest, MagnetPreviewAndRadius) {
  // Constant has no range: one flat white line along the bottom row.
  Bitmap picture;
  ASSERT_TRUE(picture.Init(41, 21, 24));
  ASSERT_EQ(DrawMagnetPreview(&picture, 0), 1);
  int32_t white = 0;
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 41; ++x) {
      int16_t r, g, b;
      picture.GetRgb(x, y, &r, &g, &b);
      if (r == 255 && g == 255 && b == 255) {
        // The bitmap has 21 rows, so row 20 is the bottom one; a white pixel anywhere else fails
        // here.
        EXPECT_EQ(y, 20) << x;
        ++white;
      }
    }
  }
  EXPECT_EQ(white, 39);  // x = 1 .. 39
  // Wave 1 dips below 0: the horizontal axis is drawn in black.
  ASSERT_EQ(DrawMagnetPreview(&picture, 6), 1);
  int16_t r, g, b;
  picture.GetRgb(1, 0, &r, &g, &b);
  EXPECT_EQ(r, 192);
  // A bitmap of 2 by 2 pixels leaves no room for a curve, and the drawing must report 0.
  Bitmap tiny;
  ASSERT_TRUE(tiny.Init(2, 2, 24));
  EXPECT_EQ(DrawMagnetPreview(&tiny, 3), 0);

  // The magnet settings are kept in the application's preferences, so an application has to exist
  // before the dialog runs.
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  // Zero, a negative radius and a number beyond the range of double are each refused with one
  // prompt, which makes the three counted after the loop.
  for (const char* radius : {"0", "-5", "1e999"}) {
    WhenValueDialogShown([radius](ValueDialog* d) {
      d->SetString(kRadius, radius);
      d->SetSelection(kFunction, 5);
      // Sending the item's command after setting the selection imitates the notification of a
      // user's pick.
      d->SendCommand(kFunction);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << radius;
    });
    EXPECT_EQ(RunMagnetSettingsDialog(&document, nullptr), 0);
  }
  EXPECT_EQ(prompts.shown.size(), 3u);
  // Function 5 was picked in each refused run, yet the preference still reads 3: a pick reaches
  // the preferences only with an accepted OK.
  EXPECT_EQ(application->preferences.viewCount, 3);  // cancelled
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kRadius, "35");
    d->SetSelection(kFunction, 5);
    d->SendCommand(kFunction);
    d->SendCommand(1);
  });
  EXPECT_EQ(RunMagnetSettingsDialog(&document, nullptr), 1);
  // The chosen function is stored in viewCount and the radius in viewThreshold.
  EXPECT_EQ(application->preferences.viewCount, 5);
  EXPECT_EQ(application->preferences.viewThreshold, 35.0f);
  FreeApplication();
}

TEST_F(SmallDialogsTest, EditorOptionsLeaveTheDisplayModeAlone) {
  DisplayInfo info;
  info.display = DISPLAY_FLAT;
  // Both fields set here must come through an accepted dialog unchanged; the second shows up as
  // the checked box 1313.
  info.hide_editor = 1;
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->DialogWindow::GetCheck(1313), 1);
    d->SetCheck(1302, 1);
    d->SetCheck(1081, 0);
    d->SendCommand(1);
  });
  EXPECT_EQ(RunEditorOptionsDialog(&document, nullptr, &info), 1);
  EXPECT_EQ(info.backface_culling, 1);
  EXPECT_EQ(info.show_path, 0);
  EXPECT_EQ(info.display, DISPLAY_FLAT);
  EXPECT_EQ(info.hide_editor, 1);
  // The whole record is compared after the second run, so a change to a field that has no check of
  // its own is noticed too.
  const DisplayInfo before = info;
  // The box is changed and its command sent, but OK is not, so the record must stay as it was.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(1310, 1);
    d->SendCommand(1310);
  });
  EXPECT_EQ(RunEditorOptionsDialog(&document, nullptr, &info), 0);
  EXPECT_EQ(std::memcmp(&before, &info, sizeof info), 0);
}

TEST_F(SmallDialogsTest, FrameRateGoesToDocumentAndRenderSettings) {
  // The accepted rates run from 1 to 500; these two lie just outside, and the loop further down
  // tries both ends.
  for (const char* refused : {"0", "501"}) {
    WhenValueDialogShown([refused](ValueDialog* d) {
      d->SetString(kRateField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen());
    });
    EXPECT_EQ(RunFramesPerSecondDialog(&document, nullptr), 0);
  }
  EXPECT_EQ(prompts.shown.size(), 2u);
  // Still the rate from SetUp, so the refused entries have not reached the document.
  EXPECT_EQ(document.GetFps(), 25);
  for (int32_t rate : {1, 500}) {
    WhenValueDialogShown([rate](ValueDialog* d) {
      d->SetString(kRateField, std::to_string(rate).c_str());
      d->SendCommand(1);
    });
    EXPECT_EQ(RunFramesPerSecondDialog(&document, nullptr), 1);
    EXPECT_EQ(document.GetFps(), rate);
    // The rate is kept in two places, and one OK has to update both.
    EXPECT_EQ(document.GetRenderSettings()->frameRate, rate);
  }
}

TEST_F(SmallDialogsTest, AboutBoxVersionAndCredits) {
  char line[64];
  // The number 5150 is printed as 5.15, without its last digit.
  FormatVersionLine(5150, line, sizeof line);
  EXPECT_STREQ(line, "Version 5.15 QM");
  ASSERT_EQ(InitPictureFormats(), 1);  // the program picture is a JPEG
  std::string version, first, wrapped;
  int32_t pictureWidth = 0, pictureHeight = 0, pictureBottom = 0, versionTop = 0;
  WhenValueDialogShown([&](ValueDialog* d) {
    // The cast holds only because this callback is queued for RunAboutDialog, which opens an
    // AboutDialog.
    auto* about = static_cast<AboutDialog*>(d);
    // The program picture fits its item, so none of it lies over the lines below.
    int32_t x, y;
    // Positions and texts are copied into locals here, since the dialog can no longer be asked
    // once the run function has returned.
    d->GetItemRect(kPictureItem, &x, &y, &pictureWidth, &pictureHeight);
    pictureBottom = y + pictureHeight;
    d->GetItemRect(kVersionItem, &x, &versionTop, nullptr, nullptr);
    version = Text(d, kVersionItem);
    // No credit is shown until the first timer call.
    EXPECT_EQ(Text(d, kCreditItem), "");
    about->Timer(150);
    first = Text(d, kCreditItem);
    // Together with the call above, this makes one timer call for each credit. The next index is
    // then back at 0, and one further call has to show the first line again.
    for (int32_t i = 1; i < kCreditCount; ++i) about->Timer(150);
    EXPECT_EQ(about->NextCredit(), 0);
    about->Timer(150);
    wrapped = Text(d, kCreditItem);
    d->SendCommand(1);
  });
  RunAboutDialog(&document, nullptr);
  EXPECT_EQ(version, "Version 5.15 QM");
  Bitmap picture;
  // The picture is loaded a second time only to learn its size, which the item in the dialog must
  // be able to hold.
  ASSERT_GT(picture.LoadResource(179), 0);
  EXPECT_GE(pictureWidth, picture.width);
  EXPECT_GE(pictureHeight, picture.height);
  EXPECT_GE(versionTop, pictureBottom);
  EXPECT_EQ(first, std::string("Special thanks to: ") + GetCreditLine(0));
  EXPECT_EQ(wrapped, first);
  for (int32_t i = 0; i < kCreditCount; ++i) {
    // Each credit must have between 1 and 31 characters.
    EXPECT_LT(std::strlen(GetCreditLine(i)), 32u);
    EXPECT_GT(std::strlen(GetCreditLine(i)), 0u);
  }
}

// Keeps the palette entries in memory in place of real windows. ShowPalettes stores what it is
// given and counts the calls, so a test can tell a cancelled dialog, which makes no call, from an
// accepted one.
class RecordingHost : public PaletteHost {
 public:
  PaletteEntry entries[kPaletteEntryCount];
  int32_t shown = 0;
  void GetPaletteEntries(PaletteEntry* out) override {
    for (int32_t i = 0; i < kPaletteEntryCount; ++i) out[i] = entries[i];
  }
  void ShowPalettes(const PaletteEntry* in) override {
    ++shown;
    for (int32_t i = 0; i < kPaletteEntryCount; ++i) entries[i] = in[i];
  }
};

TEST_F(SmallDialogsTest, PalettesShowOnlyAfterOk) {
  RecordingHost host;
  // All palettes start as valid, so a cleared flag can only come from the dialog.
  for (PaletteEntry& e : host.entries) e.placement.valid = 1;
  std::strcpy(host.entries[2].title, "Tools");
  WhenValueDialogShown([](ValueDialog* d) {
    // Item 1130 shows the title of entry 2; below, box 1209 belongs to entry 1 and field 1200 to
    // the title of entry 7.
    EXPECT_EQ(Text(d, 1130), "Tools");
    d->SetCheck(1209, 0);
    d->SendCommand(1209);
  });
  EXPECT_EQ(RunPalettesDialog(&document, nullptr, &host), 0);
  // The box was cleared without OK, so the host has not been called and its entries are the same
  // for the next run.
  EXPECT_EQ(host.shown, 0);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(1209, 0);
    d->SetString(1200, std::string(40, 't').c_str());
    d->SendCommand(1);
  });
  EXPECT_EQ(RunPalettesDialog(&document, nullptr, &host), 1);
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(host.entries[1].placement.valid, 0);
  EXPECT_EQ(host.entries[0].placement.valid, 1);
  // Forty characters were typed; titles, like names, are cut to 31.
  EXPECT_EQ(std::string(host.entries[7].title), std::string(31, 't'));
  // Without a host the function returns 0 at once, so no callback is queued for it.
  EXPECT_EQ(RunPalettesDialog(&document, nullptr, nullptr), 0);
}

// A dialog with one name field and one to focus.
class NameFieldsTest : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    // Installing the document operations returns the earlier open hook, which TearDown puts back
    // so that later tests do not inherit this one.
    previousOpenHook = InstallDocumentOperations();
    // The camera and the spline go into this document, not into the inherited one, because the
    // name readers take no document and rely on what the application holds. The fixture does not
    // delete it: it is handed to the application, which TearDown frees.
    auto* owned = new (testing::kDocumentTestMemoryTag) Document();
    camera = new (testing::kDocumentTestMemoryTag) testing::TestCamera();
    camera->SetName("Camera");
    owned->InsertObject(camera, nullptr, nullptr, 0);
    spline = new (testing::kDocumentTestMemoryTag) testing::TestThing();
    // The type is what lets the spline reader accept this object; the camera keeps its own and is
    // refused.
    spline->type = OBJECT_SPLINE;
    spline->SetName("Path");
    owned->InsertObject(spline, nullptr, nullptr, 0);
    AddDocument(owned);
  }
  void TearDown() override {
    SetOpenFileHook(previousOpenHook);
    FreeApplication();
    SmallDialogsTest::TearDown();
  }
  Application* application = nullptr;
  OpenFileHook previousOpenHook = nullptr;
  SceneObject* camera = nullptr;
  testing::TestThing* spline = nullptr;
};

TEST_F(NameFieldsTest, ReadersRefuseEmptyUnknownAndWrongKinds) {
  struct Case {
    const char* typed;
    bool splineOnly;
    int32_t result;
    const char* message;
  };
  // A partial name is enough: "Cam" finds the camera and "Pa" the path. The third row names an
  // existing object of the wrong kind, which gives a different message from the empty field.
  const Case cases[] = {{"", false, 0, "Please select existing object"},
                        {"Cam", false, 1, nullptr},
                        {"Camera", true, 0, "Please select a spline object"},
                        {"Pa", true, 1, nullptr}};
  for (const Case& c : cases) {
    const size_t before = prompts.shown.size();
    // Starting at -1 makes a callback that never ran fail the comparison with 0 or 1.
    int32_t result = -1, dialogResult = 0;
    bool focused = false;
    char out[kNameFieldLength];
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(1001, c.typed);
      result = c.splineOnly ? GetSplineNameField(d, 1001, 1002, out)
                            : GetObjectNameField(d, 1001, 1002, out);
      dialogResult = d->GetResult();
      // After a refusal the focus must be on the second item passed to the reader, here 1002.
      focused = d->GetHwnd()->focusWidget() == d->GetControl(1002);
      // After a failed check the readers do nothing.
      if (!result) {
        // The second call must also stay silent: the prompt count checked below allows just one
        // message for the whole callback.
        EXPECT_EQ(GetObjectNameField(d, 1001, 1002, out), 0);
      }
    });
    ValueDialog dialog(9920);
    dialog.OpenModal(nullptr);
    EXPECT_EQ(result, c.result) << c.typed;
    // The output keeps the text as typed, even for a partial or refused name; "Cam" is not
    // completed to "Camera".
    EXPECT_STREQ(out, c.typed);
    if (c.message) {
      ASSERT_EQ(prompts.shown.size(), before + 1) << c.typed;
      EXPECT_EQ(prompts.shown.back().text, c.message);
      EXPECT_EQ(dialogResult, kCheckFailed);
      EXPECT_TRUE(focused);
    } else {
      EXPECT_EQ(prompts.shown.size(), before);
    }
  }
}

TEST_F(NameFieldsTest, SettersShowTheFoundNameOrNothing) {
  struct Case {
    const char* name;
    const char* shown;
    const char* kept;
  };
  // Any text names its best match; only an empty one finds nothing.
  const Case cases[] = {{"Cam", "Camera", "Camera"}, {"", "", ""}, {"path", "Path", "Path"}};
  for (const Case& c : cases) {
    char name[kNameFieldLength];
    // The buffer is both input and output: the setter replaces the search text with the full name
    // of the object it found.
    std::strcpy(name, c.name);
    std::string shown = "unset";
    WhenValueDialogShown([&](ValueDialog* d) {
      // Old text in the field shows that the empty name really clears it and does not just leave
      // it alone.
      d->SetString(1001, "old");
      SetObjectNameField(d, 1001, name);
      shown = Text(d, 1001);
    });
    ValueDialog dialog(9920);
    dialog.OpenModal(nullptr);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_STREQ(name, c.kept);
  }
}

}  // namespace small_dialogs_test
}  // namespace
}  // namespace vorlan
