/*
 * Runs the program from command line to exit. WinMain records the start file and program path,
 * offers the file to a running instance, and only then creates the Qt application and installs its
 * services. The start steps then run in table order, the last one being the application main, so
 * the teardown list begins once that function returns. Both lists can be changed by name through
 * SetStartupStep. Termination signals take their own path: the handler writes a byte to a pipe,
 * and a Qt notifier turns it into the quit message.
 */
#include "platform/os/startup.h"

#include <unistd.h>

#include <fcntl.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/bitmaps/compressor_chooser.h"
#include "platform/bitmaps/compressor_dialog.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/bubble_help.h"
#include "platform/gui/color_table.h"
#include "platform/gui/debug_output_window.h"
#include "platform/gui/gl_binding.h"
#include "platform/gui/message_box.h"
#include "platform/os/file_table.h"
#include "platform/os/hand_over.h"
#include "platform/os/hook.h"
#include "platform/os/main_loop.h"
#include "platform/os/memory.h"
#include "platform/os/registry.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {

char StartFile[kStartTextBytes];
char ProgramPath[kStartTextBytes];
char ProgramDir[kStartTextBytes];

namespace {

AppMessages appMessages;
Hook<AppMainFunction> appMain;
Hook<StepTrace> stepTrace;

// Copies at most max characters and then a terminator, so out needs max + 1 bytes. Callers
// therefore pass the buffer size less one, or a smaller limit. An over-long text is cut silently.
void CopyCut(char* out, const char* text, int32_t max) {
  const size_t n = strnlen(text, size_t(max));
  std::memmove(out, text, n);
  out[n] = 0;
}

void RunAppMain() {
  appMain.Call(StartFile);
}

void StartTimer() { StartTickTimer(); }
void KillTimer() { StopTickTimer(); }
void SetQuitFlag() { QuitFlag = 1; }
void InitMemoryStep() { InitMemory(); }
void InitPictureFormatsStep() { InitPictureFormats(); }
void RegisterFileAssociationStep() { RegisterFileAssociation(); }

struct Step {
  const char* name;
  StepFunction function;
};

// Steps of the later subsystems start empty.
Step startSteps[] = {
    {"LoadOpenGL", LoadOpenGL},
    {"InitColorTable", InitColorTable},
    {"InitThreads", InitThreads},
    {"InitMemory", InitMemoryStep},
    {"InitDisplay", InitDisplay},
    {"InitPictureFormats", InitPictureFormatsStep},
    {"InitBubbleHelp", InitBubbleHelp},
    {"InitScriptSystem", nullptr},
    {"StartTimer", StartTimer},
    {"RegisterFileAssociation", RegisterFileAssociationStep},
    {"AppMain", RunAppMain},
};

Step teardownSteps[] = {
    {"SetQuitFlag", SetQuitFlag},
    {"KillTimer", KillTimer},
    {"FreeScriptSystem", nullptr},
    {"CloseBubbleHelp", CloseBubbleHelp},
    {"CloseDebugOutputWindow", CloseDebugOutputWindow},
    {"ExitDisplay", ExitDisplay},
    {"ExitMemory", ExitMemory},
    {"ExitThreads", ExitThreads},
    {"ExitColorTable", ExitColorTable},
    {"FreeOpenGL", FreeOpenGL},
};

template <size_t N>
Step* FindStep(Step (&steps)[N], const char* name) {
  for (Step& step : steps) {
    if (std::strcmp(step.name, name) == 0) return &step;
  }
  return nullptr;
}

template <size_t N>
void RunSteps(const Step (&steps)[N]) {
  for (const Step& step : steps) {
    // The trace comes first and also names steps without a function, so it shows the full order
    // even when steps are empty.
    stepTrace.Call(step.name);
    if (step.function) step.function();
  }
}

// A path handed to another process must not depend on our working folder.
std::string AbsolutePath(const char* path) {
  // An empty path stays empty, meaning no file was given; joining it would hand over the folder.
  // Otherwise "a.vlx" started in /home/docs becomes "/home/docs/a.vlx".
  if (!path[0] || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// The end of the session (SIGTERM, SIGINT, SIGHUP) arrives as the quit message.
int signalPipe[2] = {-1, -1};
QSocketNotifier* terminateNotifier = nullptr;

// Does nothing but write, which is allowed inside a signal handler. The pipe does not block, so
// when it is full the byte is dropped; the unread ones already announce the signal.
void OnTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

void InitCommandLine(int argc, char** argv) {
  CopyCut(StartFile, argc > 1 && argv[1] ? argv[1] : "", kStartTextBytes - 1);
}

void InitProgramDirFrom(const char* programPath) {
  CopyCut(ProgramPath, programPath, kStartTextBytes - 1);
  char dir[kStartTextBytes];
  CopyCut(dir, ProgramPath, kStartTextBytes - 1);
  if (char* slash = std::strrchr(dir, '/')) slash[1] = 0;
  CopyCut(ProgramDir, dir, kStartPathMax);
}

void InitProgramDir() {
  char path[kStartTextBytes] = {};
  // readlink adds no terminator, so one byte is held back for it. On failure path stays empty, and
  // so do ProgramPath and ProgramDir.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) path[n] = 0;
  InitProgramDirFrom(path);
}

const char* GetProgramDir() { return ProgramDir; }

void RegisterAppMessages() {
  // A non-zero number means registration has been done; further calls keep the numbers, so events
  // already posted still match.
  if (appMessages.handOver) return;
  appMessages.handOver = QEvent::registerEventType();
  appMessages.thread = QEvent::registerEventType();
  appMessages.update = QEvent::registerEventType();
}

const AppMessages& GetAppMessages() { return appMessages; }

int32_t RegisterFileAssociation() {
  static const char kDocumentClass[] = "Vorlan QM Document";
  if (!WriteClassesRoot(".VLX", kDocumentClass)) return 0;
  char key[kStartTextBytes];
  std::snprintf(key, sizeof key, "%s\\shell\\open\\command", kDocumentClass);
  char command[kStartTextBytes + 8];
  // Needs ProgramPath, so InitProgramDir must have run. %%1 prints as a literal %1. The longest
  // result is 511 + 5 characters and the terminator, 517 bytes, which fits the 520.
  std::snprintf(command, sizeof command, "%s \"%%1\"", ProgramPath);
  return WriteClassesRoot(key, command) ? 1 : 0;
}

int32_t SetStartupStep(const char* name, StepFunction function, StepFunction* old) {
  Step* step = FindStep(startSteps, name);
  if (!step) step = FindStep(teardownSteps, name);
  if (!step) return 0;
  // Handed out before it is overwritten, so a caller can put the old function back later.
  if (old) *old = step->function;
  step->function = function;
  return 1;
}

StepTrace SetStepTrace(StepTrace trace) { return stepTrace.Set(trace); }

void RunStartup() { RunSteps(startSteps); }

void RunTeardown() { RunSteps(teardownSteps); }

bool QuitOnTerminateSignals() {
  if (!terminateNotifier) {
    // One pipe for the whole run: the signal handler only writes to it.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    terminateNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(terminateNotifier, &QSocketNotifier::activated, [] {
      char bytes[16];
      // Empties the pipe until the non-blocking read finds nothing, because leftover bytes would
      // wake the notifier again. Several signals that arrive close together can thus end in a
      // single quit message.
      while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      PostQuitMessage();
    });
  }
  struct sigaction action = {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Installed last, when the pipe the handler writes to already exists.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  return true;
}

void RestoreTerminateSignals() {
  // The defaults return before the notifier goes, so no signal is caught without a reader. The
  // pipe stays open and is used again by a later QuitOnTerminateSignals.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
  delete terminateNotifier;
  terminateNotifier = nullptr;
}

int WinMain(int argc, char** argv, AppMainFunction main) {
  InitCommandLine(argc, argv);
  InitProgramDir();
  IgnoreFileSizeSignal();
  RegisterAppMessages();

  const std::string server = HandOverServerPath();
  if (HandOverToRunningInstance(server, AbsolutePath(StartFile).c_str())) return 0;

  // The application object stands where the window class was registered.
  std::unique_ptr<QApplication> app;
  // An application object that already exists is used as it is. One made here lives until WinMain
  // returns, so it outlasts the notifier and the teardown steps.
  if (!QCoreApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
  InstallMainLoop();
  InstallInteractivePrompt();
  SetCompressorChooser(ChooseCompressorWithWindow);
  StartHandOverReceiver(server);
  QuitOnTerminateSignals();

  // Must precede RunStartup, whose last step calls this function.
  appMain.Set(main);
  RunStartup();
  RunTeardown();
  RestoreTerminateSignals();
  StopHandOverReceiver();
  return 0;
}

}  // namespace vorlan
