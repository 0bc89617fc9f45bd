#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "filters/scene_formats.h"
#include "objects/camera_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "vrml/vrml2/vrml2_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_load_test {

int32_t fitCount = 0;

class Vrml2LoadTest : public Vrml2Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    fitCount = 0;
    EditorViewState::GetHooks().fit.Set([](EditorViewState*, int32_t what, int32_t) {
      if (what == 1) ++fitCount;
    });
  }
  void TearDown() override { EditorViewState::GetHooks().fit.Set(nullptr); }

  FileResult LoadPath(const std::string& path, DialogWindow* progress = nullptr, Document* into = nullptr) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into ? into : &document;
    context.progress = progress;
    return LoadVrml2(&context);
  }
  FileResult Load(const std::string& body) { return LoadPath(Write(kVrml2Header + body)); }

  Document document;
};

TEST_F(Vrml2LoadTest, RecognizesOnlyTheVersionTwoHeader) {
  struct Case {
    const char* head;
    int32_t expected;
  } cases[] = {
      {"\n\n#VRML V2.0 utf8\n", 1},
      {"\r\n  #VRML Draft #3 V2.0 utf8\n", 1},
      {"#VRML V1.0 ascii\n", 0},
      {"\t#VRML V2.0 utf8\n", 0},
      {"#VRML V2.0", 0},
      {"#X3D V3.0 utf8\n", 0},
  };
  for (const Case& c : cases) {
    const auto* head = reinterpret_cast<const uint8_t*>(c.head);
    EXPECT_EQ(RecognizeVrml2("a.wrl", head, int32_t(std::strlen(c.head)), 0), c.expected) << c.head;
  }
  InstallVrml2Hook();
  EXPECT_EQ(GetSceneFilterHook(HOOK_VRML2)->Load, &LoadVrml2) << "wired to its hook";
  EXPECT_EQ(GetSceneFilterHook(HOOK_VRML2)->Save, &SaveVrml2);
}

TEST_F(Vrml2LoadTest, ResultsOfWholeFiles) {
  struct Case {
    std::string body;
    FileResult expected;
  } cases[] = {
      {"", FILE_RESULT_OK},
      {"NULL\n", FILE_RESULT_OK},
      {"DEF G Group { children USE G }\n", FILE_RESULT_OK},
      {"[ Group { } Transform { } ]\n", FILE_RESULT_OK},
      {"Group { }\nTransform { bogus 1 }\n", FILE_RESULT_READ},
      {"EXTERNPROTO E [ ] \"e.wrl\"\n", FILE_RESULT_READ},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.body), c.expected) << c.body;
  }
  EXPECT_EQ(LoadPath(folder.Path("missing.wrl")), FILE_RESULT_OPEN);
  EXPECT_EQ(LoadPath(Write("", "empty.wrl")), FILE_RESULT_OPEN);
}

int32_t CountObjects(SceneObject* object) {
  int32_t n = 0;
  for (; object; object = object->GetNext()) n += 1 + CountObjects(object->GetDown());
  return n;
}

// The parse and conversion of LoadVrml2, keeping the parser for its counts.
std::unique_ptr<Vrml2Parser> ParseAndConvert(const std::string& path, Document* into) {
  auto parser = std::make_unique<Vrml2Parser>();
  EXPECT_EQ(parser->Open(path.c_str(), into, nullptr, nullptr, 1), 0);
  parser->ParseTopLevel();
  EXPECT_EQ(parser->Status(), VRML2_STATUS_END);
  parser->ConvertAll();
  return parser;
}

