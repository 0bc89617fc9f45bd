/*
 * Finds the first video stream of a RIFF AVI file and turns one of its frames into a bitmap. One
 * walk through the nested chunks takes the header and format from the stream's list and, when
 * wanted, notes where each frame lies; the chosen frame's bytes are read later, after opening the
 * file again. The frame becomes a DIB, either by copying rows here or through the jpegDecode hook,
 * and is handed to the bitmap and freed. Stream lists must precede the frames, because the frame
 * list is entered once a video stream is known.
 */
#include "platform/bitmaps/movie_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/compressor_settings.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/bitmaps/picture_hooks.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {

// Lists nest only a few levels in a movie; deeper ones are not followed.
constexpr int32_t kMaxDepth = 4;
constexpr int32_t kStrhBytes = 48;

// The four characters in the order GetLE32 reads them from a file, so ids compare as plain
// numbers: "RIFF" gives 0x46464952. The text needs at least four characters.
uint32_t Code(const char* text) { return GetLE32(reinterpret_cast<const uint8_t*>(text)); }

struct Chunk {
  int64_t data;  // place of its data
  uint32_t size;
};

struct VideoStream {
  bool found = false;
  int32_t number = -1;  // its place among the streams: the frames' chunk ids
  uint32_t scale = 0, rate = 0, length = 0;
  std::vector<uint8_t> format;  // strf: info header and palette
  std::vector<Chunk> frames;
};

class AviParser {
 public:
  explicit AviParser(FileHandle file) : file_(file), fileSize_(FileSize(file)) {}

  bool Parse(VideoStream* stream, bool wantFrames) {
    uint8_t riff[12];
    if (!ReadAt(0, riff, 12) || GetLE32(riff) != Code("RIFF") || GetLE32(riff + 8) != Code("AVI ")) {
      return false;
    }
    // The RIFF size counts from byte 8. Capping it at the file size lets a movie that was cut
    // short be walked as far as it goes.
    const int64_t end = std::min<int64_t>(fileSize_, 8 + int64_t(GetLE32(riff + 4)));
    stream_ = stream;
    wantFrames_ = wantFrames;
    Walk(12, end, 0, 0);
    return stream->found;
  }

 private:
  bool ReadAt(int64_t at, void* to, int64_t size) {
    // The seek takes a 32-bit place, so chunks that start beyond INT32_MAX are refused and end the
    // walk.
    if (at < 0 || size < 0 || at + size > fileSize_ || at > INT32_MAX) return false;
    return FileSeek(file_, int32_t(at), 0) >= 0 && FileRead(file_, to, int32_t(size)) == size;
  }

  // The chunks between begin and end; list is the type of the list they are in.
  void Walk(int64_t at, int64_t end, uint32_t list, int32_t depth) {
    uint8_t head[12];
    while (at + 8 <= end && ReadAt(at, head, 8)) {
      const uint32_t id = GetLE32(head);
      const int64_t size = GetLE32(head + 4);
      const int64_t data = at + 8;
      const bool isList = id == Code("LIST") && size >= 4;
      // A list cut short keeps what it holds (a movie whose writing stopped).
      if (data + size > end && !isList) break;
      // The list type goes behind the id and size in head, which stay intact for the branches
      // below.
      if (isList && depth < kMaxDepth && ReadAt(data, head + 8, 4)) {
        const uint32_t type = GetLE32(head + 8);
        // Streams of every kind are counted, so the one being read has the number streams_ - 1,
        // which is also what its frame ids carry.
        if (type == Code("strl")) ++streams_;
        const int64_t listEnd = std::min(data + size, end);
        // Frames are skipped as a whole when just the header is wanted, and also before a video
        // stream is known, as their ids could not be matched.
        if (type != Code("movi") || (wantFrames_ && stream_->found)) Walk(data + 4, listEnd, type, depth + 1);
      } else if (list == Code("strl")) {
        Stream(id, data, size);
      } else if ((list == Code("movi") || list == Code("rec ")) && stream_->found) {
        Frame(id, data, size);
      }
      // Chunks are padded to an even length that the size leaves out: 5 bytes of data occupy 6.
      // Each pass moves on by at least the 8 header bytes, so the loop ends even for empty chunks.
      at = data + size + (size & 1);
    }
  }

  void Stream(uint32_t id, int64_t data, int64_t size) {
    // Once the video stream is found, chunks of later stream lists are ignored, so their strf
    // cannot be taken for its format.
    if (stream_->found && stream_->number != streams_ - 1) return;
    if (id == Code("strh") && size >= kStrhBytes && !stream_->found) {
      uint8_t strh[kStrhBytes];
      if (!ReadAt(data, strh, kStrhBytes) || GetLE32(strh) != uint32_t(kStreamVideo)) return;
      stream_->found = true;
      stream_->number = streams_ - 1;
      stream_->scale = GetLE32(strh + 20);
      stream_->rate = GetLE32(strh + 24);
      stream_->length = GetLE32(strh + 32);
    } else if (id == Code("strf") && stream_->found && stream_->format.empty() &&
               size >= kDibHeaderBytes && size <= kDibHeaderBytes + 4 * 256 + 64) {
      // The size test above admits an info header, up to 256 palette entries and 64 spare bytes,
      // which bounds this allocation. A failed read empties the format again, and LoadMovieFrame
      // then answers 0.
      stream_->format.resize(size_t(size));
      if (!ReadAt(data, stream_->format.data(), size)) stream_->format.clear();
    }
  }

