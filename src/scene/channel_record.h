#pragma once
// One channel of a material as the document file stores it: a chunk of its own
// whose id is the channel's type. The materials subsystem's channels derive
// from this, so the scene's loader can read and write them.
#include <cstdint>

namespace vorlan {

class DataStream;

class ChannelRecord {
 public:
  // The channel's type id, which is also its chunk id.
  virtual int32_t GetType() const = 0;
  // The record level written into the chunk head.
  virtual int32_t GetLevel() const = 0;
  // Nothing for a negative level; 0 when memory runs out.
  virtual int32_t Read(DataStream* stream, int32_t level) = 0;
  virtual void Write(DataStream* stream) const = 0;

 protected:
  ~ChannelRecord() = default;
};

}  // namespace vorlan
