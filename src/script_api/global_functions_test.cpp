/*
 * Compiles small scripts, calls their functions and compares the printed text exactly; the
 * constants are read straight from the engine instead. The fixture swaps in its own prompt
 * answerer and the document open hook for the length of a test, so prompts are recorded rather
 * than shown. A script function is called on the test's own thread or through CallFromWorker,
 * which shows what it answers off the GUI thread. Script globals keep their values between such
 * calls, so the order of the calls matters. Tests that change the application's window, its OpenGL
 * switch or the program directory put them back at the end.
 */
#include "script_api/global_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_loading.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "scene/debug_flags.h"
#include "scene/documents/document_list.h"
#include "scene/element_factories.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace global_functions_test {

using test::Doc;

// What one prompt asked for, copied out of the request so that it can be checked after the prompt
// has returned.
struct AskedPrompt {
  std::string text;
  int32_t style = 0;
};

class GlobalFunctionsTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    test::PrepareDocumentTests();
    // Both installers hand back what was installed before; TearDown needs these values to undo the
    // change.
    previousOpen_ = InstallDocumentOperations();
    previousAnswerer_ = SetPromptAnswerer(&Answer, this, &previousUser_);
  }
  void TearDown() override {
    // The hooks go back before the base class tears down. The answerer holds a pointer to this
    // fixture, so it must not stay installed once the test object is gone.
    SetPromptAnswerer(previousAnswerer_, previousUser_);
    SetOpenFileHook(previousOpen_);
    // SetZaruvo writes this global word, which would otherwise carry over into the next test.
    DebugFlags = 0;
    ScriptApiTest::TearDown();
  }

  static int32_t Answer(const PromptRequest& request, void* user) {
    // The user pointer is the fixture that SetUp registered, which lets a static function reach
    // the members of the running test.
    auto* self = static_cast<GlobalFunctionsTest*>(user);
    self->asked.push_back({request.text, request.style});
    return self->answer;
  }

  // Runs the script function on a thread that is not the GUI thread.
  std::string CallFromWorker(const char* function, std::initializer_list<test::ScriptArg> args) {
    std::string output;
    std::thread worker([&] { output = Call(function, args); });
    // The lambda captures output, function and args by reference, so the thread has to finish
    // before this function returns. Joining also makes the printed text complete before it is
    // read.
    worker.join();
    return output;
  }

  std::vector<AskedPrompt> asked;
  // The reply given to the next prompt; a test changes it before the call that asks.
  int32_t answer = ANSWER_OK;

 private:
  OpenFileHook previousOpen_ = nullptr;
  PromptAnswerer previousAnswerer_ = nullptr;
  void* previousUser_ = nullptr;
};

TEST_F(GlobalFunctionsTest, ConstantsHoldTheirExactBits) {
  ASSERT_EQ(engine.Init(64), 1);
  auto bits = [&](const char* name) {
    const ScriptValue* v = FindScriptGlobal(&engine, name);
    // A missing constant gives 0, which matches none of the expected patterns, so the check fails
    // without following a null pointer.
    return v ? std::bit_cast<uint32_t>(static_cast<float>(v->GetFloat())) : 0u;
  };
  EXPECT_EQ(bits("PI"), 0x40490FDBu);
  EXPECT_EQ(bits("PI2"), 0x40C90FDBu);
  // This is one unit in the last place below half of PI: halving 0x40490FDB only lowers the
  // exponent and gives 0x3FC90FDB, while the constant ends in DA. Computing it as PI / 2 would
  // break this check.
  EXPECT_EQ(bits("PI05"), 0x3FC90FDAu);
  EXPECT_EQ(static_cast<float>(FindScriptGlobal(&engine, "ONESQRT2")->GetFloat()), 0.70710677f);
  // Python's own float packing of the same numbers.
  const test::PythonResult python = test::RunPythonScript(
      "import math, struct\n"
      "for x in (math.pi, 2 * math.pi, math.sqrt(2)):\n"
      "    print(struct.pack('>f', x).hex())\n",
      "");
  ASSERT_TRUE(python.ran) << python.problem;
  char expected[64];
  // Python packs each float big-endian, so its hex digits come in the same order as %08x prints
  // the word: pi gives 40490fdb on both sides.
  std::snprintf(expected, sizeof expected, "%08x\n%08x\n%08x\n", bits("PI"), bits("PI2"), bits("SQRT2"));
  EXPECT_EQ(python.output, expected);
  const std::pair<const char*, int32_t> longs[] = {
      {"TRUE", 1},   {"FALSE", 0},        {"MOUSE_QUESTION", 7}, {"DLG_RETRYCANCEL", 5}, {"DLG_ICONASTERISK", 64},
      {"DLG_R_NO", 7}, {"CI_VERSION", 1}, {"CI_ACCELERATOR", 5},
  };
  for (const auto& [name, value] : longs) {
    ASSERT_NE(FindScriptGlobal(&engine, name), nullptr) << name;
    EXPECT_EQ(FindScriptGlobal(&engine, name)->GetLong(), value) << name;
  }
  // Compares the addresses of the two values, not their numbers (7 and 1): DLG_R_NO has to be
  // stored ahead of CI_VERSION.
  EXPECT_LT(FindScriptGlobal(&engine, "DLG_R_NO"), FindScriptGlobal(&engine, "CI_VERSION"));
}

