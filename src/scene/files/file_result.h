#pragma once
// Results of the file layer: loaders, savers and the sticky error of a stream.
#include <cstdint>

namespace vorlan {

using FileResult = int32_t;

enum : FileResult {
  FILE_RESULT_OK = 0,
  FILE_RESULT_MEMORY = -1,             // "Not enough memory..."
  FILE_RESULT_OPEN = -2,               // missing file, open failure, no stream buffer
  FILE_RESULT_CLOSE = -3,
  FILE_RESULT_FORMAT = -4,             // wrong or unknown form
  FILE_RESULT_ABORTED = -5,            // by the user; no message
  FILE_RESULT_STRUCTURE = -6,          // bad header, bad chunk size, bad hierarchy
  FILE_RESULT_READ = -7,               // a read failed or reached past the header's length
  FILE_RESULT_WRITE = -8,
  FILE_RESULT_CHUNK_SIZE = -9,         // a chunk's reader consumed more than its size
  FILE_RESULT_WRITE_WHILE_READING = -10,
  FILE_RESULT_READ_WHILE_WRITING = -11,
  FILE_RESULT_COMPRESSION = -12,       // a picture compressed in a way no reader decodes
  FILE_RESULT_TOO_MANY_OBJECTS = -13,  // more objects than the format can name; nothing written
};

}  // namespace vorlan
