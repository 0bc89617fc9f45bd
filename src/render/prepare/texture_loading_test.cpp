#include "render/prepare/texture_loading.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "materials/resource_cache.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "materials/texture_file_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_registry.h"
#include "render/convert/conversion_stages.h"
#include "render/convert/convert_test_support.h"
#include "render/output/output_stages.h"
#include "render/output/output_test_support.h"
#include "render/render_info_answerer.h"
#include "render/render_job.h"
#include "render/render_params.h"
#include "render/render_progress.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"
#include "scene/builtin_types.h"
#include "scene/frame_time.h"
#include "scene/material.h"
#include "scene/missing_texture_list.h"
#include "scene/settings/texture_search_paths.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace texture_loading_test {

// Reports `missing` texture names on loading and answers `answer`.
class LoadingMaterial : public RenderMaterial {
 public:
  LoadingMaterial(std::string name, int32_t missing, int32_t answer = 0)
      : name_(std::move(name)), missing_(missing), answer_(answer) {}
  int32_t InitTextures(const char*, FrameTime* time, MissingTextureList* errors) override {
    ++loads;
    seenFps = time->fps;
    for (int32_t i = 0; i < missing_; ++i) errors->Add((name_ + std::to_string(i) + ".jpg").c_str(), name_.c_str());
    return answer_;
  }
  int32_t loads = 0;
  int32_t seenFps = 0;

 private:
  std::string name_;
  int32_t missing_;
  int32_t answer_;
};

class TextureLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { InitThreads(); }

  // Links the materials in order and marks them used.
  RenderMaterial* Chain(std::vector<LoadingMaterial*> materials) {
    for (size_t i = 0; i < materials.size(); ++i) {
      materials[i]->usedInRender = 1;
      if (i > 0) materials[i]->InsertAfter(materials[i - 1]);
    }
    return materials.front();
  }

  int32_t Load(RenderMaterial* first, DialogWindow* window, int32_t breakAfter = -1) {
    int32_t tests = 0;
    return LoadUsedTextures(first, "", &time, &missing, params, window, nullptr,
                            [&] { return int32_t(breakAfter >= 0 && tests++ >= breakAfter); });
  }

  FrameTime time;
  MissingTextureList missing;
  RenderParams params;
  testing::RecordingWindow window;
  QObject context;
};

TEST_F(TextureLoadingTest, OutOfMemoryStopsTheLoadingWithOne) {
  LoadingMaterial a("a", 0), failing("b", 0, kTexturesOutOfMemory), c("c", 0), unused("d", 0);
  RenderMaterial* first = Chain({&a, &failing, &c, &unused});
  unused.usedInRender = 0;
  time.fps = 25;
  EXPECT_EQ(Load(first, nullptr), 1);
  EXPECT_EQ(a.loads + failing.loads + c.loads, 2);
  EXPECT_EQ(a.seenFps, 25);

  // A stop ends the loop, and what was loaded answers 0.
  failing.usedInRender = 0;
  EXPECT_EQ(Load(first, nullptr, 1), 0);
  EXPECT_EQ(a.loads, 2);
  EXPECT_EQ(c.loads, 0);
  EXPECT_EQ(unused.loads, 0);
}

TEST_F(TextureLoadingTest, NewMissingTexturesAskOnceOrCancelAsTheSettingsSay) {
  struct Case {
    int32_t ask, cancelOnError, earlier;
    bool window;
    int32_t result;
  } cases[] = {
      {0, 0, 0, true, 0},   // nobody to ask, nothing to cancel for
      {1, 0, 0, false, 0},  // no window to ask over
      {0, 1, 0, false, 2},  // "Cancel If Texture Error" without a dialog
      {0, 1, 3, true, 2},
      {1, 0, 3, true, 0},   // a later render of the job does not ask again
  };
  for (const Case& c : cases) {
    params.askUser = c.ask;
    params.cancelOnTextureError = c.cancelOnError;
    EXPECT_EQ(WeighMissingTextures(3, c.earlier, params, c.window ? &window : nullptr, nullptr), c.result)
        << c.ask << c.cancelOnError << c.earlier << c.window;
  }
  EXPECT_EQ(WeighMissingTextures(0, 0, params, nullptr, nullptr), 0);
}

