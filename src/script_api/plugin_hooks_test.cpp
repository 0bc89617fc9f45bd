/*
 * Tests plug-in scripts from loading to callback. The tests write script files into a temporary
 * folder, load them with LoadPlugin or a folder walk, and then inspect the hook list, the plug-in
 * list and the type registry, or call the hooks as the application would and compare the console
 * text. Later fixtures add closable documents, to show that a filter cannot close the one it works
 * on, and threads that call a filter while others do or while a reload runs. Hooks are fetched
 * again after a reload, because it replaces them.
 */
#include "script_api/plugin_hooks.h"

#include <atomic>
#include <thread>

#include "platform/os/open_file_hook.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "scene/files/file_context.h"
#include "scene/files/file_result.h"
#include "scene/files/file_type.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script_api/api_call.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace plugin_hooks_test {

// Gives the tests a place to write plug-ins and ways to count what loading left behind.
class PluginHooksTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    // A static local, so the file type is registered once per process although SetUp runs before
    // each test; later tests check the remembered answer.
    static const int32_t registered = RegisterScriptFileType();
    ASSERT_EQ(registered, 1);
  }

  // Creates the folders the name asks for and replaces an existing file, which lets a test change
  // a plug-in between two loads.
  std::string Write(const std::string& name, const std::string& source) {
    const std::string path = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << source;
    return path;
  }

  static int32_t CountHooks(int32_t kind) {
    // Indexes run from 0 without gaps, so the first index that finds nothing is the count.
    int32_t n = 0;
    while (FindHookOfKind(kind, n)) ++n;
    return n;
  }

  static int32_t CountPlugins() {
    int32_t n = 0;
    ScriptPluginList* list = GetScriptPluginList();
    for (ScriptPlugin* p = list ? list->GetFirst() : nullptr; p; p = p->GetNext()) ++n;
    return n;
  }

  static int16_t FreeRegistryId() {
    int16_t id = 0;
    // The id is found but not reserved; it stays free until a plug-in registers it.
    EXPECT_EQ(TypeRegistry::FreeId(&id), 1);
    return id;
  }
};

TEST_F(PluginHooksTest, MenuHooksCountNewestFirstAndRunWithTheDocument) {
  const std::string a = Write("a.kav", R"(
main() { RegisterMenuHook("First item", "first"); }
first(doc) { println("first ", getclass(doc)); }
)");
  const std::string b = Write("b.kav", R"(
main() { RegisterMenuHook("Second item", "second"); }
second(doc) { println("second ", getclass(doc)); }
)");
  ASSERT_EQ(LoadPlugin(a.c_str(), kPluginEngineKind), 1);
  ASSERT_EQ(LoadPlugin(b.c_str(), kPluginEngineKind), 1);
  ASSERT_EQ(CountHooks(SCRIPT_HOOK_MENU), 2);
  // Index 0 is the hook added last, so b.kav's item comes before a.kav's although a.kav was loaded
  // first.
  auto* newest = static_cast<ScriptMenuHook*>(FindHookOfKind(SCRIPT_HOOK_MENU, 0));
  EXPECT_STREQ(newest->GetMenuText(), "Second item");

  // Drops whatever loading printed, so the comparison sees only the two menu calls.
  console.Clear();
  CallMenuHook(newest, document);
  CallMenuHook(static_cast<ScriptMenuHook*>(FindHookOfKind(SCRIPT_HOOK_MENU, 1)), document);
  EXPECT_EQ(console.Text(), "second [Class-Document]\nfirst [Class-Document]\n");
}

