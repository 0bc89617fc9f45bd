/*
 * Drives the channel pages of a real MaterialSheet the way a user would: typing into fields,
 * moving sliders, pressing buttons and answering dialogs. RunSheet takes the steps as lambdas, and
 * a step that changes the page comes last, so that the next step works on the new page. Edits are
 * read from sheet.working, while the material itself is expected to change only with OK. The
 * fixture supplies a small channel shader whose colours can be predicted, and scoped helpers
 * answer the file and Yes/No dialogs. Controls are addressed by their item numbers.
 */
#include "managers/sheets/channel_page.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFileDialog>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "managers/sheets/channel_page_rules.h"
#include "managers/sheets/sheet_test_support.h"
#include "materials/resource_cache.h"
#include "materials/shaders/shader_factory.h"
#include "materials/shaders/shader_interface.h"
#include "platform/gui/color_chooser.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/type_registry.h"
#include "scene/frame_time.h"

namespace vorlan {
namespace {
namespace channel_page_test {

using test::Drag;
using test::PreviewCounter;
using test::Type;
using test::WaitFor;

// Returns a std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string TextOf(DialogWindow* page, int32_t item) {
  char text[256];
  page->GetText(item, text, sizeof text);
  return text;
}

// The cast is unchecked, so item must be the number of a slider.
int32_t SliderMaximum(DialogWindow* page, int32_t item) {
  return static_cast<QSlider*>(page->GetControl(item))->maximum();
}

// A channel shader with two values that answers its texture point.
int32_t TwoValues(ShaderData*, ShaderCallRecord*) { return 2; }
// Fills as many values as count says, so count and the values array must be set up before this
// runs. The 1.0 is what the Edit test later sees doubled.
void Ones(ShaderData* data, ShaderCallRecord*) {
  for (int32_t i = 0; i < data->count; ++i) data->values[i] = 1.0f;
}
// Red is u and green is v, which lets a test work out each preview pixel from its position alone.
void UvColour(ShaderData*, ChannelSample* s, ShaderCallRecord*) { s->color = Vector(s->u, s->v, 0.0f); }
// Counts the calls of DoubleValues. It is a global because the callback has no parameter of the
// test's own; a test that reads it sets it to 0 first.
int32_t g_shaderEdits = 0;
// Stands in for a shader's settings dialog: it changes the values at once, so 1.0 becomes 2.0 and
// a test can tell that the channel's own values were passed.
int32_t DoubleValues(ShaderData* data, ShaderCallRecord*) {
  ++g_shaderEdits;
  for (int32_t i = 0; i < data->count; ++i) data->values[i] *= 2.0f;
  return 1;
}
// Clears the table before setting the four entries, so that nothing left in it from earlier use is
// registered along with them.
int32_t RegisterUvShader(ChannelShaderTable* table) {
  *table = ChannelShaderTable();
  table->Edit = DoubleValues;
  table->DataSize = TwoValues;
  table->Defaults = Ones;
  table->Sample = UvColour;
  return TypeRegistry::Register(5801, TYPE_CHANNELSHADER, 0, table);
}

// Answers Yes/No questions with a fixed answer and keeps their texts.
struct YesNo {
  // The lambda captures nothing, since it is passed as a plain callback, and so it finds this
  // object through the user pointer. The object must stay in place until its destructor has run.
  explicit YesNo(int32_t a) : answer(a) {
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          auto* self = static_cast<YesNo*>(user);
          self->texts.push_back(r.text);
          return self->answer;
        },
        this, &oldUser);
  }
  // Puts back both the earlier answerer and its user pointer, which belong together.
  ~YesNo() { SetPromptAnswerer(old, oldUser); }
  int32_t answer;
  // Questions in the order asked. The size also tells how many there were, which is how the tests
  // show that a question was not asked.
  std::vector<std::string> texts;
  PromptAnswerer old;
  void* oldUser = nullptr;
};

