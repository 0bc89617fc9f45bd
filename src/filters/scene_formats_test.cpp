/*
 * Checks that the foreign scene formats are registered in a fixed order, that each hook offers
 * just the entries its format supports, and that small files lead to the right hook. The fixture
 * registers the hooks 1002-1009 first and the remaining formats after them. The first test then
 * walks the type registry and asks FindFileType about files of a few telling bytes. The second
 * test saves through a hook that has no writer and expects no result, no prompt and no file.
 */
#include "filters/scene_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/files/file_type_hook.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace scene_formats_test {

class SceneFormatsTest : public ::testing::Test {
 protected:
  // Runs before each test, so within one process the same ids are registered again, and both calls
  // must still return 1. The order of the two calls decides the order that the first test expects.
  void SetUp() override {
    ASSERT_EQ(RegisterFilterFileTypes(), 1);
    ASSERT_EQ(RegisterSceneFormats(), 1);
  }
  testing::TempFolder folder;
};

TEST_F(SceneFormatsTest, HooksAreRegisteredInTableOrder) {
  EXPECT_EQ(RegisterSceneFormats(), 1) << "a second registration finds its own records";
  std::vector<int32_t> ids;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_FILEHOOK, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    // Other file hooks may be in the registry too; the id range keeps them out of the comparison.
    if (entry->id >= 1002 && entry->id <= 1014) ids.push_back(entry->id);
  }
  // The order is that of registration and not of the numbers: RegisterSceneFormats takes 1011
  // before 1010.
  EXPECT_EQ(ids, (std::vector<int32_t>{1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1011, 1010, 1012, 1013, 1014}));
  for (int32_t id : ids) {
    FileTypeHook* hook = GetSceneFilterHook(id);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->kind, FILE_KIND_SCENE);
    // The previous-generation documents, Wavefront, 3D Studio, DXF, LightWave, Imagine, QuickDraw 3D,
    // Illustrator and elevation formats read; Wavefront, 3D Studio, DirectX, DXF and QuickDraw 3D write.
    const bool wavefront = id == HOOK_WAVEFRONT;
    const bool reads = wavefront || id == HOOK_LEGACY_DOCUMENT || id == HOOK_3D_STUDIO || id == HOOK_DXF ||
                       id == HOOK_LIGHTWAVE_SCENE ||
                       id == HOOK_LIGHTWAVE_OBJECT || id == HOOK_IMAGINE || id == HOOK_ILLUSTRATOR ||
                       id == HOOK_DEM || id == HOOK_QUICKDRAW_3D;
    EXPECT_EQ(hook->Recognize != nullptr, reads) << id;
    EXPECT_EQ(hook->Load != nullptr, reads) << id;
    EXPECT_EQ(hook->Save != nullptr, wavefront || id == HOOK_3D_STUDIO || id == HOOK_DIRECTX || id == HOOK_DXF ||
                                         id == HOOK_QUICKDRAW_3D)
        << id;
  }
  // A drawing is found by the DXF hook.
  const std::string dxf = folder.Path("part.dxf");
  testing::WriteFileBytes(dxf, {'0', '\n', 'S', 'E', 'C', 'T', 'I', 'O', 'N', '\n'});
  EXPECT_EQ(FindFileType(dxf.c_str(), 0xFF), GetSceneFilterHook(HOOK_DXF));
  // LightWave objects and scenes are found by their hooks.
  const std::string lwo = folder.Path("thing.lwo");
  // The four bytes after FORM are a big-endian length of 4, which covers just the form type LWOB.
  testing::WriteFileBytes(lwo, {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', 'B'});
  EXPECT_EQ(FindFileType(lwo.c_str(), 0xFF), GetSceneFilterHook(HOOK_LIGHTWAVE_OBJECT));
  const std::string lws = folder.Path("scene.lws");
  testing::WriteFileBytes(lws, {'L', 'W', 'S', 'C', '\n', '1', '\n'});
  EXPECT_EQ(FindFileType(lws.c_str(), 0xFF), GetSceneFilterHook(HOOK_LIGHTWAVE_SCENE));
  // PostScript drawings and elevation models too.
  const std::string eps = folder.Path("drawing.eps");
  testing::WriteFileBytes(eps, {'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e', '-', '3', '.', '0', '\n'});
  EXPECT_EQ(FindFileType(eps.c_str(), 0xFF), GetSceneFilterHook(HOOK_ILLUSTRATOR));
  const std::string dem = folder.Path("terrain.DEM");
  testing::WriteFileBytes(dem, {'T', 'e', 'r', 'r', 'a', 'i', 'n', ' ', '1', '\n'});
  EXPECT_EQ(FindFileType(dem.c_str(), 0xFF), GetSceneFilterHook(HOOK_DEM));
  const std::string metafile = folder.Path("thing.3dmf");
  testing::WriteFileBytes(metafile, {'3', 'D', 'M', 'F', 0, 0, 0, 16});
  EXPECT_EQ(FindFileType(metafile.c_str(), 0xFF), GetSceneFilterHook(HOOK_QUICKDRAW_3D));
  // Allocating the tag proves more than its id being known: a class must stand behind it.
  Tag* tag = AllocTag(kExportNameTag, 0);
  ASSERT_NE(tag, nullptr) << "the export name tag is registered with its class";
  EXPECT_EQ(tag->GetType(), kExportNameTag);
  tag->Delete(1);
}

TEST_F(SceneFormatsTest, AFormatWithoutAWriterWritesNothing) {
  Document document;
  const std::string path = folder.Path("export.dem");
  testing::PromptLog prompts;
  // The elevation hook has a recogniser and a loader but a null Save, so the result is 0 and the
  // path is never created.
  EXPECT_EQ(SaveThroughHook(path.c_str(), GetSceneFilterHook(HOOK_DEM), nullptr, &document, 1), 0);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_FALSE(FileExists(path.c_str()));
}

}  // namespace scene_formats_test
}  // namespace
}  // namespace vorlan