// The old plug-in of the file goes before the new main runs: the new one takes
// the filter id and menu again, once, whichever way the file is reached.
TEST_F(PluginHooksTest, LoadingAFileAgainReplacesItsPluginAndHooks) {
  const int16_t id = FreeRegistryId();
  // Builds the same plug-in with a different word in its output. Its main prints
  // RegisterFilterHook's answer, so a load shows whether the id was free at that moment.
  const auto version = [&](const char* v) {
    return "main() { RegisterMenuHook(\"Tool\", \"tool\"); println(RegisterFilterHook(" + std::to_string(id) +
           ", \"Tool format\", \"r\", \"l\", \"\", \"\")); }\n"
           "tool(doc) { println(\"" + v + "\"); }\n"
           "r(head, name) { return 1; }\n"
           "l(file, doc, a, b, c, d) { println(\"load " + v + "\"); return 1; }\n";
  };
  const std::string path = Write("tool.kav", version("v1"));
  console.Clear();
  ASSERT_EQ(LoadPlugin(path.c_str(), kPluginEngineKind), 1);
  EXPECT_EQ(console.Text(), "1\n");
  Write("tool.kav", version("v2"));
  // The same file reached through a link and through "..".
  std::filesystem::create_directory(dir + "/sub");
  std::filesystem::create_symlink(path, dir + "/link.kav");
  for (const std::string& again : {dir + "/link.kav", dir + "/sub/../tool.kav", path}) {
    SCOPED_TRACE(again);
    console.Clear();
    ASSERT_EQ(LoadPlugin(again.c_str(), kPluginEngineKind), 1);
    // With the old plug-in still holding the id, this would be the registry's error line and a 0.
    EXPECT_EQ(console.Text(), "1\n");
    EXPECT_EQ(CountPlugins(), 1);
    ASSERT_EQ(CountHooks(SCRIPT_HOOK_MENU), 1);
    ASSERT_EQ(CountHooks(SCRIPT_HOOK_FILTER), 1);
    auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
    TypeEntry* entry = nullptr;
    ASSERT_EQ(TypeRegistry::Find(id, &entry, 0), 1);
    // The entry must point into the hook now on the list, not into the one that went with the old
    // plug-in.
    EXPECT_EQ(entry->pointer, &filter->fileType);
  }
  console.Clear();
  CallMenuHook(static_cast<ScriptMenuHook*>(FindHookOfKind(SCRIPT_HOOK_MENU, 0)), document);
  FileContext context;
  std::snprintf(context.path, sizeof context.path, "%s", Write("scene.tool", "TOOL").c_str());
  context.document = document;
  // The user value is the filter's registry id, by which the load function finds its hook.
  context.hookUser = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0))->fileType.user;
  FileTypeHook* format = FindFileType(context.path, FILE_MASK_SCENE);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Load(&context), FILE_RESULT_OK);
  // Both lines say v2: the menu call and the load ran the rewritten source, whose recognize
  // function accepts any file.
  EXPECT_EQ(console.Text(), "v2\nload v2\n");
}

// Names differing in case name two files here, and both stay loaded.
TEST_F(PluginHooksTest, NamesDifferingOnlyInCaseAreTwoPlugins) {
  // Needs a file system that tells case apart; elsewhere the second Write would replace the first
  // file.
  const std::string lower = Write("a.kav", R"(main() { RegisterMenuHook("lower", "f"); } f(doc) {})");
  const std::string upper = Write("A.kav", R"(main() { RegisterMenuHook("upper", "f"); } f(doc) {})");
  ASSERT_EQ(LoadPlugin(lower.c_str(), kPluginEngineKind), 1);
  ASSERT_EQ(LoadPlugin(upper.c_str(), kPluginEngineKind), 1);
  EXPECT_EQ(CountPlugins(), 2);
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU), 2);
}

TEST_F(PluginHooksTest, SkippedFilesAnswerOneAndLeaveNothing) {
  // Registers its hook before it throws, so the test can tell whether a failed main leaves the
  // hook behind.
  const std::string failing = Write("fail.kav", R"(
main() { RegisterMenuHook("Dead", "dead"); throw 5; }
dead(doc) { println("never"); }
)");
  const std::string broken = Write("broken.kav", "main( {");
  // The text itself is a valid script; its file name is what sets it apart from a plug-in.
  const std::string text = Write("notes.txt", "main() {}");
  for (const std::string& path : {failing, broken, text, dir + "/missing.kav"}) {
    // The answer is 1 even for a missing file, so it does not prove that anything was loaded; the
    // counts below do.
    EXPECT_EQ(LoadPlugin(path.c_str(), kPluginEngineKind), 1) << path;
  }
  // The failed main's hook went with its engine.
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU), 0);
  EXPECT_EQ(CountPlugins(), 0);
}

