/*
 * Tests how documents are opened, added, activated and closed, using a real Application whose main
 * window, prompts and script loader are replaced by recorders. SetUp points the program folder at
 * a temporary one, so New.vlx exists only in tests that write it. The application must be created
 * before InstallDocumentOperations, which does nothing without one. The untitled counter and the
 * cached title outlive each test, so expected numbers are worked out from the first name a test
 * sees.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/os/event_list.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/object_type_ids.h"
#include "scene/script_plugin.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/documents/document_list.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {
namespace {
namespace application_documents_test {

using testing::TempFolder;

// Takes the title and the menu items, and answers message boxes as told.
class MainWindowStandIn : public DialogWindow {
 public:
  void SetTitle(const char* text) override {
    title = text;
    // Counts calls as well as keeping the text, since setting the same title twice would not show
    // in the text.
    ++titleSets;
  }
  bool SetMenuItem(const char* text, int32_t popup, int32_t, int32_t id) override {
    if (popup != kWindowMenuPopup) return false;
    if (text) {
      items[id] = text;
    } else {
      // A null text removes the item with its tick, so after a rebuild the map holds just the
      // documents listed.
      items.erase(id);
      checked.erase(id);
    }
    return true;
  }
  int32_t CheckMenuItem(int32_t id, bool check) override {
    checked[id] = check;
    return items.count(id) ? 1 : 0;
  }
  int32_t MessageBoxText(const char* text, int32_t) override {
    // Each question is recorded, so a test can tell that it was asked and how often.
    messages.push_back(text);
    return answer;
  }
  std::string title;
  int32_t titleSets = 0;
  std::map<int32_t, std::string> items;
  std::map<int32_t, bool> checked;
  std::vector<std::string> messages;
  // Cancel is the default, so a question a test did not expect opens nothing.
  int32_t answer = ANSWER_CANCEL;
};

// Script files start with "SCR!"; loading one counts instead of running it.
int32_t scriptLoads = 0;
int32_t RecognizeScript(const char*, const uint8_t* head, int32_t, int32_t) {
  return head[0] == 'S' && head[1] == 'C' && head[2] == 'R' && head[3] == '!';
}
ScriptEngine* CountScriptLoad(const char*, int32_t, int32_t) {
  ++scriptLoads;
  // Null reports a failed load, so the test can count loads without a script engine.
  return nullptr;
}
// Filled by a lambda that runs at once. It has static storage because the registry is given its
// address and outlives each test.
FileTypeHook scriptHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_SCRIPT;
  hook.Recognize = &RecognizeScript;
  hook.LoadScript = &CountScriptLoad;
  return hook;
}();

FileTypeHook* DocumentHook() {
  TypeEntry* entry = nullptr;
  // Null when the document file type is not registered.
  return TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry
             ? static_cast<FileTypeHook*>(entry->pointer)
             : nullptr;
}

class ApplicationDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    // The types are registered once per process; later tests reuse the stored result.
    static const bool registered = [] {
      TypeRegistry::Register(901, TYPE_FILEHOOK, 0, &scriptHook);
      return RegisterDocumentFileType() == 1;
    }();
    ASSERT_TRUE(registered);
    // ProgramDir is global, so it is saved before the next line overwrites it and put back in
    // TearDown.
    StrCopyBounded(savedProgramDir_, ProgramDir, kStartTextBytes);
    // The path names a program inside the test folder, which makes that folder the program folder
    // where New.vlx is looked for.
    InitProgramDirFrom(folder.Path("vorlan").c_str());
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    // The application only borrows the window, which belongs to the fixture.
    application->mainWindow = &window;
    InstallDocumentOperations();
    // Starts each test without events posted earlier.
    InitEventList();
  }
  void TearDown() override {
    // The hook goes first, so it is no longer installed when the application is freed.
    SetOpenFileHook(nullptr);
    FreeApplication();
    StrCopyBounded(ProgramDir, savedProgramDir_, kStartTextBytes);
  }

  // A new document with an object, added through AddDocument.
  Document* AddWithObject(const char* objectName) {
    Document* document = new (testing::kDocumentTestMemoryTag) Document();
    document->CreateDefaultCamera();
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(objectName);
    // With an object inside, the document is not empty, so the next AddDocument does not replace
    // it.
    document->InsertObject(object, nullptr, nullptr, 0);
    AddDocument(document);
    return document;
  }

  // A scene saved by the document writer; name in the test folder.
  std::string SaveScene(const char* name, const char* objectName) {
    // A local document that never joins the application's list, so saving a scene leaves the open
    // documents alone.
    Document source;
    source.CreateDefaultCamera();
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(objectName);
    source.InsertObject(object, nullptr, nullptr, 0);
    const std::string path = folder.Path(name);
    EXPECT_EQ(SaveThroughHook(path.c_str(), DocumentHook(), nullptr, &source, 1), 1);
    return path;
  }

  std::string WriteFile(const char* name, const char* text) {
    const std::string path = folder.Path(name);
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (Document* d = application->GetFirstDocument(); d; d = d->GetNext()) names.push_back(d->GetName());
    return names;
  }

  TempFolder folder;
  MainWindowStandIn window;
  Application* application = nullptr;
  char savedProgramDir_[kStartTextBytes] = {};
};

TEST_F(ApplicationDocumentsTest, TitleFollowsTheActiveDocumentAndItsChangedMark) {
  Document* document = AddWithObject("A");
  // Changes the name directly, so the window's title stays old until UpdateWindowTitle runs.
  StrCopyBounded(document->GetName(), "Scene.vlx", kDocumentPathLength);
  char title[256];
  BuildWindowTitle(title, document);
  EXPECT_STREQ(title, "Vorlan QM - [Scene.vlx]");
  document->SetChanged();
  BuildWindowTitle(title, document);
  EXPECT_STREQ(title, "Vorlan QM - [Scene.vlx] *");

  UpdateWindowTitle();
  EXPECT_EQ(window.title, "Vorlan QM - [Scene.vlx] *");
  const int32_t sets = window.titleSets;
  UpdateWindowTitle();
  // The second update stops at the cached title.
  EXPECT_EQ(window.titleSets, sets) << "an unchanged title is not set again";
  ActivateDocument(nullptr);
  EXPECT_EQ(window.title, " ");
}

TEST_F(ApplicationDocumentsTest, UntitledCounterNeverGoesBackAndEmptyDocumentsGiveWay) {
  Document* one = AddWithObject("A");
  const std::string oneName = one->GetName();
  ASSERT_EQ(oneName.rfind("Untitled ", 0), 0u);
  // "Untitled " is nine characters long, so "Untitled 12" gives 12.
  const int32_t n = std::stoi(oneName.substr(9));
  AddWithObject("B");
  EXPECT_EQ(Names(), (std::vector<std::string>{oneName, "Untitled " + std::to_string(n + 1)}));

  // Closing both leaves one new empty document with a camera: no "New.vlx" here.
  ASSERT_EQ(CloseDocument(application->GetDocument(0)), 1);
  // Index 0 again: closing the first document moved the second to the front.
  ASSERT_EQ(CloseDocument(application->GetDocument(0)), 1);
  ASSERT_EQ(application->GetDocumentCount(), 1);
  Document* fresh = ActiveDocument();
  ASSERT_NE(fresh, nullptr);
  // A and B took n and n + 1, and closing them gave neither number back.
  EXPECT_STREQ(fresh->GetName(), ("Untitled " + std::to_string(n + 2)).c_str());
  EXPECT_NE(fresh->GetDefaultCamera(), nullptr);
  EXPECT_EQ(fresh->GetFirstObject(), nullptr);

  // The untouched empty document gives way; a changed one stays.
  AddWithObject("C");
  // C took the place of the empty document, so the count stays at 1.
  EXPECT_EQ(application->GetDocumentCount(), 1);
  ActiveDocument()->FreeContents();
  // With the contents freed, only the changed mark keeps this document from giving way to D.
  ActiveDocument()->SetChanged();
  AddWithObject("D");
  EXPECT_EQ(application->GetDocumentCount(), 2) << "a changed empty document is kept";
}

TEST_F(ApplicationDocumentsTest, WindowMenuListsTheDocumentsWithTheActiveOneChecked) {
  AddWithObject("A");
  Document* second = AddWithObject("B");
  AddWithObject("C");
  // Drops the events of the three additions, so the count below covers just one ActivateDocument.
  InitEventList();
  ActivateDocument(second);
  EXPECT_EQ(GetEventList().Count(), 1);
  ASSERT_EQ(window.items.size(), 3u);
  const std::vector<std::string> names = Names();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(window.items[kWindowMenuFirstId + i], names[i]);
    // Only the middle document, at index 1, was activated.
    EXPECT_EQ(window.checked[kWindowMenuFirstId + i], i == 1);
  }
  ASSERT_EQ(CloseDocument(second), 1);
  EXPECT_EQ(window.items.size(), 2u);
  // The active document was closed, so the mark moves to the one at the front, whose id is 20000.
  EXPECT_EQ(window.checked[kWindowMenuFirstId], true) << "the first document becomes active";
}

TEST_F(ApplicationDocumentsTest, OpeningTheSameFileTwiceAsksYesNoCancel) {
  const std::string path = SaveScene("Scene.vlx", "Cube");
  ASSERT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"Scene.vlx"}));
  EXPECT_NE(ActiveDocument()->FindObject("Cube"), nullptr);

  window.answer = ANSWER_CANCEL;
  // The answer is 1 even after a cancel; the unchanged count below is what shows that nothing was
  // added.
  EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1);
  EXPECT_EQ(application->GetDocumentCount(), 1);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].rfind("This document is already open.", 0), 0u);

  // No loads the file a second time under a fresh untitled name, so the first copy keeps the
  // file's name to itself.
  window.answer = ANSWER_NO;
  EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1);
  ASSERT_EQ(application->GetDocumentCount(), 2);
  EXPECT_EQ(std::string(ActiveDocument()->GetName()).rfind("Untitled ", 0), 0u);
  EXPECT_NE(ActiveDocument()->FindObject("Cube"), nullptr);

  // The first copy still matches the path, so the question comes again; Yes then adds a second
  // document called Scene.vlx.
  window.answer = ANSWER_YES;
  EXPECT_EQ(OpenFileByType(path.c_str(), OPEN_BY_USER), 1);
  ASSERT_EQ(application->GetDocumentCount(), 3);
  EXPECT_STREQ(ActiveDocument()->GetName(), "Scene.vlx");
}

TEST_F(ApplicationDocumentsTest, NewVlxOpensUntitledWhenTheLastDocumentCloses) {
  SaveScene("New.vlx", "Start");
  AddWithObject("A");
  // A is the only document, so closing it makes CreateNewDocument open the saved New.vlx.
  ASSERT_EQ(CloseDocument(ActiveDocument()), 1);
  ASSERT_EQ(application->GetDocumentCount(), 1);
  Document* fresh = ActiveDocument();
  EXPECT_EQ(std::string(fresh->GetName()).rfind("Untitled ", 0), 0u);
  // The folder is cleared too, so the fresh document does not count as New.vlx being open.
  EXPECT_STREQ(fresh->GetDirectory(), "");
  EXPECT_NE(fresh->FindObject("Start"), nullptr);
}

TEST_F(ApplicationDocumentsTest, ScriptsRunOnlyFromTheUsersOpenCommand) {
  // The script has a scene's extension, so the test also shows that the contents decide the kind.
  const std::string script = WriteFile("tool.vlx", "SCR! main() {}");
  testing::PromptLog prompts;
  scriptLoads = 0;
  for (int32_t origin : std::vector<int32_t>{OPEN_FROM_COMMAND_LINE, OPEN_FROM_HAND_OVER, OPEN_FROM_PROGRAM_FOLDER}) {
    // Cleared for each origin, so exactly one refusal is expected every time.
    prompts.texts.clear();
    EXPECT_EQ(OpenFileByType(script.c_str(), origin), 0);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find(script), std::string::npos) << "the refusal names the path";
  }
  EXPECT_EQ(scriptLoads, 0);

  // A "New.vlx" that is a script is refused too, and an empty document stands in.
  WriteFile("New.vlx", "SCR! main() {}");
  EXPECT_EQ(CreateNewDocument(), 1);
  EXPECT_EQ(scriptLoads, 0);
  EXPECT_EQ(application->GetDocumentCount(), 1);

  EXPECT_EQ(OpenFileByType(script.c_str(), OPEN_BY_USER), 1);
  EXPECT_EQ(scriptLoads, 1);
  // A script whose load failed leaves no plug-in behind.
  EXPECT_TRUE(application->plugins == nullptr || application->plugins->GetFirst() == nullptr);
}

TEST_F(ApplicationDocumentsTest, BadPathsAreRefusedQuietlyOrWithTheFormatMessage) {
  testing::PromptLog prompts;
  EXPECT_EQ(OpenFileByType(folder.Path("missing.vlx").c_str(), OPEN_BY_USER), 0);
  // A missing file is refused without any message, unlike one whose format is unknown.
  EXPECT_TRUE(prompts.texts.empty());
  const std::string garbage = WriteFile("garbage.bin", "no format at all");
  EXPECT_EQ(OpenFileByType(garbage.c_str(), OPEN_FROM_COMMAND_LINE), 0);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], "Unknown file format!");
  // Too long for a path buffer, even where a file of that name exists: refused
  // by its start, never opened cut.
  const std::string longPath = folder.Path(std::string(255, 'x'));
  // The name alone has 255 characters, so with the folder in front the path passes the limit
  // wherever the folder lies.
  EXPECT_EQ(OpenFileByType(longPath.c_str(), OPEN_BY_USER), 0);
  ASSERT_EQ(prompts.texts.size(), 2u);
  // Only the first 30 characters are looked for, because the message need not hold the whole path.
  EXPECT_NE(prompts.texts[1].find(longPath.substr(0, 30)), std::string::npos) << prompts.texts[1];
}

}  // namespace application_documents_test
}  // namespace
}  // namespace vorlan