TEST_F(GlobalFunctionsTest, AnglesVectorsAndProgramFacts) {
  // The expected text stands beside each println, and values without a separator run together, so
  // two true results print 11. From angle 0, PI2 + 0.1 loses one full turn and leaves 0.1. The
  // point (5,2,0) lies 2 above the x axis, giving the offset (0,2,0); with a zero direction the
  // result is (5,2,0) - (1,1,1) = (4,1,-1).
  Expect(R"(
test() {
  println(abs(Degree(PI) - 180.0) < 0.0001, abs(Radians(180) - PI) < 0.000001);  // expect: 11
  println(MinimizeAngle(vector(0, 0, 0), vector(PI2 + 0.1, 0, 0)));   // expect: [0.100000,0.000000,0.000000]
  println(DirToHPB(vector(0, 1, 0)));                                   // expect: [0.000000,1.570796,0.000000]
  println(DirToHPB(vector(0, -1, 0)));                                  // expect: [0.000000,-1.570796,0.000000]
  println(PointLineDist(vector(0, 0, 0), vector(1, 0, 0), vector(5, 2, 0)));  // expect: [0.000000,2.000000,0.000000]
  // No direction: the offset from the line point itself.
  println(PointLineDist(vector(1, 1, 1), vector(0, 0, 0), vector(5, 2, 0)));  // expect: [4.000000,1.000000,-1.000000]
  println(GetVLXVersion(), " ", GetCPUCount() >= 1);                    // expect: 5150 1
  println(SetMousePointer(MOUSE_BUSY), SetMousePointer(MOUSE_NORMAL));  // expect: 11
  println(GetAcceleratorStatus(), SetAcceleratorStatus(1, 0));          // expect: 01
}
)");
}

// Set by the main window, the OpenGL switch answers what the views draw with;
// off the GUI thread the script still gets 0 and the switch is not touched.
TEST_F(GlobalFunctionsTest, AcceleratorStatusGoesThroughTheMainWindowsSwitch) {
  // Static, so the lambda can use it without a capture. It outlives the test, hence the clear
  // before use.
  static std::vector<std::pair<int32_t, int32_t>> switched;
  switched.clear();
  Application* application = GetApplication();
  ASSERT_NE(application, nullptr);
  application->openGLDrawing.Set([](int32_t on, int32_t refresh) {
    switched.emplace_back(on, refresh);
    // A negative value is a question, answered here with 1; 0 or 1 is a request and comes back as
    // the answer.
    return int32_t(on >= 0 ? on : 1);
  });
  ASSERT_EQ(Compile(R"(
ask() { println(GetAcceleratorStatus()); }
turn() { println(SetAcceleratorStatus(0, 1)); }
)"), 1) << console.Text();
  EXPECT_EQ(Call("ask", {}), "1\n");
  // Prints 1 although the switch answers 0 to this request, so the script's result is not the new
  // state.
  EXPECT_EQ(Call("turn", {}), "1\n");
  EXPECT_EQ(CallFromWorker("ask", {}), "0\n");
  // The switch belongs to the shared application, so the lambda is taken out before the test ends.
  application->openGLDrawing.Set(nullptr);
  // Two pairs for three calls: the status query arrives as (-1, 0), the change as (0, 1), and the
  // worker's query leaves no entry.
  EXPECT_EQ(switched, (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 1}}));
}