TEST_F(PluginHooksTest, OnlyPluginEnginesMayRegister) {
  const std::string path = Write("shader.kav", R"(
main() { println(RegisterMenuHook("X", "x"), RegisterFilterHook(800, "F", "", "", "", "")); }
)");
  console.Clear();
  ASSERT_EQ(LoadPlugin(path.c_str(), ENGINE_CHANNEL_SHADER), 1);
  // The arguments are worked out before println prints, so both refusals come first and the two
  // answers, 0 and 0, follow.
  EXPECT_EQ(console.Text(), "hooks are not allowed herehooks are not allowed here00\n");
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU) + CountHooks(SCRIPT_HOOK_FILTER), 0);
}

TEST_F(PluginHooksTest, FilterHooksRecognizeLoadAndSaveThroughTheScript) {
  const int16_t id = FreeRegistryId();
  // Recognize wants the first byte to be 84, the letter T, and the name to be scene.tst.
  const std::string plugin = Write("filter.kav", "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Test scene", "recognize", "load", "save", "options"); }
recognize(head, name) {
  if (head[0] == 84 && strcmp(name, "scene.tst") == 0) return 1;
  return 0;
}
load(file, doc, objects, materials, environment, mode) {
  // The file instance names the scene: it opens and holds its four bytes.
  println("load ", file->Open(0), file->Len(), " ", getclass(doc), " ", objects, materials, environment, mode);
  file->Close();
  return 1;
}
save(file, doc, objects, materials, environment, mode) { println("save"); return 0; }
options() { return 1; }
)");
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
  ASSERT_NE(filter, nullptr) << console.Text();
  EXPECT_EQ(filter->HasSaver(), 1);
  EXPECT_EQ(filter->HasOptions(), 1);

  const std::string scene = Write("scene.tst", "TEST");
  // Has the same content as scene.tst, so only the name passed to the script can make the filter
  // turn it down.
  const std::string other = Write("other.tst", "TEST");
  EXPECT_EQ(FindFileType(scene.c_str(), FILE_MASK_SCENE), &filter->fileType);
  EXPECT_NE(FindFileType(other.c_str(), FILE_MASK_SCENE), &filter->fileType);

  FileContext context;
  std::snprintf(context.path, sizeof context.path, "%s", scene.c_str());
  context.document = document;
  context.hookUser = filter->fileType.user;
  context.loadObjects = 1;
  // A 7 rather than a 1, to show that the script sees flags reduced to 0 or 1.
  context.loadEnvironment = 7;
  context.mode = 0;
  console.Clear();
  EXPECT_EQ(filter->fileType.Load(&context), FILE_RESULT_OK);
  // "14" is Open's 1 and then the length 4 of "TEST"; "1010" is objects 1, materials 0,
  // environment 7 turned into 1, and mode 0.
  EXPECT_EQ(console.Text(), "load 14 [Class-Document] 1010\n");
  // A save function that answers 0 fails the save.
  EXPECT_EQ(filter->fileType.Save(&context), FILE_RESULT_READ);
  EXPECT_EQ(CallFilterOptions(filter), 1);
}

TEST_F(PluginHooksTest, FilterIdsAreTakenOnceAndFreedWithTheirHooks) {
  const int16_t id = FreeRegistryId();
  const std::string source = "main() { println(RegisterFilterHook(" + std::to_string(id) +
                             R"(, "Reader", "r", "l", "", "")); }
r(head, name) { return 1; }
l(file, doc, a, b, c, d) { return 1; }
)";
  const std::string first = Write("first.kav", source);
  const std::string second = Write("second.kav", source);
  console.Clear();
  ASSERT_EQ(LoadPlugin(first.c_str(), kPluginEngineKind), 1);
  ASSERT_EQ(LoadPlugin(second.c_str(), kPluginEngineKind), 1);
  // The first plug-in prints 1. The second finds the id taken, so the registry's error line comes
  // before its own 0.
  EXPECT_EQ(console.Text(), "1\nError: " + std::to_string(id) + " already registered\n0\n");
  ASSERT_EQ(CountHooks(SCRIPT_HOOK_FILTER), 1);
  auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
  // No save function: no Save As item, and the format cannot be written.
  EXPECT_EQ(filter->HasSaver(), 0);
  EXPECT_EQ(filter->fileType.Save, nullptr);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(id, &entry, 0), 1);
  // The refused second hook must not have disturbed the first one's entry.
  EXPECT_EQ(entry->pointer, &filter->fileType);

  // Freeing the hooks takes the file type out of the registry.
  GetScriptHookList()->FreeAll();
  // An entry left here would point into a hook that has been freed.
  EXPECT_EQ(TypeRegistry::Find(id, &entry, 0), 0);
}