// Picks one file in every picture requester.
struct PickFile {
  // The path is read when a requester opens and not when the object is made, so this object has to
  // live through the whole RunSheet call or command that opens it.
  explicit PickFile(std::string p) : path(std::move(p)) {
    old = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          dialog->selectFile(QString::fromStdString(static_cast<PickFile*>(user)->path));
          return int32_t(1);
        },
        this);
  }
  ~PickFile() { SetFileDialogAnswerer(old, nullptr); }
  std::string path;
  FileDialogAnswerer old;
};

// Gives each test the file uv.shd and the shader number it names, on top of what SheetTest sets
// up.
class ChannelPageTest : public test::SheetTest {
 protected:
  // The base class goes first. The module for 5801 is replaced before any test can load uv.shd,
  // and the earlier one is kept for TearDown.
  void SetUp() override {
    SheetTest::SetUp();
    uvModule_ = SetChannelShaderModule(5801, RegisterUvShader);
    WriteBytes("uv.shd", "SHADER2D 5801");
  }
  // Undoes SetUp in reverse. The cache is emptied while the test shader is still registered, so no
  // cached entry made with it outlives the registration.
  void TearDown() override {
    FreeResourceCache();
    SetChannelShaderModule(5801, uvModule_);
    SheetTest::TearDown();
  }
  // The tests call this before they build the sheet whose pages should show the mode.
  void Units(int32_t colorMode) { GetApplication()->preferences.units.colorMode = colorMode; }

  // The registration that was in place before SetUp; TearDown hands it back so that other fixtures
  // find it unchanged.
  ChannelShaderRegistration uvModule_ = nullptr;
};

// Runs the colour block in mode 2, where the fields count to 65535 but the sliders only to 16384,
// and then in mode 3 for the HSV labels.
TEST_F(ChannelPageTest, ColourBlockFollowsTheColourModeAndClampsBrightness) {
  Units(2);
  material.color.col = Vector(1.0f, 0.5f, 0.0f);
  material.genlock.col = Vector(0.5f, 0.25f, 1.0f);
  MaterialSheet sheet(&material);
  ASSERT_TRUE(sheet.Ready());
  ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
  ChannelPage* genlock = sheet.Page(CHANNEL_GENLOCK);
  RunSheet(sheet, {[&] {
                     EXPECT_EQ(SliderMaximum(colour, 1019), 16384);
                     EXPECT_EQ(colour->GetSliderPos(1019), 16384);
                     EXPECT_EQ(colour->GetSliderPos(1020), 8192);
                     EXPECT_EQ(TextOf(colour, 1044), "65535");
                     EXPECT_EQ(TextOf(colour, 1080), "R");
                     // 2000 percent would be a factor of 20. The page holds the brightness at 10
                     // and its slider at 100.
                     Type(colour, 1016, "2000");
                     EXPECT_EQ(sheet.working.color.col_s, 10.0f);
                     EXPECT_EQ(colour->GetSliderPos(1029), 100);
                     // A colour field moves its slider and the colour.
                     Type(colour, 1068, "65535");
                     // The top of the field's range, 65535, is a component of 1.0 and the slider's
                     // top, 16384.
                     EXPECT_EQ(sheet.working.color.col.z, 1.0f);
                     EXPECT_EQ(colour->GetSliderPos(1021), 16384);
                     Type(colour, 1016, "100");
                     sheet.sheet.SelectPage(CHANNEL_GENLOCK);
                   },
                   [&] {
                     // Without brightness the swatch is the colour itself.
                     int16_t r, g, b;
                     // The genlock page has its brightness field disabled, so its colour (0.5,
                     // 0.25, 1.0) arrives unscaled as 127, 63 and 255.
                     genlock->GetSwatch()->GetRgb(1, 1, &r, &g, &b);
                     EXPECT_EQ(r, 127);
                     EXPECT_EQ(g, 63);
                     EXPECT_EQ(b, 255);
                     EXPECT_FALSE(genlock->IsItemEnabled(1016));
                     sheet.sheet.PressCancel();
                   }});

  Units(3);
  MaterialSheet hsv(&material);
  RunSheet(hsv, {[&] {
                   ChannelPage* page = hsv.Page(CHANNEL_COLOR);
                   EXPECT_EQ(TextOf(page, 1080), "H");
                   EXPECT_EQ(TextOf(page, 1078), "S");
                   EXPECT_EQ(TextOf(page, 1082), "V");
                   EXPECT_EQ(SliderMaximum(page, 1019), 100);
                   hsv.sheet.PressCancel();
                 }});
}

