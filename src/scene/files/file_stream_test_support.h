#pragma once
// Record tests and fuzz targets read and write records through a file stream,
// as the loaders and savers do.
#include <cstdint>
#include <string>

#include "platform/os/file_table.h"
#include "scene/files/file_reader.h"

namespace vorlan {

// Runs fn over a stream of the file, reading (writing 0, at most end bytes) or
// writing (1). False when the stream could not be set up or the save failed.
template <class Fn>
bool WithFileStream(const std::string& path, int32_t writing, int32_t end, Fn fn) {
  FileHandle file = FileOpen(path.c_str(), writing ? FILE_WRITE : FILE_READ, 0);
  if (!file) return false;
  FileReader stream;
  if (!stream.Open(file, end, FileReader::kMinBuffer, writing)) {
    if (writing) {
      FileDiscard(file);
    } else {
      FileClose(file);
    }
    return false;
  }
  fn(&stream);
  if (writing) return stream.FinishSave(0) == FILE_RESULT_OK;
  FileClose(file);
  return true;
}

}  // namespace vorlan