TEST_F(PluginHooksTest, FolderWalkSkipsDotNamesAndEntersSubfolders) {
  const std::string folder = dir + "/PLUGIN";
  Write("PLUGIN/one.kav", R"(main() { RegisterMenuHook("One", "f"); } f(doc) {})");
  Write("PLUGIN/tools/two.kav", R"(main() { RegisterMenuHook("Two", "f"); } f(doc) {})");
  // Its content would load, so the count of two below shows that the leading dot keeps it out.
  Write("PLUGIN/.hidden.kav", R"(main() { RegisterMenuHook("Hidden", "f"); } f(doc) {})");
  Write("PLUGIN/readme.txt", "no script");
  EXPECT_EQ(LoadPluginFolder(folder.c_str()), 1);
  EXPECT_EQ(CountPlugins(), 2);
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU), 2);
  // A folder that does not exist is no failure for the walk.
  EXPECT_EQ(LoadPluginFolder((dir + "/no such folder").c_str()), 1);

  // Without a plug-in folder beside the program a reload leaves nothing loaded.
  console.Clear();
  EXPECT_EQ(ReloadPlugins(), 1);
  EXPECT_EQ(console.Text(), "Reload Start\nReload End\n");
  EXPECT_EQ(CountPlugins(), 0);
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU), 0);
}

// Each reload takes every filter out of the registry and registers it anew
// from the file as it is now.
TEST_F(PluginHooksTest, AReloadRegistersEveryFilterAnewFromTheFiles) {
  const int16_t id = FreeRegistryId();
  const auto writeFilter = [&](const char* name) {
    Write("PLUGIN/filter.kav", "main() { RegisterFilterHook(" + std::to_string(id) + ", \"" + name +
                                   R"(", "r", "l", "", ""); }
r(head, name) { return 0; }
l(file, doc, a, b, c, d) { return 1; }
)");
  };
  const std::string program = ProgramPath;
  // Makes the test's folder the program's folder, so ReloadPlugins finds the PLUGIN folder written
  // there.
  InitProgramDirFrom((dir + "/vorlan").c_str());
  // Answers "none" without a registry entry, "stale" when the entry does not belong to the current
  // hook, and otherwise the filter's name.
  const auto registered = [&]() -> std::string {
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(id, &entry, 0) || !entry) return "none";
    auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
    if (!filter || entry->pointer != &filter->fileType) return "stale";
    return filter->name;
  };
  writeFilter("First");
  EXPECT_EQ(ReloadPlugins(), 1);
  // Kept as a copy of the name, since the next reload frees the hook it came from.
  const std::string first = registered();
  writeFilter("Second");
  console.Clear();
  EXPECT_EQ(ReloadPlugins(), 1);
  const std::string second = registered();
  const int32_t filters = CountHooks(SCRIPT_HOOK_FILTER);
  // The program folder is shared by the whole process, so it is put back before the results are
  // compared.
  InitProgramDirFrom(program.c_str());
  EXPECT_EQ(first, "First");
  EXPECT_EQ(second, "Second");
  EXPECT_EQ(filters, 1);
  EXPECT_EQ(console.Text(), "Reload Start\nReload End\n");
}

