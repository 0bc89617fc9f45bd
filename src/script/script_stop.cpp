#include "script/script_stop.h"

#include "platform/os/thread.h"

namespace vorlan {
namespace {

thread_local ScriptStopPoll t_poll = nullptr;
thread_local int32_t t_runs = 0;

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

int32_t ScriptRunsOnThisThread() { return t_runs > 0 ? 1 : 0; }

ScriptRunMark::ScriptRunMark() { ++t_runs; }
ScriptRunMark::~ScriptRunMark() { --t_runs; }

}  // namespace vorlan
