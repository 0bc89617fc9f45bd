/*
 * Moves big-endian values and raw blocks between an open file and the caller through one heap
 * buffer, in a single direction per Open. Reads pull their bytes through Fill and writes append
 * through Put, while delivered_ counts the bytes passed since Open; that count bounds reads,
 * locates patches and becomes the header's length. A primitive used in the wrong direction records
 * an error yet returns 1, so the stream's error has to be looked at as well. A save runs
 * OpenChunkFileForWriting, the writes, then FinishSave; a load runs OpenChunkFileForReading, the
 * reads, and a close by the caller.
 */
#include "scene/files/file_reader.h"

#include <cstring>

#include "platform/math/vector.h"
#include "platform/os/byte_order.h"
#include "platform/os/hook.h"
#include "platform/os/memory.h"
#include "scene/files/file_header.h"
#include "scene/time.h"

namespace vorlan {
namespace {

constexpr int32_t kStreamBufferTag = 209873;
constexpr int32_t kBlockScratchTag = 4004;

Hook<BlockPictureDecoder> blockDecoder;

void StoreLongBE(uint8_t* out, int32_t value) {
  // Shifting an unsigned copy gives the same bytes on any host and for negative values: 0x01020304
  // is stored as 01 02 03 04, and -1 as four FF bytes.
  uint32_t v = static_cast<uint32_t>(value);
  out[0] = uint8_t(v >> 24);
  out[1] = uint8_t(v >> 16);
  out[2] = uint8_t(v >> 8);
  out[3] = uint8_t(v);
}

void StoreRealBE(uint8_t* out, float value) {
  int32_t bits;
  // Copies the bit pattern, not the number, so 1.0f is stored as 3F 80 00 00.
  std::memcpy(&bits, &value, 4);
  StoreLongBE(out, bits);
}

}  // namespace

BlockPictureDecoder SetBlockPictureDecoder(BlockPictureDecoder decoder) {
  return blockDecoder.Set(decoder);
}

Bitmap* DecodeBlockPicture(const void* bytes, int32_t count) {
  // Fetched once, so the pointer that is tested is also the one called.
  const BlockPictureDecoder decoder = blockDecoder.Get();
  return decoder && bytes && count > 0 ? decoder(bytes, count) : nullptr;
}

// Frees the buffer only. Bytes still waiting in it are not written and the file is not closed, so
// a save has to go through FinishSave first.
FileReader::~FileReader() { MemFreePtr(&buffer_); }

int32_t FileReader::Open(FileHandle file, int32_t end, int32_t bufferSize, int32_t writing) {
  delivered_ = 0;
  if (bufferSize < kMinBuffer) return 0;
  MemFreePtr(&buffer_);
  file_ = file;
  // Positions in the stream count from here, so the file must already stand at the first byte
  // after the header.
  fileStart_ = FileTell(file);
  end_ = end > 0 ? end : 0;
  // A header may claim more than the file holds; counts are bounded by what is there.
  fileBytes_ = 0;
  if (file && !writing) {
    int32_t size = FileSize(file);
    fileBytes_ = size > fileStart_ ? size - fileStart_ : 0;
  }
  bufferSize_ = bufferSize;
  writing_ = writing ? 1 : 0;
  bufferPosition_ = 0;
  bufferFill_ = 0;
  buffer_ = static_cast<uint8_t*>(MemAlloc(bufferSize, kStreamBufferTag));
  return file_ != 0 && buffer_ != nullptr ? 1 : 0;
}

int32_t FileReader::IsReading() { return writing_ ? 0 : 1; }

// Takes the smaller of the claimed length and the bytes present: with a claim of 5000, 800 bytes
// in the file and 300 delivered, 500 are left.
int32_t FileReader::GetBytesLeft() {
  if (writing_) return 0;
  int32_t limit = end_ < fileBytes_ ? end_ : fileBytes_;
  return limit > delivered_ ? limit - delivered_ : 0;
}

// Delivers exactly count bytes, refilling the buffer as often as needed. A null destination passes
// over the bytes without copying them, which is how GetSkip works.
int32_t FileReader::Fill(void* destination, int32_t count) {
  if (writing_) {
    SetError(FILE_RESULT_READ_WHILE_WRITING);
    return 1;
  }
  // Compared by subtraction, since delivered_ + count could overflow for a huge count.
  if (count < 0 || count > end_ - delivered_ || !buffer_) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    int32_t held = bufferFill_ - bufferPosition_;
    if (held >= count) {
      if (out) std::memcpy(out, buffer_ + bufferPosition_, count);
      bufferPosition_ += count;
      delivered_ += count;
      break;
    }
    if (held > 0) {
      if (out) {
        std::memcpy(out, buffer_ + bufferPosition_, held);
        out += held;
      }
      delivered_ += held;
      count -= held;
    }
    // The buffer never takes bytes beyond the end, so trailing bytes are ignored.
    int32_t want = end_ - delivered_ < bufferSize_ ? end_ - delivered_ : bufferSize_;
    // The buffer is used up here and want is above 0, because count was checked against the end.
    // With a 1000-byte buffer and an end of 2500, the refills take 1000, 1000 and 500 bytes. A
    // short read means that the file ends before the claimed length.
    if (FileRead(file_, buffer_, want) != want) return 0;
    bufferPosition_ = 0;
    bufferFill_ = want;
  }
  return 1;
}