// A load whose context brings no settings reads with the preferences' factor,
// as a save without them writes, so a saved file comes back at its size; the
// parser's own factor of 10 stands only where there are no preferences.
TEST_F(Vrml2LoadTest, WithoutSettingsALoadTakesThePreferencesFactorAsTheWriterDoes) {
  const std::string path = Write(std::string(kVrml2Header) + "Transform { translation 1 2 3 }\n");
  ASSERT_EQ(LoadPath(path), FILE_RESULT_OK);
  ASSERT_NE(document.GetFirstObject(), nullptr);
  EXPECT_NEAR(document.GetFirstObject()->GetPosition().x, 30.0f, 1e-3f) << "no preferences";

  ASSERT_NE(CreateApplication(), nullptr);
  GetApplication()->preferences.filters.vrml2.factor = 4.0f;
  Document read;
  ASSERT_EQ(LoadPath(path, nullptr, &read), FILE_RESULT_OK);
  ASSERT_NE(read.GetFirstObject(), nullptr);
  EXPECT_NEAR(read.GetFirstObject()->GetPosition().x, 12.0f, 1e-3f);

  FileContext save;
  const std::string saved = folder.Path("saved.wrl");
  StrCopyBounded(save.path, saved.c_str(), kFileContextPathLength);
  save.document = &read;
  ASSERT_EQ(SaveVrml2(&save), FILE_RESULT_OK);
  Document back;
  ASSERT_EQ(LoadPath(saved, nullptr, &back), FILE_RESULT_OK);
  ASSERT_NE(back.GetFirstObject(), nullptr);
  EXPECT_NEAR(back.GetFirstObject()->GetPosition().x, 12.0f, 1e-3f) << "read back at its size";
  FreeApplication();
}

TEST_F(Vrml2LoadTest, ObjectsMadeThroughUseAreBounded) {
  // 30 levels, each USE-ing the level below twice: 2^30 groups unbounded.
  std::string text = std::string(kVrml2Header) + "DEF A0 Group { }\n";
  for (int32_t k = 1; k <= 30; ++k)
    text += "DEF A" + std::to_string(k) + " Group { children [ USE A" + std::to_string(k - 1) + " USE A" +
            std::to_string(k - 1) + " ] }\n";
  EXPECT_LT(text.size(), 2000u);
  const std::string path = Write(text, "uses.wrl");
  {
    Document into;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(path, &into);
    EXPECT_TRUE(parser->Bounds().conversionStopped);
    EXPECT_EQ(parser->Bounds().sharedObjects, kVrml2MaxSharedObjects + 1);
    EXPECT_LE(CountObjects(into.GetFirstObject()), kVrml2MaxSharedObjects + 31);
  }
  EXPECT_EQ(LoadPath(path), FILE_RESULT_MEMORY);
  // Below the bound every USE makes its copy and the load succeeds.
  text = std::string(kVrml2Header) + "DEF A0 Shape { geometry Box { } }\n";
  for (int32_t k = 1; k <= 10; ++k)
    text += "DEF A" + std::to_string(k) + " Group { children [ USE A" + std::to_string(k - 1) + " USE A" +
            std::to_string(k - 1) + " ] }\n";
  Document small;
  EXPECT_EQ(LoadPath(Write(text, "few.wrl"), nullptr, &small), FILE_RESULT_OK);
  // Level k is made 2^(11 - k) - 1 times: 2,047 boxes and 2,036 groups.
  EXPECT_EQ(CountObjects(small.GetFirstObject()), 2047 + 2036);
}

// A file named by many Inlines is read once and its nodes shared as by USE,
// so the bound on what sharing makes stops a tree that multiplies.
TEST_F(Vrml2LoadTest, InlineFilesAreReadOnceAndBoundedInObjects) {
  // Six levels, each inlining the next eight times: 8^6 reads and boxes unbounded.
  for (int32_t level = 0; level < 6; ++level) {
    std::string text = std::string(kVrml2Header);
    for (int32_t i = 0; i < 8; ++i) text += "Inline { url \"l" + std::to_string(level + 1) + ".wrl\" }\n";
    Write(text, ("l" + std::to_string(level) + ".wrl").c_str());
  }
  Write(std::string(kVrml2Header) + "Shape { geometry Box { } }\n", "l6.wrl");
  {
    Document into;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(folder.Path("l0.wrl"), &into);
    EXPECT_EQ(parser->Bounds().inlineReads, 6);
    EXPECT_FALSE(parser->Bounds().inlinesStopped);
    EXPECT_TRUE(parser->Bounds().conversionStopped);
    EXPECT_EQ(parser->Bounds().sharedObjects, kVrml2MaxSharedObjects + 1);
  }
  EXPECT_EQ(LoadPath(folder.Path("l0.wrl")), FILE_RESULT_MEMORY);
  // Two levels of eight read whole: every Inline its own group, every box its
  // own object.
  Document small;
  EXPECT_EQ(LoadPath(folder.Path("l4.wrl"), nullptr, &small), FILE_RESULT_OK);
  EXPECT_EQ(CountObjects(small.GetFirstObject()), 8 + 64 + 64);
  // A thousand Inlines of one file read it once.
  std::string many = std::string(kVrml2Header);
  for (int32_t i = 0; i < 1000; ++i) many += "Inline { url \"l6.wrl\" }\n";
  Document wide;
  std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(Write(many, "many.wrl"), &wide);
  EXPECT_EQ(parser->Bounds().inlineReads, 1);
  EXPECT_EQ(CountObjects(wide.GetFirstObject()), 2000);
}

