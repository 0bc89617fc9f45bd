#pragma once
// Numbered picture series: one file per frame whose names differ only in their
// last run of digits (prefix, number, suffix).
#include <cstdint>
#include <string>

namespace vorlan {

// Where the number of a file name lies: the last run of at most 9 digits that
// does not start the name. Runs of more digits leave the name unnumbered.
struct SequenceNumber {
  size_t start = 0;
  size_t length = 0;
  int32_t value = 0;
};
// 1 when the name part of path (after the last '/', '\' or ':') is numbered.
int32_t FindSequenceNumber(const std::string& path, SequenceNumber* number);

// Frame -1: 1, path unchanged. Otherwise the file of that frame is looked for
// with the frame number written in 1 up to 5 digits (leading zeros added); 1 and
// path names it, or 0 and path unchanged (not numbered, no such file, a frame of
// six or more digits, a path above the path limit).
int32_t SequenceFrameName(std::string& path, int32_t frame);

// The range of frames for a texture name: the neighbouring numbered files of a
// picture (rate unchanged), or 0 .. frames - 1 of a movie with its rate held to
// 1 .. 1000. 1, or 0 when the file cannot be found or loaded.
int32_t GetPictureSequenceRange(int32_t* first, int32_t* last, int32_t* rate,
                                const char* documentPath, const char* name);

}  // namespace vorlan
