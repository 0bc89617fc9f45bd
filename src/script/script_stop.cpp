/*
 * Keeps a stop poll, a run hook and a count of runs for each thread, so what one thread installs
 * or runs does not show on another.
 */
#include "script/script_stop.h"

#include "platform/os/thread.h"

namespace vorlan {
namespace {

thread_local ScriptStopPoll t_poll = nullptr;
thread_local int32_t t_runs = 0;
thread_local ScriptRunHook t_runHook = nullptr;

}  // namespace

ScriptStopPoll SetScriptStopPoll(ScriptStopPoll poll) {
  const ScriptStopPoll previous = t_poll;
  t_poll = poll;
  return previous;
}

int32_t ScriptStopWanted() {
  if (StopRequestedHere()) return 1;
  return t_poll != nullptr && t_poll() != 0 ? 1 : 0;
}

ScriptRunHook SetScriptRunHook(ScriptRunHook hook) {
  const ScriptRunHook previous = t_runHook;
  t_runHook = hook;
  return previous;
}

int32_t ScriptRunsOnThisThread() { return t_runs > 0 ? 1 : 0; }

// The hook that saw the run begin sees it end.
ScriptRunMark::ScriptRunMark() : hook_(t_runHook) {
  // The count rises before the opening hook call and falls after the closing one, so
  // ScriptRunsOnThisThread() answers 1 inside both.
  ++t_runs;
  if (hook_) hook_(1);
}

ScriptRunMark::~ScriptRunMark() {
  if (hook_) hook_(0);
  --t_runs;
}

}  // namespace vorlan