TEST_F(TextureLoadingTest, TheDialogShowsTheNewTexturesAndCancelStops) {
  LoadingMaterial a("a", 3);
  RenderMaterial* first = Chain({&a});
  params.askUser = 1;
  testing::RenderInfoAnswerer cancel;
  cancel.button = 2;
  cancel.ArmOn(&context);
  EXPECT_EQ(Load(first, &window), 2);
  ASSERT_TRUE(cancel.answered);
  EXPECT_EQ(cancel.lines[0], "a2.jpg (a)");

  // The same three are held already: nothing new, nothing asked.
  EXPECT_EQ(Load(first, &window), 0);

  missing.Clear();
  testing::RenderInfoAnswerer ok;
  ok.ArmOn(&context);
  EXPECT_EQ(Load(first, &window), 0);
  EXPECT_TRUE(ok.answered);

  // With earlier entries only "Cancel If Texture Error" asks again.
  LoadingMaterial b("b", 2);
  b.usedInRender = 1;
  EXPECT_EQ(Load(&b, &window), 0);
  params.cancelOnTextureError = 1;
  LoadingMaterial c("c", 1);
  c.usedInRender = 1;
  testing::RenderInfoAnswerer again;
  again.button = 2;
  again.ArmOn(&context);
  EXPECT_EQ(Load(&c, &window), 2);
  EXPECT_TRUE(again.answered);
}

// Two materials naming two reference files of one built-in shader (a saved
// project's copy beside the original, or a renamed copy) both render. A file
// whose shader cannot start is a missing texture, not a shortage of memory,
// and a later render binds it once the cause is gone.
TEST_F(TextureLoadingTest, TwoReferenceFilesOfOneBuiltinShaderBothRender) {
  static const int32_t registered = [] {
    RegisterStandardMaterialType();
    return RegisterShaderMaterialType();
  }();
  ASSERT_EQ(registered, 1);
  test::TempFolder folder("shader-files");
  ASSERT_TRUE(folder.Made());
  for (const char* name : {"checks.shd", "checks copy.shd"}) std::ofstream(folder.Path(name)) << "SHADER2D 5800";
  for (const char* name : {"wood.shd", "wood2.shd"}) std::ofstream(folder.Path(name)) << "SHADER3D 8801";
  StandardMaterial floor, wall;
  ShaderMaterial table, chair;
  floor.used[CHANNEL_COLOR] = wall.used[CHANNEL_COLOR] = 1;
  StrCopyBounded(floor.color.tex, "checks.shd", kTextureNameLength);
  StrCopyBounded(wall.color.tex, "checks copy.shd", kTextureNameLength);
  StrCopyBounded(table.shaderFile, "wood.shd", ShaderMaterial::kFileNameLength);
  StrCopyBounded(chair.shaderFile, "wood2.shd", ShaderMaterial::kFileNameLength);
  RenderMaterial* chain[] = {&floor, &wall, &table, &chair};
  for (size_t i = 0; i < std::size(chain); ++i) {
    chain[i]->usedInRender = 1;
    if (i > 0) chain[i]->InsertAfter(chain[i - 1]);
  }
  const std::string document = folder.Path("scene.vlx");
  auto render = [&] {
    for (RenderMaterial* m : chain) m->FreeTextures();
    missing.Clear();
    return LoadUsedTextures(&floor, document.c_str(), &time, &missing, params, nullptr, nullptr, [] { return 0; });
  };

  ASSERT_EQ(render(), 0);
  EXPECT_EQ(missing.Count(), 0);
  ASSERT_NE(floor.color.resource, nullptr);
  EXPECT_EQ(wall.color.resource, floor.color.resource);
  ASSERT_NE(table.resource, nullptr);
  EXPECT_EQ(chair.resource, table.resource);

  // The channel shader's id held by something else: those two channels are
  // missing textures and the render goes on.
  for (RenderMaterial* m : chain) m->FreeTextures();
  PurgeResourceCache();
  int32_t other = 0;
  ASSERT_EQ(TypeRegistry::Register(5800, TYPE_CHANNELSHADER, 0, &other), 1);
  EXPECT_EQ(render(), 0);
  EXPECT_EQ(missing.Count(), 2);
  EXPECT_EQ(floor.color.resource, nullptr);
  EXPECT_EQ(wall.color.resource, nullptr);
  EXPECT_NE(chair.resource, nullptr);
  TypeRegistry::Remove(5800);
  // Nothing of the failure is kept: the next render binds both.
  EXPECT_EQ(render(), 0);
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_NE(floor.color.resource, nullptr);
  EXPECT_EQ(wall.color.resource, floor.color.resource);
  for (RenderMaterial* m : chain) m->FreeTextures();
  for (RenderMaterial* m : chain) ListNode::Remove(m);
  PurgeResourceCache();
}

