// The batch render: which entries of the list render, in which order and with
// the render log, how a stop ends it, and the dialog on the list.
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "editor/window/main_window_commands_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "render/render_test_support.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "temp_folder.h"

namespace vorlan::testing {
namespace {
namespace batch_render_test {

struct Rendered {
  std::string picture;
  int32_t logged;
  bool onGuiThread;
  Thread* breakThread;
};
std::mutex renderedMutex;
std::vector<Rendered> rendered;
std::atomic<int32_t> holdRender{0};

size_t RenderedCount() {
  std::lock_guard<std::mutex> lock(renderedMutex);
  return rendered.size();
}

int32_t RecordingFrames(RenderJob* job) {
  {
    std::lock_guard<std::mutex> lock(renderedMutex);
    rendered.push_back({job->settings.picturePath, job->settings.protocolFile, IsGuiThread(), job->breakThread});
  }
  while (holdRender.load() && !job->breakThread->TestBreak()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return RENDER_FINISHED;
}

// A batch thread the test stops at a chosen break test.
class StoppableBatch : public BatchRenderThread {
 public:
  int32_t TestBreak() override {
    ++breakTests;
    return stop.load() ? 2 : BatchRenderThread::TestBreak();
  }
  std::atomic<int32_t> breakTests{0};
  std::atomic<int32_t> stop{0};
};

class BatchRenderTest : public MainWindowCommandTest {
 protected:
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    ASSERT_TRUE(temp.Made());
    rendered.clear();
    holdRender = 0;
    std::memset(paths, 0, sizeof paths);
  }
  // A scene whose render settings save pictures under output (none when empty).
  std::string Scene(const char* name, const std::string& output, int32_t width = 40, int32_t height = 30) {
    TypeEntry* entry = nullptr;
    EXPECT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) && entry);
    Document scene;
    EXPECT_EQ(scene.CreateDefaultCamera(), 1);
    RenderSettings* settings = scene.GetRenderSettings();
    std::strcpy(settings->picturePath, output.c_str());
    settings->width = width;
    settings->height = height;
    const std::string path = folder + "/" + name;
    EXPECT_EQ(SaveThroughHook(path.c_str(), static_cast<FileTypeHook*>(entry->pointer), nullptr, &scene, 1), 1);
    return path;
  }
  std::string File(const char* name, const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  void SetPath(int32_t n, const std::string& path) { std::strncpy(paths[n], path.c_str(), kMaxStoredString); }
  RenderStageFunctions Stages() {
    RenderStageFunctions stages;
    stages.renderFrames = &RecordingFrames;
    return stages;
  }

  test::TempFolder temp{"batch"};
  const std::string folder = temp.Root();
  BatchPathList paths;
};

TEST_F(BatchRenderTest, RendersTheScenesThatSaveTheirPicturesInOrderWithTheLog) {
  StagesScope scope(Stages());
  PromptRecorder prompts;
  SetPath(0, Scene("first.vlx", folder + "/first.bmp"));
  SetPath(2, File("script.vsc", "class Main { main() { println(\"ran\"); } }\n"));
  SetPath(3, Scene("unsaved.vlx", ""));
  SetPath(4, Scene("last.vlx", folder + "/last.bmp", 50, 20));
  BatchRenderThread* batch = GetBatchRenderThread();
  batch->SetJob(&window, &paths);
  ASSERT_EQ(batch->Start(true, 1), 1);
  EXPECT_EQ(GetRenderThread(), batch);
  ServeUntilEnded(batch);
  EXPECT_EQ(batch->Result(), 1);
  ASSERT_EQ(rendered.size(), 2u);
  EXPECT_EQ(rendered[0].picture, folder + "/first.bmp");
  EXPECT_EQ(rendered[1].picture, folder + "/last.bmp");
  for (const Rendered& r : rendered) {
    EXPECT_EQ(r.logged, 1);
    // The render runs in the batch thread and stops with it.
    EXPECT_FALSE(r.onGuiThread);
    EXPECT_EQ(r.breakThread, batch);
  }
  // The last picture was made on the GUI thread in the last scene's size.
  EXPECT_EQ(Output()->GetPicture()->width, 50);
  EXPECT_EQ(Output()->GetPicture()->height, 20);
  EXPECT_EQ(MemGetTagUsage(BatchRenderThread::kDocumentTag).blocks, 0);
  EXPECT_EQ(GetRenderThread(), GetPictureRenderJob());
  // At the end one message names the two entries skipped and why, a line each.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "These documents of the batch were not rendered:\r" + folder +
                                       "/script.vsc: not a scene file\r" + folder +
                                       "/unsaved.vlx: its render settings save no picture (no path on the Save page)");
}

TEST_F(BatchRenderTest, BadEntriesAreSkippedAndNamed) {
  StagesScope scope(Stages());
  PromptRecorder prompts;
  SetPath(0, File("garbage.vlx", std::string(300, '\x7f')));
  SetPath(1, folder + "/missing.vlx");
  SetPath(2, File("empty.vlx", ""));
  SetPath(3, "/" + std::string(kMaxStoredString - 1, 'a'));
  SetPath(4, Scene("good.vlx", folder + "/good.bmp"));
  BatchRenderThread* batch = GetBatchRenderThread();
  batch->SetJob(&window, &paths);
  ASSERT_EQ(batch->Start(true, 1), 1);
  ServeUntilEnded(batch);
  EXPECT_EQ(batch->Result(), 1);
  ASSERT_EQ(rendered.size(), 1u);
  EXPECT_EQ(rendered[0].picture, folder + "/good.bmp");
  EXPECT_EQ(MemGetTagUsage(BatchRenderThread::kDocumentTag).blocks, 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  const std::string& text = prompts.shown[0].text;
  for (int32_t n = 0; n < 4; ++n) EXPECT_NE(text.find(std::string("\r") + paths[n] + ": "), std::string::npos) << n;
  EXPECT_EQ(text.find("good.vlx"), std::string::npos);

  // A batch that renders all says nothing.
  prompts.shown.clear();
  std::memset(paths, 0, sizeof paths);
  SetPath(2, folder + "/good.vlx");
  batch->SetJob(&window, &paths);
  ASSERT_EQ(batch->Start(true, 1), 1);
  ServeUntilEnded(batch);
  EXPECT_EQ(rendered.size(), 2u);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(BatchRenderTest, AStopEndsTheBatchWithItsDocumentFreed) {
  StagesScope scope(Stages());
  // A stopped batch names no entry it did not reach.
  PromptRecorder prompts;
  const std::string scene = Scene("scene.vlx", folder + "/scene.bmp");
  for (int32_t n = 0; n < kBatchPathCount; ++n) SetPath(n, scene);

  // Before any load: 1.
  {
    StoppableBatch batch;
    batch.SetJob(&window, &paths);
    batch.stop = 1;
    ASSERT_EQ(batch.Start(true, 1), 1);
    ServeUntilEnded(&batch);
    EXPECT_EQ(batch.Result(), 1);
    EXPECT_TRUE(rendered.empty());
  }
  // While the batch waits for its first load, which then never runs: 0.
  {
    StoppableBatch batch;
    batch.SetJob(&window, &paths);
    ASSERT_EQ(batch.Start(true, 1), 1);
    // The second break test is the wait for the load's turn on this thread.
    while (batch.breakTests.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    batch.stop = 1;
    ServeUntilEnded(&batch);
    EXPECT_EQ(batch.Result(), 0);
    EXPECT_TRUE(rendered.empty());
  }
  // During a render: the render stops, and the batch ends before the next load.
  {
    holdRender = 1;
    BatchRenderThread* batch = GetBatchRenderThread();
    batch->SetJob(&window, &paths);
    ASSERT_EQ(batch->Start(true, 1), 1);
    while (RenderedCount() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(batch->End(), 1);
    EXPECT_EQ(rendered.size(), 1u);
  }
  EXPECT_EQ(MemGetTagUsage(BatchRenderThread::kDocumentTag).blocks, 0);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(BatchRenderTest, TheDialogEditsACopyAndShiftSkipsIt) {
  SetPath(0, "/kept/one.vlx");
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(28, "/new/two.vlx");
    d->SendCommand(2);
  });
  EXPECT_EQ(BatchRenderDialog(document, &window, paths), 0);
  EXPECT_STREQ(paths[1], "");
  WhenDialogOpens([](ValueDialog* d) {
    d->SetString(28, "/new/two.vlx");
    d->SendCommand(1);
  });
  EXPECT_EQ(BatchRenderDialog(document, &window, paths), 1);
  EXPECT_STREQ(paths[0], "/kept/one.vlx");
  EXPECT_STREQ(paths[1], "/new/two.vlx");
  // Shift held when the command was chosen: the stored list as it is.
  GetApplication()->optionDialogs = 0;
  EXPECT_EQ(BatchRenderDialog(document, &window, paths), 1);
  GetApplication()->optionDialogs = 1;
}

}  // namespace batch_render_test
}  // namespace
}  // namespace vorlan::testing
