#pragma once
// The chunks that hold an object's place: what our writer writes of it, which
// a reader notes as the file holds it to keep the file's numbers, and how
// their floats round. The reader's notes, its check of kept numbers and the
// tests' float nudger all go by this one table.
#include <cstdint>
#include <vector>

#include "filters/kit/kept_numbers.h"

namespace vorlan {

struct Studio3dsPlaceChunk {
  uint32_t id;
  // Before the floats: a count, or a track's header and its one key's header.
  int32_t fixedBytes;
  // A track: keys follow its header, each a frame, flags, the floats the
  // flags name and a value of the runs' floats.
  bool track;
  std::vector<FloatRun> runs;  // of the value; a count of -1 runs to the end
};

// The place chunk of that id; null for any other.
const Studio3dsPlaceChunk* FindStudio3dsPlaceChunk(uint32_t id);
// The bytes of contentLength that hold a place chunk's place: the fixed
// bytes and the floats (a track and a run to the end: all of them).
int32_t Studio3dsPlaceBytes(const Studio3dsPlaceChunk& chunk, int32_t contentLength);
// The floats of one value (a track's key); -1 where they run to the end.
int32_t Studio3dsPlaceFloats(const Studio3dsPlaceChunk& chunk);

}  // namespace vorlan