// Links back up, linked folders, garbage and paths too long to hold: the walk
// loads what it can, once each, and ends.
TEST_F(PluginHooksTest, FolderWalkEntersNoLinkedFolderAndSurvivesBadTrees) {
  namespace fs = std::filesystem;
  const std::string folder = dir + "/PLUGIN";
  Write("PLUGIN/one.kav", R"(main() { RegisterMenuHook("One", "f"); } f(doc) {})");
  Write("PLUGIN/sub/two.kav", R"(main() { RegisterMenuHook("Two", "f"); } f(doc) {})");
  Write("elsewhere/three.kav", R"(main() { RegisterMenuHook("Three", "f"); } f(doc) {})");
  // Points back to the folder being walked; following it would never end.
  fs::create_directory_symlink(folder, folder + "/sub/loop");
  // The script behind this link lies outside the tree, so a "Three" in the menu would mean the
  // walk had entered a linked folder.
  fs::create_directory_symlink(dir + "/elsewhere", folder + "/linked");
  // A linked file is loaded; it is the same plug-in as the file it names.
  fs::create_symlink(folder + "/sub/two.kav", folder + "/also-two.kav");
  fs::create_symlink(dir + "/gone.kav", folder + "/dangling.kav");
  // The length 11 is given because the text holds a zero byte; without it the string would end
  // after two bytes.
  Write("PLUGIN/garbage.kav", std::string("\x01\xff\0{{{(main", 11));
  Write("PLUGIN/empty.kav", "");
  // Long names nested until the paths no longer fit the walk's buffer; the
  // files whose paths the file layer opens load, each once.
  std::string deep = folder;
  const std::string longName(100, 'n');
  // Each level adds 101 characters, a slash and 100 letters, until the path reaches 1300 or the
  // system refuses the folder.
  while (deep.size() < 1300) {
    deep += "/" + longName;
    std::error_code error;
    if (!fs::create_directory(deep, error)) break;
    // A path too long for the system leaves the stream unopened and no file written, so the number
    // of deep plug-ins is not known beforehand.
    std::ofstream(deep + "/" + std::string(100, 'k') + ".kav") << R"(main() { RegisterMenuHook("Deep", "f"); } f(doc) {})";
  }

  console.Clear();
  EXPECT_EQ(LoadPluginFolder(folder.c_str()), 1);
  int32_t deepHooks = 0;
  for (int32_t n = 0; ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_MENU, n); ++n) {
    deepHooks += std::string(hook->GetMenuText()) == "Deep";
    EXPECT_NE(std::string(hook->GetMenuText()), "Three");
  }
  // How many deep files load depends on the path limits, so at least one is asked for and the
  // exact number enters the sums below.
  EXPECT_GE(deepHooks, 1) << console.Text();
  // The 2 stands for One and Two. The link also-two.kav adds nothing, being the same plug-in as
  // two.kav.
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_MENU), 2 + deepHooks);
  EXPECT_EQ(CountPlugins(), 2 + deepHooks);
}

// Load and save answer success only for a file the script says it handled.
TEST_F(PluginHooksTest, FilterLoadAnswersFailureUnlessTheScriptHandledTheFile) {
  const int16_t id = FreeRegistryId();
  // The setter functions change the script variable that load and save return, so one loaded
  // plug-in serves all the cases.
  const std::string plugin = Write("answers.kav", "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Answers", "", "load", "save", ""); }
var answer;
load(file, doc, objects, materials, environment, mode) { return answer; }
save(file, doc, objects, materials, environment, mode) { return answer; }
one() { answer = 1; }
seven() { answer = 7; }
zero() { answer = 0; }
none() { answer = nil; }
real() { answer = 1.0; }
text() { answer = "1"; }
)");
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
  ASSERT_NE(filter, nullptr) << console.Text();
  FileContext context;
  // Any path will do here: this plug-in's load and save never open the file.
  std::snprintf(context.path, sizeof context.path, "%s", plugin.c_str());
  context.document = document;
  context.hookUser = filter->fileType.user;
  const struct {
    const char* setter;
    int32_t result;
  } cases[] = {{"one", FILE_RESULT_OK},    {"seven", FILE_RESULT_OK}, {"zero", FILE_RESULT_READ},
               {"none", FILE_RESULT_READ}, {"real", FILE_RESULT_READ}, {"text", FILE_RESULT_READ}};
  for (const auto& c : cases) {
    ScriptValue values[1] = {};
    // The setter must run in the filter's own engine, because that is where the variable lives;
    // the count 1 is just the answer's slot.
    ASSERT_EQ(CallScriptFunction(filter->engine, InternScriptName(c.setter), 1, values), 1) << c.setter;
    EXPECT_EQ(filter->fileType.Load(&context), c.result) << c.setter;
    EXPECT_EQ(filter->fileType.Save(&context), c.result) << c.setter;
  }

  // Without a hook, nothing was read.
  context.hookUser = FreeRegistryId();
  EXPECT_EQ(filter->fileType.Load(&context), FILE_RESULT_READ);
}

TEST_F(PluginHooksTest, AFilterWithoutLoadFunctionFailsEveryLoadWithoutCallingTheScript) {
  const int16_t id = FreeRegistryId();
  const std::string plugin = Write("writer.kav", "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Writer only", "", "", "save", ""); }
