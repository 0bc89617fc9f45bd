/*
 * Opens a real file in a temporary folder, wraps it in a FileReader and hands that to the tag's
 * own Write or Read. Failure to open or finish a file shows up in the returned value, so a test
 * has to check the bytes or the answer.
 */
#pragma once
// Runs a tag's stored form through a real file stream: the bytes it writes, and
// what reading given bytes does to it.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/os/file_table.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_reader.h"
#include "scene/tags/tag.h"

namespace vorlan::testing {

inline Bytes WriteTagBytes(Tag* tag) {
  TempFolder folder;
  const std::string path = folder.Path("tag.bin");
  FileHandle file = FileOpen(path.c_str(), FILE_WRITE, 0);
  if (!file) return {};
  FileReader stream;
  if (!stream.Open(file, 0, FileReader::kMinBuffer, 1)) {
    FileDiscard(file);
    return {};
  }
  tag->Write(&stream, nullptr);
  if (stream.FinishSave(0) != 0) return {};
  return ReadFileBytes(path);
}

// An answer still at -99 means the file or the stream did not open, so the tag's Read was not
// called; error and position then keep their defaults too.
struct TagReadResult {
  int32_t answer = -99;
  FileResult error = FILE_RESULT_OK;
  int32_t position = 0;
};

inline TagReadResult ReadTagBytes(Tag* tag, const Bytes& bytes, int32_t level) {
  TagReadResult result;
  TempFolder folder;
  const std::string path = folder.Path("tag.bin");
  WriteFileBytes(path, bytes);
  FileHandle file = FileOpen(path.c_str(), FILE_READ, 0);
  if (!file) return result;
  FileReader stream;
  if (stream.Open(file, int32_t(bytes.size()), FileReader::kMinBuffer, 0)) {
    result.answer = tag->Read(&stream, level, nullptr);
    result.error = stream.GetError();
    result.position = stream.GetPosition();
  }
  FileClose(file);
  return result;
}

}  // namespace vorlan::testing
