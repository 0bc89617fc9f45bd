/*
 * Runs the Save As command through to the written file with nobody at the file dialog. The fixture
 * installs an answerer that selects choice.path and returns choice.accept, so a test fills in
 * choice first and then calls the command. The box it saves sits in the base fixture's document,
 * while the factor comes from the application's preferences.
 */
#include "filters/wavefront/wavefront_commands.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <string>

#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "filters/wavefront/wavefront_test_support.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/system_file_requester.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace wavefront_commands_test {

struct Choice {
  QString path;
  int32_t accept = 1;
};

class WavefrontCommandsTest : public testing::WavefrontTest {
 protected:
  void SetUp() override {
    WavefrontTest::SetUp();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    old = SetFileDialogAnswerer(
        [](QFileDialog* dialog, void* user) {
          auto* choice = static_cast<Choice*>(user);
          dialog->selectFile(choice->path);
          return choice->accept;
        },
        &choice);
  }
  void TearDown() override {
    // The answerer holds a pointer to this fixture's choice, so it must be gone before the fixture
    // is destroyed.
    SetFileDialogAnswerer(old, nullptr);
    InitFileSelectDirs();
    FreeApplication();
  }

  Application* application = nullptr;
  Choice choice;
  FileDialogAnswerer old = nullptr;
};

TEST_F(WavefrontCommandsTest, SaveAsWritesThePickedObjFileWithThePreferencesFactor) {
  testing::Place(&document, MakeBoxMesh("Cube", 2, 2, 2), nullptr);
  application->preferences.filters.wavefront.factor = 0.5f;
  const std::string path = Path("picked");
  choice.path = QString::fromStdString(path);
  EXPECT_EQ(CmdSaveAsWavefront(&document, nullptr), 1);
  const std::string text = vorlan::ReadFileText(path + ".obj");
  // The writer divides by the factor: a box 2 wide has corners at 1 from its centre, and 1 / 0.5 =
  // 2.
  EXPECT_NE(text.find("g Cube\nv -2 -2 2\n"), std::string::npos) << text;

  choice.accept = 0;
  choice.path = QString::fromStdString(Path("cancelled"));
  EXPECT_EQ(CmdSaveAsWavefront(&document, nullptr), 0);
  EXPECT_TRUE(vorlan::ReadFileText(Path("cancelled.obj")).empty());
}

}  // namespace wavefront_commands_test
}  // namespace
}  // namespace vorlan
