#pragma once
// Answered questions, a private registry store and a painted port for the
// output tests.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/pictures/picture_test_support.h"
#include "render/output/external_program.h"

namespace vorlan::testing {

// Answers the overwrite and program questions as set, everything else with
// OK; keeps every text asked.
class Answers {
 public:
  Answers() { old_ = SetPromptAnswerer(&Answer, this, &oldUser_); }
  ~Answers() { SetPromptAnswerer(old_, oldUser_); }

  int32_t Count(const char* part) {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t n = 0;
    for (const std::string& t : texts) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  int32_t overwrite = ANSWER_YES;
  int32_t program = ANSWER_YES;
  std::mutex mutex;
  std::vector<std::string> texts;

 private:
  static int32_t Answer(const PromptRequest& request, void* user) {
    auto* self = static_cast<Answers*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->texts.push_back(request.text);
    if (std::strstr(request.text, "overwrite")) return self->overwrite;
    if (std::strstr(request.text, "start it")) return self->program;
    return ANSWER_OK;
  }
  PromptAnswerer old_ = nullptr;
  void* oldUser_ = nullptr;
};

// The registry store lives in a folder of the test's own while it runs.
class ConfigFolderScope {
 public:
  ConfigFolderScope() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("XDG_CONFIG_HOME", folder_.path.c_str(), 1);
  }
  ~ConfigFolderScope() {
    if (hadOld_) {
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

 private:
  PictureTempFolder folder_;
  std::string old_;
  bool hadOld_ = false;
};

// The program folder (where the render log goes) is the folder given, or a
// fresh one, while it lives.
class ProgramDirScope {
 public:
  explicit ProgramDirScope(const std::string& dir = "") : old_(GetProgramDir()) {
    path = dir.empty() ? folder_.path : dir;
    InitProgramDirFrom((path + "/vorlan").c_str());
  }
  // A folder ends in '/'; none at all is restored as none.
  ~ProgramDirScope() { InitProgramDirFrom(old_.empty() ? "" : (old_ + "vorlan").c_str()); }
  std::string Log() const { return path + "/RENDERLOG.TXT"; }

  std::string path;

 private:
  PictureTempFolder folder_;
  std::string old_;
};

// Records the programs started instead of starting them.
struct StartedPrograms {
  StartedPrograms() { old = SetProgramRunner(&Run); }
  ~StartedPrograms() { SetProgramRunner(old); }
  static int32_t Run(const char* program, const char* argument) {
    calls().push_back(std::string(program) + " " + argument);
    return 1;
  }
  static std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
  }
  ProgramRunner old = nullptr;
};

// Colours that differ in every channel from pixel to pixel and from seed to seed.
inline void PaintPort(Bitmap* port, int32_t seed) {
  for (int32_t y = 0; y < port->height; ++y) {
    for (int32_t x = 0; x < port->width; ++x) {
      port->SetPixel(x, y, (x * 8 + seed * 40) & 255, (y * 10 + seed * 16) & 255,
                     ((x + y) * 5 + seed * 90) & 255);
    }
  }
}

inline void PaintChannel(Bitmap* port, int32_t channel, int32_t seed) {
  for (int32_t y = 0; y < port->height; ++y) {
    for (int32_t x = 0; x < port->width; ++x) {
      port->SetChannelPixel(channel, x, y, (x * 7 + y * 3 + seed * 50) & 255);
    }
  }
}

}  // namespace vorlan::testing
