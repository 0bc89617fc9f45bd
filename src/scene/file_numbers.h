#pragma once
// What a file said of an object's places where our own writer, run over what
// was read, says it otherwise (by the rounding of a reading): each span of
// place data our writer writes for the object, with the file's bytes where they
// differ. A writer that meets exactly these spans again (nothing of the object,
// its parents or the export settings changed) writes the file's bytes, so a
// file read back and saved unchanged is the file it was read from. Never saved
// in documents; objects share it immutably, so a clone or an undo copy carries it.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

struct FileNumberSpan {
  uint32_t id = 0;       // what the span holds (a chunk id, a field)
  uint64_t written = 0;  // a hash of our writer's bytes, as the load ran it
  uint32_t length = 0;   // and their length
  std::string file;      // the file's bytes; empty where the same
};

struct FileNumbers {
  int32_t format = 0;  // the file-type hook whose writer made the spans
  std::vector<FileNumberSpan> spans;  // in the writer's order
};

}  // namespace vorlan
