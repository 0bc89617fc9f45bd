/*
 * Implements the typed operations on top of the Get and Put primitives. A typed call does nothing
 * once an error is set; otherwise it runs its primitive and passes the outcome and byte count to
 * AfterRead or AfterWrite, which record a failure, advance the position and report progress. The
 * position is added up from these counts, so it moves in the base class too, where no bytes do.
 */
#include "scene/files/data_stream.h"

#include "platform/math/vector.h"
#include "platform/os/progress_target.h"
#include "platform/os/text.h"
#include "scene/time.h"

namespace vorlan {
namespace {

// The progress is touched at most once per this many bytes.
constexpr int32_t kProgressStep = 10000;

// Adds without overflow: a negative size counts as 0 and the sum stops at INT32_MAX, so 2147483640
// + 100 gives 2147483647. The position therefore never runs backwards.
int32_t AddClamped(int32_t position, int32_t size) {
  int64_t sum = int64_t(position) + (size > 0 ? size : 0);
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

}  // namespace

DataStream::~DataStream() {
  // The target is used one last time here, so it must outlive the stream or be replaced by null
  // before.
  if (progress_) progress_->ClearStatus();
}

int32_t DataStream::IsReading() { return 0; }
int32_t DataStream::GetBytesLeft() { return INT32_MAX; }

void DataStream::SetError(FileResult code) {
  if (error_ == FILE_RESULT_OK) error_ = code;
}

void DataStream::SetProgress(ProgressTarget* target, int32_t total) {
  progress_ = target;
  total_ = total;
  // Counting starts at the current position, so the first report comes after more than 10000
  // further bytes.
  lastProgress_ = position_;
}

void DataStream::UpdateProgress() {
  if (!progress_ || position_ - lastProgress_ <= kProgressStep) return;
  lastProgress_ = position_;
  // Writing only signals activity, whatever total was set. Reading needs the total as divisor, so
  // a total of 0 gives no report.
  if (!IsReading()) {
    progress_->StepBusy();
  } else if (total_ != 0) {
    // Dividing as double keeps the fraction that an integer division would drop: 50000 of 200000
    // gives 25.
    progress_->SetProgress(static_cast<int32_t>(double(position_) / double(total_) * 100.0), 1);
  }
}

void DataStream::AfterRead(int32_t ok, int32_t size) {
  if (!ok) SetError(FILE_RESULT_READ);
  // The position moves by the full size even when the read failed; with the error now set, later
  // typed calls leave it there.
  position_ = AddClamped(position_, size);
  UpdateProgress();
}

void DataStream::AfterWrite(int32_t ok, int32_t size) {
  if (!ok) SetError(FILE_RESULT_WRITE);
  position_ = AddClamped(position_, size);
  UpdateProgress();
}

// Typed reads: nothing once an error is set.
void DataStream::ReadChar(char* out) {
  if (error_) return;
  AfterRead(GetChar(out), 1);
}
void DataStream::ReadBool(int32_t* out) {
  if (error_) return;
  AfterRead(GetBool(out), 1);
}
void DataStream::ReadWord(int16_t* out) {
  if (error_) return;
  AfterRead(GetWord(out), 2);
}
void DataStream::ReadLong(int32_t* out) {
  if (error_) return;
  AfterRead(GetLong(out), 4);
}
void DataStream::ReadReal(float* out) {
  if (error_) return;
  AfterRead(GetReals(out, 1), 4);
}
void DataStream::ReadVector(Vector* out) {
  if (error_) return;
  AfterRead(GetVector(out), 12);
}
void DataStream::ReadTime(Time* out) {
  if (error_) return;
  AfterRead(GetTime(out), 8);
}
void DataStream::ReadString(char* buffer, int32_t maximum) {
  if (error_) return;
  // The stored length is known only to the primitive, which hands back the number of bytes it
  // took.
  int32_t consumed = 0;
  int32_t ok = GetString(buffer, maximum, &consumed);
  AfterRead(ok, consumed);
}
void DataStream::Skip(int32_t count) {
  if (error_) return;
  AfterRead(GetSkip(count), count);
}
void DataStream::ReadBlock(Bitmap** out) {
  if (error_) return;
  int32_t consumed = 0;
  int32_t ok = GetBlock(out, &consumed);
  AfterRead(ok, consumed);
}
void DataStream::ReadBytes(void* buffer, int32_t count) {
  if (error_) return;
  AfterRead(GetBytes(buffer, count), count);
}

void DataStream::WriteChar(char value) {
  if (error_) return;
  AfterWrite(PutChar(value), 1);
}
void DataStream::WriteBool(int32_t value) {
  if (error_) return;
  AfterWrite(PutBool(value), 1);
}
void DataStream::WriteWord(int16_t value) {
  if (error_) return;
  AfterWrite(PutWord(value), 2);
}
void DataStream::WriteLong(int32_t value) {
  if (error_) return;
  AfterWrite(PutLong(value), 4);
}
void DataStream::WriteReal(float value) {
  if (error_) return;
  AfterWrite(PutReal(value), 4);
}
void DataStream::WriteVector(float x, float y, float z) {
  if (error_) return;
  AfterWrite(PutVector(x, y, z), 12);
}
void DataStream::WriteTime(float numerator, float denominator) {
  if (error_) return;
  AfterWrite(PutTime(numerator, denominator), 8);
}
void DataStream::WriteString(const char* text, int32_t maximum) {
  if (error_) return;
  // Null is stored as an empty string, and a negative maximum gives length 0. A text of 300
  // characters with a maximum of 1000 is cut to 256 and counts as 258 bytes.
  int32_t length = text ? StrLen(text) : 0;
  if (length > maximum) length = maximum;
  if (length > kMaxStoredString) length = kMaxStoredString;
  if (length < 0) length = 0;
  AfterWrite(PutString(text, length), 2 + length);
}
void DataStream::WriteSkip(int32_t count) {
  if (error_) return;
  AfterWrite(PutSkip(count), count);
}
void DataStream::WriteBlock(char kind, const void* bytes, int32_t count) {
  if (error_) return;
  // The clamped sum keeps 5 + count from overflowing for a count near INT32_MAX.
  AfterWrite(PutBlock(kind, bytes, count), AddClamped(5, count));
}
void DataStream::WriteBytes(const void* buffer, int32_t count) {
  if (error_) return;
  AfterWrite(PutBytes(buffer, count), count);
}

void DataStream::ReadChunkHeader(int32_t* id, int32_t* size, int32_t* level) {
  *id = *size = *level = 0;
  if (error_) return;
  // Must start at 0: the base stream's reads succeed without storing anything, and its headers
  // then come out as the end chunk.
  int32_t head = 0;
  int32_t length = 0;
  ReadLong(&head);
  ReadLong(&length);
  // When the head was read but the size was not, the head is dropped too, so no caller gets an id
  // without its size.
  if (error_) return;
  // Top byte: the level as a signed byte; low 24 bits: the id.
  *level = static_cast<int8_t>(static_cast<uint32_t>(head) >> 24);
  *id = static_cast<int32_t>(static_cast<uint32_t>(head) & 0xFFFFFF);
  *size = length;
}

void DataStream::WriteChunkHeader(int32_t id, int32_t size, int32_t level) {
  // Shifting as unsigned keeps the low 8 bits of the level, so levels from -128 to 127 read back
  // unchanged: level -3 with id 100 gives 0xFD000064.
  uint32_t head = (static_cast<uint32_t>(level) << 24) | (static_cast<uint32_t>(id) & 0xFFFFFF);
  WriteLong(static_cast<int32_t>(head));
  WriteLong(size);
}

void DataStream::PatchLong(int32_t position, int32_t value) {
  if (error_) return;
  // The position is left alone, so writing goes on counting from the end of the data.
  if (!PutPatch(position, value)) SetError(FILE_RESULT_WRITE);
}

// The base moves no bytes.
int32_t DataStream::PutChar(char) { return 1; }
int32_t DataStream::PutBool(int32_t) { return 1; }
int32_t DataStream::PutWord(int16_t) { return 1; }
int32_t DataStream::PutLong(int32_t) { return 1; }
int32_t DataStream::PutReal(float) { return 1; }
int32_t DataStream::PutVector(float, float, float) { return 1; }
int32_t DataStream::PutTime(float, float) { return 1; }
int32_t DataStream::PutString(const char*, int32_t) { return 1; }
int32_t DataStream::PutSkip(int32_t) { return 1; }
// The one base write that reports failure: WriteBlock sets the write error unless a derived stream
// overrides this.
int32_t DataStream::PutBlock(char, const void*, int32_t) { return 0; }
int32_t DataStream::PutBytes(const void*, int32_t) { return 1; }
int32_t DataStream::PutPatch(int32_t, int32_t) { return 1; }
int32_t DataStream::GetChar(char*) { return 1; }
int32_t DataStream::GetBool(int32_t*) { return 1; }
int32_t DataStream::GetWord(int16_t*) { return 1; }
int32_t DataStream::GetLong(int32_t*) { return 1; }
int32_t DataStream::GetReals(float*, int32_t) { return 1; }
int32_t DataStream::GetVector(Vector*) { return 1; }
int32_t DataStream::GetTime(Time*) { return 1; }
// Gives an empty string and the 2 bytes that WriteString counts for one.
int32_t DataStream::GetString(char* buffer, int32_t, int32_t* consumed) {
  if (buffer) buffer[0] = 0;
  *consumed = 2;
  return 1;
}
int32_t DataStream::GetSkip(int32_t) { return 1; }
// Gives no picture and the 5 bytes that WriteBlock counts for a block without content.
int32_t DataStream::GetBlock(Bitmap** out, int32_t* consumed) {
  if (out) *out = nullptr;
  *consumed = 5;
  return 1;
}
int32_t DataStream::GetBytes(void*, int32_t) { return 1; }

}  // namespace vorlan
