#pragma once
// The typed stream through which every stored record is read and written. The
// typed operations keep a sticky error: after the first failure nothing more is
// read or written, so a record is read field after field and the error asked once.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

class Bitmap;
class ProgressTarget;
class Time;
struct Vector;

inline constexpr int32_t ProgramVersion = 5150;
// Longest stored string, in bytes.
inline constexpr int32_t kMaxStoredString = 256;

// The base stream moves no bytes: its writes succeed (except WriteBlock) and its
// reads deliver nothing. File streams derive from it.
class DataStream {
 public:
  DataStream() = default;
  virtual ~DataStream();
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  virtual int32_t IsReading();

  void ReadChar(char* out);
  void ReadBool(int32_t* out);
  void ReadWord(int16_t* out);
  void ReadLong(int32_t* out);
  void ReadReal(float* out);
  void ReadVector(Vector* out);
  void ReadTime(Time* out);
  // buffer holds maximum + 1 bytes; longer strings are cut.
  void ReadString(char* buffer, int32_t maximum);
  void Skip(int32_t count);
  // Kind 1 blocks become a picture (the caller owns it); others give null.
  void ReadBlock(Bitmap** out);
  void ReadBytes(void* buffer, int32_t count);

  void WriteChar(char value);
  void WriteBool(int32_t value);
  void WriteWord(int16_t value);
  void WriteLong(int32_t value);
  void WriteReal(float value);
  void WriteVector(float x, float y, float z);
  void WriteTime(float numerator, float denominator);
  // At most maximum characters, and never more than 256.
  void WriteString(const char* text, int32_t maximum);
  void WriteSkip(int32_t count);
  void WriteBlock(char kind, const void* bytes, int32_t count);
  void WriteBytes(const void* buffer, int32_t count);

  // With an error set, or on a failure, all three become 0 (id 0 ends every list).
  void ReadChunkHeader(int32_t* id, int32_t* size, int32_t* level);
  void WriteChunkHeader(int32_t id, int32_t size, int32_t level);
  // Sets a long written earlier at the stream position (a size placeholder).
  void PatchLong(int32_t position, int32_t value);

  void SetProgress(ProgressTarget* target, int32_t total);
  int32_t GetPosition() const { return position_; }
  FileResult GetError() const { return error_; }
  // Keeps the first error.
  void SetError(FileResult code);
  // Bytes that may still be read; the base knows no limit.
  virtual int32_t GetBytesLeft();

  // A reader that could not convert all of its data raises this; the loader warns.
  int32_t notConverted = 0;
  // The document loader sets ProgramVersion before reading; readers of older
  // data may lower it.
  int32_t fileVersion = 99999;

 protected:
  // Primitives: 1 success, 0 failure.
  virtual int32_t PutChar(char value);
  virtual int32_t PutBool(int32_t value);
  virtual int32_t PutWord(int16_t value);
  virtual int32_t PutLong(int32_t value);
  virtual int32_t PutReal(float value);
  virtual int32_t PutVector(float x, float y, float z);
  virtual int32_t PutTime(float numerator, float denominator);
  virtual int32_t PutString(const char* text, int32_t length);
  virtual int32_t PutSkip(int32_t count);
  virtual int32_t PutBlock(char kind, const void* bytes, int32_t count);
  virtual int32_t PutBytes(const void* buffer, int32_t count);
  virtual int32_t PutPatch(int32_t position, int32_t value);
  virtual int32_t GetChar(char* out);
  virtual int32_t GetBool(int32_t* out);
  virtual int32_t GetWord(int16_t* out);
  virtual int32_t GetLong(int32_t* out);
  virtual int32_t GetReals(float* out, int32_t count);
  virtual int32_t GetVector(Vector* out);
  virtual int32_t GetTime(Time* out);
  virtual int32_t GetString(char* buffer, int32_t maximum, int32_t* consumed);
  virtual int32_t GetSkip(int32_t count);
  virtual int32_t GetBlock(Bitmap** out, int32_t* consumed);
  virtual int32_t GetBytes(void* buffer, int32_t count);

  // Bookkeeping after one typed operation.
  void AfterRead(int32_t ok, int32_t size);
  void AfterWrite(int32_t ok, int32_t size);

  ProgressTarget* progress_ = nullptr;

 private:
  void UpdateProgress();

  int32_t position_ = 0;
  int32_t total_ = 0;
  int32_t lastProgress_ = 0;
  FileResult error_ = FILE_RESULT_OK;
};

}  // namespace vorlan
