#pragma once
// A DataStream over an open file of the file table, reading or writing through
// one buffer. A reading stream never reads beyond the header's length, so bytes
// after it are ignored and a length that lies is caught as a read error.
#include <cstdint>

#include "platform/os/file_table.h"
#include "scene/files/data_stream.h"

namespace vorlan {

// Decodes a kind-1 block (a JPEG file) into a picture; installed by the picture
// formats. Without one, kind-1 blocks are consumed and give no picture.
using BlockPictureDecoder = Bitmap* (*)(const void* bytes, int32_t count);
BlockPictureDecoder SetBlockPictureDecoder(BlockPictureDecoder decoder);
// The installed decoder's picture, or null.
Bitmap* DecodeBlockPicture(const void* bytes, int32_t count);

class FileReader : public DataStream {
 public:
  static constexpr int32_t kMinBuffer = 1000;
  static constexpr int32_t kLoaderBuffer = 32768;

  FileReader() = default;
  ~FileReader() override;

  // end: bytes of the file that may be read after the current position (the
  // header's length); unused when writing. 0 for a buffer below 1000 bytes, no
  // file, or no memory.
  int32_t Open(FileHandle file, int32_t end, int32_t bufferSize, int32_t writing);
  int32_t Fill(void* destination, int32_t count);
  int32_t Flush();
  // Ends a save: flushes and closes the file when the stream holds no error,
  // otherwise discards what was written so the previous file stays. The result
  // of the save. withHeaderLength writes the bytes written into the length field
  // of the file header in front of the stream.
  FileResult FinishSave(int32_t withHeaderLength);

  int32_t IsReading() override;
  int32_t GetBytesLeft() override;
  FileHandle GetFile() const { return file_; }

 protected:
  int32_t PutChar(char value) override;
  int32_t PutBool(int32_t value) override;
  int32_t PutWord(int16_t value) override;
  int32_t PutLong(int32_t value) override;
  int32_t PutReal(float value) override;
  int32_t PutVector(float x, float y, float z) override;
  int32_t PutTime(float numerator, float denominator) override;
  int32_t PutString(const char* text, int32_t length) override;
  int32_t PutSkip(int32_t count) override;
  int32_t PutBlock(char kind, const void* bytes, int32_t count) override;
  int32_t PutBytes(const void* buffer, int32_t count) override;
  int32_t PutPatch(int32_t position, int32_t value) override;
  int32_t GetChar(char* out) override;
  int32_t GetBool(int32_t* out) override;
  int32_t GetWord(int16_t* out) override;
  int32_t GetLong(int32_t* out) override;
  int32_t GetReals(float* out, int32_t count) override;
  int32_t GetVector(Vector* out) override;
  int32_t GetTime(Time* out) override;
  int32_t GetString(char* buffer, int32_t maximum, int32_t* consumed) override;
  int32_t GetSkip(int32_t count) override;
  int32_t GetBlock(Bitmap** out, int32_t* consumed) override;
  int32_t GetBytes(void* buffer, int32_t count) override;

 private:
  // Appends encoded bytes; a full buffer goes to the file.
  int32_t Put(const void* bytes, int32_t count);
  // A write primitive on a reading stream, a read primitive on a writing one.
  bool RefuseWrite();
  bool RefuseRead();

  int32_t delivered_ = 0;   // bytes handed over or taken since Open
  FileHandle file_ = 0;
  int32_t fileStart_ = 0;   // file position of the stream's first byte
  int32_t end_ = 0;
  int32_t fileBytes_ = 0;   // bytes of the file after the stream's start
  int32_t bufferPosition_ = 0;
  int32_t bufferFill_ = 0;  // valid bytes in the buffer when reading
  int32_t bufferSize_ = 0;
  uint8_t* buffer_ = nullptr;
  int32_t writing_ = 0;
};

// The start of every load: opens the file, checks its header (-6 for a bad one,
// -4 for another form) and sets the stream up over the header's length. The
// caller reads, closes the file and takes the stream's error.
FileResult OpenChunkFileForReading(const char* path, int32_t form, FileReader* stream,
                                   FileHandle* file);
// The start of every save: the header with its length to be filled in by
// FinishSave(1), and the stream set up for writing.
FileResult OpenChunkFileForWriting(const char* path, int32_t form, FileReader* stream,
                                   FileHandle* file);

}  // namespace vorlan