// Frames of a movie whose materials name pictures as documents do: a bare name
// kept in the tex folder, a Windows path from another machine, a folder kept
// relative to the document, a name found on a search path and one found
// nowhere. The first frame's preparation lists each folder at most once, later
// frames and renders none while the folders stay as they are; a picture added
// where the search looks first is what the next render shows.
ListingCounter* frameListings = nullptr;
std::vector<std::map<std::string, int32_t>> listingsByFrame;
// The job's missing textures after its last frame (its list is cleared at the end).
int32_t missingTextures = 0;

int32_t CountedPicture(const char* folder, RenderParams* params, DialogWindow* window, Bitmap* port,
                       RenderProgress* progress, RenderFrame* frame, Thread* breakThread) {
  const int32_t result = RenderPicture(folder, params, window, port, progress, frame, breakThread);
  listingsByFrame.push_back(frameListings->Take());
  missingTextures = frame->missingTextures ? frame->missingTextures->Count() : -1;
  return result;
}

void Pump() { QCoreApplication::processEvents(); }

class TextureSearchFramesTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    // The job renders a copy of the document, materials and all.
    static const int32_t registered = RegisterStandardMaterialType();
    ASSERT_EQ(registered, 1);
    RegisterConversionStages();
    RegisterPictureStage();
    RegisterOutputStages();
    GetRenderStages().renderPicture.Set(&CountedPicture);
    InitEventList();
    InitPictureFormats();
    InstallIlluminationServices();
    FreeResourceCache();
    oldPump_ = SetWaitPumpHook(&Pump);
    frameListings = &listings;
    listingsByFrame.clear();
    ASSERT_TRUE(root.Made());
    ASSERT_EQ(port.Init(32, 24, 24), 1);
    StrCopyBounded(document.GetDirectory(), (root.Path("doc") + "/").c_str(), kDocumentPathLength);
    StrCopyBounded(document.GetName(), "scene.vlx", kDocumentPathLength);
    SetTextureSearchPath(0, root.Path("lib").c_str());
  }
  void TearDown() override {
    SetTextureSearchPath(0, "");
    SetWaitPumpHook(oldPump_);
    FreeResourceCache();
    ConvertFixture::TearDown();
  }

  void SavePicture(const std::string& name, int32_t r, int32_t g, int32_t b) {
    std::filesystem::create_directories(std::filesystem::path(root.Path(name)).parent_path());
    Bitmap picture;
    ASSERT_EQ(picture.Init(4, 4, 24), 1);
    picture.Clear(r, g, b);
    ASSERT_EQ(picture.Save(root.Path(name).c_str(), 24, 0, FORMAT_BMP), 1);
  }
  // A sphere whose material's colour is the picture of that name; the first
  // fills the view, the others stand aside.
  void AddTexturedSphere(const char* texture) {
    auto* material = new (BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>()) StandardMaterial();
    ASSERT_NE(material, nullptr);
    material->used[CHANNEL_COLOR] = 1;
    material->color.col_s = 0.0f;
    StrCopyBounded(material->color.tex, texture, kTextureNameLength);
    document.InsertMaterial(material, nullptr, 0);
    const bool first = !document.GetFirstObject();
    SceneObject* sphere = AddSphere(first ? 50.0f : 1.0f);
    if (!first) sphere->SetPosition(2000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(sphere->SetTextureMaterial(material));
  }
  // Frames 0 to last through the render job: the job's result. With a window
  // the user may be asked there.
  int32_t RenderFrames(const std::string& sub, int32_t last, DialogWindow* window = nullptr) {
    RenderRequest r;
    r.document = &document;
    r.port = &port;
    r.outputWindow = window;
    r.askUser = window ? 1 : 0;
    r.settings.width = 32;
    r.settings.height = 24;
    r.settings.frameRate = 25;
    r.settings.frameRange = 0;
    r.settings.protocolFile = 0;
    r.settings.cancelIfTextureError = 0;
    r.settings.from.Set(0, 25);
    r.settings.to.Set(last, 25);
    std::filesystem::create_directories(root.Path(sub));
    StrCopyBounded(r.settings.picturePath, root.Path(sub + "/shot.tif").c_str(), int32_t(sizeof r.settings.picturePath));
    listingsByFrame.clear();
    listings.Take();
    RenderJob job;
    if (job.Prepare(r) != 1) return -1;
    missingTextures = -1;
    job.Start(false, 0);
    return job.logRecord.result;
  }
  void RenderMovie(const std::string& sub) { ASSERT_EQ(RenderFrames(sub, 2), RENDER_FINISHED); }
  // Red minus blue in the middle of the port.
  int32_t RedOverBlue() {
    int16_t r, g, b;
    port.GetRgb(16, 12, &r, &g, &b);
    return r - b;
  }

  test::TempFolder root{"texture-frames"};
  testing::StagesScope stages;
  testing::ProgramDirScope programDir;
  testing::Answers answers;
  ListingCounter listings;
  Bitmap port;
  WaitPumpHook oldPump_ = nullptr;
};

