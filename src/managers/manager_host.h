#pragma once
// What the manager windows need of the main window, which the editor installs.
#include <cstdint>

namespace vorlan {

class ManagerHost {
 public:
  virtual ~ManagerHost() = default;
  virtual void StopDrawing() = 0;
  virtual int32_t ForwardCommand(int32_t id) = 0;
  // The window's Ctrl-key map: 1 with a command of its own.
  virtual int32_t MapKey(int32_t key, int32_t ctrl, int32_t shift, int32_t* command) = 0;
};

// A manager whose commands work on the active object.
class ActiveObjectHost : public ManagerHost {
 public:
  // 1 when an object is active, else the message and 0.
  virtual int32_t RequireActiveObject() = 0;
};

}  // namespace vorlan
