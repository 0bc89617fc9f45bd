// The parameter dialogs of the channel shaders on the offscreen platform, and
// material channels naming their shipped reference files.
#include <QColorDialog>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/resource_cache.h"
#include "materials/shaders/brick_shader.h"
#include "materials/shaders/checkerboard_shader.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/cloud_shader.h"
#include "materials/shaders/cyclone_shader.h"
#include "materials/shaders/fixed_shaders.h"
#include "materials/shaders/fire_shader.h"
#include "materials/shaders/flame_shader.h"
#include "materials/shaders/galaxy_shader.h"
#include "materials/shaders/gradient_shader.h"
#include "materials/shaders/noise_shader.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_dialog_test_support.h"
#include "materials/shaders/star_shader.h"
#include "materials/shaders/sunburst_shader.h"
#include "materials/shaders/water_shader.h"
#include "materials/standard_material.h"
#include "platform/gui/color_chooser.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/frame_time.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace channel_shader_dialogs_test {

using namespace dialog_ids::GradientShaderDialog;
using namespace dialog_ids::StarShaderDialog;
using test::LiveChannelShader;

// The checkerboard's preview: point samples of the untiled board.
Vector* PreviewCheckerboard(Vector* out, const ShaderData* data, float u, float v, float du, float dv, float) {
  // The time is dropped and a fixed false fills the last argument, so the board fits the same
  // Colour signature as the other modules.
  return CheckerboardColor(out, data, u, v, du, dv, false);
}

// Chooses the start value, the parser that reads the control back and, for COLOUR, the separate
// path through the colour button.
enum Kind { REAL, PERCENT, COLOUR, DEGREE, WHOLE, COMBO };

// One dialog row tied to its place in the block. A COLOUR row covers three reals from index on,
// the other kinds one.
struct Field {
  int32_t item;  // the colour's button
  int32_t index;
  Kind kind;
  // Read only for COLOUR rows; the other rows carry 0.
  int32_t swatch;
};

// What OK does after an entry: refuses it, is not pressed, or accepts it (the
// dialog closes).
enum Press { REFUSED, TYPED, ACCEPTED };

// Typed into a field: the value stored at once, what OK does then and what it
// stores when it accepts.
struct Entry {
  // Entries of a case run in order in one open dialog, so text stays in its field until a later
  // entry replaces it. Star points "13" is refused, which is why "5" is typed before the entry
  // that is accepted.
  int32_t item;
  const char* text;
  int32_t index;
  // Expected right after typing, before OK, and so already clamped: "150" percent is stored as
  // 1.0.
  float stored;
  Press press;
  // Compared only for ACCEPTED. It can differ from stored: "1" star is held as 2 while typed and
  // becomes 1 on OK.
  float storedOnOk;
};

using Colour = Vector* (*)(Vector*, const ShaderData*, float, float, float, float, float);

// Everything the table-driven test needs for one module; a new dialog is covered by adding a row,
// without touching the test body.
struct DialogCase {
  int32_t id;
  int32_t templateId;
  // An animated dialog's time moves on by 0.1 for a timer step; the time of the others stays 0.
  bool animated;
  bool flipped;  // the preview's v runs downwards
  Colour colour;
  std::vector<Field> fields;
  std::vector<Entry> entries;  // the last one is accepted
  // Recomputes the derived reals from the fields. The test runs it on a copy and expects the live
  // block to hold the same numbers already.
  void (*derive)(ShaderData*);  // the derived values stay current, or null
};

// One degree in radians. DEGREE entries are typed in degrees but stored in radians, so "90" must
// be stored as about 1.5708.
constexpr float kDegree = 0.017453292f;