// Separates what a slider drag updates at once (colour, field, swatch) from the preview render,
// which waits for the release.
TEST_F(ChannelPageTest, ColourSlidersRebuildTheColourAndOnlyTheReleaseRenders) {
  Units(1);
  MaterialSheet sheet(&material);
  ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
  // Declared outside the steps because both lambdas capture it: the first sets it and the second
  // compares with it.
  int32_t rendersBefore = 0;
  std::vector<int32_t> positions;
  // Positions 0, 2, 4 and so on up to 198, so the drag should end at 198 / 255 in mode 1.
  for (int32_t p = 0; p < 100; ++p) positions.push_back(p * 2);
  RunSheet(sheet, {[&] {
                     // Waits for the first preview, so that its render is already counted and
                     // can't be mistaken for one started by the drag.
                     ASSERT_TRUE(PreviewShown(colour, 0));
                     rendersBefore = PreviewCounter::renders;
                     const int32_t shown = colour->GetShownPreviews();
                     auto* slider = static_cast<QSlider*>(colour->GetControl(1019));
                     // Marks the slider as held. In this state Qt reports each setSliderPosition
                     // as a move of the slider, as it does in a real drag.
                     slider->setSliderDown(true);
                     for (int32_t p : positions) slider->setSliderPosition(p);
                     // The drag repaints the swatch but starts no render.
                     for (int32_t i = 0; i < 50; ++i) QCoreApplication::processEvents();
                     EXPECT_EQ(PreviewCounter::renders, rendersBefore);
                     EXPECT_FLOAT_EQ(sheet.working.color.col.x, 198.0f / 255.0f);
                     EXPECT_EQ(TextOf(colour, 1044), "198");
                     slider->setSliderDown(false);
                     // Uses the preview count from before the drag, so a preview shown earlier
                     // does not satisfy the wait.
                     ASSERT_TRUE(PreviewShown(colour, shown));
                     // Exactly one more: a hundred moves and one release lead to a single render.
                     EXPECT_EQ(PreviewCounter::renders, rendersBefore + 1);
                     // A page whose last render finished does not render again.
                     sheet.sheet.SelectPage(CHANNEL_LUMINANCE);
                   },
                   [&] {
                     // Lets pending events run first; without this, a render that was queued but
                     // not yet started would go unnoticed.
                     for (int32_t i = 0; i < 50; ++i) QCoreApplication::processEvents();
                     EXPECT_EQ(PreviewCounter::renders, rendersBefore + 1);
                     EXPECT_EQ(sheet.state.currentPage, CHANNEL_LUMINANCE);
                     sheet.sheet.PressCancel();
                   }});
}

