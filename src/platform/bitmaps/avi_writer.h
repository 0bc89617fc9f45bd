#pragma once
// Movies as RIFF AVI 1.0 files: one video stream ("vids", scale 1, rate =
// frames per second) of uncompressed ('DIB ') or Motion-JPEG ('MJPG') frames,
// every frame a key frame in the idx1 index. The file is written through the
// file table's temporary file, so a movie that cannot be finished leaves the
// previous file alone.
#include <cstdint>
#include <vector>

#include "platform/bitmaps/movie_writer.h"
#include "platform/os/file_table.h"

namespace vorlan {

// Codec kinds: 0 or less and 1 write Motion JPEG at these qualities, 2 or more
// take the compressor settings (or ask for them).
inline constexpr int32_t kFastMovieQuality = 75;
inline constexpr int32_t kFineMovieQuality = 90;
// No movie grows beyond this: the frame that would is refused.
inline constexpr int64_t kMaxMovieBytes = int64_t(1) << 30;

class AviWriter : public MovieWriter {
 public:
  AviWriter() = default;
  ~AviWriter() override;
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // 1 when the last file operation succeeded (the movie is complete), else 0.
  int32_t Close() override;
  // 1, 0 when the file cannot be written, -1 when the compressor choice was
  // cancelled (no file is left).
  int32_t Open(const char* path, const uint8_t* header, int32_t framesPerSecond, int32_t codec,
               void* compressorSettings) override;
  int32_t IsOpen() override;
  // 1, or 0: a frame that cannot be written closes the movie with the frames so far.
  int32_t WriteFrame(const uint8_t* dib) override;

  // The code the frames are written with ('MJPG' or 'DIB ').
  int32_t Code() const { return code_; }
  int32_t lastResult = 0;  // 0, or the file table's error of the last failure

 private:
  struct IndexEntry {
    uint32_t id, offset, size;
  };
  bool Put(const uint8_t* data, int64_t size);
  bool PatchLong(int64_t position, uint32_t value);
  bool WriteHeaders();
  bool FinishFile();
  void Fail(int32_t code);

  FileHandle file_ = 0;
  std::vector<uint8_t> format_;  // the frames' info header and palette
  std::vector<uint8_t> frame_;   // one compressed frame
  std::vector<IndexEntry> index_;
  int64_t position_ = 0;  // bytes written
  int64_t moviStart_ = 0;  // place of the 'movi' list
  int32_t code_ = 0;
  int32_t quality_ = 0;
  int32_t rate_ = 0;
  int32_t imageSize_ = 0;
};

// A new, unopened writer (delete), or null.
MovieWriter* NewAviWriter();

}  // namespace vorlan