// Most rows first type a value beyond the limit, then one that passes. The galaxy angle shows the
// two limits at work: 20000000 degrees are about 349066 radians, below the live clamp of 1e7, so
// they are stored as they are, yet OK refuses them because it compares the degrees. 1000000000
// degrees would be about 17453293 radians and are cut to 1e7.
const DialogCase kDialogs[] = {
    {kBrickShaderId,
     442,
     false,
     false,
     BrickColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {1401, 7, PERCENT, 0},
      {1402, 6, PERCENT, 0}},
     {{1401, "150", 7, 1.0f, REFUSED, 0}, {1401, "1", 7, 0.01f, ACCEPTED, 0.01f}},
     nullptr},
    {kSunburstShaderId,
     443,
     true,
     true,
     SunburstColor,
     {{1393, 0, REAL, 0},
      {1394, 1, REAL, 0},
      {1026, 2, REAL, 0},
      {1391, 3, REAL, 0},
      {1003, 4, PERCENT, 0},
      {1004, 5, PERCENT, 0}},
     {{1393, "20000000", 0, 1e7f, REFUSED, 0}, {1393, "1", 0, 1.0f, ACCEPTED, 1.0f}},
     nullptr},
    {kCloudShaderId,
     436,
     false,
     false,
     CloudColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {1393, 6, REAL, 0},
      {1394, 7, REAL, 0},
      {1400, 8, PERCENT, 0}},
     {{1393, "20000000", 6, 1e7f, REFUSED, 0}, {1393, "1", 6, 1.0f, ACCEPTED, 1.0f}},
     nullptr},
    {kCycloneShaderId,
     446,
     true,
     false,
     CycloneColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {1391, 6, REAL, 0},
      {1016, 7, REAL, 0},
      {1400, 8, PERCENT, 0}},
     {{1391, "20000000", 6, 1e7f, REFUSED, 0}, {1391, "1", 6, 1.0f, ACCEPTED, 1.0f}},
     nullptr},
    {kFireShaderId,
     440,
     true,
     true,
     FireShaderColor,
     {{1393, 0, REAL, 0}, {1394, 1, REAL, 0}, {1026, 2, REAL, 0}, {1391, 3, REAL, 0}},
     {{1393, "20000000", 0, 1e7f, REFUSED, 0}, {1393, "1", 0, 1.0f, ACCEPTED, 1.0f}},
     nullptr},
    {kFlameShaderId,
     441,
     true,
     true,
     FlameColor,
     {{1026, 0, REAL, 0}, {1391, 1, REAL, 0}},
     {{1026, "10.5", 0, 10.0f, REFUSED, 0}, {1026, "1", 0, 1.0f, ACCEPTED, 1.0f}},
     nullptr},
    // Degrees are clamped as radians while typed and tested as degrees on OK.
    {kGalaxyShaderId,
     444,
     false,
     true,
     GalaxyColor,
     {{1385, 0, COLOUR, 1298}, {1069, 3, DEGREE, 0}, {1128, 4, WHOLE, 0}},
     {{1069, "20000000", 3, 2e7f * kDegree, REFUSED, 0},
      {1069, "1000000000", 3, 1e7f, REFUSED, 0},
      {1128, "-3", 4, 0.0f, REFUSED, 0},
      {1069, "90", 3, 90.0f * kDegree, TYPED, 0},
      {1128, "12", 4, 12.0f, ACCEPTED, 12.0f}},
     nullptr},
    // Stars: at least 2 while typed, yet 1 passes OK.
    {kStarShaderId,
     445,
     false,
     true,
     StarColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {kPoints, 6, WHOLE, 0},
      {kInner, 7, PERCENT, 0},
      {kOuter, 8, PERCENT, 0},
      {kStars, 9, WHOLE, 0}},
     {{kPoints, "3", 6, 4.0f, REFUSED, 0},
      {kPoints, "13", 6, 12.0f, REFUSED, 0},
      {kPoints, "5", 6, 5.0f, TYPED, 0},
      {kInner, "2", 7, 0.02f, TYPED, 0},
      {kOuter, "-1", 8, 0.0f, REFUSED, 0},
      {kOuter, "10", 8, 0.1f, TYPED, 0},
      {kStars, "101", 9, 100.0f, REFUSED, 0},
      {kStars, "1", 9, 2.0f, ACCEPTED, 1.0f}},
     DeriveStarSpikeCosine},
    // Wind: up to 10,000,000 while typed, at most 100 on OK.
    {kWaterShaderId,
     439,
     true,
     false,
     WaterColor,
     {{1393, 0, REAL, 0}, {1394, 1, REAL, 0}, {1391, 2, REAL, 0}, {1401, 3, REAL, 0}},
     {{1401, "150", 3, 150.0f, REFUSED, 0},
      {1401, "20000000", 3, 1e7f, REFUSED, 0},
      {1401, "100", 3, 100.0f, ACCEPTED, 100.0f}},
     nullptr},
    {kCheckerboardShaderId,
     433,
     false,
     true,
     PreviewCheckerboard,
     {{1385, 0, COLOUR, 1298}, {1386, 3, COLOUR, 1029}, {1393, 6, REAL, 0}, {1394, 7, REAL, 0}},
     {{1394, "20000000", 7, 1e7f, REFUSED, 0}, {1394, "2", 7, 2.0f, ACCEPTED, 2.0f}},
     nullptr},
    {kGradientShaderId,
     437,
     false,
     true,
     GradientColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {1178, 6, COMBO, 0},
      {kAngle, 7, DEGREE, 0}},
     {{kAngle, "20000000", 7, 2e7f * kDegree, REFUSED, 0},
      {kAngle, "30", 7, 30.0f * kDegree, ACCEPTED, 30.0f * kDegree}},
     DeriveGradientDirection},
    {kNoiseShaderId,
     435,
     false,
     false,
     NoiseColor,
     {{1385, 0, COLOUR, 1298}, {1386, 3, COLOUR, 1029}, {1393, 6, REAL, 0}, {1394, 7, REAL, 0}},
     {{1393, "20000000", 6, 1e7f, REFUSED, 0},
      {1394, "3", 7, 3.0f, TYPED, 0},
      {1393, "2", 6, 2.0f, ACCEPTED, 2.0f}},
     nullptr},
    // Steps 1 .. 8, live and on OK.
    {kTurbulenceShaderId,
     434,
     false,
     false,
     TurbulenceColor,
     {{1385, 0, COLOUR, 1298},
      {1386, 3, COLOUR, 1029},
      {1393, 6, REAL, 0},
      {1394, 7, REAL, 0},
      {1400, 8, WHOLE, 0}},
     {{1400, "9", 8, 8.0f, REFUSED, 0},
      {1400, "0", 8, 1.0f, REFUSED, 0},
      {1400, "3", 8, 3.0f, ACCEPTED, 3.0f}},
     nullptr},
};

