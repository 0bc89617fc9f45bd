#pragma once
// Writing a document as a Wavefront object file: every mesh (and every object
// that can make one) as a group of world-space vertices, texture vertices and
// faces; materials are named, no material library is written.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

// 0; -1 when memory runs out; -2 when the file cannot be created; -8 after a
// write error. On -1 and -8 an existing file keeps its content.
FileResult SaveWavefront(FileContext* context);
// Numbered group lines tried by the saves of this process, for the tests.
int64_t GetWavefrontGroupNameWork();

}  // namespace vorlan
