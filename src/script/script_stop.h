#pragma once
// A script may loop for good, and one that runs on the interface thread holds
// the whole program. Every kStopCheckInterval jumps back and calls the
// byte-code loop asks the stop poll of its thread; a poll that answers
// non-zero ends the run with error 17, which no try of the script catches.
// Threads without a poll (the renderer's) only count.
#include <cstdint>

namespace vorlan {

// Few enough that a loop around a slow native call is asked within a second;
// enough that asking costs nothing beside the loop.
constexpr int32_t kStopCheckInterval = 1024;

using ScriptStopPoll = int32_t (*)();
// For the calling thread; answers the previous poll.
ScriptStopPoll SetScriptStopPoll(ScriptStopPoll poll);
// Asks the calling thread's poll; 0 without one.
int32_t ScriptStopWanted();

// 1 while CallScriptFunction runs a script on the calling thread.
int32_t ScriptRunsOnThisThread();

// Marks a run on the calling thread for its scope.
class ScriptRunMark {
 public:
  ScriptRunMark();
  ~ScriptRunMark();
  ScriptRunMark(const ScriptRunMark&) = delete;
  ScriptRunMark& operator=(const ScriptRunMark&) = delete;
};

}  // namespace vorlan