// A value the test puts into the block before the dialog opens, by kind.
float StartValue(const Field& f) {
  // The values depend on the index, so a control wired to the wrong real shows a different number.
  // They must lie inside the range of every row that uses them: a percent at index 8 gives 0.45, a
  // real at index 3 gives 3.5.
  switch (f.kind) {
    case PERCENT: return 0.05f * float(f.index + 1);
    case DEGREE: return 0.1f * float(f.index + 1);
    // Five lies within all whole-number rows of the table, among them star points 4 to 12 and
    // turbulence steps 1 to 8.
    case WHOLE: return 5.0f;
    // Differs from the gradient's default mode 0, so a combo box that ignored the block would be
    // noticed.
    case COMBO: return 1.0f;
    default: return 0.5f + float(f.index);
  }
}

// The dialog shows the value of a field that is not a colour.
void ExpectShown(ShaderDialog* dialog, const Field& f, float value) {
  // StartValue gives no negative number, so a parse that leaves these untouched fails the
  // comparison too.
  float shown = -1.0f;
  int32_t whole = -1;
  switch (f.kind) {
    case REAL:
      EXPECT_TRUE(dialog->ParseReal(f.item, &shown, false));
      EXPECT_FLOAT_EQ(shown, value) << f.item;
      break;
    case PERCENT:
      EXPECT_TRUE(dialog->GetPercent(f.item, &shown));
      // Percent and degrees are converted on the way to the text and back, so they get an absolute
      // tolerance where a plain real must match to a few units in the last place.
      EXPECT_NEAR(shown, value, 1e-5f) << f.item;
      break;
    case DEGREE:
      EXPECT_TRUE(dialog->GetDegree(f.item, &shown));
      EXPECT_NEAR(shown, value, 1e-5f) << f.item;
      break;
    case WHOLE:
      EXPECT_TRUE(dialog->ParseLong(f.item, &whole));
      EXPECT_EQ(whole, int32_t(value)) << f.item;
      break;
    case COMBO:
      EXPECT_EQ(dialog->GetSelection(f.item), int32_t(value)) << f.item;
      break;
    // A COLOUR row does not come here; the caller sends it to PickColour.
    default: break;
  }
}

