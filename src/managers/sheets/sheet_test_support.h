#pragma once
// Driving the material editor and its channel pages on the offscreen
// platform: an application with an active document in a private folder, a
// preview render that only counts, and typing, slider drags and waiting as
// the user and the worker would do them.
#include <QLineEdit>
#include <QSlider>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "managers/sheets/material_sheet.h"
#include "materials/material_preview.h"
#include "materials/shading/render_services.h"
#include "materials/standard_material.h"
#include "materials/texture_file_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/documents/document_test_support.h"
#include "scene/files/file_stream_test_support.h"

namespace vorlan::test {

// The preview render of the tests: counts and paints the picture one colour.
struct PreviewCounter {
  static inline std::atomic<int32_t> renders{0};
  static int32_t Render(const PreviewSceneDescription*, Thread*, Bitmap* target) {
    ++renders;
    target->Clear(10, 200, 30);
    return 1;
  }
};

inline void Type(DialogWindow* page, int32_t item, const std::string& text) {
  static_cast<QLineEdit*>(page->GetControl(item))->setText(QString::fromLatin1(text.c_str()));
}

// A thumb drag through the positions, then its release.
inline void Drag(DialogWindow* page, int32_t item, const std::vector<int32_t>& positions) {
  auto* slider = static_cast<QSlider*>(page->GetControl(item));
  slider->setSliderDown(true);
  for (int32_t position : positions) slider->setSliderPosition(position);
  slider->setSliderDown(false);
}

inline bool WaitFor(const std::function<bool()>& done) {
  for (int32_t i = 0; i < 3000 && !done(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The stored form of a material.
inline std::string StoredForm(StandardMaterial& material, const std::string& path) {
  WithFileStream(path, 1, 0, [&](DataStream* stream) { material.Write(stream, nullptr); });
  std::stringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

class SheetTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    static const int32_t registered = RegisterStandardMaterialType();
    (void)registered;
    Application* application = CreateApplication();
    ASSERT_NE(application, nullptr);
    application->documents = new (testing::kDocumentTestMemoryTag) DocumentList();
    document = new (testing::kDocumentTestMemoryTag) Document();
    StrCopyBounded(document->GetDirectory(), root_.c_str(), kDocumentPathLength);
    StrCopyBounded(document->GetName(), "scene.vlx", kDocumentPathLength);
    AddDocument(document);
    FreeMaterialPreviewBitmaps();
    PreviewCounter::renders = 0;
    RenderServices& services = GetRenderServices();
    services.RenderPreviewDescription.Set(&PreviewCounter::Render);
    material.InitNew();
  }
  void TearDown() override {
    ResetRenderServices();
    FreeApplication();
    Settle();
    FreeMaterialPreviewBitmaps();
    TextureFileTest::TearDown();
  }

  // A sheet still open after the last step (a failed assertion) is cancelled.
  // The sheet must stay open until the last step.
  int32_t RunSheet(MaterialSheet& sheet, std::vector<std::function<void()>> steps) {
    std::function<void()> last = steps.back();
    steps.back() = [last, &sheet] {
      last();
      sheet.sheet.PressCancel();
    };
    return RunWithSteps(std::move(steps), [&sheet] { return sheet.Run(nullptr); });
  }
  // Waits until the page has shown a finished preview since `before`.
  static bool PreviewShown(ChannelPage* page, int32_t before) {
    return WaitFor([&] { return page->GetShownPreviews() > before; });
  }

  Document* document = nullptr;
  StandardMaterial material;
  PromptRecorder prompts;
};

}  // namespace vorlan::test
