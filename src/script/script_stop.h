#pragma once
// A script may loop for good: on the interface thread it holds the whole
// program, on a worker the thread that waits to end it. Every branch and every
// call counts; each kStopCheckInterval counts the byte-code loop asks whether
// its thread should stop: the program quits, the Thread running it was asked
// to end (StopRequestedHere), or the thread's stop poll answers non-zero. A
// stop ends the run with error 17, which no try of the script catches.
#include <cstdint>

namespace vorlan {

// Few enough that a loop around a slow native call is asked within a second;
// enough that asking costs nothing beside the loop.
constexpr int32_t kStopCheckInterval = 1024;

// The interface thread is no Thread: its poll (the editor's stop watch) looks
// at the user's events.
using ScriptStopPoll = int32_t (*)();
// For the calling thread; answers the previous poll.
ScriptStopPoll SetScriptStopPoll(ScriptStopPoll poll);
// 1 when the program quits, the calling thread's Thread was asked to end, or
// its poll says stop; else 0.
int32_t ScriptStopWanted();

// Told when a run on the thread begins (1) and ends (0): the stop watch of
// the interface thread holds the user's keys for the length of a run.
using ScriptRunHook = void (*)(int32_t begins);
// For the calling thread; answers the previous hook.
ScriptRunHook SetScriptRunHook(ScriptRunHook hook);

// 1 while CallScriptFunction runs a script on the calling thread.
int32_t ScriptRunsOnThisThread();

// Marks a run on the calling thread for its scope.
class ScriptRunMark {
 public:
  ScriptRunMark();
  ~ScriptRunMark();
  ScriptRunMark(const ScriptRunMark&) = delete;
  ScriptRunMark& operator=(const ScriptRunMark&) = delete;

 private:
  ScriptRunHook hook_;
};

}  // namespace vorlan
