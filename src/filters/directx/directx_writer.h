#pragma once
// Writing a document as a DirectX file in its text form: the materials and a
// frame per mesh object (frame mode), or every mesh merged into one world-space
// mesh with one material list (single-mesh mode). DirectX files are not read.
#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

// 0; -1 when the export names cannot be made; -2 when the file cannot be
// created; -8 after a write error. On -1 and -8 an existing file keeps its content.
FileResult SaveDirectX(FileContext* context);

}  // namespace vorlan
