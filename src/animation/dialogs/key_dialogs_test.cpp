/*
 * Each dialog here runs modally, so a test first hands WhenValueDialogShown a script and then
 * calls the run function or the key's Edit. The script fills fields, presses OK with command 1,
 * and reads what must be seen while the dialog is still open. After the run returns, the test
 * compares the return code, the edited record and the prompts gathered in the fixture's recorder.
 * A script that ends without an accepted OK is expected to make the run answer 0 and leave the
 * record as it was.
 */
#include "animation/dialogs/key_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/boole_track.h"
#include "animation/dialogs/object_dialogs.h"
#include "animation/effect_tracks.h"
#include "animation/path_tracks.h"
#include "animation/visibility_track.h"
#include "geometry/boolean/boolean_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/tags/document_tag_types.h"

namespace vorlan::testing {
namespace {
namespace key_dialogs_test {

using namespace dialog_ids::KeyDialogs;
using namespace dialog_ids::ObjectDialogs;

// The explicit DialogWindow:: selects the base class's GetText whatever ValueDialog declares under
// that name. The buffer starts zeroed, so an item that yields nothing reads as an empty string.
std::string Text(ValueDialog* d, int32_t item) {
  char text[kFieldTextSize] = {};
  d->DialogWindow::GetText(item, text, sizeof text);
  return text;
}

// Typing: the edit control's own change notice runs, as under the user's hand.
void Type(ValueDialog* d, int32_t item, const char* text) {
  // The cast is unchecked, so item must belong to a QLineEdit. Qt emits textChanged for setText
  // too, which is what lets the dialog react before OK is pressed.
  static_cast<QLineEdit*>(d->GetControl(item))->setText(text);
}

// Adds an application with one active document holding two objects, "Cube" and "Sphere", whose
// names start differently so that a short typed prefix can pick just one of them. Tests that use
// the name fields depend on exactly these names.
class KeyDialogsTest : public AnimationTypesTest {
 protected:
  // The order matters: types are registered before the base fixture and the objects are built, and
  // the application exists before the document is added to it. The hook that was installed before
  // is kept so that TearDown can put it back.
  void SetUp() override {
    RegisterPolygonTestTypes();
    RegisterDocumentTagTypes();
    AnimationTypesTest::SetUp();
    CreateApplication();
    // The name fields look names up in the application's active document.
    previousHook = InstallDocumentOperations();
    AddDocument(&document);
    document.InsertObject(MakeCube("Cube", 0, 0, 0), nullptr, nullptr, 0);
    document.InsertObject(MakeCube("Sphere", 100, 50, 0), nullptr, nullptr, 0);
  }
  // The fixture owns the document: it leaves the application's list unfreed.
  void TearDown() override {
    // The document is a member of the fixture and not a heap object of the application, so it has
    // to be unlinked before FreeApplication runs.
    ListNode::Remove(&document);
    FreeApplication();
    SetOpenFileHook(previousHook);
    Settle();
  }
  // Builds a fresh track of the given type with a sequence from 0 to 50 and one key at 0, whose
  // setup callback does nothing, so the record keeps its defaults. K must be the class that
  // belongs to type, or a base of it, because the result is used as a K.
  template <class K>
  K* AddKey(int32_t type) {
    Track* track = AddTrack(type);
    Sequence* sequence = AddSequence(track, 0, 50);
    return AddKeyOf<K>(track, sequence, 0, [](K*) {});
  }

