#pragma once
// A scene: the object tree and the frame rate its times snap to. Only what the
// animation core needs so far.
#include <cstdint>

#include "scene/object_list_head.h"

namespace vorlan {

class Document {
 public:
  static constexpr int32_t kDefaultFps = 30;
  // Times are folded and divided by frames; a rate outside this range (from a
  // file or a caller) would make them spin or divide by zero.
  static constexpr int32_t kMinFps = 1;
  static constexpr int32_t kMaxFps = 1000;

  Document();
  ~Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  int32_t GetFps() const { return fps_; }
  // Clamped to kMinFps..kMaxFps.
  void SetFps(int32_t fps);
  ObjectListHead* GetObjectList() { return &objects_; }

 private:
  ObjectListHead objects_;
  int32_t fps_ = kDefaultFps;
};

}  // namespace vorlan
