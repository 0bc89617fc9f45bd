/*
 * Drives the whole material sheet through its controls and checks what reaches the working copy,
 * the material and the screen. A test hands RunSheet a list of steps, which run while the sheet is
 * open; a step often ends by selecting the page that the next one edits. Checks on the material
 * itself come after the sheet has closed, because edits stay in the working copy until OK. Preview
 * renders are replaced by functions that count and paint a single colour, so a test can tell that
 * a render took place.
 */
#include "managers/sheets/material_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <string>

#include "managers/sheets/channel_page_rules.h"
#include "platform/bitmaps/draw_dib.h"
#include "managers/sheets/sheet_test_support.h"

namespace vorlan {
namespace {
namespace material_sheet_test {

using test::PreviewCounter;
using test::Type;
using test::WaitFor;

// Adds the prompt text and button clicks to the shared fixture. Click casts without a check, so
// the item must be a button.
class MaterialSheetTest : public test::SheetTest {
 protected:
  // The last prompt's text, or "" without one.
  std::string LastPrompt() const { return prompts.shown.empty() ? "" : prompts.shown.back().text; }
  static void Click(DialogWindow* page, int32_t item) {
    static_cast<QAbstractButton*>(page->GetControl(item))->click();
  }
};

TEST_F(MaterialSheetTest, OwnFieldsAreCheckedOnLeavingAndStoredInTheirUnits) {
  MaterialSheet sheet(&material);
  ASSERT_TRUE(sheet.Ready());
  std::vector<size_t> badInputRefusals;
  // Too long, overflowing, not a number, and just below the lower limit of 0.25: each one must
  // keep the page in front with exactly one prompt.
  const std::vector<std::string> badInputs = {std::string(10000, '9'), "1e999", "nan", "0.2"};
  int32_t result = RunSheet(
      sheet,
      {[&] { sheet.sheet.SelectPage(CHANNEL_TRANSPARENCY); },
       [&] {
         ChannelPage* page = sheet.Page(CHANNEL_TRANSPARENCY);
         for (const std::string& bad : badInputs) {
           const size_t before = prompts.shown.size();
           Type(page, 1063, bad);
           sheet.sheet.SelectPage(CHANNEL_ENVIRONMENT);
           EXPECT_EQ(sheet.sheet.CurrentPage(), CHANNEL_TRANSPARENCY) << bad.substr(0, 10);
           badInputRefusals.push_back(prompts.shown.size() - before);
         }
         // The last bad input was 0.2, so this prompt is the range message and names the limit.
         EXPECT_NE(LastPrompt().find("0.25"), std::string::npos) << LastPrompt();
         Type(page, 1063, "4");
         sheet.sheet.SelectPage(CHANNEL_ENVIRONMENT);
       },
       [&] {
         ChannelPage* page = sheet.Page(CHANNEL_ENVIRONMENT);
         Type(page, 1282, "-3");
         // A negative tile count is not refused but becomes 0 in the working copy while typing,
         // before the page is left.
         EXPECT_EQ(sheet.working.environment.x_tiles, 0.0f);
         Type(page, 1282, "2");
         sheet.sheet.SelectPage(CHANNEL_BUMP);
       },
       [&] {
         ChannelPage* page = sheet.Page(CHANNEL_BUMP);
         // 600 lies outside -500 to 500, so the page change must be refused until the field is
         // corrected.
         Type(page, 1025, "600");
         sheet.sheet.SelectPage(CHANNEL_DISPLACEMENT);
         EXPECT_EQ(sheet.sheet.CurrentPage(), CHANNEL_BUMP);
         EXPECT_NE(LastPrompt().find("-500"), std::string::npos) << LastPrompt();
         EXPECT_NE(LastPrompt().find("500"), std::string::npos);
         Type(page, 1025, "50");
         // The slider runs 100 ahead of the field, so that negative strengths have positions too:
         // 50 stands at 150.
         EXPECT_EQ(page->GetSliderPos(1111), 150);
         sheet.sheet.SelectPage(CHANNEL_DISPLACEMENT);
       },
       [&] {
         ChannelPage* page = sheet.Page(CHANNEL_DISPLACEMENT);
         Type(page, 1025, "50");
         EXPECT_EQ(page->GetSliderPos(1111), 150);
         sheet.sheet.SelectPage(CHANNEL_GLOW);
       },
       [&] {
         ChannelPage* page = sheet.Page(CHANNEL_GLOW);
         Type(page, 1347, "300");
         Type(page, 1348, "200");
         const size_t before = prompts.shown.size();
         // An outer glow of 200 is less than the inner 300, so OK prompts once and leaves the
         // sheet open for the correction to 400.
         sheet.sheet.PressOk();
         EXPECT_EQ(prompts.shown.size(), before + 1);
         Type(page, 1348, "400");
         sheet.sheet.PressOk();
       }});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(badInputRefusals, std::vector<size_t>(badInputs.size(), 1u));
  // The units differ by field: transparency n and the tile count are stored as typed, bump keeps
  // its percent number (50), while displacement and glow are divided by 100 (50 gives 0.5, 300
  // gives 3).
  EXPECT_EQ(material.transparency.n, 4.0f);
  EXPECT_EQ(material.environment.x_tiles, 2.0f);
  EXPECT_EQ(material.bumpChannel.bump, 50.0f);
  EXPECT_EQ(material.displacement.strength, 0.5f);
  EXPECT_EQ(material.glow.inner, 3.0f);
  EXPECT_EQ(material.glow.outer, 4.0f);
}

TEST_F(MaterialSheetTest, CancelKeepsTheMaterialAndOkCopiesTheWorkingCopyBack) {
  const std::string before = test::StoredForm(material, P("before"));
  Bitmap* preview = material.GetPreview();
  ASSERT_NE(preview, nullptr);
  // Marks one pixel of the material's own preview, to show at the end that neither run replaced or
  // repainted the picture.
  preview->SetPixel(3, 3, 1, 2, 3);
  int32_t used[StandardMaterial::kChannelCount];
  for (int32_t k = 0; k < StandardMaterial::kChannelCount; ++k) used[k] = material.used[k];

  // Cancel goes first, so the OK run starts from the untouched material and makes the same edits
  // again.
  for (bool ok : {false, true}) {
    MaterialSheet sheet(&material);
    const int32_t rendersBefore = PreviewCounter::renders;
    const int32_t result = RunSheet(
        sheet, {[&] {
                  ChannelPage* page = sheet.Page(CHANNEL_COLOR);
                  Type(page, 1016, "50");
                  EXPECT_TRUE(PreviewShown(page, 0));
                  Click(page, 114);
                  // The box clicked on the colour page belongs to another channel: it switches
                  // transparency on.
                  EXPECT_EQ(sheet.working.used[CHANNEL_TRANSPARENCY], 1);
                  sheet.sheet.SelectPage(CHANNEL_TRANSPARENCY);
                },
                [&] {
                  ChannelPage* page = sheet.Page(CHANNEL_TRANSPARENCY);
                  Type(page, 1063, "2");
                  EXPECT_TRUE(PreviewShown(page, 0));
                  sheet.sheet.SelectPage(CHANNEL_BUMP);
                },
                [&] {
                  Type(sheet.Page(CHANNEL_BUMP), 1025, "50");
                  sheet.sheet.SelectPage(CHANNEL_GLOW);
                },
                [&] {
                  Type(sheet.Page(CHANNEL_GLOW), 1347, "200");
                  EXPECT_TRUE(PreviewShown(sheet.Page(CHANNEL_GLOW), 0));
                  if (ok) {
                    sheet.sheet.PressOk();
                  } else {
                    sheet.sheet.PressCancel();
                  }
                }});
    EXPECT_GT(PreviewCounter::renders, rendersBefore);
    EXPECT_EQ(result, ok ? 1 : 0);
    if (!ok) {
      EXPECT_EQ(test::StoredForm(material, P("after")), before) << "Cancel changed the material";
    }
  }
  EXPECT_EQ(material.color.col_s, 0.5f);
  EXPECT_EQ(material.transparency.n, 2.0f);
  EXPECT_EQ(material.bumpChannel.bump, 50.0f);
  EXPECT_EQ(material.glow.inner, 2.0f);
  // The used box changed its own channel only; the preview stayed the material's.
  for (int32_t k = 0; k < StandardMaterial::kChannelCount; ++k) {
    // Transparency is the one channel whose box was clicked; the others must still have the values
    // saved before the runs.
    EXPECT_EQ(material.used[k], k == CHANNEL_TRANSPARENCY ? 1 : used[k]) << k;
  }
  EXPECT_EQ(material.GetPreview(), preview);
  int16_t r, g, b;
  preview->GetRgb(3, 3, &r, &g, &b);
  // The marked pixel was 1, 2, 3, which adds up to 6. A picture painted by PreviewCounter would
  // give 10 + 200 + 30 = 240.
  EXPECT_EQ(r + g + b, 6);
}

// A render whose picture has another colour each time.
struct ChangingPreview {
  // Atomic because renders may run on a worker thread while the test reads the count.
  static inline std::atomic<int32_t> renders{0};
  static int32_t Render(const PreviewSceneDescription*, Thread*, Bitmap* target) {
    const int32_t n = ++renders;
    // 37 shares no factor with 256, so the red value comes round again only after 256 renders: the
    // first gives 37, the second 74, the seventh 259 % 256 = 3.
    target->Clear(int16_t(n * 37 % 256), 90, 160);
    return 1;
  }
};

// What the screen shows at the middle of an item: the window's flushed
// picture, not a paint made for the asking.
QRgb OnScreen(DialogWindow* page, int32_t item) {
  QWidget* control = page->GetControl(item);
  QWidget* top = control->window();
  // The grab takes window coordinates, so the middle of the control is mapped to its top-level
  // window first.
  const QPoint middle = control->mapTo(top, control->rect().center());
  const QImage shot = top->screen()->grabWindow(top->winId(), middle.x(), middle.y(), 1, 1).toImage();
  // A failed grab gives 0, which has no alpha and so cannot equal a colour made by qRgb, whose
  // alpha is 255.
  return shot.isNull() ? 0 : shot.pixel(0, 0);
}

QRgb MiddleOf(const Bitmap& picture) {
  int16_t r = 0, g = 0, b = 0;
  // GetRgb is not const, hence the cast; the picture is only read. Rounding may pick a pixel next
  // to the one OnScreen reads, which makes no difference in a picture of one colour.
  const_cast<Bitmap&>(picture).GetRgb(picture.width / 2, picture.height / 2, &r, &g, &b);
  return qRgb(r, g, b);
}

TEST_F(MaterialSheetTest, AnEditShowsOnTheSwatchAndTheSharedPreviewAtOnce) {
  OpenDrawDib();
  RenderServices& services = GetRenderServices();
  // Takes the place of the counting render from SetUp. With that one the picture would keep its
  // colour, and a new preview could not be told from the old.
  services.RenderPreviewDescription.Set(&ChangingPreview::Render);
  MaterialSheet sheet(&material);
  struct Edit {
    int32_t page;
    const char *r, *g, *b, *brightness;
    QRgb swatch;
  };
  // Percent fields; the swatch is the colour times the brightness.
  const Edit edits[] = {{CHANNEL_COLOR, "100", "50", "0", "100", qRgb(255, 127, 0)},
                        {CHANNEL_LUMINANCE, "20", "40", "100", "50", qRgb(25, 51, 127)},
                        {CHANNEL_HIGHLIGHT_COLOR, "0", "100", "0", "100", qRgb(0, 255, 0)}};
  std::vector<std::function<void()>> steps;
  for (const Edit& edit : edits) {
    // Selecting and editing are separate steps. The steps run after this loop has ended, so each
    // takes its own copy of edit.
    steps.push_back([&sheet, edit] { sheet.sheet.SelectPage(edit.page); });
    steps.push_back([&sheet, edit] {
      ChannelPage* page = sheet.Page(edit.page);
      const QRgb previewBefore = OnScreen(page, CHANNEL_ITEM_PREVIEW);
      const int32_t shownBefore = page->GetShownPreviews();
      Type(page, CHANNEL_ITEM_FIELD_R, edit.r);
      Type(page, CHANNEL_ITEM_FIELD_G, edit.g);
      Type(page, CHANNEL_ITEM_FIELD_B, edit.b);
      Type(page, CHANNEL_ITEM_BRIGHTNESS, edit.brightness);
      EXPECT_TRUE(WaitFor([&] { return OnScreen(page, CHANNEL_ITEM_SWATCH) == edit.swatch; }))
          << edit.page << ": " << std::hex << OnScreen(page, CHANNEL_ITEM_SWATCH);
      // shown is a reference, so each poll below compares the screen with the picture as it is at
      // that moment. Four fields are typed and may cause more than one render.
      const Bitmap& shown = page->GetState()->shown;
      EXPECT_TRUE(WaitFor([&] {
        return page->GetShownPreviews() > shownBefore && OnScreen(page, CHANNEL_ITEM_PREVIEW) == MiddleOf(shown);
      })) << edit.page;
      EXPECT_NE(OnScreen(page, CHANNEL_ITEM_PREVIEW), previewBefore) << edit.page;
    });
  }
  RunSheet(sheet, steps);
}

TEST_F(MaterialSheetTest, HighlightPageDrawsItsCurveAndClampsItsFields) {
  // Set before the sheet is made, because its constructor takes the working copy.
  material.highlight.width = 0.3f;
  material.highlight.height = 1.0f;
  MaterialSheet sheet(&material);
  auto* page = static_cast<HighlightPage*>(sheet.Page(CHANNEL_HIGHLIGHT));
  RunSheet(sheet, {[&] { sheet.sheet.SelectPage(CHANNEL_HIGHLIGHT); },
                   [&] {
                     Bitmap* curve = page->GetCurvePicture();
                     ASSERT_GT(curve->width, 10);
                     Bitmap expected;
                     ASSERT_EQ(expected.Init(curve->width, curve->height, 24), 1);
                     // The page's picture must match the drawing rule called directly with the
                     // same width and height; comparing red is enough to find the curve.
                     DrawHighlightCurve(&expected, 0.3f, 1.0f);
                     for (int32_t y = 0; y < curve->height; ++y) {
                       for (int32_t x = 0; x < curve->width; ++x) {
                         int16_t r1, g1, b1, r2, g2, b2;
                         curve->GetRgb(x, y, &r1, &g1, &b1);
                         expected.GetRgb(x, y, &r2, &g2, &b2);
                         ASSERT_EQ(r1, r2) << x << "," << y;
                       }
                     }
                     Type(page, 1111, "2000");
                     // 2000 % is held to 1000 %, stored as 10, while the field itself keeps the
                     // typed text that OK checks later.
                     EXPECT_EQ(sheet.working.highlight.height, 10.0f);
                     EXPECT_EQ(page->GetSliderPos(1029), 100);
                     Type(page, 1110, "0");
                     EXPECT_EQ(sheet.working.highlight.width, 0.0f);
                     // Width 0: one white column in the middle.
                     int32_t whiteColumns = 0;
                     // Leaves out the first and last columns and reads the row just above the
                     // bottom one.
                     for (int32_t x = 1; x < curve->width - 1; ++x) {
                       int16_t r, g, b;
                       curve->GetRgb(x, curve->height - 2, &r, &g, &b);
                       whiteColumns += r == 255;
                     }
                     EXPECT_EQ(whiteColumns, 1);
                     // 2000 % is beyond the 0..1000 % of OK.
                     sheet.sheet.PressOk();
                     // The prompt means that OK was refused; the cancel that RunSheet adds to the
                     // last step then closes the sheet.
                     EXPECT_EQ(prompts.shown.size(), 1u);
                   }});
}

TEST_F(MaterialSheetTest, ASessionOfSliderMovesAndPageSwitchesEndsWithTheLastValues) {
  MaterialSheet sheet(&material);
  struct Stop {
    int32_t page;
    int32_t slider;
  };
  const Stop stops[] = {{CHANNEL_COLOR, 1019}, {CHANNEL_GENLOCK, 1022}, {CHANNEL_LUMINANCE, 1019},
                        {CHANNEL_HIGHLIGHT, 1021}, {CHANNEL_BUMP, 1111}};
  std::vector<std::function<void()>> steps;
  // Ten rounds over five pages give fifty steps, each a page switch followed by a drag through two
  // positions.
  for (int32_t round = 0; round < 10; ++round) {
    for (const Stop& stop : stops) {
      steps.push_back([&sheet, stop, round] {
        sheet.sheet.SelectPage(stop.page);
        test::Drag(sheet.Page(stop.page), stop.slider, {round * 7 % 100, round * 13 % 100});
      });
    }
  }
  steps.push_back([&] {
    // Bump is the last stop of a round, so its page is the one in front here.
    EXPECT_TRUE(PreviewShown(sheet.Page(CHANNEL_BUMP), 0));
    sheet.sheet.PressOk();
  });
  EXPECT_EQ(RunSheet(sheet, steps), 1);
  EXPECT_GT(PreviewCounter::renders, 10);
  // The last round is 9 and ends its drags at 9 * 13 % 100 = 17, stored as 0.17 by the percent
  // sliders.
  EXPECT_FLOAT_EQ(material.color.col.x, 0.17f);
  EXPECT_FLOAT_EQ(material.luminance.col.x, 0.17f);
  EXPECT_FLOAT_EQ(material.genlock.delta.x, 0.17f);
  EXPECT_FLOAT_EQ(material.highlight.width, 0.17f);
  // The bump slider is offset by 100, so position 17 means -83.
  EXPECT_EQ(material.bumpChannel.bump, -83.0f);
}

TEST_F(MaterialSheetTest, TheStandardMaterialsEditorIsTheSheet) {
  InstallMaterialSheet();
  // The setter hands back the runner it replaces, which also takes the sheet out again after the
  // test.
  EXPECT_EQ(SetMaterialSheetRunner(nullptr), &RunMaterialSheet);
  // A material of another type shows nothing.
  class OtherMaterial : public StandardMaterial {
   public:
    int32_t GetType() override { return MATERIAL_SHADER; }
  } other;
  // Neither sheet becomes ready, so Run answers 0 before it would open a window, and no steps are
  // needed to close one.
  EXPECT_EQ(RunMaterialSheet(document, nullptr, &other), 0);
  EXPECT_EQ(RunMaterialSheet(document, nullptr, nullptr), 0);
}

}  // namespace material_sheet_test
}  // namespace
}  // namespace vorlan