// One choice in the colour dialog must reach the stored colour, the sliders, the fields and the
// swatch together.
TEST_F(ChannelPageTest, ColourChooserSetsSlidersFieldsAndSwatch) {
  Units(1);
  ColorDialogAnswerer old = SetColorDialogAnswerer(
      [](QColorDialog* dialog, void*) {
        // 51 is a fifth of 255, so blue should be stored as 0.2 and show as 51 in the slider, the
        // field and the swatch.
        dialog->setCurrentColor(QColor(255, 0, 51));
        return int32_t(1);
      },
      nullptr);
  MaterialSheet sheet(&material);
  ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
  RunSheet(sheet, {[&] {
                     // Taken before the command, so that the wait at the end of this part is for a
                     // preview newer than the choice.
                     const int32_t shown = colour->GetShownPreviews();
                     colour->SendCommand(1221);
                     EXPECT_FLOAT_EQ(sheet.working.color.col.z, 0.2f);
                     EXPECT_EQ(colour->GetSliderPos(1019), 255);
                     EXPECT_EQ(colour->GetSliderPos(1021), 51);
                     EXPECT_EQ(TextOf(colour, 1068), "51");
                     int16_t r, g, b;
                     colour->GetSwatch()->GetRgb(0, 0, &r, &g, &b);
                     EXPECT_EQ(r, 255);
                     EXPECT_EQ(b, 51);
                     EXPECT_TRUE(PreviewShown(colour, shown));
                     // A refused check keeps the page and restarts its preview.
                     Type(colour, 1044, "300");
                     const int32_t before = colour->GetShownPreviews();
                     sheet.sheet.SelectPage(CHANNEL_LUMINANCE);
                     EXPECT_EQ(sheet.sheet.CurrentPage(), CHANNEL_COLOR);
                     EXPECT_EQ(prompts.shown.size(), 1u);
                     EXPECT_TRUE(PreviewShown(colour, before));
                   }});
  // The answerer is global, so it is put back for the tests that follow.
  SetColorDialogAnswerer(old, nullptr);
}

// Follows one channel through a series of typed names: the same file in another folder, a picture,
// a missing file and an empty name. Each builds on the state the one before it left, so the order
// matters.
TEST_F(ChannelPageTest, TypedTextureNamesKeepOrClearTheShaderValues) {
  SavePicture("wall.bmp", 320, 240, 90, 90, 90);
  StrCopyBounded(material.color.tex, "uv.shd", kTextureNameLength);
  MaterialSheet sheet(&material);
  ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
  MaterialChannel& channel = sheet.working.color;
  RunSheet(sheet, {[&] {
                     // Bound once for the preview, the shader filled its values.
                     ASSERT_EQ(channel.data.count, 2);
                     // Kept so that a later comparison can show that the channel still has the
                     // same array and not just the same number of values.
                     const float* values = channel.data.values;
                     EXPECT_TRUE(colour->IsItemEnabled(1278));
                     Bitmap* picture = colour->GetTexturePicture();
                     const int32_t w = picture->width, h = picture->height;
                     // Makes sure that the loop below compares more than a few pixels and that
                     // column 3, read further down, exists.
                     ASSERT_GT(w, 4);
                     // A sparse grid of pixels, each compared with the formula of
                     // FillShaderPreview: u = (j + 1) / (w + 1) in red and v = (i + 1) / (h + 1)
                     // in green.
                     for (int32_t i = 0; i < h; i += 3) {
                       for (int32_t j = 0; j < w; j += 5) {
                         int16_t r, g, b;
                         picture->GetRgb(j, i, &r, &g, &b);
                         ASSERT_EQ(r, int32_t(float(j + 1) / float(w + 1) * 255.99f)) << j << "," << i;
                         ASSERT_EQ(g, int32_t(float(i + 1) / float(h + 1) * 255.99f)) << j << "," << i;
                       }
                     }
                     EXPECT_EQ(TextOf(colour, 1287), "");
                     // The same file name from another folder keeps the values.
                     Type(colour, 1032, "elsewhere/uv.shd");
                     EXPECT_EQ(channel.data.values, values);
                     EXPECT_EQ(channel.data.count, 2);

                     // A new name clears them and purges the old name's entry.
                     CachedResource* old = FindAndLockResource(P("uv.shd").c_str(), 0, -1);
                     EXPECT_NE(old, nullptr) << "cached by the file found";
                     UnlockResource(&old);
                     // A mark that is not zero, so that the check for 0 after missing.bmp can tell
                     // a reset from a value that was never set.
                     channel.meanColor = Vector(1, 1, 1);
                     Type(colour, 1032, "wall.bmp");
                     EXPECT_STREQ(channel.tex, "wall.bmp");
                     EXPECT_EQ(channel.data.count, 0);
                     old = FindAndLockResource(P("uv.shd").c_str(), 0, -1);
                     EXPECT_EQ(old, nullptr);
                     // Expected to be null here. If the entry is found after all, its lock is
                     // still returned, so the failure doesn't spread to the cleanup.
                     if (old) UnlockResource(&old);
                     EXPECT_EQ(TextOf(colour, 1287), "320x240x24");
                     EXPECT_TRUE(colour->IsItemEnabled(1278)) << "a picture may get movie timing";

                     Type(colour, 1032, "missing.bmp");
                     EXPECT_EQ(channel.meanColor.x, 0.0f);
                     EXPECT_EQ(TextOf(colour, 1287), "");
                     int16_t r, g, b;
                     colour->GetTexturePicture()->GetRgb(3, 3, &r, &g, &b);
                     // 192 is kWindowGrey, the colour of a preview without a texture.
                     EXPECT_EQ(r, 192);
                     EXPECT_FALSE(colour->IsItemEnabled(1278));
                     Type(colour, 1032, "");
                     EXPECT_FALSE(colour->IsItemEnabled(1278));
                     sheet.sheet.PressCancel();
                   }});
}