  void Frame(uint32_t id, int64_t data, int64_t size) {
    const int32_t n = stream_->number;
    if (n < 0 || n > 99) return;
    // "NNdb" or "NNdc", NN the stream's number.
    uint8_t bytes[4];
    // Back to file order, so that bytes[0] is the first character; stream 3 matches "03db" and
    // "03dc".
    PutLE32(bytes, id);
    const bool ours = bytes[0] == '0' + n / 10 && bytes[1] == '0' + n % 10 && bytes[2] == 'd' &&
                      (bytes[3] == 'b' || bytes[3] == 'c');
    // Empty chunks are kept too, so that the frames after them keep their index; LoadMovieFrame
    // refuses the empty ones.
    if (ours) stream_->frames.push_back({data, uint32_t(size)});
  }

  FileHandle file_;
  int64_t fileSize_;
  VideoStream* stream_ = nullptr;
  bool wantFrames_ = false;
  int32_t streams_ = 0;
};

bool ReadStream(const char* path, VideoStream* stream, bool wantFrames) {
  if (!path) return false;
  const FileHandle file = FileOpen(path, FILE_READ, 0);
  if (!file) return false;
  AviParser parser(file);
  const bool found = parser.Parse(stream, wantFrames);
  FileClose(file);
  return found;
}

bool ReadBytes(const char* path, const Chunk& chunk, std::vector<uint8_t>* out) {
  const FileHandle file = FileOpen(path, FILE_READ, 0);
  if (!file) return false;
  out->resize(chunk.size);
  const bool ok = FileSeek(file, int32_t(chunk.data), 0) >= 0 &&
                  FileRead(file, out->data(), int32_t(chunk.size)) == int32_t(chunk.size);
  FileClose(file);
  return ok;
}

// An uncompressed frame as a bottom-up DIB (MemFree), or null.
uint8_t* UncompressedFrame(const std::vector<uint8_t>& format, const std::vector<uint8_t>& pixels) {
  const int32_t width = DibWidth(format.data());
  const int32_t storedHeight = DibHeight(format.data());
  const int32_t bits = DibBitCount(format.data());
  // INT32_MIN has no positive counterpart, so it must be refused before the height is negated.
  if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) return nullptr;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  const int32_t height = storedHeight < 0 ? -storedHeight : storedHeight;
  const int64_t rowBytes = DibRowBytes(width, bits);
  const int64_t colors = bits == 8 ? 256 : 0;
  const int64_t total = DibSize(width, height, bits, true);
  if (rowBytes <= 0 || total <= 0 || int64_t(pixels.size()) < rowBytes * height) return nullptr;
  auto* dib = static_cast<uint8_t*>(MemAlloc(int32_t(total), 0));
  if (!dib) return nullptr;
  std::memset(dib, 0, size_t(total));
  DibInitHeader(width, height, bits, dib);
  // The palette as far as the format holds it.
  const int64_t given = (int64_t(format.size()) - kDibHeaderBytes) / 4;
  // Other depths have colors = 0 and copy nothing. given cannot be negative, because Stream
  // accepts no format shorter than the info header.
  std::memcpy(dib + kDibHeaderBytes, format.data() + kDibHeaderBytes, size_t(4 * std::min(colors, given)));
  uint8_t* to = DibBits(dib);
  for (int32_t y = 0; y < height; ++y) {
    // A negative height marks rows stored top-down; they are turned over. With 3 rows, row 0 of
    // the DIB comes from stored row 2.
    const int32_t from = storedHeight < 0 ? height - 1 - y : y;
    std::memcpy(to + rowBytes * y, pixels.data() + rowBytes * from, size_t(rowBytes));
  }
  return dib;
}

}  // namespace

int32_t GetMovieInfo(const char* path, int32_t* frames, int32_t* rate) {
  VideoStream stream;
  if (!ReadStream(path, &stream, false) || stream.scale == 0 || stream.length == 0) return 0;
  if (frames) *frames = int32_t(stream.length > INT32_MAX ? INT32_MAX : stream.length);
  // Adding half the scale rounds to the nearest: 2997 / 100 becomes 3047 / 100 = 30. The sum is
  // taken in 64 bits so that it cannot wrap.
  if (rate) *rate = int32_t((uint64_t(stream.rate) + stream.scale / 2) / stream.scale);
  return 1;
}

int32_t LoadMovieFrame(const char* path, int32_t frame, Bitmap* bitmap) {
  VideoStream stream;
  if (!bitmap || !ReadStream(path, &stream, true) || stream.length == 0 || stream.format.empty()) {
    return 0;
  }
  // The length is the header's claim, not the number of frames found, so the index is checked
  // against the list as well: length 9 with 2 frames and frame 5 gives index 5 and fails.
  const uint32_t index = frame < 0 ? 0 : uint32_t(frame) % stream.length;
  if (index >= stream.frames.size() || stream.frames[index].size == 0) return 0;
  std::vector<uint8_t> data;
  if (!ReadBytes(path, stream.frames[index], &data)) return 0;
  const int32_t compression = DibCompression(stream.format.data());
  uint8_t* dib = nullptr;
  if (compression == 0 || compression == kCodeUncompressed) {
    dib = UncompressedFrame(stream.format, data);
  } else if (compression == kCodeMotionJpeg) {
    // An unset hook answers -1; whatever is not 1 counts as no picture.
    if (GetPictureHooks().jpegDecode.CallOr(-1, data.data(), int32_t(data.size()), &dib) != 1)
      dib = nullptr;
  }
  if (!dib) return 0;
  // The DIB still belongs to this function and is freed whether or not the bitmap accepted it.
  const int32_t result = bitmap->SetFromDib(dib) == 1 ? 1 : 0;
  MemFree(dib);
  return result;
}

}  // namespace vorlan
