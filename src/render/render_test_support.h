#pragma once
// Recording windows and stages for the render tests.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/os/thread.h"
#include "render/render_stages.h"

namespace vorlan::testing {

// Records the status-line and window calls, from any thread.
class RecordingWindow : public DialogWindow {
 public:
  explicit RecordingWindow(int32_t templateId = 0) : DialogWindow(templateId) {}

  void SetProgress(int32_t percent, int32_t redraw) override {
    Record("progress " + std::to_string(percent));
    DialogWindow::SetProgress(percent, redraw);
  }
  void SetStatusText(const char* text, int32_t) override {
    const std::string shown = text ? text : "";
    Record("text " + shown, &shown);
  }
  void ClearStatus() override {
    const std::string none;
    Record("clear", &none);
  }
  void SetTitle(const char* title) override {
    Record(std::string("title ") + title);
    titleOnGuiThread = IsGuiThread();
  }
  void ToFront() override { Record("front"); }
  void Show(bool show) override { Record(show ? "show" : "hide"); }
  void Invalidate() override { Record("invalidate"); }
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override {
    if (level == -1003 && p1 == 0 && p2 == 0) ++editorRenderEvents;
    return 0;
  }

  int32_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int32_t>(calls.size());
  }
  bool Saw(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& c : calls) {
      if (c == call) return true;
    }
    return false;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  // Written under the mutex; read it once the writers are done.
  std::string lastText;
  std::atomic<bool> titleOnGuiThread{false};
  int32_t editorRenderEvents = 0;

 private:
  void Record(const std::string& call, const std::string* text = nullptr) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
    if (text) lastText = *text;
  }
};

// A break thread whose stop state the test sets.
class StopSwitch : public Thread {
 public:
  int32_t TestBreak() override { return stop.load(); }
  std::atomic<int32_t> stop{0};
};

// Saves every render stage for the scope of a test and puts them back after;
// given functions, it installs them in place of all stages meanwhile.
class StagesScope {
 public:
  StagesScope() : old_(SaveRenderStages()) {}
  explicit StagesScope(const RenderStageFunctions& stages) : StagesScope() { RestoreRenderStages(stages); }
  StagesScope(const StagesScope&) = delete;
  StagesScope& operator=(const StagesScope&) = delete;
  ~StagesScope() { RestoreRenderStages(old_); }

 private:
  RenderStageFunctions old_;
};

}  // namespace vorlan::testing
