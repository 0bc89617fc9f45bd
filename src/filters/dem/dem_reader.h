#pragma once
// Digital elevation models: the big-endian header form ("Vista DEM File") with
// uncompressed or run-length packed rows, and the text form of profiles. Either
// becomes one polygon object, a grid of quadrangles.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

class PolygonObject;
struct FileContext;

// Larger grids are refused before anything is allocated.
inline constexpr int64_t kDemMaxGridPoints = 100000000;
// A file must come near filling its grid: a grid of more points than this times
// the bytes that describe it is refused as a broken file.
inline constexpr int64_t kDemMaxPointsPerByte = 64;

// 1 for the header form's magic; else 1 for a ".dem" name whose head holds no
// control character.
int32_t RecognizeDem(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// Reads the header form or hands over to LoadAsciiDem. 0; -1 memory or data that
// cannot be read whole, -2 not opened, -6 a bad header, grid or row.
FileResult LoadDem(FileContext* context);
// The text form. 0; -1 memory, -2 not opened, -6 a bad number or limit, -7 a
// missing word. Nothing is inserted on a failure.
FileResult LoadAsciiDem(FileContext* context);
// An a x b grid named "D": point (i, j) is i * b + j; edges along the lines of b
// points, then across them; quadrangles (p, p + b, p + b + 1, p + 1). Positions
// are left to the caller. Null when the object cannot be made.
PolygonObject* MakeDemGridMesh(int32_t a, int32_t b);

}  // namespace vorlan