// Files inlined through different chains of files: each chain makes its own
// objects, but a file whose read does not depend on the files above it is
// read once, however many chains reach it.
TEST_F(Vrml2LoadTest, AFileReachedThroughManyChainsIsReadOnce) {
  Write(std::string(kVrml2Header) + "Shape { geometry Box { } }\nShape { geometry Sphere { } }\n", "part.wrl");
  struct Reads {
    int32_t reads, objects;
  };
  // N files of one Inline each, all naming part.wrl.
  auto lines = [&](int32_t n) {
    std::string world = kVrml2Header;
    for (int32_t i = 0; i < n; ++i) {
      const std::string name = "line" + std::to_string(i) + ".wrl";
      Write(std::string(kVrml2Header) + "Inline { url \"part.wrl\" }\n", name.c_str());
      world += "Inline { url \"" + name + "\" }\n";
    }
    Document into;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(Write(world, "lines.wrl"), &into);
    return Reads{parser->Bounds().inlineReads, CountObjects(into.GetFirstObject())};
  };
  // N floors, each inlining the same N rooms, each inlining part.wrl.
  auto floors = [&](int32_t n) {
    std::string world = kVrml2Header, floor = kVrml2Header;
    for (int32_t i = 0; i < n; ++i) {
      const std::string room = "room" + std::to_string(i) + ".wrl";
      Write(std::string(kVrml2Header) + "Inline { url \"part.wrl\" }\n", room.c_str());
      floor += "Inline { url \"" + room + "\" }\n";
    }
    for (int32_t i = 0; i < n; ++i) {
      const std::string name = "floor" + std::to_string(i) + ".wrl";
      Write(floor, name.c_str());
      world += "Inline { url \"" + name + "\" }\n";
    }
    Document into;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(Write(world, "floors.wrl"), &into);
    return Reads{parser->Bounds().inlineReads, CountObjects(into.GetFirstObject())};
  };
  for (const int32_t n : {40, 80}) {
    const Reads read = lines(n);
    EXPECT_EQ(read.reads, n + 1) << n;
    // Per line its Inline's group, the part's Inline group and two shapes.
    EXPECT_EQ(read.objects, 4 * n) << n;
  }
  for (const int32_t n : {5, 10}) {
    const Reads read = floors(n);
    EXPECT_EQ(read.reads, 2 * n + 1) << n;
    EXPECT_EQ(read.objects, n + n * n * 4) << n;
  }
}

// N one-line files each inline a hub that inlines them all back: every chain
// through a different one of them leaves out another of the hub's Inlines.
// Each file is still read once, its bytes counted once, so a few hundred KB of
// files never hold gigabytes of nodes; each chain makes its own objects.
TEST_F(Vrml2LoadTest, FilesInliningEachOtherBackAreReadOnce) {
  struct Work {
    int32_t reads;
    int64_t bytes, fileBytes;
    int32_t objects;
  };
  auto load = [&](int32_t n) {
    const std::string prefix = "back" + std::to_string(n) + "_";
    std::string world = kVrml2Header, hub = std::string(kVrml2Header) + "Shape { geometry Box { } }\n";
    int64_t fileBytes = 0;
    for (int32_t i = 0; i < n; ++i) {
      const std::string name = prefix + std::to_string(i) + ".wrl";
      const std::string back = std::string(kVrml2Header) + "Inline { url \"hub" + std::to_string(n) + ".wrl\" }\n";
      Write(back, name.c_str());
      fileBytes += int64_t(back.size());
      world += "Inline { url \"" + name + "\" }\n";
      hub += "Inline { url \"" + name + "\" }\n";
    }
    Write(hub, ("hub" + std::to_string(n) + ".wrl").c_str());
    fileBytes += int64_t(hub.size());
    Document into;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(Write(world, ("world" + std::to_string(n) + ".wrl").c_str()), &into);
    EXPECT_FALSE(parser->Bounds().Reached()) << n;
    return Work{parser->Bounds().inlineReads, parser->Bounds().inlineBytes, fileBytes,
                CountObjects(into.GetFirstObject())};
  };
  const Work small = load(20), large = load(40);
  for (const auto& [n, work] : {std::pair{20, small}, {40, large}}) {
    EXPECT_EQ(work.reads, n + 1) << n;
    EXPECT_LE(work.bytes, work.fileBytes) << n;
    // Per file inlined from the world: its group, the hub's with the box,
    // the hub's Inline of that file (left out: an empty group) and every
    // other file's group holding the hub's (left out).
    EXPECT_EQ(work.objects, n * (4 + 2 * (n - 1))) << n;
  }
  EXPECT_LE(large.bytes, 2 * small.bytes + 64) << small.bytes << " " << large.bytes;
}