bool FileReader::RefuseRead() {
  if (!writing_) return false;
  SetError(FILE_RESULT_READ_WHILE_WRITING);
  return true;
}

bool FileReader::RefuseWrite() {
  if (writing_) return false;
  SetError(FILE_RESULT_WRITE_WHILE_READING);
  return true;
}

// Null bytes append count zeros, which PutSkip relies on; callers for whom null is a mistake must
// check before coming here.
int32_t FileReader::Put(const void* bytes, int32_t count) {
  if (!buffer_ || count < 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    int32_t room = bufferSize_ - bufferPosition_;
    int32_t part = count < room ? count : room;
    if (in) {
      std::memcpy(buffer_ + bufferPosition_, in, part);
      in += part;
    } else {
      std::memset(buffer_ + bufferPosition_, 0, part);
    }
    bufferPosition_ += part;
    delivered_ += part;
    count -= part;
    // Written as soon as it is full, so the next pass has room. With 990 of 1000 bytes used,
    // adding 30 stores 10, writes the buffer and leaves 20 in it.
    if (bufferPosition_ == bufferSize_) {
      if (FileWrite(file_, buffer_, bufferSize_) != bufferSize_) return 0;
      bufferPosition_ = 0;
    }
  }
  return 1;
}

int32_t FileReader::Flush() {
  if (!writing_ || !buffer_) return 0;
  if (bufferPosition_ == 0) return 1;
  int32_t count = bufferPosition_;
  bufferPosition_ = 0;
  return FileWrite(file_, buffer_, count) == count ? 1 : 0;
}

// Works once per Open: file_ is cleared at the end, so a second call touches no file and returns
// the recorded error, or FILE_RESULT_WRITE if there is none.
FileResult FileReader::FinishSave(int32_t withHeaderLength) {
  if (!writing_ || file_ == 0) return GetError() ? GetError() : FILE_RESULT_WRITE;
  if (!GetError() && !Flush()) SetError(FILE_RESULT_WRITE);
  // The header's length field lies 12 bytes before the chunks.
  if (!GetError() && withHeaderLength) {
    uint8_t length[4];
    // delivered_ counts from fileStart_, so the stored length leaves out the header itself. The
    // seek must follow the flush, or the buffered tail would land in the header.
    StoreLongBE(length, delivered_);
    if (FileSeek(file_, fileStart_ - 12, 0) < 0 || FileWrite(file_, length, 4) != 4)
      SetError(FILE_RESULT_WRITE);
  }
  if (GetError()) {
    FileDiscard(file_);
  } else if (!FileClose(file_)) {
    SetError(FILE_RESULT_CLOSE);
  }
  file_ = 0;
  return GetError();
}

// Overwrites four bytes already put, at a position counted from the stream's start; delivered_
// stays the same.
int32_t FileReader::PutPatch(int32_t position, int32_t value) {
  if (RefuseWrite()) return 1;
  if (position < 0 || position > delivered_ - 4 || !buffer_) return 0;
  uint8_t bytes[4];
  StoreLongBE(bytes, value);
  // Bytes already in the file; the buffer holds the rest. With 1000 flushed, position 1004 is
  // buffer offset 4, while 998 spans both parts and takes the file route, where the flush first
  // brings all four bytes into the file.
  int32_t flushed = delivered_ - bufferPosition_;
  if (position >= flushed) {
    std::memcpy(buffer_ + (position - flushed), bytes, 4);
    return 1;
  }
  // Already in the file: write it there and come back to the end.
  if (!Flush()) return 0;
  if (FileSeek(file_, fileStart_ + position, 0) < 0) return 0;
  if (FileWrite(file_, bytes, 4) != 4) return 0;
  return FileSeek(file_, 0, 1) >= 0 ? 1 : 0;
}