// The same button leads to Time Controls for a picture and to the shader's own settings for a
// shader. The colour channel gets the picture and the luminance channel the shader, so one sheet
// covers both.
TEST_F(ChannelPageTest, EditAndAClickOnTheTexturePreviewOpenTheirDialogs) {
  SavePicture("wall.bmp", 16, 16, 90, 90, 90);
  StrCopyBounded(material.color.tex, "wall.bmp", kTextureNameLength);
  StrCopyBounded(material.luminance.tex, "uv.shd", kTextureNameLength);
  MaterialSheet sheet(&material);
  g_shaderEdits = 0;
  RunSheet(sheet, {[&] {
                     ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
                     // A picture: Time Controls on the channel's animation.
                     WhenValueDialogShown([](ValueDialog* d) {
                       d->SetString(1354, "12");
                       d->SendCommand(1);
                     });
                     colour->SendCommand(1278);
                     EXPECT_EQ(sheet.working.color.animation.fps, 12);
                     // The texture preview: Scale on the blur values.
                     WhenValueDialogShown([](ValueDialog* d) {
                       // The field is in percent and the channel stores a fraction, so 25 becomes
                       // 0.25.
                       d->SetString(1029, "25");
                       d->SendCommand(1);
                     });
                     colour->SendCommand(1058);
                     EXPECT_EQ(sheet.working.color.blurOffset, 0.25f);
                     sheet.sheet.SelectPage(CHANNEL_LUMINANCE);
                   },
                   [&] {
                     // A shader: its own Edit word on the channel's values.
                     ChannelPage* luminance = sheet.Page(CHANNEL_LUMINANCE);
                     const int32_t shown = luminance->GetShownPreviews();
                     luminance->SendCommand(1278);
                     EXPECT_EQ(g_shaderEdits, 1);
                     ASSERT_EQ(sheet.working.luminance.data.count, 2);
                     // The shader's defaults gave 1.0 and one Edit call doubled it, so 2.0 also
                     // shows that the defaults were in place before the edit.
                     EXPECT_EQ(sheet.working.luminance.data.values[0], 2.0f);
                     EXPECT_TRUE(PreviewShown(luminance, shown));
                     // The working copy already has 12 frames per second, but OK has not been
                     // pressed, so the material still has its old 30.
                     EXPECT_EQ(material.color.animation.fps, 30) << "the material waits for OK";
                   }});
}

