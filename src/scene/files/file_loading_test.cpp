/*
 * Runs loading, merging and saving through file-type hooks and checks the documents, messages and
 * files that result. Many tests build a document, save it through the registered document hook
 * into the fixture's temporary folder and load or merge it into a second document; others use
 * small hooks that read nothing and just note what they were handed. The type registry, the
 * application, the catalog browser and the view-fit hook are shared by the whole process, so a
 * test that changes one has to put it back before it ends.
 */
#include "scene/files/file_loading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_system_input_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/file_system.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/files/catalog_browser.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/files/file_type_hook.h"
#include "scene/object_type_ids.h"
#include "scene/object_walk.h"

namespace vorlan {
namespace {
namespace file_loading_test {

using testing::Bytes;
using testing::PromptLog;
using testing::TempFolder;
using testing::TestThing;

constexpr int32_t kThing = 5100;

// A particle emitter stand-in; emitters and every other object count the passes.
class TestEmitter : public TestThing {
 public:
  // ContainsEmitter compares just this type, so setting it is enough to send a load through the
  // frame-by-frame run.
  TestEmitter() { type = OBJECT_EMITTER; }
};

// The registry keeps this factory as an untyped pointer, so the compiler does not notice when its
// signature stops matching what the caller expects.
SceneObject* MakeEmitter() {
  return new (testing::kDocumentTestMemoryTag) TestEmitter();
}

// Records status texts and answers Escape as told.
class StatusWindow : public DialogWindow {
 public:
  void SetStatusText(const char* text, int32_t redraw) override {
    // A std::string cannot be built from null, so a null text is passed on to the base class
    // without being recorded.
    if (text) texts.push_back(text);
    DialogWindow::SetStatusText(text, redraw);
  }
  // The answer comes from the flag, not from the keyboard, so a test can stop a run without
  // sending key events.
  bool IsKeyDown(int32_t key) override { return key == VK_ESCAPE && escape; }
  std::vector<std::string> texts;
  bool escape = false;
};

// A picture format: files starting with "PIC!".
int32_t RecognizePicture(const char*, const uint8_t* head, int32_t, int32_t) {
  return head[0] == 'P' && head[1] == 'I' && head[2] == 'C' && head[3] == '!';
}
// Sets no Load: the hook is there to make a file a known picture, which a merge must still turn
// away as no scene.
FileTypeHook pictureHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_PICTURE;
  hook.Recognize = &RecognizePicture;
  return hook;
}();

// A catalog format that loads without reading anything.
FileResult LoadEmptyCatalog(FileContext*) {
  return FILE_RESULT_OK;
}
// Not registered and without a Recognize function, so a test has to hand it to LoadThroughHook
// directly.
FileTypeHook catalogHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_CATALOG;
  hook.Load = &LoadEmptyCatalog;
  return hook;
}();

// A scene format, files starting with "OPT!", that notes the options each load
// or save is handed.
struct HandedSettings {
  int32_t calls = 0;
  const FilterSettings* settings = nullptr;
};
// The hook functions are plain function pointers and carry no state of their own, so what they see
// is left here; a test clears it before the call it wants to check.
HandedSettings handed;
FileResult NoteSettings(FileContext* context) {
  ++handed.calls;
  handed.settings = context->settings;
  return FILE_RESULT_OK;
}
int32_t RecognizeOptions(const char*, const uint8_t* head, int32_t, int32_t) {
  return head[0] == 'O' && head[1] == 'P' && head[2] == 'T' && head[3] == '!';
}
// One function serves as Load and Save because both take a context and return a result. The hook
// is registered too, since MergeFile gets no hook from its caller and looks the type up from the
// path.
FileTypeHook optionsHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_SCENE;
  hook.Recognize = &RecognizeOptions;
  hook.Load = &NoteSettings;
  hook.Save = &NoteSettings;
  return hook;
}();

// Keeps the calls in the order they arrive, since the order is part of what is tested. The entry
// methods do nothing because the catalog hooks used here create no entries.
class RecordingBrowser : public CatalogBrowser {
 public:
  void ClearCatalog() override { calls.push_back("clear"); }
  void SetCatalogLocation(const char* folder, const char* name) override {
    calls.push_back(std::string("location ") + folder + " " + name);
  }
  void SortEntries() override { calls.push_back("sort"); }
  void SendEvent(int32_t level, int32_t, int32_t) override { calls.push_back("event " + std::to_string(level)); }
  CatalogItem* NewEntry() override { return nullptr; }
  void AddEntry(CatalogItem*) override {}
  void DeleteEntry(CatalogItem*) override {}
  CatalogItem* GetEntryAfter(CatalogItem*) override { return nullptr; }
  std::vector<std::string> calls;
};