// Picks (255, 0, 51) with the colour button; the swatch showed the old colour.
void PickColour(ShaderDialog* dialog, const Field& f, float* value) {
  // Checks the swatch against the old colour first, because the button's command overwrites the
  // three reals that value points to.
  Bitmap* swatch = dialog->GetSwatchBitmap(f.swatch);
  // A fatal check leaves only this helper; the caller goes on with its next field.
  ASSERT_TRUE(swatch && swatch->width > 0) << f.swatch;
  int16_t r, g, b;
  swatch->GetRgb(1, 1, &r, &g, &b);
  EXPECT_EQ(r, test::PreviewByte(value[0]));
  EXPECT_EQ(g, test::PreviewByte(value[1]));
  EXPECT_EQ(b, test::PreviewByte(value[2]));
  // The answerer is a plain function pointer, so its lambda cannot capture; a static local is
  // reachable without a capture. It is set back to 0 because the helper runs once for each colour
  // row.
  static int32_t picked;
  picked = 0;
  // Answers the modal chooser in place of a user. The previous answerer is kept and put back right
  // after the command, so later choosers do not get this one.
  ColorDialogAnswerer old = SetColorDialogAnswerer(
      [](QColorDialog* chooser, void*) {
        chooser->setCurrentColor(QColor(255, 0, 51));
        ++picked;
        return 1;
      },
      nullptr);
  dialog->SendCommand(f.item);
  SetColorDialogAnswerer(old, nullptr);
  EXPECT_EQ(picked, 1) << f.item;
  // 255 / 255 gives 1 and 51 / 255 gives 0.2, stored in the block without pressing OK.
  EXPECT_FLOAT_EQ(value[0], 1.0f);
  EXPECT_FLOAT_EQ(value[2], 0.2f);
}

// Each case fills the block, registers a callback, then calls Edit. The callback does all the work
// while the dialog is open: it compares the fields, the preview and the animation step, then plays
// the entries until one closes the dialog.
TEST(ChannelShaderDialogTest, EveryDialogFollowsItsTable) {
  // Lives across all cases, so prompts are counted as a difference and not as a total.
  PromptRecorder prompts;
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.id);
    LiveChannelShader shader(c.id);
    ASSERT_TRUE(shader.registered);
    for (const Field& f : c.fields) {
      if (f.kind == COLOUR) {
        // Three different components, and a blue that depends on the index (0.6 at index 0, 0.9 at
        // index 3), tell two colours and swapped components apart.
        shader.values[size_t(f.index)] = 0.2f;
        shader.values[size_t(f.index) + 1] = 0.4f;
        shader.values[size_t(f.index) + 2] = 0.6f + 0.1f * float(f.index);
      } else {
        shader.values[size_t(f.index)] = StartValue(f);
      }
    }
    // Set only when the callback runs to its end. A fatal check inside it returns from the lambda
    // alone, and this flag then makes the case fail outside as well.
    bool checked = false;
    // Must be registered before Edit, which returns only once the dialog has closed.
    test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
      EXPECT_EQ(dialog->GetTemplate(), c.templateId);
      for (const Field& f : c.fields) {
        // Points into the live block the dialog edits, so edits can be read back through it.
        float* value = &shader.values[size_t(f.index)];
        if (f.kind == COLOUR) {
          PickColour(dialog, f, value);
        } else {
          ExpectShown(dialog, f, *value);
        }
      }
      // A picture of the values as they are now, then one more step of the animation.
      const int32_t shown = dialog->GetShownPictures();
      ASSERT_TRUE(test::WaitUntil([&] { return dialog->GetShownPictures() > shown; }));
      const float time = dialog->GetTime();
      // The time may have moved one step of 0.1 between the drawing of the picture and the reading
      // of the clock, so either of the two times is accepted.
      EXPECT_TRUE(test::PreviewShows(dialog, c.colour, &shader.data, c.flipped, time) ||
                  test::PreviewShows(dialog, c.colour, &shader.data, c.flipped, time - 0.1f));
      // With the preview stopped, the step made by hand below is the one that changes the time
      // between the two readings.
      dialog->StopPreview();
      const float before = dialog->GetTime();
      dialog->Timer(20);
      EXPECT_FLOAT_EQ(dialog->GetTime(), c.animated ? before + 0.1f : 0.0f);

      // Typed values are stored clamped at once; OK tests them against its own range.
      for (const Entry& e : c.entries) {
        SCOPED_TRACE(e.text);
        test::TypeInto(dialog, e.item, e.text);
        // The tolerance is relative with a small absolute part: about 10 at a stored 1e7, and 1e-7
        // where 0 is expected.
        EXPECT_NEAR(shader.values[size_t(e.index)], e.stored, 1e-6f * std::fabs(e.stored) + 1e-7f);
        if (c.derive) {
          // The copied ShaderData still points at the live reals, so its pointer is turned to the
          // separate vector before derive writes. The comparison can be exact, since the same
          // function gets the same inputs. It starts after the first entry: the start values went
          // into the block directly and no edit had derived from them.
          std::vector<float> derived = shader.values;
          ShaderData copy = shader.data;
          copy.values = derived.data();
          c.derive(&copy);
          EXPECT_EQ(derived, shader.values) << "derived values follow every change";
        }
        // The dialog stays open and the text stays in its field for the next entry.
        if (e.press == TYPED) continue;
        const size_t shownBefore = prompts.shown.size();
        // Command 1 is OK; the material test below cancels with 2.
        dialog->SendCommand(1);
        if (e.press == ACCEPTED) {
          EXPECT_FALSE(dialog->IsOpen());
          // Read again after closing, as OK may store a value other than the live clamp's.
          EXPECT_NEAR(shader.values[size_t(e.index)], e.storedOnOk, 1e-6f * std::fabs(e.storedOnOk));
          break;
        }
        // A refusal leaves the dialog open with kCheckFailed as its result and shows exactly one
        // prompt, so the next entry can go on typing.
        EXPECT_TRUE(dialog->IsOpen());
        EXPECT_EQ(dialog->GetResult(), kCheckFailed);
        EXPECT_EQ(prompts.shown.size(), shownBefore + 1);
      }
      checked = true;
    });
    // Returns 1 when the dialog was left with OK.
    EXPECT_EQ(shader.table.Edit(&shader.data, &shader.call), 1);
    EXPECT_TRUE(checked);
    Settle();
  }
}