namespace shared_inlines {

// A file inlining others in order ("a|b": one Inline of two urls); it holds
// a box when it inlines nothing.
struct File {
  std::string name;
  std::vector<std::string> inlines;
};
using Graph = std::vector<File>;

const File& Named(const Graph& graph, const std::string& name) {
  for (const File& file : graph) {
    if (file.name == name) return file;
  }
  static const File none;
  return none;
}

std::string Text(const File& file, const std::vector<std::string>& urls) {
  std::string text = std::string(kVrml2Header) + "DEF " + file.name + " Transform { children [\n";
  for (const std::string& url : urls) {
    std::string list;
    for (size_t at = 0; at <= url.size();) {
      const size_t bar = std::min(url.find('|', at), url.size());
      list += " \"" + url.substr(at, bar - at) + ".wrl\"";
      at = bar + 1;
    }
    text += "Inline { url [" + list + " ] }\n";
  }
  if (urls.empty()) text += "Shape { geometry Box { } }\n";
  return text + "] }\n";
}

// Every name (and point count) of the tree, nested in brackets.
std::string Dump(SceneObject* object) {
  std::string out;
  for (; object; object = object->GetNext()) {
    out += std::string(object->GetName()) + ":" + std::to_string(object->GetPointCount());
    if (object->GetDown()) out += "[" + Dump(object->GetDown()) + "]";
    out += " ";
  }
  return out;
}

}  // namespace shared_inlines

// What files inlined through many chains make equals what a copy of each file
// for each chain makes (a file inlining one of the chain above it reads nothing
// there, and nothing nests deeper than 16 files), including where files inline
// each other and where a file read at one depth is reached again at another;
// every file is read once.
TEST_F(Vrml2LoadTest, SharedInlineFilesMakeWhatSeparateCopiesMake) {
  using shared_inlines::File;
  using shared_inlines::Graph;
  auto deep = [](const std::vector<std::string>& top) {
    Graph graph{{"top", top}, {"x", {"y"}}, {"y", {"z"}}, {"z", {}}};
    for (int32_t i = 0; i < 14; ++i)
      graph.push_back({"a" + std::to_string(i), {i < 13 ? "a" + std::to_string(i + 1) : "x"}});
    return graph;
  };
  struct Case {
    const char* what;
    Graph graph;
    int32_t reads;
  } cases[] = {
      {"diamond", {{"top", {"a", "b"}}, {"a", {"c"}}, {"b", {"c", "a"}}, {"c", {"d"}}, {"d", {}}}, 4},
      {"two inlining each other", {{"top", {"f", "g"}}, {"f", {"g"}}, {"g", {"f"}}}, 2},
      {"both inlining the top", {{"top", {"l1", "l2"}}, {"l1", {"b"}}, {"l2", {"b"}}, {"b", {"top", "c"}}, {"c", {}}}, 4},
      {"a file inlining itself", {{"top", {"s", "t"}}, {"t", {"s"}}, {"s", {"s", "c"}}, {"c", {}}}, 3},
      {"shallow, then too deep", deep({"x", "a0"}), 17},
      {"too deep, then shallow", deep({"a0", "x"}), 17},
      // Read under top and g, "f|c" takes f; converted under top and f, c.
      {"a url passed over, taken by another chain", {{"top", {"g", "f"}}, {"f", {"g"}}, {"g", {"f|c"}}, {"c", {}}}, 3},
  };
  for (const Case& c : cases) {
    for (const File& file : c.graph) Write(shared_inlines::Text(file, file.inlines), (file.name + ".wrl").c_str());
    // The copies: the tree of chains, a file of its own at each place.
    int32_t copies = 0;
    std::vector<std::string> chain;
    std::function<std::string(const std::string&)> copy = [&](const std::string& name) {
      if (std::find(chain.begin(), chain.end(), name) != chain.end() || chain.size() > 17) return std::string("none");
      chain.push_back(name);
      const File& file = shared_inlines::Named(c.graph, name);
      std::vector<std::string> urls;
      for (const std::string& inlined : file.inlines) {
        // The first url outside the chain.
        std::string taken = inlined.substr(0, inlined.find('|'));
        for (size_t at = 0; at <= inlined.size();) {
          const size_t bar = std::min(inlined.find('|', at), inlined.size());
          taken = inlined.substr(at, bar - at);
          if (std::find(chain.begin(), chain.end(), taken) == chain.end()) break;
          at = bar + 1;
        }
        urls.push_back(copy(taken));
      }
      chain.pop_back();
      const std::string own = "copy" + std::to_string(copies++);
      Write(shared_inlines::Text(file, urls), (own + ".wrl").c_str());
      return own;
    };
    const std::string top = copy("top");
    Document shared, separate;
    std::unique_ptr<Vrml2Parser> parser = ParseAndConvert(folder.Path("top.wrl"), &shared);
    ParseAndConvert(folder.Path(top + ".wrl"), &separate);
    EXPECT_EQ(shared_inlines::Dump(shared.GetFirstObject()), shared_inlines::Dump(separate.GetFirstObject())) << c.what;
    EXPECT_EQ(parser->Bounds().inlineReads, c.reads) << c.what;
  }
}