TEST_F(TextureSearchFramesTest, LaterFramesListNoFolderUntilOneChanges) {
  SavePicture("doc/tex/wood.bmp", 0, 0, 255);
  SavePicture("doc/maps/stone.bmp", 0, 255, 0);
  SavePicture("lib/deep/paint.bmp", 255, 255, 0);
  for (int32_t i = 0; i < 300; ++i) std::ofstream(root.Path("doc/other" + std::to_string(i) + ".txt")) << i;
  for (const char* name : {"wood.bmp", "C:\\Textures\\d017\\WOOD.BMP", "maps/stone.bmp", "PAINT.bmp", "missing.bmp"})
    AddTexturedSphere(name);
  SettleFolders(root.Root());
  SettleFolders(programDir.path);

  RenderMovie("first");
  ASSERT_EQ(listingsByFrame.size(), 3u);
  for (const char* folder : {"doc", "doc/tex", "lib", "lib/deep"})
    EXPECT_EQ(listingsByFrame[0].count(root.Path(folder)), 1u) << folder;
  for (const auto& [folder, count] : listingsByFrame[0]) EXPECT_EQ(count, 1) << folder;
  EXPECT_TRUE(listingsByFrame[1].empty()) << listingsByFrame[1].begin()->first;
  EXPECT_TRUE(listingsByFrame[2].empty());
  EXPECT_EQ(missingTextures, 1);
  EXPECT_LT(RedOverBlue(), 0) << "the tex folder's blue wood";

  RenderMovie("again");
  ASSERT_EQ(listingsByFrame.size(), 3u);
  for (const auto& frame : listingsByFrame) EXPECT_TRUE(frame.empty()) << frame.begin()->first;

  // A wood beside the document comes before the tex folder's; the missing one
  // turns up on the search path.
  SavePicture("doc/wood.bmp", 255, 0, 0);
  SavePicture("lib/deep/missing.bmp", 255, 255, 255);
  // As when the pictures came a while before the render: folders changed within
  // the timestamp step are listed again on every frame.
  SettleFolders(root.Root());
  RenderMovie("changed");
  ASSERT_EQ(listingsByFrame.size(), 3u);
  EXPECT_FALSE(listingsByFrame[0].empty());
  for (const auto& [folder, count] : listingsByFrame[0]) EXPECT_EQ(count, 1) << folder;
  EXPECT_TRUE(listingsByFrame[1].empty());
  EXPECT_EQ(missingTextures, 0);
  EXPECT_GT(RedOverBlue(), 0) << "the wood beside the document";
}

