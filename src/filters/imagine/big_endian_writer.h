#pragma once
// A buffered file writer of big-endian words and longs. A short write makes
// the writer fail from then on: every operation answers 0.
#include <cstdint>

#include "platform/os/file_table.h"

namespace vorlan {

class BigEndianWriter {
 public:
  BigEndianWriter() = default;
  ~BigEndianWriter();
  BigEndianWriter(const BigEndianWriter&) = delete;
  BigEndianWriter& operator=(const BigEndianWriter&) = delete;

  // Buffer sizes below 1000 are refused. 1 when the file is open for writing.
  int32_t Open(const char* path, int32_t bufferSize, int32_t mode);
  int32_t Write(const void* data, int32_t length);
  int32_t WriteWord(uint16_t value);
  int32_t WriteLong(int32_t value);
  int32_t WriteLongs(const int32_t* values, int32_t count);
  int32_t Flush();
  // Bytes handed to Write so far.
  int64_t GetTotal() const { return total_; }
  // Flushes unless failed, frees the buffer and closes the file; 1 when all
  // was written.
  int32_t Close();

 private:
  FileHandle file_ = 0;
  uint8_t* buffer_ = nullptr;
  int32_t size_ = 0;
  int32_t used_ = 0;
  int64_t total_ = 0;
  bool failed_ = false;
};

}  // namespace vorlan