// Hands out the registry's own hook, not a copy: a change made through it holds for every later
// save in the process until it is undone. Null while the type is not registered.
FileTypeHook* DocumentHook() {
  TypeEntry* entry = nullptr;
  return TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry
             ? static_cast<FileTypeHook*>(entry->pointer)
             : nullptr;
}

class FileLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    // The registry outlives a single test, so the static initializer registers these types once,
    // at the first test. Its result is kept, which makes the assertion below fail in every later
    // test as well if the document type could not be registered.
    static const bool registered = [] {
      TypeRegistry::Register(900, TYPE_FILEHOOK, 0, &pictureHook);
      TypeRegistry::Register(902, TYPE_FILEHOOK, 0, &optionsHook);
      TypeRegistry::Register(OBJECT_EMITTER, TYPE_OBJECT, 0, reinterpret_cast<void*>(&MakeEmitter));
      return RegisterDocumentFileType() == 1;
    }();
    ASSERT_TRUE(registered);
  }

  // Appends, so that names come back in the order they were added. In an empty document last is
  // null and the object becomes the first. The walk to the end makes building n objects cost about
  // n * n / 2 steps, which is why the work measurements below start after the documents are built.
  SceneObject* AddThing(Document* document, const char* name, int32_t type = kThing) {
    SceneObject* object = AllocObject(type);
    object->SetName(name);
    SceneObject* last = document->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertObject(object, nullptr, last, 0);
    return object;
  }

  // Appends after the last material, so the order in the saved file is the order of the calls; the
  // merge test relies on it.
  Material* AddMaterial(Document* document, const char* name) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    material->SetName(name);
    Material* last = document->GetFirstMaterial();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertMaterial(material, last, 0);
    return material;
  }

  // Saves the document to name in the folder through the document hook.
  std::string Save(Document* document, const char* name) {
    const std::string path = folder.Path(name);
    // A failed save is reported without stopping the test, and the path is returned all the same.
    EXPECT_EQ(SaveThroughHook(path.c_str(), DocumentHook(), nullptr, document, 1), 1);
    return path;
  }

  static std::vector<std::string> Names(Document* document) {
    std::vector<std::string> names;
    WalkObjects(document->GetFirstObject(), [&names](SceneObject* o) {
      names.push_back(o->GetName());
      // Returning true would end the walk at this object, as ContainsEmitter does on a match;
      // false carries it through the whole tree.
      return false;
    });
    return names;
  }

  TempFolder folder;
};

TEST_F(FileLoadingTest, EmittersAreRunUpToTheCurrentTimeFrameByFrame) {
  for (bool withEmitter : {true, false}) {
    Document source;
    source.CreateDefaultCamera();
    source.SetFps(25);
    AddThing(&source, "Counter");
    if (withEmitter) AddThing(&source, "Emitter", OBJECT_EMITTER);
    Time two;
    source.SetTime(two.SetSeconds(2), 1, 0, 0, 0);
    const std::string path = Save(&source, "particles.lwo");

    Document loaded;
    loaded.CreateDefaultCamera();
    // The loader changes the suffix of a name the document already has and leaves an empty one
    // alone, so the name is filled in before the load.
    StrCopyBounded(loaded.GetName(), "particles.lwo", kDocumentPathLength);
    StatusWindow window;
    ASSERT_EQ(LoadThroughHook(path.c_str(), DocumentHook(), &window, &loaded, 1), 1);
    auto* counter = static_cast<TestThing*>(loaded.FindObject("Counter"));
    ASSERT_NE(counter, nullptr);
    // Two seconds at 25 frames end at frame 50, and frames 0 to 50 with the current one included
    // are 51 passes. Without an emitter the loader sets the time once, which gives 1.
    EXPECT_EQ(counter->emitted, withEmitter ? 51 : 1);
    EXPECT_EQ(Time::Equal(loaded.GetTime(), two), 1);
    EXPECT_STREQ(loaded.GetName(), "particles.vlx");
    EXPECT_EQ(loaded.IsSavedUnderName(), 0) << "a renamed file is not the one read";
    ASSERT_FALSE(window.texts.empty());
    EXPECT_EQ(window.texts[0], "Loading particles.lwo ...");
  }
}

