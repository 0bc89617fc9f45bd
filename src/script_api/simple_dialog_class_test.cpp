/*
 * Tests the script dialog from both sides: scripts fill, show and read an object, while C++ steps
 * play the user and look into the raw records. Most cases share one script whose fill() sets six
 * fields and whose test() runs the dialog and prints its answer followed by the values. The
 * expected output therefore shows at once whether OK took the entries over or Cancel kept the old
 * ones. The last test makes allocations fail and counts the blocks left under the two memory tags.
 */
#include "script_api/simple_dialog_class.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"
#include "script_api/input_dialog.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace simple_dialog_class_test {

using namespace dialog_ids::InputDialog;

class SimpleDialogClassTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    InitThreads();
    // The unit decides what a FIELD_METER field shows and how a typed unit is converted: 12.5
    // appears as \"12.5 cm\", and \"0.5 m\" is read back as 50.
    GetApplication()->preferences.units.lengthUnit = 3;  // centimetres
  }
  void TearDown() override {
    Settle();
    ScriptApiTest::TearDown();
  }

  static std::string Text(ValueDialog* d, int32_t item) {
    char text[kFieldTextSize];
    d->GetString(item, text, sizeof text);
    return text;
  }

  // Reads the records behind the script's global d. The compiled script must declare d and have
  // assigned it before this is called.
  SimpleDialogField* Fields() {
    return static_cast<SimpleDialogField*>(GetNativeMember(*FindScriptGlobal(&engine, "d")));
  }

  // Fields 0-4 of every numeric kind, 5 a text, 6 nothing; test() runs the
  // dialog and prints its answer and every value.
  static constexpr const char* kFilledDialog = R"(
var d;
fill() {
  d = new(SimpleDialog);
  d->SetTitle("Sizes");
  d->SetData(0, "Count", FIELD_INTEGER, 1, 10, 3);
  d->SetData(1, "Factor", FIELD_FLOAT, -1, 1, 0.25);
  d->SetData(2, "Length", FIELD_METER, 0, 100, 12.5);
  d->SetData(3, "Share", FIELD_PERCENT, 0, 1, 0.5);
  d->SetData(4, "Angle", FIELD_DEGREE, 0, 1.5707964, 0.78539816);
  d->SetData(5, "Name", FIELD_STRING, 0, 0, "Box");
}
test() {
  println(d->DoDialog());
  println(d->GetData(0), " ", d->GetData(1), " ", d->GetData(2), " ", d->GetData(3), " ", d->GetData(4), " ", d->GetData(5), " ", d->GetData(6));
}
)";

  // The steps are registered before test() runs, because DoDialog does not return until the dialog
  // closes. They must therefore end with an accepted OK or with Cancel.
  std::string RunDialog(std::function<void(ValueDialog*)> steps) {
    EXPECT_EQ(Compile(kFilledDialog), 1) << console.Text();
    Call("fill", {});
    WhenValueDialogShown(std::move(steps));
    return Call("test", {});
  }
};

// The calls in one println are printed without a gap, so \"000\" is three refusals and \"13\" is
// the 1 of SetData followed by the value 3. Wrong indices and types answer 0, while an argument of
// the wrong kind raises ExBadType.
TEST_F(SimpleDialogClassTest, FieldsTakeOnlyIndicesAndTypesTheDialogHas) {
  Expect(R"(
var d;
test() {
  d = new(SimpleDialog);
  println(d->SetData(10, "x", 1, 0, 1, 0), d->SetData(0, "x", 7, 0, 1, 0), d->SetData(-1, "x", 1, 0, 1, 0)); // expect: 000
  println(d->GetData(0), d->GetData(10), d->GetData(-1));                      // expect: nilnilnil
  println(d->SetData(0, "Count", FIELD_INTEGER, 0, 10, 3.9), d->GetData(0));   // expect: 13
  println(d->SetData(1, "Size", FIELD_METER, 0, 10, 2), d->GetData(1));        // expect: 12.000000
  println(d->SetData(2, "Name", FIELD_STRING, 0, 0, "abc"), d->GetData(2));    // expect: 1abc
  println(d->SetData(3, "Off", FIELD_NOTHING, 0, 0, new(Matrix)), d->GetData(3)); // expect: 1nil
  try { d->SetData(4, "x", FIELD_STRING, 0, 0, 5); } catch (ExBadType) { println("string"); } // expect: string
  try { d->SetData(4, "x", FIELD_FLOAT, 0, 0, "5"); } catch (ExBadType) { println("number"); } // expect: number
  try { d->SetData(4, 5, FIELD_FLOAT, 0, 0, 5); } catch (ExBadType) { println("label"); }      // expect: label
  println(d->SetTitle("Title"));                                               // expect: 1
}
)");
  // Labels and texts keep 255 characters, the title 127.
  ASSERT_EQ(Compile("var d;\nmake() { d = new(SimpleDialog); }\n"
                    "long(t) { d->SetData(9, t, FIELD_STRING, 0, 0, t); d->SetTitle(t); }\n"),
            1)
      << console.Text();
  // The object is made in one call and filled in another. It lives in the global d, so the records
  // can still be inspected from C++ afterwards.
  Call("make", {});
  Call("long", {test::StringArg(std::string(400, 'w'))});
  ASSERT_NE(Fields(), nullptr);
  // Field 9 is the last one. Its 400 characters are cut so that 255 and the terminating zero fit.
  EXPECT_EQ(std::strlen(Fields()[9].label), 255u);
  EXPECT_EQ(std::strlen(Fields()[9].text), 255u);
  const ScriptValue* title = FindScriptGlobal(&engine, "d")->GetMember(1);
  EXPECT_EQ(std::strlen(static_cast<const char*>(title->GetPointer())), 127u);

  // After a finalize called by hand both blocks are gone, and each method has to notice: 0 from
  // SetData, nil from GetData, 0 from DoDialog and SetTitle.
  Expect(R"(
test() {
  var d = new(SimpleDialog);
  d->finalize();
  println(d->SetData(0, "x", 1, 0, 1, 0), d->GetData(0), d->DoDialog(), d->SetTitle("t")); // expect: 0nil00
}
)");
}