// Write primitives: the encodings, big-endian.
int32_t FileReader::PutChar(char value) {
  if (RefuseWrite()) return 1;
  return Put(&value, 1);
}
int32_t FileReader::PutBool(int32_t value) {
  if (RefuseWrite()) return 1;
  uint8_t byte = value ? 0xFF : 0;
  return Put(&byte, 1);
}
int32_t FileReader::PutWord(int16_t value) {
  if (RefuseWrite()) return 1;
  uint16_t v = static_cast<uint16_t>(value);
  uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
  return Put(bytes, 2);
}
int32_t FileReader::PutLong(int32_t value) {
  if (RefuseWrite()) return 1;
  uint8_t bytes[4];
  StoreLongBE(bytes, value);
  return Put(bytes, 4);
}
int32_t FileReader::PutReal(float value) {
  if (RefuseWrite()) return 1;
  uint8_t bytes[4];
  StoreRealBE(bytes, value);
  return Put(bytes, 4);
}
int32_t FileReader::PutVector(float x, float y, float z) {
  if (RefuseWrite()) return 1;
  uint8_t bytes[12];
  StoreRealBE(bytes, x);
  StoreRealBE(bytes + 4, y);
  StoreRealBE(bytes + 8, z);
  return Put(bytes, 12);
}
int32_t FileReader::PutTime(float numerator, float denominator) {
  if (RefuseWrite()) return 1;
  uint8_t bytes[8];
  StoreRealBE(bytes, numerator);
  StoreRealBE(bytes + 4, denominator);
  return Put(bytes, 8);
}
// A 16-bit length, then the characters without a terminator: "abc" becomes 00 03 61 62 63.
// GetString accepts lengths only up to kMaxStoredString.
int32_t FileReader::PutString(const char* text, int32_t length) {
  if (RefuseWrite()) return 1;
  uint16_t n = static_cast<uint16_t>(length);
  uint8_t bytes[2] = {uint8_t(n >> 8), uint8_t(n)};
  return Put(bytes, 2) && Put(text, length) ? 1 : 0;
}
int32_t FileReader::PutSkip(int32_t count) {
  if (RefuseWrite()) return 1;
  return Put(nullptr, count);
}
int32_t FileReader::PutBlock(char kind, const void* bytes, int32_t count) {
  if (RefuseWrite()) return 1;
  // Put would turn a null pointer into zeros, so it is refused before the head is written.
  if (count < 0 || (count > 0 && !bytes)) return 0;
  // Five bytes of head: the kind, then the count. Kind 1 with 300 bytes gives 01 00 00 01 2C.
  uint8_t head[5] = {static_cast<uint8_t>(kind)};
  StoreLongBE(head + 1, count);
  return Put(head, 5) && Put(bytes, count) ? 1 : 0;
}
int32_t FileReader::PutBytes(const void* buffer, int32_t count) {
  if (RefuseWrite()) return 1;
  if (count > 0 && !buffer) return 0;
  return Put(buffer, count);
}

// Read primitives on top of Fill.
int32_t FileReader::GetChar(char* out) {
  if (RefuseRead()) return 1;
  return Fill(out, 1);
}
int32_t FileReader::GetBool(int32_t* out) {
  if (RefuseRead()) return 1;
  uint8_t byte = 0;
  if (!Fill(&byte, 1)) return 0;
  *out = byte != 0 ? 1 : 0;
  return 1;
}
// A failed read leaves the out value as it was.
int32_t FileReader::GetWord(int16_t* out) {
  if (RefuseRead()) return 1;
  int16_t value = 0;
  if (!Fill(&value, 2)) return 0;
  SwapWords(&value, 1);
  *out = value;
  return 1;
}
int32_t FileReader::GetLong(int32_t* out) {
  if (RefuseRead()) return 1;
  int32_t value = 0;
  if (!Fill(&value, 4)) return 0;
  SwapLongs(&value, 1);
  *out = value;
  return 1;
}
// Stores each value as it arrives, so a failure midway leaves the earlier ones changed. GetVector
// and GetTime read into a local array to keep their out value whole.
int32_t FileReader::GetReals(float* out, int32_t count) {
  if (RefuseRead()) return 1;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[4];
    if (!Fill(bytes, 4)) return 0;
    out[i] = ReadFloatBE(bytes);
  }
  return 1;
}
int32_t FileReader::GetVector(Vector* out) {
  // Needed although GetReals checks too: that call returns 1 on a writing stream, and the zeros in
  // values would then overwrite out.
  if (RefuseRead()) return 1;
  float values[3] = {};
  if (!GetReals(values, 3)) return 0;
  *out = Vector(values[0], values[1], values[2]);
  return 1;
}
int32_t FileReader::GetTime(Time* out) {
  if (RefuseRead()) return 1;
  float values[2] = {};
  if (!GetReals(values, 2)) return 0;
  out->Set(values[0], values[1]);
  return 1;
}

