#pragma once
// What the render settings' output values mean for the files written: names
// with frame numbers and extensions, the picture depth of each colour choice,
// and which formats are movies or can carry a channel. Values read from
// documents and scripts are limited here, at use, so that no table is indexed
// outside its range.
#include <cstdint>

namespace vorlan {

// Output formats beyond the five picture formats of Bitmap::Save.
enum : int32_t {
  OUTPUT_AVI_HIGH = 6,
  OUTPUT_AVI_MEDIUM = 7,
  OUTPUT_AVI_SYSTEM = 8,
};

int32_t ClampOutputFormat(int32_t format);   // 0..8
int32_t ClampNameStyle(int32_t style);       // 0..5
int32_t ClampColours(int32_t colours);       // 0..4
bool IsMovieFormat(int32_t format);
// TIFF and Targa keep one channel inside the file, but only at 24 bits: at
// fewer colours the writer drops it, so it must go into a picture of its own.
bool CanIncludeChannel(int32_t format, int32_t colours);

// The depth and colour reduction Bitmap::Save and Bitmap::MovieOpen take for a
// colour choice. Movie frames share one palette, so their 8-bit choices use the
// standard palette rather than one chosen per frame.
void OutputDepthOf(int32_t colours, bool movie, int32_t* depth, int32_t* option);

// out (kMaxPath bytes) = the path with the prefix before its file name, the
// frame number for picture formats (frame -1: none) and, for name styles 0 and
// 3 and for movies, the format's extension as ApplySuffix gives it (a suffix
// of the name replaced once, or kept when it is the extension in any case);
// other styles lose one suffix. Frame numbers
// keep four digits in styles 0 to 2 and three in styles 3 to 5, and every
// digit beyond that, so that no two frames share a name.
void MakeFrameFileName(char* out, const char* path, int32_t format, int32_t nameStyle,
                       int32_t frame, const char* prefix);

}  // namespace vorlan
