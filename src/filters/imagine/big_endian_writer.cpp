/*
 * Collects output in a heap block and hands it to the file in larger pieces. Words and longs are
 * split into bytes, highest first, and go through Write, which calls Flush when the block is full.
 * A short file write sets failed_, which stays set until a later Open succeeds.
 */
#include "filters/imagine/big_endian_writer.h"

#include <cstring>

#include "platform/os/memory.h"

namespace vorlan {

namespace {

constexpr int32_t kBufferTag = 54322;
constexpr int32_t kSmallestBuffer = 1000;

}  // namespace

BigEndianWriter::~BigEndianWriter() {
  Close();
}

int32_t BigEndianWriter::Open(const char* path, int32_t bufferSize, int32_t mode) {
  Close();
  if (!path || bufferSize < kSmallestBuffer || bufferSize > kMaxBlockSize - 2) return 0;
  buffer_ = static_cast<uint8_t*>(MemAlloc(bufferSize + 2, kBufferTag));
  if (!buffer_) return 0;
  file_ = FileOpen(path, FILE_WRITE, mode);
  if (!file_) {
    MemFreePtr(&buffer_);
    return 0;
  }
  size_ = bufferSize;
  used_ = 0;
  total_ = 0;
  failed_ = false;
  return 1;
}

int32_t BigEndianWriter::Flush() {
  if (failed_ || !file_) return 0;
  if (used_ > 0 && FileWrite(file_, buffer_, used_) != used_) failed_ = true;
  used_ = 0;
  return failed_ ? 0 : 1;
}

int32_t BigEndianWriter::Write(const void* data, int32_t length) {
  if (failed_ || !file_ || length < 0) return 0;
  // Counted before anything is stored, so the total also includes bytes whose writing fails below.
  total_ += length;
  // Buffered bytes go out first, which keeps the file in the order of the calls.
  if (length > size_) {
    // A block longer than the buffer goes straight to the file.
    if (!Flush()) return 0;
    if (FileWrite(file_, data, length) != length) failed_ = true;
    return failed_ ? 0 : 1;
  }
  // With a size of 1000 and 998 bytes used, a long first flushes the 998 and then starts at offset
  // 0.
  if (used_ + length > size_ && !Flush()) return 0;
  std::memcpy(buffer_ + used_, data, size_t(length));
  used_ += length;
  if (used_ == size_) return Flush();
  return 1;
}

int32_t BigEndianWriter::WriteWord(uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  return Write(bytes, 2);
}

int32_t BigEndianWriter::WriteLong(int32_t value) {
  const uint32_t v = uint32_t(value);
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return Write(bytes, 4);
}

int32_t BigEndianWriter::WriteLongs(const int32_t* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!WriteLong(values[i])) return 0;
  }
  return failed_ ? 0 : 1;
}

int32_t BigEndianWriter::Close() {
  if (!file_ && !buffer_) return 0;
  if (!failed_) Flush();
  // The block is freed even after a failure, and a file that does not close properly also gives 0.
  int32_t ok = failed_ ? 0 : 1;
  if (file_) {
    if (FileClose(file_) != 1) ok = 0;
    file_ = 0;
  }
  MemFreePtr(&buffer_);
  return ok;
}

}  // namespace vorlan