TEST_F(GlobalFunctionsTest, TextDialogAsksOnlyOnTheGuiThread) {
  ASSERT_EQ(Compile(R"(
plain() { println(TextDialog("a|b")); }
question() { println(TextDialog("Go on?", DLG_YESNO + DLG_ICONQUESTION)); }
four() { println(TextDialog("x", 1, 2, 3)); }
three() { try { TextDialog("x", 1, 2); } catch (ExToLessParameter) { println("count"); } }
)"), 1) << console.Text();
  // With the default style a cancel must still print 1, whatever the answerer gives.
  answer = ANSWER_CANCEL;
  EXPECT_EQ(Call("plain", {}), "1\n");
  ASSERT_EQ(asked.size(), 1u);
  // Two lines: the prompt layer breaks at carriage returns.
  EXPECT_EQ(asked[0].text, "a\rb");
  EXPECT_EQ(asked[0].style, PROMPT_OK | PROMPT_ICONEXCLAMATION);
  // With a yes/no style the chosen answer reaches the script unchanged.
  for (int32_t chosen : {ANSWER_YES, ANSWER_NO}) {
    answer = chosen;
    EXPECT_EQ(Call("question", {}), std::to_string(chosen) + "\n");
  }
  EXPECT_EQ(asked.back().style, PROMPT_YESNO | PROMPT_ICONQUESTION);
  // Emptied here so that the last check covers the next three calls: four arguments print 1
  // without asking, three raise the count exception, and the worker gets 0.
  asked.clear();
  EXPECT_EQ(Call("four", {}), "1\n");
  EXPECT_EQ(Call("three", {}), "count\n");
  EXPECT_EQ(CallFromWorker("question", {}), "0\n");
  EXPECT_TRUE(asked.empty());
}

TEST_F(GlobalFunctionsTest, WithoutWindowsTheWindowFunctionsAnswerZero) {
  // StatusSetBar() prints 0 here but raises ExToLessParameter once a main window is set, so the
  // window is tested before the argument count.
  Expect(R"(
test() {
  println(StatusClear(), StatusSetSpin(), StatusSetBar(), StatusSetText(1, 2, 3), StatusPaint());  // expect: 00000
  println(OpenConsole(), CloseConsole());   // expect: 00
}
)");
}

TEST_F(GlobalFunctionsTest, StatusFunctionsReachTheMainWindow) {
  DialogWindow window;
  GetApplication()->mainWindow = &window;
  Expect(R"(
test() {
  println(StatusSetText("Working", 0), StatusSetSpin(), StatusPaint(), StatusSetBar(150, 0));  // expect: 1111
  try { StatusSetBar(); } catch (ExToLessParameter) { println("count"); }                     // expect: count
}
)");
  char text[64] = {};
  window.GetStatusText(text, sizeof text);
  EXPECT_STREQ(text, "Working");
  // The script asked for 150, and the progress is held at 100.
  EXPECT_EQ(window.GetProgress(), 100);
  ASSERT_EQ(Compile("test() { println(StatusClear()); }"), 1);
  EXPECT_EQ(Call("test", {}), "1\n");
  window.GetStatusText(text, sizeof text);
  // The buffer still held "Working" from the earlier read, so the empty text must have come from
  // the window.
  EXPECT_STREQ(text, "");
  // The window is a local object, so the application must drop its pointer before the window is
  // destroyed.
  GetApplication()->mainWindow = nullptr;
}

TEST_F(GlobalFunctionsTest, DocumentsOpenCloseAndComeFromTheGuiThreadOnly) {
  ASSERT_EQ(CreateNewDocument(), 1);
  Document* first = ActiveDocument();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(Compile(R"(
var kept;
active() { kept = GetActiveDocument(); println(kept->GetName()); }
worker() { println(GetActiveDocument()); }
create() { var d = NewDocument(); println(d->GetName(), " ", d->GetActiveCamera() != nil); }
kill() { println(KillDocument(kept), KillDocument(kept), kept->GetName()); }
bench(name) { println(LoadBenchDocument(name)); }
)"), 1) << console.Text();
  EXPECT_EQ(CallFromWorker("worker", {}), "nil\n");
  EXPECT_EQ(Call("active", {}), std::string(first->GetName()) + "\n");
  // The new document takes the place of the empty one; untitled names count on.
  ASSERT_EQ(std::strncmp(first->GetName(), "Untitled ", 9), 0);
  // The number follows the nine characters of "Untitled ", so after "Untitled 4" the next name is
  // "Untitled 5".
  const std::string next = "Untitled " + std::to_string(std::atoi(first->GetName() + 9) + 1);
  EXPECT_EQ(Call("create", {}), next + " 1\n");
  Application* application = GetApplication();
  ASSERT_EQ(application->GetDocumentCount(), 1);
  // Run again to point the script's kept at the new document, the one that the kill calls below
  // work on.
  EXPECT_EQ(Call("active", {}), next + "\n");
  // Both tries are refused on the worker and the name is still readable, which shows that the
  // document survived.
  EXPECT_EQ(CallFromWorker("kill", {}), "00" + next + "\n");
  // The only open document closed: a new empty one stands in its place.
  EXPECT_EQ(Call("kill", {}), "10nil\n");
  ASSERT_EQ(application->GetDocumentCount(), 1);
  EXPECT_EQ(ActiveDocument()->GetFirstObject(), nullptr);
  // Neither a test's own document nor a busy one closes.
  ASSERT_EQ(Compile("test(d) { println(KillDocument(d)); }"), 1);
  EXPECT_EQ(Call("test", {Doc(document)}), "0\n");
  ActiveDocument()->SetBusy(1);
  EXPECT_EQ(Call("test", {Doc(ActiveDocument())}), "0\n");
  ActiveDocument()->SetBusy(0);
  // A name cut to fit would open another file.
  ASSERT_EQ(Compile("test(name) { println(LoadBenchDocument(name)); }"), 1);
  EXPECT_EQ(Call("test", {test::StringArg("missing")}), "nil\n");
  EXPECT_EQ(Call("test", {test::StringArg(std::string(300, 'a'))}), "nil\n");
}

TEST_F(GlobalFunctionsTest, BenchDocumentsOpenOnlyUnderTheirWholeName) {
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK));
  // The object's name marks the scene, so the script can show that this very file was opened.
  document->InsertObject(CreatePolygonObject("Bench mesh", 3, 0, 1, 0), nullptr, nullptr, 0);
  const std::string bench = dir + "/Bench/";
  std::filesystem::create_directory(bench);
  const std::string scene = bench + "scene.vlx";
  ASSERT_EQ(SaveThroughHook(scene.c_str(), static_cast<FileTypeHook*>(entry->pointer), nullptr, document, 0), 1);
  // Names whose paths take 255 and 256 characters.
  const std::string fits(255 - bench.size(), 'f');
  const std::string tooLong(256 - bench.size(), 'g');
  std::filesystem::copy_file(scene, bench + fits);
  // The file with the longer name exists too, so its nil below comes from the length and not from
  // a missing file.
  std::filesystem::copy_file(scene, bench + tooLong);
  const std::string oldPath = ProgramPath, oldDir = GetProgramDir();
  // Takes the path of a program, not a directory: the last part is dropped, which makes dir the
  // program directory and its Bench folder the one searched.
  InitProgramDirFrom((dir + "/vorlan").c_str());
  // Opening reports into a main window; this one is never shown.
  DialogWindow window;
  GetApplication()->mainWindow = &window;
  ASSERT_EQ(Compile(R"(
test(name) {
  var d = LoadBenchDocument(name);
  if (d == nil) println("nil"); else println(d->GetFirstObject()->GetName());
}
)"), 1) << console.Text();
  EXPECT_EQ(Call("test", {test::StringArg("scene.vlx")}), "Bench mesh\n");
  EXPECT_EQ(Call("test", {test::StringArg(fits)}), "Bench mesh\n");
  EXPECT_EQ(Call("test", {test::StringArg(tooLong)}), "nil\n");
  EXPECT_EQ(Call("test", {test::StringArg("missing.vlx")}), "nil\n");
  GetApplication()->mainWindow = nullptr;
  InitProgramDirFrom(oldPath.c_str());
  EXPECT_EQ(GetProgramDir(), oldDir);
}

TEST_F(GlobalFunctionsTest, SetZaruvoSetsTheFlagsAndTheActiveMaterialsFilters) {
  ASSERT_EQ(CreateNewDocument(), 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(5703));
  ASSERT_NE(material, nullptr);
  ActiveDocument()->InsertMaterial(material, nullptr, 0);
  // Starts each channel at 1, a value different from the 6 expected later, so both a change and
  // its absence can be seen.
  for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) material->channels[i]->inter = 1;
  ASSERT_EQ(Compile("test(flags) { println(SetZaruvo(flags)); }"), 1);
  EXPECT_EQ(Call("test", {test::LongArg(0)}), "1\n");
  // Flags of 0 still answer 1 but leave the filters alone.
  for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) EXPECT_EQ(material->channels[i]->inter, 1) << i;
  EXPECT_EQ(Call("test", {test::LongArg(0x20)}), "1\n");
  EXPECT_EQ(DebugFlags.load(), 0x20);
  for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
    // These two channels are left out of the filter change and must keep their 1.
    const bool untouched = i == CHANNEL_GENLOCK || i == CHANNEL_DISPLACEMENT;
    EXPECT_EQ(material->channels[i]->inter, untouched ? 1 : 6) << i;
  }
}

}  // namespace global_functions_test
}  // namespace
}  // namespace vorlan
