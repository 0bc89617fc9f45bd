/*
 * Drives the modal dialog from callbacks and checks the record it leaves behind, then checks the
 * message for each file error code. A callback is registered before its run because the run
 * returns only after the dialog has closed, so the callback ends with a command that closes it: 1
 * for OK or 2 for Cancel. The tests that run the dialog create the application and fill the
 * defaults first.
 */
#include "managers/relief_map_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QLineEdit>

#include "geometry/polygon/command_defaults.h"
#include "materials/texture_file_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace relief_map_dialog_test {

using namespace dialog_ids::ReliefMapDialog;

TEST(ReliefMapDialogTest, ChecksEveryFieldAndCancelRestoresTheRecord) {
  PromptRecorder prompts;
  CreateApplication();
  FillCommandDefaults();
  ReliefMapDefaults record = reliefMapDefaults;
  WhenValueDialogShown([&prompts](ValueDialog* d) {
    // An empty picture, a zero width and a factor above 10,000 are refused in turn.
    d->SendCommand(1);
    d->SetString(kPictureField, "hills.bmp");
    d->SetString(kWidthField, "0");
    d->SendCommand(1);
    d->SetString(kWidthField, "800");
    d->SetString(kFactorField, "10001");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    // One prompt for each refused OK: the fields are repaired one at a time, so each OK gets past
    // the last fault and stops at the next.
    EXPECT_EQ(prompts.shown.size(), 3u);
    // The upper limit itself is accepted, so this OK closes the dialog.
    d->SetString(kFactorField, "10000");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunReliefMapDialog(nullptr, nullptr, &record), 1);
  EXPECT_STREQ(record.picturePath, "hills.bmp");
  EXPECT_EQ(record.width, 800.0f);
  EXPECT_EQ(record.factor, 10000);

  // Taken after the first run, which has already set previewChannel back to null, so the byte
  // comparison below covers that pointer too.
  const ReliefMapDefaults before = record;
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameField, "");
    // If the empty name were accepted, this OK would close the dialog and the run would return 1
    // instead of 0.
    d->SendCommand(1);
    d->SetString(kHeightField, "7");
    d->SendCommand(2);
  });
  EXPECT_EQ(RunReliefMapDialog(nullptr, nullptr, &record), 0);
  EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);

  // No callback is registered for this run, as it returns 1 before a dialog is made.
  GetApplication()->optionDialogs = 0;
  EXPECT_EQ(RunReliefMapDialog(nullptr, nullptr, &record), 1);
  FreeApplication();
  Settle();
}

class ReliefMapPageTest : public TextureFileTest {};

TEST_F(ReliefMapPageTest, PreviewsThePictureOfTheWholePathOnItsChannel) {
  PromptRecorder prompts;
  CreateApplication();
  FillCommandDefaults();
  ReliefMapDefaults record = reliefMapDefaults;
  const std::string hills = SavePicture("far/away/hills.bmp", 64, 32, 50, 60, 70);
  StrCopyBounded(record.picturePath, hills.c_str(), kReliefPathLength);
  void* previewChannel = nullptr;
  WhenValueDialogShown([&](ValueDialog* d) {
    auto* page = dynamic_cast<ReliefMapDialog*>(d);
    ASSERT_NE(page, nullptr);
    // Kept for the check after the run, when the record's own pointer is null again.
    previewChannel = record.previewChannel;
    EXPECT_EQ(previewChannel, page->GetChannel());
    char text[256];
    page->GetText(1287, text, sizeof text);
    EXPECT_STREQ(text, "64x32x24");
    page->GetText(kPictureField, text, sizeof text);
    EXPECT_EQ(text, hills);
    // A picture gets no movie timing here.
    EXPECT_FALSE(page->IsItemEnabled(1278));
    // Names a file this test never saved, so the size text must become empty.
    static_cast<QLineEdit*>(page->GetControl(kPictureField))->setText(QString::fromStdString(P("far/none.bmp")));
    page->GetText(1287, text, sizeof text);
    EXPECT_STREQ(text, "");
    int16_t r, g, b;
    page->GetTexturePicture()->GetRgb(1, 1, &r, &g, &b);
    // The saved picture has 50 for red, so 192 shows that its pixels are no longer the ones on the
    // page.
    EXPECT_EQ(r, 192);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunReliefMapDialog(nullptr, nullptr, &record), 1);
  EXPECT_NE(previewChannel, nullptr);
  EXPECT_EQ(record.previewChannel, nullptr);
  EXPECT_EQ(std::string(record.picturePath), P("far/none.bmp"));
  FreeApplication();
  Settle();
}

TEST(ReliefMapDialogTest, ShaderFileErrorsHaveTheirMessages) {
  PromptRecorder prompts;
  // Eleven codes give ten prompts, as 0 shows none. The codes -100 and -109 lie just outside the
  // range of the message table and take the fallback.
  for (int32_t code : {-100, -101, -102, -103, -104, -105, -106, -107, -108, -109, 0})
    ShowShaderFileError(code, nullptr);
  ASSERT_EQ(prompts.shown.size(), 10u);
  EXPECT_EQ(prompts.shown[0].text, "Unable to read file...");
  EXPECT_EQ(prompts.shown[1].text, "Unable to find file");
  EXPECT_EQ(prompts.shown[2].text, "Unknown file format!");
  EXPECT_EQ(prompts.shown[3].text, "File does not have 2D shader");
  EXPECT_EQ(prompts.shown[4].text, "File does not have 3D shader");
  EXPECT_EQ(prompts.shown[5].text, "A different shader with this specified name already exists.");
  // Why a shader did not start, and what a file of the other kind holds.
  EXPECT_EQ(prompts.shown[6].text.rfind("The shader did not start", 0), 0u) << prompts.shown[6].text;
  EXPECT_EQ(prompts.shown[7].text.rfind("This file holds a 3D shader", 0), 0u) << prompts.shown[7].text;
  EXPECT_EQ(prompts.shown[8].text.rfind("This file holds a 2D shader", 0), 0u) << prompts.shown[8].text;
  EXPECT_EQ(prompts.shown[9].text, "Unable to read file...") << "codes without their own message";
}

}  // namespace relief_map_dialog_test
}  // namespace
}  // namespace vorlan
