#pragma once
// The program's entry: command line and program folder, the single-instance
// test, the platform services brought up and taken down as ordered lists of
// named steps, and the application main in between. Later subsystems fill in
// the steps that belong to them (SetStartupStep).
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kStartTextBytes = 512;
// ProgramDir keeps at most this many characters.
inline constexpr int32_t kStartPathMax = 255;

// The first command-line argument, cut to 511 characters (a path that long is
// refused whole by the program rather than opened cut); empty without one.
extern char StartFile[kStartTextBytes];
// The running executable's path.
extern char ProgramPath[kStartTextBytes];
// ProgramPath cut after its last '/', so that it ends with '/'; at most 255 characters.
extern char ProgramDir[kStartTextBytes];

void InitCommandLine(int argc, char** argv);
// From the running executable.
void InitProgramDir();
// From a given program path.
void InitProgramDirFrom(const char* programPath);
const char* GetProgramDir();

// Our own numbers for the messages "VudozuvVLX" (hand-over), "VLXThread"
// (unused) and "VLXUpdate" (the window layer's private update), usable as Qt
// event types. Zero until RegisterAppMessages.
struct AppMessages {
  int32_t handOver = 0;
  int32_t thread = 0;
  int32_t update = 0;
};
void RegisterAppMessages();
const AppMessages& GetAppMessages();

// Documents open with this program: the classes-root keys ".VLX" and
// "Vorlan QM Document\shell\open\command" of the registry store, written at
// every start. 1, or 0 when a key cannot be written.
int32_t RegisterFileAssociation();

// Start-up: "LoadOpenGL", "InitColorTable", "InitThreads", "InitMemory",
// "InitDisplay", "InitPictureFormats", "InitBubbleHelp", "InitScriptSystem",
// "StartTimer", "RegisterFileAssociation", "AppMain".
// Teardown: "SetQuitFlag", "KillTimer", "FreeScriptSystem", "CloseBubbleHelp",
// "CloseDebugOutputWindow", "ExitDisplay", "ExitMemory", "ExitThreads",
// "ExitColorTable", "FreeOpenGL". Not the mirror of the start on purpose: the
// memory lock goes before the thread locks, and picture formats have no exit.
using StepFunction = void (*)();
// Sets the function of a named step (null: the step does nothing). 0 for an
// unknown name. The old function goes to *old when given.
int32_t SetStartupStep(const char* name, StepFunction function, StepFunction* old = nullptr);
// Told the name of each step before it runs; null removes it. Answers the trace
// installed before.
using StepTrace = void (*)(const char* name);
StepTrace SetStepTrace(StepTrace trace);
void RunStartup();
void RunTeardown();

// The end of the session (SIGTERM, SIGINT, SIGHUP) posts the quit message: the
// handler writes to a pipe that the GUI thread's event processing reads, so a
// loop sees it only while it lets events run. False when no pipe could be
// made. WinMain installs it for the whole run; RestoreTerminateSignals gives
// the signals their default back (the process ends on them again).
bool QuitOnTerminateSignals();
void RestoreTerminateSignals();

// The application main, run by the "AppMain" step with StartFile.
using AppMainFunction = void (*)(const char* startFile);

// The whole run; 0 in every case. A start that hands its file to a running
// instance ends here without creating the application object.
int WinMain(int argc, char** argv, AppMainFunction appMain);

}  // namespace vorlan