TEST_F(Vrml2LoadTest, AFailedLoadLeavesTheDocumentButActivatesAndFits) {
  AddThing(&document, "a");
  AddThing(&document, "b");
  SceneObject* first = document.GetFirstObject();
  SceneObject* second = first->GetNext();
  document.SetActiveObject(second);
  fitCount = 0;
  EXPECT_EQ(Load("Group { }\nTransform { children [ Group { } ] what }\n"), FILE_RESULT_READ);
  EXPECT_EQ(document.GetFirstObject(), first);
  EXPECT_EQ(first->GetNext(), second);
  EXPECT_EQ(second->GetNext(), nullptr);
  EXPECT_EQ(document.GetActiveObject(), first);
  EXPECT_EQ(fitCount, 1);
}

TEST_F(Vrml2LoadTest, InlinePicturesAreSavedBesideTheFileWithoutOverwriting) {
  InitPictureFormats();
  DialogWindow progress;
  PromptRecorder prompts;  // answers Yes (OK counts as no "No"): automatic names follow
  SetPromptAnswerer([](const PromptRequest& r, void*) {
    return int32_t(std::strstr(r.text, "own file names") ? ANSWER_NO : ANSWER_YES);
  }, nullptr);
  const std::string taken = folder.Path("tex0001.tif");
  std::ofstream(taken) << "keep";
  auto parser = Parse("PixelTexture { image 2 1 3 16711680 65280 }\nPixelTexture { image 1 1 1 0x80 }\n",
                      &progress);
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  EXPECT_EQ(vorlan::ReadFileText(taken), "keep");
  auto* texture = static_cast<Vrml2PixelTexture*>(TopNode(parser.get(), 0));
  EXPECT_STREQ(texture->image.name, "tex0002.tif");
  EXPECT_STREQ(ResolveString(texture->name, parser.get()), "tex0002.tif");
  EXPECT_STREQ(static_cast<Vrml2PixelTexture*>(TopNode(parser.get(), 1))->image.name, "tex0003.tif");
  if (!HaveTool("tifftopnm")) GTEST_SKIP() << "tifftopnm is missing";
  const std::string ppm = folder.Path("out.ppm");
  ASSERT_EQ(RunTool("tifftopnm " + folder.Path("tex0002.tif") + " > " + ppm + " 2>/dev/null"), 0);
  Ppm picture = ReadPpm(ppm);
  ASSERT_EQ(picture.width, 2);
  ASSERT_EQ(picture.height, 1);
  EXPECT_EQ(picture.At(0, 0)[0], 255);
  EXPECT_EQ(picture.At(0, 0)[1], 0);
  EXPECT_EQ(picture.At(1, 0)[0], 0);
  EXPECT_EQ(picture.At(1, 0)[1], 255);
}