// Pictures found but not readable are reported by name as the missing ones
// are, and the render goes on without them: a BMP cut in its header, one whose
// pixel rows are gone, a JPEG start with nothing sound behind it and a movie
// of noise, named beside a missing picture. A picture render asks once with
// every name and finishes; a movie render goes on through its frames; both
// give the picture a render with every one of those pictures missing gives.
class UnreadablePictureTest : public TextureSearchFramesTest {
 protected:
  void WriteUnreadablePictures() {
    SavePicture("doc/tex/whole.bmp", 255, 0, 0);
    std::ifstream in(root.Path("doc/tex/whole.bmp"), std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bmp.size(), 54u);
    std::ofstream(root.Path("doc/tex/cut.bmp"), std::ios::binary) << bmp.substr(0, 30);
    std::ofstream(root.Path("doc/tex/rowless.bmp"), std::ios::binary) << bmp.substr(0, 54);
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    for (int32_t i = 0; i < 400; ++i) jpeg += char(i * 37 % 251);
    std::ofstream(root.Path("doc/tex/noise.jpg"), std::ios::binary) << jpeg;
    std::ofstream(root.Path("doc/tex/noise.avi"), std::ios::binary) << jpeg.substr(4);
    std::filesystem::remove(root.Path("doc/tex/whole.bmp"));
  }
  void RemoveUnreadablePictures() {
    for (const char* name : kUnreadable) std::filesystem::remove(root.Path(std::string("doc/tex/") + name));
  }
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < port.height; ++y) {
      for (int32_t x = 0; x < port.width; ++x) {
        int16_t r, g, b;
        port.GetRgb(x, y, &r, &g, &b);
        pixels.insert(pixels.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
      }
    }
    return pixels;
  }

  static constexpr const char* kUnreadable[] = {"cut.bmp", "rowless.bmp", "noise.jpg", "noise.avi"};
  testing::RecordingWindow window;
  QObject context;
};

TEST_F(UnreadablePictureTest, ReportedByNameAndTheRenderGoesOnWithoutThem) {
  WriteUnreadablePictures();
  for (const char* name : kUnreadable) AddTexturedSphere(name);
  AddTexturedSphere("missing.bmp");
  for (Material* m = document.GetFirstMaterial(); m; m = static_cast<Material*>(m->GetNext())) {
    static_cast<StandardMaterial*>(m)->color.col = Vector(0.2f, 0.9f, 0.4f);
    static_cast<StandardMaterial*>(m)->color.col_s = 1.0f;
  }

  struct Case {
    const char* what;
    int32_t lastFrame;
  } cases[] = {{"picture", 0}, {"movie", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveUnreadablePictures();
    WriteUnreadablePictures();
    FreeResourceCache();
    testing::RenderInfoAnswerer ok;
    ok.ArmOn(&context);
    ASSERT_EQ(RenderFrames(std::string(c.what) + "-unreadable", c.lastFrame, &window), RENDER_FINISHED);
    EXPECT_EQ(listingsByFrame.size(), size_t(c.lastFrame + 1)) << "every frame rendered";
    EXPECT_EQ(missingTextures, 5);
    ASSERT_TRUE(ok.answered) << "the texture error box";
    std::vector<std::string> named;
    for (const std::string& line : ok.lines) {
      if (!line.empty()) named.push_back(line.substr(0, line.find(' ')));
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"cut.bmp", "missing.bmp", "noise.avi", "noise.jpg", "rowless.bmp"}));
    const std::vector<uint8_t> unreadable = Pixels();
    int16_t r, g, b;
    port.GetRgb(16, 12, &r, &g, &b);
    EXPECT_GT(g, r) << "the sphere in its own colour";

    // The same scene with none of those pictures there renders the same.
    RemoveUnreadablePictures();
    FreeResourceCache();
    testing::RenderInfoAnswerer again;
    again.ArmOn(&context);
    ASSERT_EQ(RenderFrames(std::string(c.what) + "-missing", c.lastFrame, &window), RENDER_FINISHED);
    EXPECT_TRUE(again.answered);
    EXPECT_EQ(Pixels(), unreadable);
  }
}

}  // namespace texture_loading_test
}  // namespace
}  // namespace vorlan