  OpenFileHook previousHook = nullptr;
  PromptRecorder prompts;
};

TEST_F(KeyDialogsTest, NameDialogsShowTheBestMatchAndKeepOnlyExistingNames) {
  using Runner = int32_t (*)(Document*, DialogWindow*, char*);
  // Both functions share one signature, so the same script proves that the morph dialog behaves
  // like the plain object name dialog although it uses another template.
  for (Runner run : {Runner(&RunObjectNameDialog), Runner(&RunMorphKeyDialog)}) {
    char name[kObjectNameLength] = "Cube";
    std::string shown;
    WhenValueDialogShown([&](ValueDialog* d) {
      EXPECT_EQ(Text(d, kMatchItem), "Cube");
      // The lower-case fragment "sph" has to find "Sphere". The match is read before OK, which
      // shows that EditChanged refreshed it from the change notice alone.
      Type(d, kSearchItem, "sph");
      shown = Text(d, kMatchItem);
      d->SendCommand(1);
    });
    EXPECT_EQ(run(&document, nullptr, name), 1);
    EXPECT_EQ(shown, "Sphere");
    EXPECT_STREQ(name, "Sphere");

    // Any text names the object that matches it best; an empty one none.
    bool stayedOpen = false;
    prompts.shown.clear();
    // The second run starts from "Sphere", the name the first one stored. Clearing the search text
    // empties the match, so OK is refused with a prompt and the run ends with 0 and the old name.
    WhenValueDialogShown([&](ValueDialog* d) {
      Type(d, kSearchItem, "");
      EXPECT_EQ(Text(d, kMatchItem), "");
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    EXPECT_EQ(run(&document, nullptr, name), 0);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("Please select existing object"), std::string::npos);
    EXPECT_STREQ(name, "Sphere") << "cancelled";
  }
}

// One typed value per case against the check of its item: the limits of the
// table, the open and closed ends.
TEST_F(KeyDialogsTest, ChecksRefuseValuesOutsideTheirRanges) {
  // The records are shared by the cases through reference captures. A value accepted in one case
  // is therefore still there in the next one on the same record, and the fields a case does not
  // type into must pass their checks with what they hold.
  ExplosionInfo explosion;
  MeltInfo melt;
  WindInfo wind;
  PulsateInfo pulsate;
  VibrateInfo vibrate;
  ShatterInfo shatter;
  TaperInfo taper;
  TwistInfo twist;
  float visibility = 0.5f;
  float bank = 0.0f;
  Vector point;
  // Pairs of rows pin a limit from both sides: an explosion size of 1000 passes and 1500 fails,
  // and a pulsate frequency of 0 fails while 0.01 passes. "abc" stands for text that is no number,
  // and "-1e7" shows that exponent notation is read and that the lower end of the point range is
  // included.
  const struct {
    const char* name;
    std::function<int32_t()> run;
    int32_t item;
    const char* typed;
    bool accepted;
  } cases[] = {
      {"explosion size", [&] { return RunExplosionKeyDialog(&document, nullptr, &explosion); }, kSize, "1500", false},
      {"explosion size", [&] { return RunExplosionKeyDialog(&document, nullptr, &explosion); }, kSize, "1000", true},
      {"explosion speed", [&] { return RunExplosionKeyDialog(&document, nullptr, &explosion); }, kSpeed, "-40", true},
      {"explosion random", [&] { return RunExplosionKeyDialog(&document, nullptr, &explosion); }, kRandom, "101", false},
      {"melt radius", [&] { return RunMeltKeyDialog(&document, nullptr, &melt); }, kMeltRadius, "0", false},
      {"wind frequency", [&] { return RunWindKeyDialog(&document, nullptr, &wind); }, 1142, "0", false},
      {"wind amplitude", [&] { return RunWindKeyDialog(&document, nullptr, &wind); }, kAmplitude, "-1", false},
      {"pulsate frequency", [&] { return RunPulsateKeyDialog(&document, nullptr, &pulsate); }, 1143, "0", false},
      {"pulsate frequency", [&] { return RunPulsateKeyDialog(&document, nullptr, &pulsate); }, 1143, "0.01", true},
      {"pulsate scale", [&] { return RunPulsateKeyDialog(&document, nullptr, &pulsate); }, 107, "-2", true},
      {"vibrate random", [&] { return RunVibrateKeyDialog(&document, nullptr, &vibrate); }, kRandom, "0", false},
      {"vibrate random", [&] { return RunVibrateKeyDialog(&document, nullptr, &vibrate); }, kRandom, "100", true},
      {"vibrate rotation", [&] { return RunVibrateKeyDialog(&document, nullptr, &vibrate); }, 1136, "1e8", false},
      {"shatter size", [&] { return RunShatterKeyDialog(&document, nullptr, &shatter); }, kSize, "-1", false},
      {"taper curvature", [&] { return RunTaperKeyDialog(&document, nullptr, &taper); }, kCurvature, "100.5", false},
      {"twist", [&] { return RunTwistKeyDialog(&document, nullptr, &twist); }, kAngle, "-10000000", true},
      {"visibility", [&] { return RunVisibilityKeyDialog(&document, nullptr, &visibility); }, kRandom, "-1", false},
      {"bank", [&] { return RunAlignToPathKeyDialog(&document, nullptr, &bank); }, kAngle, "abc", false},
      {"point", [&] { return RunAlignToPointDialog(&document, nullptr, &point); }, 106, "-1e7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.typed);
    prompts.shown.clear();
    bool stayedOpen = false;
    // IsOpen is asked inside the script, because the dialog object is local to the run function
    // and is gone once that returns.
    WhenValueDialogShown([&](ValueDialog* d) {
      d->SetString(c.item, c.typed);
      d->SendCommand(1);
      stayedOpen = d->IsOpen();
    });
    // The three expectations belong together: an accepted value gives 1, a closed dialog and no
    // prompt, while a refused one gives 0, an open dialog and exactly one prompt.
    EXPECT_EQ(c.run(), c.accepted ? 1 : 0);
    EXPECT_EQ(stayedOpen, !c.accepted);
    EXPECT_EQ(prompts.shown.size(), c.accepted ? 0u : 1u);
  }
}

TEST_F(KeyDialogsTest, FieldsShowAndReadTheirUnits) {
  ExplosionInfo explosion;
  std::vector<std::string> shown;
  WhenValueDialogShown([&](ValueDialog* d) {
    // The order of this list fixes the indexes used below: shown[1] is the angular speed and
    // shown[3] the random share.
    for (int32_t item : {kSpeed, kAngleSpeed, kSize, kRandom}) shown.push_back(Text(d, item));
    d->SetString(kAngleSpeed, "90");
    d->SetString(kRandom, "25");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunExplosionKeyDialog(&document, nullptr, &explosion), 1);
  ASSERT_EQ(shown.size(), 4u);
  // rfind with position 0 is a "starts with" test, so decimals or a unit after the number do not
  // matter.
  EXPECT_EQ(shown[1].rfind("100", 0), 0u) << shown[1];  // degrees
  EXPECT_EQ(shown[3].rfind("100", 0), 0u) << shown[3];  // percent
  // The field holds degrees and the record radians, so 90 becomes about 1.5708. In the same way 25
  // percent is stored as 0.25.
  EXPECT_NEAR(explosion.angle, M_PI / 2, 1e-6);
  EXPECT_NEAR(explosion.random, 0.25f, 1e-6);

  // The melt field labelled Radius holds the record's thickness.
  MeltInfo melt;
  // Two different values make the crossing visible: the Radius field must open with 2, the
  // thickness, and typing 10 there must end up in thickness while 20 goes to radius.
  melt.radius = 1;
  melt.thickness = 2;
  WhenValueDialogShown([&](ValueDialog* d) {
    EXPECT_EQ(Text(d, kMeltRadius).rfind("2", 0), 0u);
    d->SetString(kMeltRadius, "10");
    d->SetString(kMeltThickness, "20");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunMeltKeyDialog(&document, nullptr, &melt), 1);
  EXPECT_EQ(melt.thickness, 10.0f);
  EXPECT_EQ(melt.radius, 20.0f);

  WindInfo wind;
  // Starting from 1 makes sure the 0 found afterwards came from the cleared check box and not from
  // a default.
  wind.flag = 1;
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SetCheck(kFlag, 0);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunWindKeyDialog(&document, nullptr, &wind), 1);
  EXPECT_EQ(wind.flag, 0);
}

// A check that fails after earlier ones stored their values: Cancel brings back
// every byte.
TEST_F(KeyDialogsTest, CancelRestoresTheBlockByteForByte) {
  ExplosionInfo explosion;
  PulsateInfo pulsate;
  FormulaInfo formula;
  // With no zero byte in the array, a backup made by string copying could not bring it back; the
  // whole block has to be saved by size.
  std::memset(formula.formula_z, 'q', sizeof formula.formula_z);  // no terminator
  const ExplosionInfo explosionBefore = explosion;
  const PulsateInfo pulsateBefore = pulsate;
  const FormulaInfo formulaBefore = formula;
  WhenValueDialogShown([](ValueDialog* d) {
    // The size 3 is acceptable but "fast" is not a number, so OK fails with one good value already
    // entered. The pulsate script does the same with 5 and 6 ahead of a refused 0, and the formula
    // script with "x*2" ahead of an empty box.
    d->SetString(kSize, "3");
    d->SetString(kSpeed, "fast");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunExplosionKeyDialog(&document, nullptr, &explosion), 0);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1029, "5");
    d->SetString(1030, "6");
    d->SetString(1144, "0");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunPulsateKeyDialog(&document, nullptr, &pulsate), 0);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetSelection(kFormulaFor, 2);
    d->SetString(1277, "x*2");
    d->SetString(1008, "");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunFormulaKeyDialog(&document, nullptr, &formula), 0);
  EXPECT_EQ(std::memcmp(&explosion, &explosionBefore, sizeof explosion), 0);
  EXPECT_EQ(std::memcmp(&pulsate, &pulsateBefore, sizeof pulsate), 0);
  EXPECT_EQ(std::memcmp(&formula, &formulaBefore, sizeof formula), 0);
  // The recorder is not cleared between the runs, so three prompts mean one for each refused OK.
  EXPECT_EQ(prompts.shown.size(), 3u);
}

// Choosing points in the formula list must show points in the variables list as well. Going on to
// position leaves the variables on points, and then choosing scale for the variables leaves the
// formula on position, so the record ends with source scale and dest position.
TEST_F(KeyDialogsTest, FormulaListsCoupleOnPointOnly) {
  FormulaInfo formula;
  std::vector<int32_t> variables;
  WhenValueDialogShown([&](ValueDialog* d) {
    EXPECT_EQ(Text(d, 1277), "x + Sin(t)*50.0");
    d->SetSelection(kFormulaFor, FORMULA_POINTS);
    // SetSelection is followed by the list's own command, which is how the dialog gets told of the
    // choice.
    d->SendCommand(kFormulaFor);
    variables.push_back(d->DialogWindow::GetSelection(kVariablesFor));
    d->SetSelection(kFormulaFor, FORMULA_POSITION);
    d->SendCommand(kFormulaFor);
    variables.push_back(d->DialogWindow::GetSelection(kVariablesFor));
    d->SetSelection(kVariablesFor, FORMULA_SCALE);
    d->SendCommand(kVariablesFor);
    variables.push_back(d->DialogWindow::GetSelection(kFormulaFor));
    // One run covers both outcomes: the empty box is refused with a prompt and the dialog stays
    // usable, then "z" lets the second OK succeed.
    d->SetString(1009, "");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SetString(1009, "z");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunFormulaKeyDialog(&document, nullptr, &formula), 1);
  EXPECT_EQ(variables, (std::vector<int32_t>{FORMULA_POINTS, FORMULA_POINTS, FORMULA_POSITION}));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("Please enter text into the box."), std::string::npos);
  EXPECT_EQ(formula.source, FORMULA_SCALE);
  EXPECT_EQ(formula.dest, FORMULA_POSITION);
  EXPECT_STREQ(formula.formula_z, "z");
}

// Every key type opens its own template from its Edit.
TEST_F(KeyDialogsTest, KeysOpenTheirDialogs) {
  const struct {
    int32_t type;
    int32_t templateId;
  } cases[] = {{TRACK_ALIGN_TO_PATH, 238}, {TRACK_EXPLOSION, 240}, {TRACK_MELT, 241}, {TRACK_WIND, 242},
               {TRACK_PULSATE, 243},       {TRACK_VIBRATE, 244},   {TRACK_VISIBILITY, 245}, {TRACK_MORPH, 248},
               {TRACK_TAPER, 294},         {TRACK_TWIST, 295},     {TRACK_BEND, 296},  {TRACK_SHATTER, 297},
               {TRACK_FORMULA, 341},       {TRACK_BOOLE, 107}};
  for (const auto& c : cases) {
    // Plain Key is enough here, since only Edit is called and the track type decides which dialog
    // comes up.
    Key* key = AddKey<Key>(c.type);
    int32_t shown = 0;
    // The script only notes the template and presses nothing, so the run counts as cancelled and
    // Edit answers 0.
    WhenValueDialogShown([&](ValueDialog* d) { shown = d->GetTemplate(); });
    EXPECT_EQ(key->Edit(nullptr), 0) << c.type;
    EXPECT_EQ(shown, c.templateId) << c.type;
    // Clears the object so that the next type starts without the previous track.
    object->KillAllTracks();
  }
  TaperKey free;
  EXPECT_EQ(free.Edit(nullptr), 0) << "in no document";
}

TEST_F(KeyDialogsTest, TaperTwistAndBendSkipTheirDialogsWhileOptionsAreOff) {
  GetApplication()->optionDialogs = 0;
  bool shown = false;
  // A zero timer fires as soon as an event loop runs, including that of a modal dialog. Should a
  // dialog open after all, it is recorded and closed with command 2, so the test fails instead of
  // hanging.
  QTimer::singleShot(0, [&shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* d = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
      if (d && d->IsOpen()) {
        shown = true;
        d->SendCommand(2);
      }
    }
  });
  auto* key = AddKey<TaperKey>(TRACK_TAPER);
  key->data.strength = 0.3f;
  EXPECT_EQ(key->Edit(nullptr), 1);
  TwistInfo twist;
  BendInfo bend;
  EXPECT_EQ(RunTwistKeyDialog(&document, nullptr, &twist), 1);
  EXPECT_EQ(RunBendKeyDialog(&document, nullptr, &bend), 1);
  // The timer writes to a local through a reference, so it has to fire before the test body ends,
  // and before shown is checked.
  Settle();
  EXPECT_FALSE(shown);
  EXPECT_EQ(key->data.strength, 0.3f);
}

TEST_F(KeyDialogsTest, BooleanKeysAlwaysNameTheirOwnerAsA) {
  object->SetName("Owner");
  auto* key = AddKey<BooleKey>(TRACK_BOOLE);
  // A stale name is planted in A to prove that Edit replaces it with the owner's, both in the
  // field and in the stored record. B is filled without a terminator, so reading it must stop at
  // the field's length.
  StrCopyBounded(key->data.object_a, "Cube", kBooleanNameLength);
  std::memset(key->data.object_b, 'S', kBooleanNameLength);  // no terminator
  std::string shownA;
  WhenValueDialogShown([&](ValueDialog* d) {
    shownA = Text(d, dialog_ids::BooleanDialog::kNameAEdit);
    Type(d, dialog_ids::BooleanDialog::kNameBEdit, "Sph");
    d->SendCommand(1);
  });
  ASSERT_EQ(key->Edit(nullptr), 1);
  EXPECT_EQ(shownA, "Owner");
  EXPECT_STREQ(key->data.object_a, "Owner");
  EXPECT_STREQ(key->data.object_b, "Sphere");
}

}  // namespace key_dialogs_test
}  // namespace
}  // namespace vorlan::testing
