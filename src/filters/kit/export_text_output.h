#pragma once
// The buffered text of a text-format export: texts and numbers collect in a
// block that goes to the file whenever it holds the flush size; the first
// failed write is kept as the result, and later output is dropped.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "filters/kit/grow_array.h"
#include "scene/documents/tree_levels.h"
#include "platform/os/file_table.h"
#include "scene/files/file_context.h"
#include "scene/files/file_result.h"

namespace vorlan {

class Document;
struct ExportMaterialEntry;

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

  // An entry for each material of the document, in list order, named by its
  // identifier made unique within the table (MakeEntryNameUnique's series);
  // false when memory runs out. With keptLength, names differ in their first
  // keptLength characters (all a reader keeps of a name), a number cutting
  // the stem to stay within them.
  bool AddMaterialEntries(Document* document, int32_t keptLength = 0);
  // The material's entry (and its index in the table), or null.
  ExportMaterialEntry* FindMaterialEntry(const void* material, int32_t* index = nullptr);
  // Names tried and entries looked up in the material table, for the tests.
  int64_t GetTableWork() const { return tableWork_; }

 protected:
  FileHandle file_;
  char* number_ = nullptr;
  char* output_ = nullptr;
  int32_t fill_ = 0;
  FileResult error_ = FILE_RESULT_OK;
  GrowArray materials_;

 private:
  int32_t flushSize_;
  // The first entry of each material; the series of names that each
  // identifier started and the last name it gave.
  std::unordered_map<const void*, int32_t> entryOf_;
  std::unordered_map<std::string, std::string> lastOfSeries_;
  int64_t tableWork_ = 0;
};

// A text export's save entry: Writer(context, file) with Allocate() and
// Write(); the file table's mode 2 keeps an existing file unless the write
// succeeds. 0, -1, -2 when the file cannot be created, or -8.
template <class Writer>
FileResult SaveTextExport(FileContext* context, int32_t userValue) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  if (IsNestedTooDeepToWrite(context->document)) return FILE_RESULT_STRUCTURE;
  const FileHandle file = FileOpen(context->path, FILE_WRITE, userValue);
  if (!file) return FILE_RESULT_OPEN;
  FileResult result = FILE_RESULT_MEMORY;
  {
    Writer writer(context, file);
    if (writer.Allocate()) result = writer.Write();
  }
  if (result != FILE_RESULT_OK) {
    FileDiscard(file);
    return result;
  }
  return FileClose(file) ? FILE_RESULT_OK : FILE_RESULT_WRITE;
}

}  // namespace vorlan
