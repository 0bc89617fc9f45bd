#pragma once
// Test double of an open window: registers itself as a kind-1 registry entry
// and records what the main-loop step hands it.
#include <functional>
#include <vector>

#include "platform/os/type_registry.h"
#include "platform/os/window_event_target.h"

namespace vorlan {

struct Call {
  int32_t a, b, c;
  bool operator==(const Call&) const = default;
};

class TestWindow : public WindowEventTarget {
 public:
  TestWindow() {
    TypeRegistry::FreeId(&id);
    TypeRegistry::Register(id, TYPE_WINDOW, 0, static_cast<WindowEventTarget*>(this));
  }
  ~TestWindow() { Close(); }
  void Close() {
    if (id) TypeRegistry::Remove(id);
    id = 0;
  }

  int32_t Translate(int32_t message, int32_t first, int32_t second) override {
    translated.push_back({message, first, second});
    if (onTranslate) onTranslate(message, first, second);
    return 1;
  }
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override {
    events.push_back({level, p1, p2});
    if (onEvent) onEvent(level, p1, p2);
    return 0;
  }

  int16_t id = 0;
  std::vector<Call> translated;
  std::vector<Call> events;
  std::function<void(int32_t, int32_t, int32_t)> onTranslate;
  std::function<void(int32_t, int32_t, int32_t)> onEvent;
};

}  // namespace vorlan