TEST_F(FileLoadingTest, AReopenedSceneShowsTheViewsItWasSavedWith) {
  // The editor's fit would replace the stored zoom and pan; only foreign
  // formats, which store no views, fit themselves.
  static int32_t fits = 0;
  // The fit hook is shared by all documents. The replacement has to be a lambda without captures
  // to pass as a function pointer, which is why the counter is static.
  const auto oldFit =
      EditorViewState::GetHooks().fit.Set([](EditorViewState* state, int32_t, int32_t) {
        ++fits;
        state->SetZoom(1.0f);
      });
  Document source;
  source.CreateDefaultCamera();
  source.GetViewState()->SetZoom(2.5f);
  source.GetViewState()->SetViewOffset(10.0f, -20.0f, 30.0f);
  const std::string path = Save(&source, "views.vlx");
  Document loaded;
  loaded.CreateDefaultCamera();
  const int32_t result = LoadThroughHook(path.c_str(), DocumentHook(), nullptr, &loaded, 1);
  // Put back before the assertion on the result, because a failing ASSERT leaves the test at once
  // and would leave the counting hook installed for later tests.
  EditorViewState::GetHooks().fit.Set(oldFit);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(fits, 0);
  EXPECT_FLOAT_EQ(loaded.GetViewState()->GetZoom(), 2.5f);
  Vector offset;
  loaded.GetViewState()->GetViewOffset(offset);
  EXPECT_FLOAT_EQ(offset.x, 10.0f);
  EXPECT_FLOAT_EQ(offset.y, -20.0f);
  EXPECT_FLOAT_EQ(offset.z, 30.0f);
}

TEST_F(FileLoadingTest, EscapeEndsTheRunAtTheCurrentTime) {
  Document source;
  source.CreateDefaultCamera();
  AddThing(&source, "Counter");
  AddThing(&source, "Emitter", OBJECT_EMITTER);
  Time late;
  source.SetTime(late.SetSeconds(100000), 1, 0, 0, 0);
  const std::string path = Save(&source, "late.vlx");
  Document loaded;
  loaded.CreateDefaultCamera();
  StatusWindow window;
  window.escape = true;
  ASSERT_EQ(LoadThroughHook(path.c_str(), DocumentHook(), &window, &loaded, 1), 1);
  auto* counter = static_cast<TestThing*>(loaded.FindObject("Counter"));
  // Escape is asked for after a frame has been evaluated, so frame 0 still counts. The run then
  // stops and the document is set once more to its own time, which makes 2.
  EXPECT_EQ(counter->emitted, 2) << "frame 0, then the current time";
  EXPECT_EQ(Time::Equal(loaded.GetTime(), late), 1);
}

