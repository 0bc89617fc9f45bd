#pragma once
// Single instance per user. A start that finds a running instance hands its
// file argument over a local socket and ends; the running instance opens each
// handed-over path once, in arrival order, from its main-loop step.
#include <cstdint>
#include <string>

namespace vorlan {

// Longest path a hand-over carries, as the start file is cut.
// Longer than any path the program opens, so that an overlong one arrives
// overlong and is refused rather than opened cut.
inline constexpr int32_t kHandOverPathMax = 511;
// Longer messages are refused without reading them.
inline constexpr uint32_t kHandOverMessageMax = 1u << 20;

// One hand-over on the wire: the message name "VudozuvVLX", the path's length
// as a big-endian uint32, then the path bytes.
std::string EncodeHandOver(const char* path);

// Reads one message as its bytes arrive, keeping no more than the path needs.
class HandOverParser {
 public:
  enum State { NEED_MORE, COMPLETE, GARBAGE };

  // Consumes bytes; after COMPLETE or GARBAGE further bytes are ignored.
  State Feed(const char* data, int64_t size);
  State GetState() const { return state_; }
  // The path, cut to 511 characters and at a zero byte; may be empty.
  const char* Path() const { return path_; }

 private:
  State state_ = NEED_MORE;
  char head_[14] = {};
  int32_t headBytes_ = 0;
  bool headRead_ = false;
  uint32_t length_ = 0;
  uint32_t bodyBytes_ = 0;
  char path_[kHandOverPathMax + 1] = {};
  int32_t pathBytes_ = 0;
  bool pathEnded_ = false;
};

// The socket's path: "QM50_DLG" and the user id in the user's runtime folder.
std::string HandOverServerPath();

// Looks for a running instance at serverPath. When one answers, writes the
// start file as "exchange" to the registry store, sends it and returns 1: the
// caller ends. Otherwise returns 0 and keeps the instance lock until
// StartHandOverReceiver, so that two first starts cannot both listen.
int32_t HandOverToRunningInstance(const std::string& serverPath, const char* startFile);

// Listens at serverPath (replacing a stale socket) and releases the instance
// lock. Needs the application object. 1 when listening.
int32_t StartHandOverReceiver(const std::string& serverPath);
void StopHandOverReceiver();

// Paths received so far and not yet opened.
int32_t PendingHandOvers();
// Opens every received path by its file type, in arrival order (main-loop
// step). Empty paths are refused. Also closes finished and idle connections.
void DispatchHandOvers();

}  // namespace vorlan
