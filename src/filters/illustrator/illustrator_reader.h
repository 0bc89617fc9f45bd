#pragma once
// Reading the path outlines of Illustrator and PostScript files: every path
// becomes a Hermite spline, closed paths are nested into outlines with their
// holes as children, and everything hangs under one object named after the file.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

// Points of one path; further segments of a longer path are ignored.
inline constexpr int32_t kIllustratorMaxPoints = 16384;

// 1 when a line of the head (at most its first 8192 bytes) begins with
// "%!PS-ADOBE" in any case. Never reads the file.
int32_t RecognizeIllustrator(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// 0, also for a file without paths (then nothing is added); -1 memory, -2 not
// opened, -6 a line that cannot be read whole, -7 a file error.
FileResult LoadIllustrator(FileContext* context);

}  // namespace vorlan
