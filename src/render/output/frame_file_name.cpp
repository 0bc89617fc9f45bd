/*
 * Turns the output settings into file names and picture depths. Each number from the settings
 * passes through a clamp before it is compared or used as an index. MakeFrameFileName works in
 * place on out: prefix first, then the suffix is set aside or stripped, then the number is
 * appended and the suffix put back. That order is what places the number before the extension.
 */
#include "render/output/frame_file_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/pictures/color_reduction.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {

namespace {

constexpr int32_t kTiff = 0;
constexpr int32_t kTarga = 1;
constexpr int32_t kTrueColours = 3;

struct DepthChoice {
  int32_t depth;
  int32_t pictureOption;
  int32_t movieOption;
};

// Greyscale, 8 bits dithered, 16 bits, 24 bits, 8 bits without dithering.
constexpr DepthChoice kDepths[5] = {
    {0, 0, 0},
    {8, REDUCE_MEDIAN_CUT | REDUCE_ERROR_DIFFUSION, REDUCE_STANDARD_PALETTE | REDUCE_ERROR_DIFFUSION},
    {16, 0, 0},
    {24, 0, 0},
    {8, REDUCE_MEDIAN_CUT, REDUCE_STANDARD_PALETTE},
};

// Moves the name's last "." and what follows it from path into suffix.
void CutSuffix(char* path, char* suffix) {
  char directory[kMaxPath], name[kMaxPath];
  SplitPath(path, directory, name);
  // Only the file name is searched, so the dot in "/a.b/shot" is not taken for a suffix. Without a
  // dot, suffix keeps what the caller put in it.
  const int32_t dot = StrFindLastChar(name, '.');
  if (dot < 0) return;
  // The index in the name becomes one in path; this relies on the directory part keeping its
  // trailing separator.
  const int32_t at = StrLen(directory) + dot;
  StrCopy(suffix, path + at);
  path[at] = 0;
}

}  // namespace

int32_t ClampOutputFormat(int32_t format) { return std::clamp(format, 0, int32_t(OUTPUT_AVI_SYSTEM)); }
int32_t ClampNameStyle(int32_t style) { return std::clamp(style, 0, 5); }
int32_t ClampColours(int32_t colours) { return std::clamp(colours, 0, 4); }

bool IsMovieFormat(int32_t format) { return ClampOutputFormat(format) >= kFirstMovieFormat; }

bool CanIncludeChannel(int32_t format, int32_t colours) {
  format = ClampOutputFormat(format);
  return (format == kTiff || format == kTarga) && ClampColours(colours) == kTrueColours;
}

void OutputDepthOf(int32_t colours, bool movie, int32_t* depth, int32_t* option) {
  const DepthChoice& choice = kDepths[ClampColours(colours)];
  *depth = choice.depth;
  *option = movie ? choice.movieOption : choice.pictureOption;
}

void MakeFrameFileName(char* out, const char* path, int32_t format, int32_t nameStyle,
                       int32_t frame, const char* prefix) {
  format = ClampOutputFormat(format);
  nameStyle = ClampNameStyle(nameStyle);
  if (prefix) {
    char directory[kMaxPath];
    char name[kMaxPath];
    char prefixed[kMaxPath];
    SplitPath(path, directory, name);
    std::snprintf(prefixed, sizeof prefixed, "%s%s", prefix, name);
    JoinPath(out, directory, prefixed);
  } else {
    StrCopyBounded(out, path, kMaxPath);
  }
  const bool movie = IsMovieFormat(format);
  // The format's suffix goes on as on every chosen name, once ("shot.v2.tif"
  // stays, "movie.v2.avi" as JPEG is "movie.v2.jpg"); the number goes before it.
  char suffix[kMaxPath] = "";
  if (nameStyle == 0 || nameStyle == 3 || movie) {
    // For JPEG, "shot.tif" first becomes "shot.jpg" and is then cut into "shot" and ".jpg", so
    // that frame 7 in style 0 ends as "shot0007.jpg".
    SetPictureSuffix(format, out);
    CutSuffix(out, suffix);
  } else {
    StripSuffix(out);
  }
  if (frame != -1 && !movie) {
    const size_t length = std::strlen(out);
    const bool dot = nameStyle == 2 || nameStyle == 5;
    // The width is a minimum: style 5 writes frame 7 as ".007", and 12345 keeps all its digits.
    const int32_t width = nameStyle < 3 ? 4 : 3;
    std::snprintf(out + length, size_t(kMaxPath) - length, "%s%0*d", dot ? "." : "", width, frame);
  }
  // Measured again, because the number may have moved the end.
  const size_t length = std::strlen(out);
  StrCopyBounded(out + length, suffix, int32_t(size_t(kMaxPath) - length));
}

}  // namespace vorlan
