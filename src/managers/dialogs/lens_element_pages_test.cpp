/*
 * Drives the beam editor through RunBeamEditorDialog and checks what reaches the caller's LensBeam
 * and the dialog's labels. The callback given to WhenValueDialogShown has to be registered before
 * the dialog is run, because it does the slider moves and clicks while that call is still in
 * progress. Label texts are copied into captured locals there, since the dialog pointer is handed
 * to the callback alone. The expectations on the results follow once the call has returned.
 */
#include "managers/dialogs/lens_element_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/window_test_support.h"
#include "python_script.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace lens_element_pages_test {

using namespace dialog_ids::BeamEditor;

class BeamEditorTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }

  static std::string Text(ValueDialog* dialog, int32_t item) {
    char text[256];
    dialog->GetString(item, text, int32_t(sizeof text));
    return text;
  }
  // Sends the slider's command after setting its position, so that the editor has handled the move
  // before the next step reads a label or the beam.
  static void Move(ValueDialog* dialog, int32_t slider, int32_t position) {
    dialog->SetSliderPos(slider, position);
    dialog->SendCommand(slider);
  }

  LightData light;
};

TEST_F(BeamEditorTest, SlidersSetTheBeamAndOkTakesItUnchecked) {
  LensBeam beam = light.beams[0];
  std::string depth, width, beams, breaks;
  WhenValueDialogShown([&](ValueDialog* dialog) {
    // Thickness starts at 0.01 and grows by 1/2000 a step: position 50 gives 0.01 + 50 / 2000 =
    // 0.035. Width is the position over 100, so 30 gives 0.3.
    Move(dialog, kThicknessSlider, 50);
    Move(dialog, kWidthSlider, 30);
    Move(dialog, kBeamsSlider, 200);
    Move(dialog, kBreaksSlider, 0);
    dialog->SetCheck(kStarLikeBox, 1);
    dialog->SendCommand(kStarLikeBox);
    depth = Text(dialog, kDepthText);
    width = Text(dialog, kWidthText);
    beams = Text(dialog, kBeamsText);
    breaks = Text(dialog, kBreaksText);
    dialog->SendCommand(kIdOk);
  });
  EXPECT_EQ(RunBeamEditorDialog(nullptr, light, &beam), 1);
  EXPECT_FLOAT_EQ(beam.thickness, 0.035f);
  EXPECT_FLOAT_EQ(beam.width, 0.3f);
  EXPECT_EQ(beam.beams, 200);
  EXPECT_EQ(beam.breaks, 0);
  EXPECT_EQ(beam.star_like, 1);
  EXPECT_EQ(depth, "Depth: 50.0 %");
  EXPECT_EQ(width, "Width: 30.0 %");
  EXPECT_EQ(beams, "Beams: 200");
  EXPECT_EQ(breaks, "Interrupts: 0");
}

TEST_F(BeamEditorTest, CancelPutsTheBeamBack) {
  LensBeam beam = light.beams[1];
  // Taken before the dialog runs, because slider moves write into beam while the dialog is still
  // open.
  const LensBeam before = beam;
  WhenValueDialogShown([&](ValueDialog* dialog) {
    Move(dialog, kThicknessSlider, 99);
    Move(dialog, kWidthSlider, 2);
    dialog->SendCommand(kIdCancel);
  });
  EXPECT_EQ(RunBeamEditorDialog(nullptr, light, &beam), 0);
  // Compares all bytes, so fields the sliders did not touch must be unchanged as well.
  EXPECT_EQ(std::memcmp(&beam, &before, sizeof beam), 0);
}

// Every slider position's label against Python's own one-decimal format.
TEST_F(BeamEditorTest, LabelsAgreeWithPythonsFormat) {
  LensBeam beam = light.beams[0];
  std::vector<std::string> shown;
  std::string values;
  WhenValueDialogShown([&](ValueDialog* dialog) {
    for (int32_t position = 0; position <= 100; ++position) {
      Move(dialog, kThicknessSlider, position);
      shown.push_back(Text(dialog, kDepthText));
      char value[64];
      // Turns the stored float back into a percentage, so its rounding error is part of the value.
      // With 17 significant digits Python reads back the identical double; the letter in front
      // selects the label's prefix in the script.
      std::snprintf(value, sizeof value, "D %.17g\n", (double(beam.thickness) - double(0.01f)) * 2000.0);
      values += value;
    }
    for (int32_t position = 1; position <= 99; ++position) {
      Move(dialog, kWidthSlider, position);
      shown.push_back(Text(dialog, kWidthText));
      char value[64];
      std::snprintf(value, sizeof value, "W %.17g\n", double(beam.width) * 100.0);
      values += value;
    }
  });
  // The result is ignored: the callback sends neither OK nor Cancel, and the texts gathered
  // meanwhile are what counts.
  RunBeamEditorDialog(nullptr, light, &beam);
  const test::PythonResult python = test::RunPythonScript(
      "import sys\n"
      "for line in sys.stdin:\n"
      "    kind, value = line.split()\n"
      "    print(('Depth: ' if kind == 'D' else 'Width: ') + '%.1f' % float(value) + ' %')\n",
      values);
  ASSERT_TRUE(python.ran) << python.problem;
  // Labels and values were appended in the same order, 101 depths and then 99 widths, so the two
  // outputs can be compared as whole texts.
  std::string ours;
  for (const std::string& line : shown) ours += line + "\n";
  EXPECT_EQ(ours, python.output);
}

}  // namespace lens_element_pages_test
}  // namespace
}  // namespace vorlan