TEST_F(ChannelPageTest, BrokenTexturesGiveTheGreyPreview) {
  WriteBytes("junk.bmp", "BM this is no picture at all");
  // The length is passed explicitly because the literal contains zero bytes; without it the string
  // would end at the first one.
  WriteBytes("cut.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x40\x01\xf0\x00\x18\x00", 18));
  WriteBytes("unknown.shd", "SHADER2D 5999");
  // No number follows the keyword, unlike in unknown.shd, which has a number but no shader to go
  // with it.
  WriteBytes("nonsense.shd", "SHADER2D");
  MaterialSheet sheet(&material);
  ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
  RunSheet(sheet, {[&] {
                     // The names are typed one after another into the same sheet, so each must
                     // also clear what the one before it left. The last is 304 characters long.
                     for (const std::string& name :
                          {std::string("junk.bmp"), std::string("cut.tga"), std::string("unknown.shd"),
                           std::string("nonsense.shd"), std::string(300, 'x') + ".bmp"}) {
                       Type(colour, 1032, name);
                       int16_t r, g, b;
                       colour->GetTexturePicture()->GetRgb(2, 2, &r, &g, &b);
                       EXPECT_EQ(r, 192) << name;
                       EXPECT_EQ(TextOf(colour, 1287), "") << name;
                     }
                     // Checked after the longest name: what is stored must stay below
                     // kTextureNameLength, which leaves room for the terminating zero.
                     EXPECT_LT(StrLen(sheet.working.color.tex), kTextureNameLength);
                     sheet.sheet.PressCancel();
                   }});
}