save(file, doc, objects, materials, environment, mode) { println("saved"); return 1; }
)");
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
  ASSERT_NE(filter, nullptr) << console.Text();
  FileContext context;
  std::snprintf(context.path, sizeof context.path, "%s", plugin.c_str());
  context.document = document;
  context.hookUser = filter->fileType.user;
  console.Clear();
  EXPECT_EQ(filter->fileType.Load(&context), FILE_RESULT_READ);
  // An empty console shows that the load failed before it reached the script, since an empty
  // function name is stored as -1.
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(filter->fileType.Save(&context), FILE_RESULT_OK);
  EXPECT_EQ(console.Text(), "saved\n");
}

}  // namespace plugin_hooks_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace plugin_hooks_test {

// Adds working document operations to the script fixture, so a script can really try to close a
// document.
class FilterBusyMarkTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    static const int32_t registered = RegisterScriptFileType();
    ASSERT_EQ(registered, 1);
    InitThreads();
    // Installing the operations replaces the open-file hook of the whole process; the earlier one
    // is kept for TearDown to put back.
    previousOpen_ = InstallDocumentOperations();
  }
  void TearDown() override {
    SetOpenFileHook(previousOpen_);
    ScriptApiTest::TearDown();
  }

 private:
  OpenFileHook previousOpen_ = nullptr;
};

// A filter that closes the document it loads into would free it under the loader.
TEST_F(FilterBusyMarkTest, TheDocumentAFilterWorksOnDoesNotClose) {
  int16_t id = 0;
  ASSERT_EQ(TypeRegistry::FreeId(&id), 1);
  const std::string plugin = dir + "/closer.kav";
  std::ofstream(plugin, std::ios::binary) << "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Closer", "recognize", "load", "", ""); }
recognize(head, name) { return 0; }
load(file, doc, objects, materials, environment, mode) { println(KillDocument(doc)); return 1; }
)";
  ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
  auto* filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
  ASSERT_NE(filter, nullptr) << console.Text();
  // The document comes from the application's own operations, so that only its busy mark stands
  // between it and KillDocument.
  ASSERT_EQ(CreateNewDocument(), 1);
  Document* open = ActiveDocument();
  FileContext context;
  std::snprintf(context.path, sizeof context.path, "%s", plugin.c_str());
  context.document = open;
  context.hookUser = filter->fileType.user;
  console.Clear();
  EXPECT_EQ(filter->fileType.Load(&context), FILE_RESULT_OK);
  // KillDocument answered 0 to the script, while the load itself still succeeded.
  EXPECT_EQ(console.Text(), "0\n");
  EXPECT_EQ(ActiveDocument(), open);
  // The mark is lifted when the call ends; a document left busy could not be closed afterwards.
  EXPECT_EQ(open->IsBusy(), 0);
}

}  // namespace plugin_hooks_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace plugin_hooks_test {

// Calls a filter's Recognize over and over on a thread of its own, as the
// Browser's scanner does, until it is told to stop.
class RecognizeThread : public Thread {
 public:
  // Keeps both pointers without copying, so the file type and the path text must outlive the
  // thread's loop.
  RecognizeThread(const FileTypeHook* type, const char* path) : type_(type), path_(path) {}
  // Ends the thread here, while the members its loop uses still exist; by the time the base
  // destructor runs they are gone.
  ~RecognizeThread() override { End(); }
  int32_t Main() override {
    static const uint8_t head[4] = {'T', 'E', 'S', 'T'};
    while (!TestBreak() && !finish) {
      // Adds the answer itself, so recognized equals calls only if the calls all answered 1.
      recognized += type_->Recognize(path_, head, 4, user_);
      ++calls;
    }
    left = true;
    return 1;
  }
  std::atomic<int32_t> calls{0};
  std::atomic<int32_t> recognized{0};
  // Ends the loop between two calls; ending the thread would stop the script
  // inside one.
  std::atomic<bool> finish{false};
  std::atomic<bool> left{false};

 private:
  const FileTypeHook* type_;
  const char* path_;
  // Read once: the hook may go, the id stays.
  const int32_t user_ = type_->user;
};

