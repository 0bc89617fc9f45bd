#include "filters/kit/export_text_output.h"

#include "filters/kit/export_identifiers.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"

namespace vorlan {

namespace {

constexpr int32_t kNumberTextTag = 54321;
constexpr int32_t kOutputTag = 54322;
constexpr int32_t kNumberTextBytes = 100;
constexpr int32_t kMaterialTableStart = 100;

}  // namespace

ExportTextOutput::~ExportTextOutput() {
  MemFreeBlock(&number_);
  MemFreeBlock(&output_);
  materials_.Free();
}

bool ExportTextOutput::AllocateOutput() {
  number_ = static_cast<char*>(MemAllocBlock(kNumberTextBytes, kNumberTextTag));
  output_ = static_cast<char*>(MemAllocBlock(flushSize_ + 2, kOutputTag));
  materials_.Init(sizeof(ExportMaterialEntry), kMaterialTableStart, nullptr);
  return number_ && output_ && materials_.GetCapacity();
}

void ExportTextOutput::Flush() {
  if (error_ == FILE_RESULT_OK && fill_ > 0 && FileWrite(file_, output_, fill_) != fill_) error_ = FILE_RESULT_WRITE;
  fill_ = 0;
}

void ExportTextOutput::Put(const char* text) {
  for (; *text && error_ == FILE_RESULT_OK; ++text) {
    output_[fill_++] = *text;
    if (fill_ >= flushSize_) Flush();
  }
}

void ExportTextOutput::PutLong(int32_t value) {
  LongToText(value, number_, 0);
  Put(number_);
}

}  // namespace vorlan
