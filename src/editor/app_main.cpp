#include "editor/app_main.h"

#include <QCloseEvent>
#include <QWidget>
#include <memory>

#include "platform/os/event_list.h"
#include "platform/os/main_loop.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {

// Stands for the editor's main window until that exists: closing it quits.
class AppWindow : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    AppCommand(kCommandQuit);
    event->accept();
  }
};

void OpenInProgramDir(const char* name) {
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), name);
  OpenFileByType(path, OPEN_BY_USER);
}

}  // namespace

int32_t AppCommand(int32_t id) {
  if (id != kCommandQuit) return 0;
  QuitFlag = 1;
  return 1;
}

void AppMain(const char* startFile) {
  InitEventList();
  auto window = std::make_unique<AppWindow>();
  window->show();

  if (startFile && startFile[0]) {
    OpenFileByType(startFile, OPEN_FROM_COMMAND_LINE);
  } else {
    OpenInProgramDir("Template.vlx");
    OpenInProgramDir("Template.cat");
  }

  while (!MainLoopStep()) {
  }

  QuitFlag = 1;
  InitEventList();
  window->close();
}

}  // namespace vorlan