class PluginThreadsTest : public PluginHooksTest {
 protected:
  void SetUp() override {
    PluginHooksTest::SetUp();
    const int16_t id = FreeRegistryId();
    // The script detects overlap by itself: inside is 1 while one call runs, so a second call
    // entering meanwhile counts a clash. The empty loop of 50 rounds keeps each call inside long
    // enough for that to show.
    const std::string plugin = Write("busy.kav", "main() { RegisterFilterHook(" + std::to_string(id) + R"(,
    "Busy", "recognize", "", "", ""); }
var inside = 0, clashes = 0;
recognize(head, name) {
  inside++;
  if (inside != 1) clashes++;
  var i;
  for (i = 0; i < 50; i++) {}
  inside--;
  return 1;
}
report() { println(clashes); }
)");
    ASSERT_EQ(LoadPlugin(plugin.c_str(), kPluginEngineKind), 1);
    filter = static_cast<ScriptFilterHook*>(FindHookOfKind(SCRIPT_HOOK_FILTER, 0));
    ASSERT_NE(filter, nullptr) << console.Text();
    // The file is never written; recognize ignores its arguments and the thread supplies the head
    // bytes.
    scene = dir + "/scene.tst";
  }

  // Waits without a time limit, so the thread has to be running and making calls.
  static void WaitForCalls(const RecognizeThread& thread, int32_t count) {
    while (thread.calls.load() < count) std::this_thread::yield();
  }

  ScriptFilterHook* filter = nullptr;
  std::string scene;
};

TEST_F(PluginThreadsTest, RecognizeFromTwoThreadsAtOnceRunsOneCallAtATime) {
  RecognizeThread first(&filter->fileType, scene.c_str());
  RecognizeThread second(&filter->fileType, scene.c_str());
  ASSERT_EQ(first.Start(true, 0), 1);
  ASSERT_EQ(second.Start(true, 0), 1);
  // Waiting for 200 calls from each thread makes sure that both have really been at work before
  // they are stopped.
  WaitForCalls(first, 200);
  WaitForCalls(second, 200);
  // The loops are asked to finish and seen to leave before End is called, so neither thread is
  // stopped inside the script.
  first.finish = second.finish = true;
  while (!first.left || !second.left) std::this_thread::yield();
  first.End();
  second.End();
  // A call turned away because the other thread held the engine would have answered 0 and left the
  // two numbers unequal.
  EXPECT_EQ(first.recognized.load(), first.calls.load());
  EXPECT_EQ(second.recognized.load(), second.calls.load());
  console.Clear();
  ScriptValue values[1] = {};
  ASSERT_EQ(CallScriptFunction(filter->engine, InternScriptName("report"), 1, values), 1);
  EXPECT_EQ(console.Text(), "0\n");
}

// The stop callback captures nothing, so it reaches the thread and reports its finding through
// these two variables.
RecognizeThread* runningCaller = nullptr;
int32_t pluginsWhenStopped = -1;

// A thread inside the plug-in when the reload comes is ended before anything goes.
TEST_F(PluginThreadsTest, AReloadStopsTheCallersBeforeItFreesThePlugins) {
  RecognizeThread caller(&filter->fileType, scene.c_str());
  runningCaller = &caller;
  // Stays -1 if the callback never runs, which the check for 1 below tells apart from a callback
  // that came too late and found 0.
  pluginsWhenStopped = -1;
  const ScriptCallersStop previous = SetScriptCallersStop([] {
    ScriptPluginList* list = GetScriptPluginList();
    // Plug-ins still on the list at this moment prove that the callers are stopped before anything
    // is freed.
    pluginsWhenStopped = list && list->GetFirst() ? 1 : 0;
    runningCaller->End();
  });
  ASSERT_EQ(caller.Start(true, 0), 1);
  WaitForCalls(caller, 50);
  EXPECT_EQ(ReloadPlugins(), 1);
  // The callback is shared by the process and uses a local thread object, so the earlier one must
  // be back before this test returns.
  SetScriptCallersStop(previous);
  runningCaller = nullptr;
  EXPECT_EQ(caller.IsRunning(), 0);
  EXPECT_EQ(pluginsWhenStopped, 1);
  EXPECT_EQ(CountPlugins(), 0);
  EXPECT_EQ(CountHooks(SCRIPT_HOOK_FILTER), 0);
}

}  // namespace plugin_hooks_test
}  // namespace
}  // namespace vorlan