// Without a copy the channel keeps the path that finds the picture: relative
// to the scene below its folder, else whole, and the field shows the file name.
// Bound afresh (the scene reopened), it still finds the picture.
TEST_F(ChannelPageTest, ImageOutsideTheSearchPathsIsNamedOrCopied) {
  test::TempFolder elsewhere;
  const std::string away = elsewhere.Path("far.bmp");
  // The picture is written to the test folder, copied to a second temporary folder and then
  // removed from the first, so that a search for its bare name finds nothing.
  ASSERT_EQ(std::system(("cp '" + SavePicture("far.bmp", 20, 10, 1, 2, 3) + "' '" + away + "'").c_str()), 0);
  std::filesystem::remove(P("far.bmp"));
  struct Case {
    std::string picked, kept, size;
  };
  // The first picture lies below the scene's folder and is kept by its relative path; the second
  // lies in another folder tree and keeps its whole path.
  const Case cases[] = {
      {SavePicture("outside/pic.bmp", 40, 30, 200, 10, 10), "outside/pic.bmp", "40x30x24"},
      {away, away, "20x10x24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    MaterialSheet sheet(&material);
    ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
    // Both answerers are local to the loop body, so each case starts with an empty list of
    // questions and its own file.
    PickFile pick(c.picked);
    YesNo no(ANSWER_NO);
    RunSheet(sheet, {[&] {
                       colour->SendCommand(1065);
                       ASSERT_EQ(no.texts.size(), 1u);
                       EXPECT_NE(no.texts[0].find("not in the document search path"), std::string::npos);
                       EXPECT_EQ(std::string(sheet.working.color.tex), c.kept);
                       // The field shows the part after the last slash, while the channel holds
                       // the longer name checked above.
                       EXPECT_EQ(TextOf(colour, 1032), c.picked.substr(c.picked.rfind('/') + 1));
                       EXPECT_EQ(TextOf(colour, 1287), c.size);
                       // OK keeps the folder of the name the field shows.
                       sheet.sheet.PressOk();
                     }});
    EXPECT_EQ(std::string(material.color.tex), c.kept);
    // Empties the cache, so that InitTexture has to find the file on disk by the stored name and
    // can't be served from the sheet's earlier load.
    FreeResourceCache();
    FrameTime time;
    EXPECT_EQ(material.color.InitTexture((root_ + "/scene.vlx").c_str(), &time), 0);
    // Pairs with the InitTexture call above, before the next case uses the same material.
    material.color.FreeTexture();
  }
  // After the answer No, nothing may have been copied into the document folder.
  EXPECT_FALSE(std::filesystem::exists(P("pic.bmp")));

  // Yes copies into the document folder's "tex" when there is one.
  std::filesystem::create_directories(P("tex"));
  const std::string second = SavePicture("outside/two.bmp", 8, 8, 1, 2, 3);
  MaterialSheet again(&material);
  {
    YesNo yes(ANSWER_YES);
    RunSheet(again, {[&] {
                       ChannelPage* page = again.Page(CHANNEL_COLOR);
                       {
                         // The inner block ends this answerer before the second one is made, so
                         // each command gets its own file and the earlier answerer is put back in
                         // between.
                         PickFile pick(second);
                         page->SendCommand(1065);
                       }
                       EXPECT_STREQ(again.working.color.tex, "two.bmp");
                       EXPECT_TRUE(std::filesystem::exists(P("tex/two.bmp")));
                       EXPECT_EQ(TextOf(page, 1287), "8x8x24");
                       {
                         PickFile pick(P("tex/two.bmp"));
                         page->SendCommand(1065);
                       }
                       // Still the one question from the first command: the second file is already
                       // in a searched folder, so choosing it asks nothing.
                       EXPECT_EQ(yes.texts.size(), 1u) << "a file in the document's tex folder is found";
                       again.sheet.PressCancel();
                     }});
  }
  // The copy belongs in the tex folder and must not appear beside the scene as well.
  EXPECT_FALSE(std::filesystem::exists(P("two.bmp")));
}

// A file chosen with Image... that gives no texture says why; a channel shader
// binds without a word.
TEST_F(ChannelPageTest, ImageSaysWhatAChosenShaderFileHolds) {
  struct Case {
    std::string file;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {WriteBytes("volume.shd", "SHADER3D 8808"), "This file holds a 3D shader"},
      {WriteBytes("nonsense.shd", "SHADER2D"), "Unknown file format!"},
      {P("uv.shd"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MaterialSheet sheet(&material);
    ChannelPage* colour = sheet.Page(CHANNEL_COLOR);
    PickFile pick(c.file);
    // The recorded prompts are shared by all cases, so they are cleared to count only those of the
    // current file.
    prompts.shown.clear();
    RunSheet(sheet, {[&] { colour->SendCommand(1065); }});
    if (!c.message) {
      EXPECT_TRUE(prompts.shown.empty());
      continue;
    }
    ASSERT_EQ(prompts.shown.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the expected words and leaves the rest free.
    EXPECT_EQ(prompts.shown[0].text.rfind(c.message, 0), 0u) << prompts.shown[0].text;
  }
}

// Compares the size text with what ImageMagick reports for a picture it made itself, so the
// expected width and height do not come from this program's own reader.
TEST_F(ChannelPageTest, PictureSizeAgreesWithImageMagick) {
  const std::string path = P("p.bmp");
  // BMP3: the picture readers know the 40-byte info header, not the newer ones.
  ASSERT_EQ(std::system(("convert -size 97x61 plasma: 'BMP3:" + path + "' 2>/dev/null").c_str()), 0)
      << "ImageMagick's convert (scripts/install-deps installs it)";
  // The format ends without a newline, so the output can be joined directly with the depth: 97x61
  // and x24 give 97x61x24.
  FILE* pipe = popen(("identify -format '%wx%h' '" + path + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char size[64] = {};
  ASSERT_NE(std::fgets(size, sizeof size, pipe), nullptr);
  pclose(pipe);
  StrCopyBounded(material.color.tex, "p.bmp", kTextureNameLength);
  MaterialSheet sheet(&material);
  RunSheet(sheet, {[&] {
                     EXPECT_EQ(TextOf(sheet.Page(CHANNEL_COLOR), 1287), std::string(size) + "x24");
                     sheet.sheet.PressCancel();
                   }});
}

}  // namespace channel_page_test
}  // namespace
}  // namespace vorlan