TEST_F(SimpleDialogClassTest, TheDialogShowsEachTypeWithItsUnitAndReadsItBackOnOk) {
  std::string title;
  // Field 6 was never set, so it shows dashes and is disabled. So is the label of field 9, which
  // was not set either.
  const std::string output = RunDialog([&](ValueDialog* d) {
    title = d->GetHwnd()->windowTitle().toStdString();
    EXPECT_EQ(Text(d, kLabel2), "Length");
    EXPECT_EQ(Text(d, kField0), "3");
    EXPECT_EQ(Text(d, kField1), "0.25");
    EXPECT_EQ(Text(d, kField2), "12.5 cm");
    EXPECT_EQ(Text(d, kField3), "50 %");
    EXPECT_EQ(Text(d, kField5), "Box");
    EXPECT_EQ(Text(d, kField6), "----");
    EXPECT_TRUE(d->IsItemEnabled(kField5));
    EXPECT_FALSE(d->IsItemEnabled(kField6));
    EXPECT_FALSE(d->IsItemEnabled(kLabel9));
    // The entries use the shown units: 25 is taken as percent and stored as 0.25, and 90 as
    // degrees and stored as 1.570796.
    d->SetString(kField0, "7");
    d->SetString(kField1, "-0.5");
    d->SetString(kField2, "0.5 m");
    d->SetString(kField3, "25");
    d->SetString(kField4, "90");
    d->SetString(kField5, "Sphere");
    d->SendCommand(kIdOk);
  });
  EXPECT_EQ(title, "Sizes");
  EXPECT_EQ(output, "1\n7 -0.500000 50.000000 0.250000 1.570796 Sphere nil\n");
}

TEST_F(SimpleDialogClassTest, AValueOutsideItsRangeKeepsTheDialogOpenAndCancelKeepsEveryValue) {
  PromptRecorder prompts;
  bool stayedOpen = false;
  const std::string output = RunDialog([&](ValueDialog* d) {
    // 0.75 is allowed for field 1, but 101 exceeds the maximum of 100 in field 2, so OK has to
    // refuse and leave the dialog open.
    d->SetString(kField1, "0.75");
    d->SetString(kField2, "101");
    d->SendCommand(kIdOk);
    stayedOpen = d->IsOpen();
    // Now field 0 breaks its maximum of 10, which gives the second prompt. Cancel then ends the
    // dialog.
    d->SetString(kField0, "11");
    d->SetString(kField2, "100");
    d->SendCommand(kIdOk);
    d->SendCommand(kIdCancel);
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_NE(prompts.shown[0].text.find("100"), std::string::npos) << prompts.shown[0].text;
  EXPECT_NE(prompts.shown[1].text.find("10"), std::string::npos) << prompts.shown[1].text;
  // Field 1 still reads 0.25 although 0.75 was within its range: entries from a refused OK are not
  // kept after Cancel.
  EXPECT_EQ(output, "0\n3 0.250000 12.500000 0.500000 0.785398 Box nil\n");
}

TEST_F(SimpleDialogClassTest, OffTheGuiThreadTheDialogIsNotShown) {
  ASSERT_EQ(Compile(kFilledDialog), 1) << console.Text();
  Call("fill", {});
  std::string output;
  // The whole script call runs on the worker, so DoDialog sees a thread other than the GUI one. No
  // steps are registered, as no dialog may appear. The values stay readable from there.
  std::thread worker([&] { output = Call("test", {}); });
  worker.join();
  EXPECT_EQ(output, "0\n3 0.250000 12.500000 0.500000 0.785398 Box nil\n");
}

}  // namespace simple_dialog_class_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace simple_dialog_class_test {

// Without memory for the fields or the title the constructor answers nil and
// keeps nothing.
TEST_F(SimpleDialogClassTest, AConstructorWithoutMemoryKeepsNothing) {
  ASSERT_EQ(Compile("make() {\n  var d = new(SimpleDialog);\n"
                    "  if (d) { d->finalize(); println(\"made\"); } else println(\"nil\");\n}\n"),
            1)
      << console.Text();
  int32_t refused = 0;
  // The test need not know which allocation belongs to the constructor. It moves the failure
  // through the first eight and asks only that at least two of them led to nil.
  for (int32_t failing = 1; failing <= 8; ++failing) {
    SetAllocFailureCountdown(failing);
    const std::string output = Call("make", {});
    // Switched off before the checks, so that the failure stays within the one script call.
    SetAllocFailureCountdown(0);
    refused += output == "nil\n";
    // Must hold in each round: a failed constructor undoes its own blocks, and the script
    // finalizes an object that was made.
    EXPECT_EQ(MemGetTagUsage(kDialogFieldsMemoryTag).blocks, 0) << failing;
    EXPECT_EQ(MemGetTagUsage(kDialogTitleMemoryTag).blocks, 0) << failing;
  }
  // The fields' block and the title's each failed once.
  EXPECT_GE(refused, 2);
  EXPECT_EQ(Call("make", {}), "made\n");
}

}  // namespace simple_dialog_class_test
}  // namespace
}  // namespace vorlan