// Escape typed in the progress window while a scene with an emitter runs up
// to a late time, or the quit request, arrives through the window system as
// the user gives it: the run ends early and leaves the document at its time,
// and the key reaches no window.
TEST_F(FileLoadingTest, EscapeTypedOrAQuitDuringTheRunEndsItEarly) {
  Document source;
  source.CreateDefaultCamera();
  source.SetFps(25);
  AddThing(&source, "Counter");
  AddThing(&source, "Emitter", OBJECT_EMITTER);
  Time late;
  source.SetTime(late.SetSeconds(100000), 1, 0, 0, 0);
  // The count a full run would reach: frames 0 to 2500000, both included. The input may arrive
  // after any frame, so the test asks for fewer passes than this and not for an exact number.
  const int64_t frames = 100000 * 25 + 1;
  const std::string path = Save(&source, "late.vlx");
  RecordingWindow window(kDrawnTemplate);
  ASSERT_NE(window.Open(), nullptr);
  // The typed key goes through the window system, so the window must be open and active, with the
  // events of opening it dealt with, before the first round starts.
  window.GetHwnd()->activateWindow();
  Settle();
  for (LateInput end : {LateInput::kEscape, LateInput::kQuit}) {
    SCOPED_TRACE(end == LateInput::kEscape ? "Escape" : "quit");
    // Both rounds share one window, so the log is emptied for the KeyDown count at the end to
    // speak of this round alone.
    window.log.clear();
    Document loaded;
    loaded.CreateDefaultCamera();
    EXPECT_TRUE(EndedByLateInput(window.GetHwnd(), end, [&] {
      EXPECT_EQ(LoadThroughHook(path.c_str(), DocumentHook(), &window, &loaded, 1), 1);
    })) << "nothing that arrived ended the run";
    auto* counter = static_cast<TestThing*>(loaded.FindObject("Counter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_LT(counter->emitted, frames);
    EXPECT_EQ(Time::Equal(loaded.GetTime(), late), 1);
    EXPECT_EQ(window.Count("KeyDown"), 0);
  }
  window.Close();
  Settle();
}

TEST_F(FileLoadingTest, MergingPutsTheNewObjectsAndMaterialsInFront) {
  Document source;
  source.CreateDefaultCamera();
  AddThing(&source, "X");
  AddThing(&source, "Y");
  AddMaterial(&source, "A");
  AddMaterial(&source, "B");
  const std::string path = Save(&source, "merge.vlx");

  Document target;
  target.CreateDefaultCamera();
  AddThing(&target, "Z");
  AddMaterial(&target, "C");
  PromptLog prompts;
  ASSERT_EQ(MergeFile(&target, nullptr, path.c_str(), 1, 1), 1);
  // Objects keep their order because each one is inserted after the one moved before it: X goes to
  // the front, Y behind X, and Z stays last.
  EXPECT_EQ(Names(&target), (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_STREQ(target.GetActiveObject()->GetName(), "X");
  std::vector<std::string> materials;
  for (Material* m = target.GetFirstMaterial(); m; m = m->GetNext()) materials.push_back(m->GetName());
  // Materials are put at the very front one by one, so they end up reversed: A gives A, C and then
  // B gives B, A, C.
  EXPECT_EQ(materials, (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_TRUE(prompts.texts.empty());

  // Objects alone keep no links to the materials left behind.
  Document objectsOnly;
  objectsOnly.CreateDefaultCamera();
  ASSERT_EQ(MergeFile(&objectsOnly, nullptr, path.c_str(), 1, 0), 1);
  EXPECT_EQ(objectsOnly.GetFirstMaterial(), nullptr);
  EXPECT_EQ(Names(&objectsOnly), (std::vector<std::string>{"X", "Y"}));
}

// Each merged object's undo entry names the target's active object; finding it
// once, not once per object, keeps a large import linear. So do its undo and redo.
TEST_F(FileLoadingTest, MergingManyObjectsLooksForTheActiveObjectInWorkGrowingWithThem) {
  struct Work {
    int64_t merge, undo, redo;
  };
  auto measure = [&](int32_t count) {
    Document source;
    source.CreateDefaultCamera();
    for (int32_t i = 0; i < count; ++i) AddThing(&source, ("S" + std::to_string(i)).c_str());
    // Makes S1 the active object of the source, so that finding S0 active at the end shows that
    // the merge goes by the first object moved and not by the activity stored in the file.
    source.SetActiveObject(source.GetFirstObject()->GetNext());
    const std::string path = Save(&source, ("many" + std::to_string(count) + ".vlx").c_str());
    Document target;
    target.CreateDefaultCamera();
    SceneObject* last = nullptr;
    for (int32_t i = 0; i < count; ++i) last = AddThing(&target, ("T" + std::to_string(i)).c_str());
    // The active object is the last of the list, as far from its front as it can be, and it is
    // also the one the undo has to make active again.
    target.SetActiveObject(last);
    const std::vector<std::string> before = Names(&target);
    Work work{};
    // The counter keeps adding up, so each phase is the difference from a fresh start value.
    int64_t start = target.GetActiveWork();
    EXPECT_EQ(MergeFile(&target, nullptr, path.c_str(), 1, 0), 1);
    work.merge = target.GetActiveWork() - start;
    EXPECT_EQ(Names(&target).size(), before.size() + size_t(count));
    start = target.GetActiveWork();
    // A single Undo has to take back all the merged objects, because MergeFile records them inside
    // one undo step.
    target.GetUndoBuffer()->Undo();
    work.undo = target.GetActiveWork() - start;
    EXPECT_EQ(Names(&target), before);
    EXPECT_EQ(target.GetActiveObject(), last);
    start = target.GetActiveWork();
    target.GetUndoBuffer()->Redo();
    work.redo = target.GetActiveWork() - start;
    EXPECT_EQ(Names(&target).size(), before.size() + size_t(count));
    EXPECT_STREQ(target.GetActiveObject()->GetName(), "S0");
    return work;
  };
  const Work small = measure(300);
  const Work large = measure(600);
  // Doubling the objects may double the work, with 64 as room for fixed costs. A search per object
  // would grow fourfold: 300 * 300 is 90000 and 600 * 600 is 360000, far above the limit of
  // 180064.
  EXPECT_LE(large.merge, 2 * small.merge + 64) << small.merge << " -> " << large.merge;
  EXPECT_LE(large.undo, 2 * small.undo + 64) << small.undo << " -> " << large.undo;
  EXPECT_LE(large.redo, 2 * small.redo + 64) << small.redo << " -> " << large.redo;
}

TEST_F(FileLoadingTest, MergingWhatIsNoSceneAnswersZeroSilently) {
  const std::string picture = folder.Path("photo.bmp");
  // The picture hook goes by the first four bytes, so the file is known as a picture whatever its
  // suffix, and MergeFile asks for scene types.
  testing::WriteFileBytes(picture, {'P', 'I', 'C', '!', 1, 2, 3});
  Document target;
  PromptLog prompts;
  EXPECT_EQ(MergeFile(&target, nullptr, picture.c_str(), 1, 1), 0);
  EXPECT_EQ(MergeFile(&target, nullptr, folder.Path("missing.vlx").c_str(), 1, 1), 0);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(target.GetFirstObject(), nullptr);
}

TEST_F(FileLoadingTest, LoadErrorMessages) {
  struct Case {
    FileResult code;
    int32_t answer;
    const char* shown;
  } cases[] = {
      {FILE_RESULT_OK, 0, nullptr},
      {FILE_RESULT_ABORTED, 1, nullptr},
      {FILE_RESULT_CHUNK_SIZE, 1, "Invalid chunk size"},
      {FILE_RESULT_STRUCTURE, 1, "Incorrect file structure"},
      {FILE_RESULT_READ_WHILE_WRITING, 1, "Read access attempted while writing"},
      {FILE_RESULT_COMPRESSION, 1, "This TIFF file is compressed in a way Vorlan cannot read (LZW, Deflate or JPEG)."},
      {FILE_RESULT_TOO_MANY_OBJECTS, 1, "The scene has more objects than this format can hold"},
      {FileResult(-14), 0, nullptr},
  };
  for (const Case& c : cases) {
    // A new log for each case covers both calls below, so a count of one proves that the call with
    // show 0 gave the same answer without a message.
    PromptLog prompts;
    EXPECT_EQ(LoadErrorMessage(nullptr, c.code, 1), c.answer) << c.code;
    EXPECT_EQ(LoadErrorMessage(nullptr, c.code, 0), c.answer) << c.code;
    ASSERT_EQ(prompts.texts.size(), c.shown ? 1u : 0u) << c.code;
    if (c.shown) {
      // Compares just the beginning, so a message may carry more text after the part listed here.
      EXPECT_EQ(prompts.texts[0].substr(0, std::strlen(c.shown)), c.shown);
    }
  }
}

TEST_F(FileLoadingTest, LoadThroughHookRefusals) {
  Document target;
  PromptLog prompts;
  EXPECT_EQ(LoadThroughHook(folder.Path("missing.vlx").c_str(), DocumentHook(), nullptr, &target, 1), 0);
  const std::string path = folder.Path("some.dxf");
  // The file must exist: LoadThroughHook answers 0 for a missing one before it looks at the hook,
  // and the message checked below would not appear.
  testing::WriteFileBytes(path, {'0', '\n'});
  EXPECT_EQ(LoadThroughHook(path.c_str(), nullptr, nullptr, &target, 1), 0);
  EXPECT_TRUE(prompts.texts.empty()) << "missing files and hooks are silent";
  // A scene format without a loader cannot read its files.
  FileTypeHook noLoader;
  noLoader.kind = FILE_KIND_SCENE;
  EXPECT_EQ(LoadThroughHook(path.c_str(), &noLoader, nullptr, &target, 1), 0);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], "Unknown file format!");
  // A path longer than the context holds would name another file.
  const std::string longPath = folder.Path(std::string(300, 'a'));
  EXPECT_EQ(MergeFile(&target, nullptr, longPath.c_str(), 1, 1), 0);
}

TEST_F(FileLoadingTest, CatalogsGoToTheBrowser) {
  const std::string path = folder.Path("shapes.cat");
  testing::WriteFileBytes(path, {1});
  RecordingBrowser browser;
  // The browser lives on this test's stack while the pointer to it is global, so the old one is
  // put back right after the load.
  CatalogBrowser* old = SetCatalogBrowser(&browser);
  EXPECT_EQ(LoadThroughHook(path.c_str(), &catalogHook, nullptr, nullptr, 1), 1);
  SetCatalogBrowser(old);
  // Clearing comes before the hook's Load, and the other three follow once it has succeeded. The
  // folder part keeps its closing slash when the path is split.
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"clear", "location " + folder.Root() + "/ shapes.cat", "sort",
                                                     "event -1002"}));
}

// Open, Import, Export and the preferences hand every format the options of
// the preferences; catalogs have none, and without an application there are none.
TEST_F(FileLoadingTest, LoadsMergesAndSavesCarryTheFilterSettingsOfThePreferences) {
  const std::string path = folder.Path("scene.opt");
  testing::WriteFileBytes(path, {'O', 'P', 'T', '!'});
  // Copies of the noting hook that differ in kind alone, so that LoadByKind takes another branch
  // while the same function records the context.
  FileTypeHook preferencesHook = optionsHook;
  preferencesHook.kind = FILE_KIND_PREFERENCES;
  FileTypeHook catalogNoting = optionsHook;
  catalogNoting.kind = FILE_KIND_CATALOG;
  for (bool withApplication : {true, false}) {
    SCOPED_TRACE(withApplication);
    Application* application = withApplication ? CreateApplication() : nullptr;
    const FilterSettings* expected = application ? &application->preferences.filters : nullptr;
    Document target;
    target.CreateDefaultCamera();
    const struct {
      const char* entry;
      std::function<int32_t()> run;
      bool settings;
    } rows[] = {
        {"open", [&] { return LoadThroughHook(path.c_str(), &optionsHook, nullptr, &target, 1); }, true},
        {"merge", [&] { return MergeFile(&target, nullptr, path.c_str(), 1, 1); }, true},
        {"save", [&] { return SaveThroughHook(path.c_str(), &optionsHook, nullptr, &target, 1); }, true},
        {"preferences", [&] { return LoadThroughHook(path.c_str(), &preferencesHook, nullptr, &target, 1); }, true},
        {"catalog", [&] { return LoadThroughHook(path.c_str(), &catalogNoting, nullptr, nullptr, 1); }, false},
    };
    for (const auto& row : rows) {
      // Cleared for each row, so that neither a count nor a pointer left by the row before can
      // make this one pass.
      handed = HandedSettings{};
      EXPECT_EQ(row.run(), 1) << row.entry;
      EXPECT_EQ(handed.calls, 1) << row.entry;
      EXPECT_EQ(handed.settings, row.settings ? expected : nullptr) << row.entry;
    }
    FreeApplication();
  }
}

TEST_F(FileLoadingTest, SaveAsksBeforeReplacingAFileItWasNotReadFrom) {
  Document document;
  document.CreateDefaultCamera();
  AddThing(&document, "Mine");
  // SaveDocument joins its path from the document's directory and name, so both must be set by
  // hand for a document that was not loaded from a file.
  StrCopyBounded(document.GetDirectory(), folder.Root().c_str(), kDocumentPathLength);
  StrCopyBounded(document.GetName(), "other.vlx", kDocumentPathLength);
  const std::string path = folder.Path("other.vlx");
  const Bytes unrelated = {'k', 'e', 'e', 'p'};
  testing::WriteFileBytes(path, unrelated);
  document.SetSavedUnderName(0);
  {
    PromptLog prompts(ANSWER_NO);
    EXPECT_EQ(SaveDocument(&document, nullptr), 0);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("already exists"), std::string::npos);
    EXPECT_EQ(testing::ReadFileBytes(path), unrelated);
  }
  {
    PromptLog prompts(ANSWER_YES);
    EXPECT_EQ(SaveDocument(&document, nullptr), 1);
    EXPECT_EQ(document.IsSavedUnderName(), 1);
  }
  // The log would answer No to a question, which would make the save return 0; success therefore
  // shows that nothing was asked.
  PromptLog prompts(ANSWER_NO);
  EXPECT_EQ(SaveDocument(&document, nullptr), 1) << "its own file is replaced without asking";
  EXPECT_TRUE(prompts.texts.empty());
  Document back;
  ASSERT_EQ(testing::LoadBytes(testing::ReadFileBytes(path), &back), FILE_RESULT_OK);
  EXPECT_EQ(Names(&back), (std::vector<std::string>{"Mine"}));
}

