#pragma once
// The VRML 2 reader's entry through its file-type hook: recognition of the
// header and the load, which parses the whole file and only then converts it.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

// 1 when the head starts (after blanks and line breaks) with a VRML 2.0 header.
int32_t RecognizeVrml2(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// 0, -1 without memory, -2 for a missing or empty file, -7 when the file does
// not parse (nothing is converted then). Sets materialsAdded.
FileResult LoadVrml2(FileContext* context);
// Gives the VRML 2 hook its recogniser and loader; called at start-up.
void InstallVrml2Hook();

}  // namespace vorlan
