#include "editor/window/project_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/program_types.h"
#include "materials/material_channel.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "materials/texture_file_search.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace project_save_test {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ProjectSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.Made());
    RegisterProgramTypes();
    std::snprintf(document.GetDirectory(), kDocumentPathLength, "%s/", old.c_str());
    StrCopy(document.GetName(), "scene.vlx");
    // Saving over the project's document again is answered Yes.
    old_ = SetPromptAnswerer([](const PromptRequest&, void*) { return int32_t(ANSWER_YES); }, nullptr, &oldUser_);
  }
  void TearDown() override { SetPromptAnswerer(old_, oldUser_); }
  // A material whose colour channel names the texture.
  void AddMaterial(const char* texture) {
    auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    ASSERT_NE(material, nullptr);
    material->used[CHANNEL_COLOR] = 1;
    StrCopyBounded(material->color.tex, texture, kTextureNameLength);
    Material* last = document.GetFirstMaterial();
    while (last && last->GetNext()) last = last->GetNext();
    document.InsertMaterial(material, last, 1);
  }
  // The colour textures of the project's document as read back from its file,
  // and the picture each finds from there.
  std::vector<std::string> PicturesFoundFromTheProject() {
    TypeEntry* entry = nullptr;
    EXPECT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry);
    Document loaded;
    const std::string path = project + "/scene.vlx";
    EXPECT_EQ(LoadThroughHook(path.c_str(), static_cast<FileTypeHook*>(entry->pointer), nullptr, &loaded, 0), 1);
    std::vector<std::string> found;
    for (Material* m = loaded.GetFirstMaterial(); m; m = m->GetNext()) {
      char file[kMaxPath] = "";
      const char* name = static_cast<StandardMaterial*>(m)->color.tex;
      found.push_back(FindTextureFile(path.c_str(), name, file, kMaxPath) ? ReadAll(file) : "none: " + std::string(name));
    }
    return found;
  }
  size_t FilesInTex() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(project + "/tex")) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  test::TempFolder temp{"project"};
  const std::string old = temp.Path("old"), project = temp.Path("project");
  Document document;
  PromptAnswerer old_ = nullptr;
  void* oldUser_ = nullptr;
};

// Pictures of one file name from different folders each reach the project and
// each material finds its own there, after the old folder is gone; names that
// differ only in case clash too (lookups and the texture cache ignore case).
// One file named twice is copied once.
TEST_F(ProjectSaveTest, PicturesOfOneFileNameEachKeepTheirOwn) {
  Write(old + "/oak/wood.ppm", "P3 oak");
  Write(old + "/pine/wood.ppm", "P3 pine");
  Write(old + "/birch/WOOD.ppm", "P3 birch");
  AddMaterial("oak/wood.ppm");
  AddMaterial("pine/wood.ppm");
  AddMaterial((old + "/oak/wood.ppm").c_str());  // the oak file again, by its whole path
  AddMaterial("birch/WOOD.ppm");

  ProjectResult result;
  ASSERT_EQ(SaveProject(&document, nullptr, (project + "/").c_str(), &result), 1);
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.missing, 0);
  EXPECT_EQ(FilesInTex(), 3u);
  EXPECT_EQ(ReadAll(project + "/tex/wood.ppm"), "P3 oak");
  std::filesystem::remove_all(old);
  const std::vector<std::string> expected = {"P3 oak", "P3 pine", "P3 oak", "P3 birch"};
  EXPECT_EQ(PicturesFoundFromTheProject(), expected);

  // Saved there again, the pictures it finds in place stay as they are.
  ASSERT_EQ(SaveProject(&document, nullptr, (project + "/").c_str(), &result), 1);
  EXPECT_EQ(result.copied, 3);
  EXPECT_EQ(result.missing, 0);
  EXPECT_EQ(FilesInTex(), 3u);
  EXPECT_EQ(PicturesFoundFromTheProject(), expected);
}

// A picture lying in the project folder itself is found before the tex folder:
// a different picture of that name must not hide behind it.
TEST_F(ProjectSaveTest, AFileInTheProjectFolderHidesNoPicture) {
  Write(old + "/oak/wood.ppm", "P3 oak");
  Write(project + "/wood.ppm", "P3 someone else's");
  AddMaterial("oak/wood.ppm");
  ProjectResult result;
  ASSERT_EQ(SaveProject(&document, nullptr, project.c_str(), &result), 1);
  EXPECT_EQ(result.copied, 1);
  std::filesystem::remove_all(old);
  EXPECT_EQ(PicturesFoundFromTheProject(), std::vector<std::string>{"P3 oak"});
}

// A picture copied under its own file name is named by the copy, whether the
// material found it by a whole path or by a path from the old folder: the
// project renders what it holds while the source changes, and after it moves
// to a place where the old paths hold other pictures.
TEST_F(ProjectSaveTest, MaterialsNameTheCopiesNotTheirSources) {
  Write(old + "/oak/wood.ppm", "P3 oak");
  Write(old + "/stone.ppm", "P3 stone");
  AddMaterial((old + "/oak/wood.ppm").c_str());
  AddMaterial("stone.ppm");
  AddMaterial("oak/wood.ppm");
  ProjectResult result;
  ASSERT_EQ(SaveProject(&document, nullptr, project.c_str(), &result), 1);
  EXPECT_EQ(result.copied, 2);
  std::vector<std::string> names;
  for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) {
    names.emplace_back(static_cast<StandardMaterial*>(m)->color.tex);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"wood.ppm", "stone.ppm", "wood.ppm"}));

  Write(old + "/oak/wood.ppm", "P3 oak, painted over");
  Write(project + "/oak/wood.ppm", "P3 someone else's oak");
  const std::vector<std::string> expected = {"P3 oak", "P3 stone", "P3 oak"};
  EXPECT_EQ(PicturesFoundFromTheProject(), expected);
}

}  // namespace project_save_test
}  // namespace
}  // namespace vorlan
