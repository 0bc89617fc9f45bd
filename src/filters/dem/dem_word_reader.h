#pragma once
// The text form of elevation models read word by word: runs of characters
// between blanks, tabs and line ends, taken from 4096-byte blocks of the file.
#include <cstdint>

#include "platform/os/file_table.h"
#include "scene/files/file_result.h"

namespace vorlan {

class PolygonObject;
class ProgressTarget;
struct FileContext;

inline constexpr int32_t kDemWordLength = 127;
inline constexpr int32_t kDemBlockSize = 4096;

class DemWordReader {
 public:
  DemWordReader() = default;
  // Closes the file and destroys a grid that was not handed on.
  ~DemWordReader();
  DemWordReader(const DemWordReader&) = delete;
  DemWordReader& operator=(const DemWordReader&) = delete;

  // 1 when the next word is in word; 0 at the end of the file or on a short read.
  int32_t ReadWord();
  // The next word as an integer (',' counts as '.'); 0 with result -7 when no
  // word could be read, -6 when it is no number.
  int32_t ReadLong(int32_t* out);

  FileHandle file = 0;
  FileResult result = FILE_RESULT_OK;
  char word[kDemWordLength + 1] = {};
  char buffer[kDemBlockSize] = {};
  ProgressTarget* progress = nullptr;
  int32_t position = 0;
  int32_t length = 0;
  PolygonObject* grid = nullptr;
};

// The DEM factor of the context's settings, else of the application.
float DemFactor(const FileContext* context);

}  // namespace vorlan
