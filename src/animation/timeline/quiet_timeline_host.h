#pragma once
// A Time Line host for tests and benches: forwards nothing, maps no key, has no
// time manager.
#include <cstdint>

#include "animation/timeline/timeline_window.h"

namespace vorlan {

class QuietTimeLineHost : public TimeLineHost {
 public:
  void StopDrawing() override {}
  int32_t ForwardCommand(int32_t) override { return 1; }
  int32_t MapKey(int32_t, int32_t, int32_t, int32_t* command) override {
    *command = 0;
    return 0;
  }
  TimeManager* GetTimeManager() override { return nullptr; }
};

}  // namespace vorlan