// Fails with a known error code without touching the file, so whatever changes on disk comes from
// SaveDocument itself.
FileResult FailToSave(FileContext*) { return FILE_RESULT_WRITE; }

TEST_F(FileLoadingTest, WithBackupsOnTheVersionSavedOverStaysBesideTheFile) {
  ASSERT_NE(CreateApplication(), nullptr);
  for (int32_t backup : {0, 1}) {
    SCOPED_TRACE(backup);
    GetApplication()->preferences.backup = backup;
    const std::string name = "scene" + std::to_string(backup) + ".vlx";
    const std::string path = folder.Path(name), bak = path + ".bak";
    Document document;
    document.CreateDefaultCamera();
    SceneObject* thing = AddThing(&document, "First");
    StrCopyBounded(document.GetDirectory(), folder.Root().c_str(), kDocumentPathLength);
    StrCopyBounded(document.GetName(), name.c_str(), kDocumentPathLength);
    // Marks the name as the document's own, so that the repeated saves below replace the file
    // without a question.
    document.SetSavedUnderName(1);
    ASSERT_EQ(SaveDocument(&document, nullptr), 1);
    EXPECT_FALSE(FileExists(bak.c_str())) << "a new file has nothing to keep";

    // With backups on, saving Second moves First into the backup, and saving Third then replaces
    // that with Second.
    thing->SetName("Second");
    ASSERT_EQ(SaveDocument(&document, nullptr), 1);
    thing->SetName("Third");
    ASSERT_EQ(SaveDocument(&document, nullptr), 1);
    Document saved;
    ASSERT_EQ(testing::LoadBytes(testing::ReadFileBytes(path), &saved), FILE_RESULT_OK);
    EXPECT_EQ(Names(&saved), (std::vector<std::string>{"Third"}));
    // FileExists gives 0 or 1, so it can be compared with the preference: no backup when it is
    // off, one when it is on.
    ASSERT_EQ(FileExists(bak.c_str()), backup);
    if (!backup) continue;
    // The older backup gave way to the version just replaced.
    Document kept;
    ASSERT_EQ(testing::LoadBytes(testing::ReadFileBytes(bak), &kept), FILE_RESULT_OK);
    EXPECT_EQ(Names(&kept), (std::vector<std::string>{"Second"}));

    // A save that fails leaves the file and its backup as they were, and no
    // copy behind.
    const Bytes fileBefore = testing::ReadFileBytes(path), bakBefore = testing::ReadFileBytes(bak);
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry);
    auto* hook = static_cast<FileTypeHook*>(entry->pointer);
    // The hook belongs to the registry and is shared with later tests. The check made while the
    // failing function is in place is an EXPECT, which does not leave the test, so the line that
    // restores Save is reached.
    const auto save = hook->Save;
    hook->Save = &FailToSave;
    thing->SetName("Fourth");
    {
      // The failed save shows its message, and this log answers it; the inner scope ends the log
      // before the files are compared.
      PromptLog prompts(ANSWER_OK);
      EXPECT_EQ(SaveDocument(&document, nullptr), 0);
    }
    hook->Save = save;
    EXPECT_EQ(testing::ReadFileBytes(path), fileBefore);
    EXPECT_EQ(testing::ReadFileBytes(bak), bakBefore);
    // The copy set aside before the save carries this name, and it has to be gone again after the
    // failure.
    EXPECT_FALSE(FileExists((bak + ".tmp").c_str()));
  }
  FreeApplication();
}

}  // namespace file_loading_test
}  // namespace
}  // namespace vorlan
