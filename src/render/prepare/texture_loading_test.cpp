#include "render/prepare/texture_loading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "materials/resource_cache.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "platform/os/thread.h"
#include "render/render_info_answerer.h"
#include "render/render_params.h"
#include "render/render_progress.h"
#include "render/render_test_support.h"
#include "scene/frame_time.h"
#include "scene/material.h"
#include "scene/missing_texture_list.h"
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

}  // namespace texture_loading_test
}  // namespace
}  // namespace vorlan