// The combo box stores the gradient's mode as a real at once.
TEST(ChannelShaderDialogTest, GradientModeComboStoresTheSelection) {
  LiveChannelShader shader(kGradientShaderId);
  ASSERT_TRUE(shader.registered);
  test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
    EXPECT_EQ(dialog->GetSelection(1178), 0);
    dialog->SetSelection(1178, 1);
    dialog->SendCommand(1178);
    // Checked before OK, to show that the command alone stores the mode; the same real is read
    // again after the dialog has closed.
    EXPECT_EQ(shader.values[6], 1.0f);
    dialog->SendCommand(1);
  });
  EXPECT_EQ(shader.table.Edit(&shader.data, &shader.call), 1);
  EXPECT_EQ(shader.values[6], 1.0f);
  Settle();
}

// A standard material whose colour channel names a shipped reference file binds
// the module, renders its colours and opens its dialog from the channel; the
// shaders without parameters have nothing to edit.
TEST(ChannelShaderDialogTest, MaterialChannelsNamingTheReferenceFilesUseTheModules) {
  // ProgramDir is global state: it is set up anew for the reference files and given back at the
  // end for the tests that follow.
  char savedProgramDir[kStartTextBytes];
  StrCopy(savedProgramDir, ProgramDir);
  InitProgramDir();
  // A negative x marks a row without an expected colour; the colours listed below have none.
  const Vector none(-1.0f, -1.0f, -1.0f);
  const struct {
    const char* file;
    int32_t id;
    int32_t templateId;  // 0: no dialog
    int32_t count;
    int32_t typed;  // a field the test types into before it cancels
    Vector at;      // the colour at (0.25, 0.25) unless none
  } kFiles[] = {
      {"Brick 2D.shd", kBrickShaderId, 442, 8, 1401, Vector(0.75f, 0.0f, 0.0f)},
      {"Sunburst 2D.shd", kSunburstShaderId, 443, 6, 1026, none},
      {"Cloud 2D.shd", kCloudShaderId, 436, 9, 1400, none},
      {"Cyclone 2D.shd", kCycloneShaderId, 446, 9, 1400, none},
      {"Fire 2D.shd", kFireShaderId, 440, 4, 1026, none},
      {"Flame 2D.shd", kFlameShaderId, 441, 2, 1026, none},
      {"Galaxy 2D.shd", kGalaxyShaderId, 444, 5, 1128, none},
      {"Star 2D.shd", kStarShaderId, 445, 11, kPoints, none},
      {"Water 2D.shd", kWaterShaderId, 439, 4, 1401, none},
      {"Checkerboard 2D.shd", kCheckerboardShaderId, 433, 8, 1393, Vector(1.0f, 1.0f, 1.0f)},
      {"Gradient 2D.shd", kGradientShaderId, 437, 10, kAngle, none},
      {"Noise 2D.shd", kNoiseShaderId, 435, 8, 1393, none},
      {"Turbulence 2D.shd", kTurbulenceShaderId, 434, 9, 1400, none},
      {"Shader 5808 2D.shd", kSparkleShaderId, 0, 0, 0, none},
      // r = 0.354 lies on the fourth ring, of density 0.6.
      {"Shader 5810 2D.shd", kRingsShaderId, 0, 0, 0, Vector(0.6f * 0.73f, 0.6f * 0.598f, 0.6f * 0.266f)},
      {"Shader 5811 2D.shd", kGrainShaderId, 0, 0, 0, none},
      {"Shader 5812 2D.shd", kBlueBandsShaderId, 0, 0, 0, none},
      {"Shader 5819 2D.shd", kTealBandsShaderId, 0, 0, 0, none},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.file);
    StandardMaterial material;
    material.used[CHANNEL_COLOR] = 1;
    // The channel's own colour is black, so a bright result has to come from the shader.
    material.color.col = Vector();
    StrCopy(material.color.tex, f.file);
    FrameTime time;
    ASSERT_EQ(material.InitTextures("", &time, nullptr), 0);
    ASSERT_NE(material.color.resource, nullptr);
    // Key and count show that the file led to the right module and that the block has the module's
    // full size.
    EXPECT_EQ(material.color.data.key, f.id);
    EXPECT_EQ(material.color.data.count, f.count);
    if (f.at.x >= 0.0f) {
      // The footprints stay zero, so the sample is not widened and the expected colours are those
      // of a single point.
      Vector uvw(0.25f, 0.25f, 0.0f), footprint, further, color, luminance, transparency, reflection;
      material.EvaluateChannels(&uvw, &footprint, &further, 0.0f, 0, 0, 1, &color, &luminance,
                                &transparency, &reflection);
      test::ExpectVectorNear(color, f.at.x, f.at.y, f.at.z);
    }
    // Stays 0 when no dialog opens, which is also the templateId of the shaders without
    // parameters, so one comparison serves both kinds of row.
    int32_t opened = 0;
    // Without a template no dialog may open: a modal one would never return.
    if (f.templateId) {
      test::WhenShaderDialogOpens([&](ShaderDialog* dialog) {
        opened = dialog->GetTemplate();
        // Typing stores into the block at once, so Cancel has something to give back.
        test::TypeInto(dialog, f.typed, "0");
        dialog->SendCommand(2);
      });
    }
    // Copied before the dialog opens, since the edit works on these same reals. A count of 0 gives
    // two empty vectors, which compare equal.
    const std::vector<float> before(material.color.data.values, material.color.data.values + f.count);
    // 0 is expected both after Cancel and when there is nothing to edit.
    EXPECT_EQ(material.color.EditShader(25, nullptr, nullptr), 0);
    EXPECT_EQ(opened, f.templateId);
    EXPECT_EQ(std::vector<float>(material.color.data.values, material.color.data.values + f.count), before)
        << "Cancel gives the values back";
    material.FreeTextures();
    Settle();
  }
  StrCopy(ProgramDir, savedProgramDir);
  // The cache kept the unlocked entries, and with them the registered ids.
  FreeResourceCache();
}

}  // namespace channel_shader_dialogs_test
}  // namespace
}  // namespace vorlan
