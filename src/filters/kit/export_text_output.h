#pragma once
// The buffered text of a text-format export: texts and numbers collect in a
// block that goes to the file whenever it holds the flush size; the first
// failed write is kept as the result, and later output is dropped.
#include <cstdint>

#include "filters/kit/grow_array.h"
#include "platform/os/file_table.h"
#include "scene/file_result.h"

namespace vorlan {

class ExportTextOutput {
 public:
  // The block holds flushSize + 2 bytes; the material table starts empty.
  ExportTextOutput(FileHandle file, int32_t flushSize) : file_(file), flushSize_(flushSize) {}
  ~ExportTextOutput();
  ExportTextOutput(const ExportTextOutput&) = delete;
  ExportTextOutput& operator=(const ExportTextOutput&) = delete;

  // The text block, the number text and the material table; false when one is missing.
  bool AllocateOutput();
  void Put(const char* text);
  void PutLong(int32_t value);
  void Flush();

 protected:
  FileHandle file_;
  char* number_ = nullptr;
  char* output_ = nullptr;
  int32_t fill_ = 0;
  FileResult error_ = FILE_RESULT_OK;
  GrowArray materials_;

 private:
  int32_t flushSize_;
};

}  // namespace vorlan