TEST_F(Vrml2LoadTest, PicturesAreDroppedWithoutAProgressWindowOrWhenRefused) {
  EXPECT_STREQ(static_cast<Vrml2PixelTexture*>(TopNode(Parse("PixelTexture { image 1 1 1 7 }\n").get(), 0))
                   ->image.name,
               "");
  DialogWindow progress;
  PromptRecorder prompts;
  SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_NO); }, nullptr);
  auto parser = Parse("PixelTexture { image 1 1 1 7 } PixelTexture { image 1 1 1 7 }\n", &progress);
  EXPECT_STREQ(static_cast<Vrml2PixelTexture*>(TopNode(parser.get(), 1))->image.name, "");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("tex0001.tif")));
}

TEST_F(Vrml2LoadTest, MergeReadsWrlFilesThroughTheHook) {
  InstallVrml2Hook();
  ASSERT_EQ(RegisterCameraType(), 1);  // the merge's document gets a default camera
  PromptLog prompts;
  EXPECT_EQ(MergeFile(&document, nullptr, Write(std::string(kVrml2Header) + "Group { }\n").c_str(), 1, 1), 1);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(MergeFile(&document, nullptr, Write(std::string(kVrml2Header) + "Group { x }\n").c_str(), 1, 1), 0);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], "Unable to read file...");
}

// The public samples: counts of our graph, and the outside reader's where it
// is installed.
struct Sample {
  const char* name;
  int32_t defs, routes;
};

TEST_F(Vrml2LoadTest, PublicSamplesParseWhole) {
  for (Sample s : {Sample{"Wuson.wrl", 7, 0}, Sample{"MotionCaptureROM.WRL", 149, 140}}) {
    const std::string path = std::string(kSampleFolder) + s.name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "assimp-testmodels is missing";
    Vrml2Parser parser;
    ASSERT_EQ(parser.Open(path.c_str(), nullptr, nullptr, nullptr, 1), 0);
    parser.ParseTopLevel();
    EXPECT_EQ(parser.Status(), VRML2_STATUS_END) << s.name;
    EXPECT_EQ(parser.DefCount(), s.defs) << s.name;
    EXPECT_EQ(parser.Routes()->nodes.count, s.routes) << s.name;
    EXPECT_EQ(LoadPath(path), FILE_RESULT_OK) << s.name;
  }
}

TEST_F(Vrml2LoadTest, TruncatedSampleEndsCleanly) {
  const std::string path = std::string(kSampleFolder) + "Wuson.wrl";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "assimp-testmodels is missing";
  const std::string whole = vorlan::ReadFileText(path);
  // Every byte of the head and the tail, a spread in between.
  for (size_t cut = 1; cut < whole.size(); cut += cut < 200 || cut + 200 > whole.size() ? 1 : 4001) {
    const FileResult result = LoadPath(Write(whole.substr(0, cut), "cut.wrl"));
    ASSERT_TRUE(result == FILE_RESULT_OK || result == FILE_RESULT_READ) << cut;
  }
}

TEST_F(Vrml2LoadTest, ExternProtoSamplesFail) {
  for (const char* name : {"manta.wrl", "manta2.wrl.gz", "dune.wrl.gz"}) {
    const std::string packed = std::string("/usr/share/doc/whitedune/examples/") + name;
    if (!std::filesystem::exists(packed)) GTEST_SKIP() << "whitedune is missing";
    std::string path = packed;
    if (std::strstr(name, ".gz")) {
      path = folder.Path("unpacked.wrl");
      ASSERT_EQ(RunTool("gzip -dc " + packed + " > " + path), 0);
    }
    AddThing(&document, name);
    fitCount = 0;
    EXPECT_EQ(LoadPath(path), FILE_RESULT_READ) << name;
    EXPECT_EQ(document.GetActiveObject(), document.GetFirstObject());
    EXPECT_EQ(fitCount, 1);
  }
}

}  // namespace vrml2_load_test
}  // namespace
}  // namespace vorlan::testing