// The buffer must hold maximum + 1 bytes, for the terminator.
int32_t FileReader::GetString(char* buffer, int32_t maximum, int32_t* consumed) {
  if (RefuseRead()) return 1;
  *consumed = 0;
  int16_t n = 0;
  if (!GetWord(&n)) return 0;
  *consumed = 2;
  buffer[0] = 0;
  if (n == 0) return 1;
  // Longer or negative lengths are outside the format.
  if (n < 0 || n > kMaxStoredString) return 0;
  char scratch[kMaxStoredString];
  // Reads the whole stored string even when it gets cut, so the next read starts in the right
  // place. With n = 10 and maximum = 4, the caller gets 4 characters and a consumed count of 12.
  if (!Fill(scratch, n)) return 0;
  *consumed += n;
  int32_t keep = n < maximum ? n : (maximum > 0 ? maximum : 0);
  std::memcpy(buffer, scratch, keep);
  buffer[keep] = 0;
  return 1;
}

int32_t FileReader::GetSkip(int32_t count) { return Fill(nullptr, count); }

int32_t FileReader::GetBlock(Bitmap** out, int32_t* consumed) {
  *out = nullptr;
  if (RefuseRead()) return 1;
  *consumed = 0;
  char kind = 0;
  int32_t n = 0;
  if (!Fill(&kind, 1) || !GetLong(&n)) return 0;
  // Checked before anything is allocated: the bytes must be in the file.
  if (n < 0 || n > GetBytesLeft()) return 0;
  *consumed = 5 + n;
  if (n == 0) return 1;
  void* scratch = MemAlloc(n, kBlockScratchTag);
  if (!scratch) return 0;
  int32_t ok = Fill(scratch, n);
  // Other kinds, and pictures that do not decode, leave *out null but still count as read. The
  // bytes are freed right after, so a decoder must not keep the pointer.
  if (ok && kind == 1) *out = DecodeBlockPicture(scratch, n);
  MemFree(scratch);
  return ok;
}

int32_t FileReader::GetBytes(void* buffer, int32_t count) {
  if (RefuseRead()) return 1;
  // Without this check Fill would skip the bytes and report success.
  if (count > 0 && !buffer) return 0;
  return Fill(buffer, count);
}

FileResult OpenChunkFileForReading(const char* path, int32_t form, FileReader* stream,
                                   FileHandle* file) {
  *file = FileOpen(path, FILE_READ, 0);
  if (!*file) return FILE_RESULT_OPEN;
  int32_t length = 0;
  int32_t type = 0;
  FileResult result = FILE_RESULT_OK;
  // The header comes first because its length becomes the stream's end, and reading it moves the
  // file to where the stream starts.
  if (!ReadFileHeader(*file, &length, &type)) result = FILE_RESULT_STRUCTURE;
  else if (type != form) result = FILE_RESULT_FORMAT;
  else if (!stream->Open(*file, length, FileReader::kLoaderBuffer, 0)) result = FILE_RESULT_OPEN;
  // On failure the file is closed and the handle zeroed, so the caller owns a file only when the
  // result is FILE_RESULT_OK.
  if (result != FILE_RESULT_OK) {
    FileClose(*file);
    *file = 0;
  }
  return result;
}

FileResult OpenChunkFileForWriting(const char* path, int32_t form, FileReader* stream,
                                   FileHandle* file) {
  *file = FileOpen(path, FILE_WRITE, 0);
  if (!*file) return FILE_RESULT_OPEN;
  FileResult result = FILE_RESULT_OK;
  // The length is written as 0 for now, and the stream opens behind the header so that FinishSave
  // can reach back to it.
  if (!WriteFileHeader(*file, 0, form)) result = FILE_RESULT_WRITE;
  else if (!stream->Open(*file, 0, FileReader::kLoaderBuffer, 1)) result = FILE_RESULT_OPEN;
  if (result != FILE_RESULT_OK) {
    FileDiscard(*file);
    *file = 0;
  }
  return result;
}

}  // namespace vorlan
