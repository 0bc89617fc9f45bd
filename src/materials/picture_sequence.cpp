/*
 * Finds the files of a numbered picture series and the span of frames behind a texture name.
 * FindSequenceNumber locates the digits, SequenceFrameName swaps them for another frame and
 * accepts the first spelling that exists on disk, and GetPictureSequenceRange walks from the named
 * frame down and then up in this way. Movies skip the walk and take their range from the movie
 * reader.
 */
#include "materials/picture_sequence.h"

#include "materials/texture_file_search.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/movie_reader.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"

namespace vorlan {
namespace {

// More digits could not be held in a long.
constexpr size_t kMaxNumberDigits = 9;
// Frame numbers are tried with up to this many digits.
constexpr size_t kMaxFrameDigits = 5;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

size_t NameStart(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) return separator + 1;
  const size_t colon = path.rfind(':');
  return colon == std::string::npos ? 0 : colon + 1;
}

}  // namespace

int32_t FindSequenceNumber(const std::string& path, SequenceNumber* number) {
  const size_t nameStart = NameStart(path);
  size_t end = path.size();
  while (end > nameStart && !IsDigit(path[end - 1])) --end;
  size_t start = end;
  while (start > nameStart && IsDigit(path[start - 1])) --start;
  // Nine digits give at most 999999999, which fits int32_t, so std::stoi below cannot run out of
  // range.
  if (start == end || start == nameStart || end - start > kMaxNumberDigits) return 0;
  number->start = start;
  number->length = end - start;
  number->value = std::stoi(path.substr(start, end - start));
  return 1;
}

int32_t SequenceFrameName(std::string& path, int32_t frame) {
  if (frame == -1) return 1;
  if (frame < 0 || path.size() >= size_t(kMaxPath)) return 0;
  SequenceNumber number;
  if (!FindSequenceNumber(path, &number)) return 0;
  const std::string prefix = path.substr(0, number.start);
  const std::string suffix = path.substr(number.start + number.length);
  std::string digits = std::to_string(frame);
  // Frame 7 is tried as 7, 07, 007, 0007 and 00007; a frame of six digits never enters the loop.
  for (; digits.size() <= kMaxFrameDigits; digits.insert(0, 1, '0')) {
    const std::string candidate = prefix + digits + suffix;
    if (candidate.size() >= size_t(kMaxPath)) return 0;
    if (FileExists(candidate.c_str())) {
      path = candidate;
      return 1;
    }
  }
  return 0;
}

int32_t GetPictureSequenceRange(int32_t* first, int32_t* last, int32_t* rate,
                                const char* documentPath, const char* name) {
  char found[kMaxPath];
  if (!FindTextureFile(documentPath, name, found, kMaxPath)) return 0;
  int32_t isMovie = 0;
  {
    Bitmap probe;
    if (probe.Load(found, -1, &isMovie) < 1) return 0;
  }
  if (isMovie) {
    int32_t frames = 0, movieRate = 0;
    if (!GetMovieInfo(found, &frames, &movieRate)) return 0;
    *first = 0;
    *last = frames > 1 ? frames - 1 : 0;
    *rate = movieRate < 2 ? 1 : movieRate > 999 ? 1000 : movieRate;
    return 1;
  }
  SequenceNumber number;
  if (!FindSequenceNumber(name, &number)) return 0;
  std::string path = found;
  int32_t low = number.value;
  while (low > 0 && SequenceFrameName(path, low - 1)) --low;
  // path may name a lower frame by now, but its prefix and suffix are unchanged, so the upward
  // search can go on from it. It ends at the first gap, and at the latest when high + 1 needs six
  // digits.
  int32_t high = number.value;
  while (SequenceFrameName(path, high + 1)) ++high;
  *first = low;
  *last = high;
  return 1;
}

}  // namespace vorlan
