/*
 * Builds an AVI movie in one pass and goes back at the end for the few numbers not known earlier.
 * Open settles the codec and the frame format, WriteHeaders lays down the fixed part, WriteFrame
 * appends one chunk per picture, and Close has FinishFile add the index and patch sizes and
 * counts. Writing goes through Put and PatchLong, which share position_, the end of the data so
 * far. A failure is kept in lastResult and decides what later calls to Close return.
 */
#include "platform/bitmaps/avi_writer.h"

#include <cstring>
#include <new>

#include "platform/bitmaps/compressor_chooser.h"
#include "platform/bitmaps/compressor_settings.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/os/debug_trace.h"
#include "platform/pictures/dib_utilities.h"
#include "platform/pictures/picture_modules.h"

namespace vorlan {

namespace {

// Fixed places of the headers: RIFF, hdrl list, avih, strl list, strh, strf.
constexpr int64_t kRiffSizeAt = 4;
constexpr int64_t kHdrlSizeAt = 16;
constexpr int64_t kAvihAt = 32;
constexpr int64_t kStrlSizeAt = 92;
constexpr int64_t kStrhAt = 108;
constexpr int64_t kStrfAt = 172;
constexpr int32_t kAvihBytes = 56;
constexpr int32_t kStrhBytes = 56;
constexpr uint32_t kHasIndex = 0x10;
constexpr uint32_t kKeyFrame = 0x10;
constexpr int32_t kTotalFramesAt = kAvihAt + 16;
constexpr int32_t kLengthAt = kStrhAt + 32;

uint32_t Code(const char* text) { return GetLE32(reinterpret_cast<const uint8_t*>(text)); }

const uint32_t kUncompressedChunk = Code("00db");
const uint32_t kCompressedChunk = Code("00dc");

}  // namespace

AviWriter::~AviWriter() { Close(); }

void AviWriter::Fail(int32_t code) {
  lastResult = code ? code : FILE_ERROR_WRITE;
  DebugTrace("VfW Err %li, %lx\n", long(frameCount), long(lastResult));
}

// Appends at the end of the file and moves position_ on only after a full write. A size of 0
// counts as success, which lets WriteFrame pass an empty pad for frames of even length.
bool AviWriter::Put(const uint8_t* data, int64_t size) {
  if (size <= 0) return true;
  if (FileWrite(file_, data, int32_t(size)) != size) {
    Fail(FileGetError(file_));
    return false;
  }
  position_ += size;
  return true;
}

// Overwrites four bytes already in the file, then returns to position_ so that the next Put
// appends again. position_ itself stays as it is, since the file does not grow.
bool AviWriter::PatchLong(int64_t at, uint32_t value) {
  uint8_t bytes[4];
  PutLE32(bytes, value);
  if (FileSeek(file_, int32_t(at), 0) < 0 || FileWrite(file_, bytes, 4) != 4) {
    Fail(FileGetError(file_));
    return false;
  }
  return FileSeek(file_, int32_t(position_), 0) >= 0;
}

bool AviWriter::WriteHeaders() {
  const int32_t width = DibWidth(format_.data());
  const int32_t height = DibHeight(format_.data());
  const int32_t strfBytes = int32_t(format_.size());
  std::vector<uint8_t> h(kStrfAt + 8 + strfBytes + 12, 0);
  auto put4 = [&](int64_t at, const char* text) { std::memcpy(&h[at], text, 4); };
  put4(0, "RIFF");
  put4(8, "AVI ");
  put4(12, "LIST");
  put4(20, "hdrl");
  put4(24, "avih");
  PutLE32(&h[28], kAvihBytes);
  // Microseconds per frame, cut to a whole number: 25 frames per second give 40000, 30 give 33333.
  // Open has refused rates of 0 or less, so the division is defined.
  PutLE32(&h[kAvihAt], uint32_t(1000000 / rate_));
  PutLE32(&h[kAvihAt + 4], uint32_t(int64_t(imageSize_) * rate_ > INT32_MAX ? INT32_MAX : imageSize_ * rate_));
  PutLE32(&h[kAvihAt + 12], kHasIndex);
  PutLE32(&h[kAvihAt + 24], 1);  // streams
  PutLE32(&h[kAvihAt + 28], uint32_t(imageSize_));
  PutLE32(&h[kAvihAt + 32], uint32_t(width));
  PutLE32(&h[kAvihAt + 36], uint32_t(height));
  put4(88, "LIST");
  put4(96, "strl");
  put4(100, "strh");
  PutLE32(&h[104], kStrhBytes);
  put4(kStrhAt, "vids");
  PutLE32(&h[kStrhAt + 4], uint32_t(code_));
  PutLE32(&h[kStrhAt + 20], 1);  // scale
  PutLE32(&h[kStrhAt + 24], uint32_t(rate_));
  PutLE32(&h[kStrhAt + 36], uint32_t(imageSize_));
  PutLE32(&h[kStrhAt + 40], uint32_t(code_ == kCodeMotionJpeg ? quality_ * 100 : -1));
  PutLE16(&h[kStrhAt + 52], uint32_t(width));
  PutLE16(&h[kStrhAt + 54], uint32_t(height));
  put4(164, "strf");
  PutLE32(&h[168], uint32_t(strfBytes));
  std::memcpy(&h[kStrfAt], format_.data(), size_t(strfBytes));
  moviStart_ = kStrfAt + strfBytes;
  // A list's size counts from just after its size field. That field is at 16 for hdrl, so its
  // contents start at 20; for strl it is at 92, so they start at 96.
  PutLE32(&h[kHdrlSizeAt], uint32_t(moviStart_ - 20));
  PutLE32(&h[kStrlSizeAt], uint32_t(moviStart_ - 96));
  std::memcpy(&h[moviStart_], "LIST", 4);
  std::memcpy(&h[moviStart_ + 8], "movi", 4);
  return Put(h.data(), int64_t(h.size()));
}

int32_t AviWriter::Open(const char* path, const uint8_t* header, int32_t framesPerSecond,
                        int32_t codec, void* compressorSettings) {
  if (file_) return 0;
  lastResult = 0;
  frameCount = 0;
  if (!path || !header || framesPerSecond <= 0 || DibTotalSize(header) <= 0) return 0;
  const int32_t bits = DibBitCount(header);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;

  // The compressor: fixed kinds, or the kept settings, or the user's choice.
  code_ = kCodeMotionJpeg;
  quality_ = codec <= 0 ? kFastMovieQuality : kFineMovieQuality;
  if (codec >= 2) {
    auto* settings = static_cast<CompressorSettings*>(compressorSettings);
    // The dialog works on a copy, so a cancelled choice leaves the caller's record unchanged.
    CompressorSettings chosen = settings ? *settings : CompressorSettings();
    if (!IsValidCompressorSettings(&chosen)) {
      if (ChooseCompressorDialog(nullptr, &chosen) != 1) return -1;
      if (settings) *settings = chosen;
    }
    code_ = chosen.compressor == kCodeUncompressed ? kCodeUncompressed : kCodeMotionJpeg;
    const int32_t quality = chosen.quality > 0 ? chosen.quality : kBestQuality;
    // The record counts quality in hundredths, the encoder from 1 to 100: 8500 becomes 85, and 50,
    // which divides to 0, is raised to 1.
    quality_ = quality / 100 < 1 ? 1 : quality / 100 > 100 ? 100 : quality / 100;
  }
  // JPEG holds only 24-bit frames.
  if (bits != 24) code_ = kCodeUncompressed;

  const int32_t colors = bits <= 8 ? DibPaletteCount(header) : 0;
  format_.assign(header, header + kDibHeaderBytes + 4 * colors);
  // format_ becomes the strf chunk and the pattern that later frames are compared with, so these
  // fields are set here instead of being taken over from the caller's header.
  DibSetLong(format_.data(), kDibSizeField, kDibHeaderBytes);
  DibSetLong(format_.data(), kDibColorsUsedField, colors);
  imageSize_ = DibRowSize(header) * DibHeight(header);
  DibSetLong(format_.data(), kDibImageSizeField, imageSize_);
  DibSetLong(format_.data(), kDibCompressionField, code_ == kCodeMotionJpeg ? kCodeMotionJpeg : 0);
  rate_ = framesPerSecond;
  index_.clear();
  position_ = 0;

  file_ = FileOpen(path, FILE_WRITE, 0);
  if (!file_) {
    lastResult = FILE_ERROR_OPEN;
    return 0;
  }
  if (!WriteHeaders()) {
    FileDiscard(file_);
    file_ = 0;
    return 0;
  }
  return 1;
}

int32_t AviWriter::IsOpen() { return file_ ? 1 : 0; }

int32_t AviWriter::WriteFrame(const uint8_t* dib) {
  if (!file_) return 0;
  const bool matches = dib && DibWidth(dib) == DibWidth(format_.data()) &&
                       DibHeight(dib) == DibHeight(format_.data()) &&
                       DibBitCount(dib) == DibBitCount(format_.data()) && DibTotalSize(dib) > 0;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  if (matches && code_ == kCodeMotionJpeg) {
    frame_.resize(size_t(imageSize_) * 2 + 4096);
    size = int32_t(frame_.size());
    if (kPictureModuleEntries.jpegCompress &&
        kPictureModuleEntries.jpegCompress(dib, quality_, frame_.data(), &size) == 1) {
      data = frame_.data();
    }
  } else if (matches) {
    data = DibPixelData(const_cast<uint8_t*>(dib));
    size = imageSize_;
  }
  // The whole file with this frame and the index must stay within the limit.
  const int64_t padded = size + (size & 1);
  // Counts this chunk with its 8-byte header and even padding, then the index with the new entry.
  // A 601-byte frame takes 8 + 602 bytes here and 16 more in the index.
  const int64_t grown = position_ + 8 + padded + 8 + 16 * int64_t(index_.size() + 1);
  if (!data || grown > kMaxMovieBytes) {
    Fail(FILE_ERROR_WRITE);
    Close();
    return 0;
  }
  uint8_t chunk[8];
  const uint32_t id = code_ == kCodeMotionJpeg ? kCompressedChunk : kUncompressedChunk;
  PutLE32(chunk, id);
  PutLE32(chunk + 4, uint32_t(size));
  // Taken before Put moves position_. The offset counts from the 'movi' code, which stands 8 bytes
  // into the list, and the size leaves out the pad byte.
  const IndexEntry entry{id, uint32_t(position_ - (moviStart_ + 8)), uint32_t(size)};
  const uint8_t pad = 0;
  if (!Put(chunk, 8) || !Put(data, size) || !Put(&pad, padded - size)) {
    Close();
    return 0;
  }
  // Entered only after header, data and pad are all written, so the index never names half a
  // frame.
  index_.push_back(entry);
  ++frameCount;
  return 1;
}

bool AviWriter::FinishFile() {
  const int64_t moviEnd = position_;
  std::vector<uint8_t> index(8 + 16 * index_.size());
  std::memcpy(index.data(), "idx1", 4);
  PutLE32(&index[4], uint32_t(16 * index_.size()));
  for (size_t i = 0; i < index_.size(); ++i) {
    uint8_t* e = &index[8 + 16 * i];
    PutLE32(e, index_[i].id);
    PutLE32(e + 4, kKeyFrame);
    PutLE32(e + 8, index_[i].offset);
    PutLE32(e + 12, index_[i].size);
  }
  // The order matters: position_ includes the index only after Put, and the RIFF size is that full
  // length less its first 8 bytes.
  return Put(index.data(), int64_t(index.size())) && PatchLong(kRiffSizeAt, uint32_t(position_ - 8)) &&
         PatchLong(moviStart_ + 4, uint32_t(moviEnd - moviStart_ - 8)) &&
         PatchLong(kTotalFramesAt, uint32_t(index_.size())) &&
         PatchLong(kLengthAt, uint32_t(index_.size()));
}

int32_t AviWriter::Close() {
  // With nothing open, the outcome of the last movie is repeated: after a failed WriteFrame, which
  // has closed the file itself, this gives 0.
  if (!file_) return lastResult == 0 ? 1 : 0;
  const FileHandle file = file_;
  // A frame refused for the size limit still leaves the movie so far; a file
  // error leaves the previous file.
  const bool fileError = FileGetError(file) != 0;
  // file_ stays set during FinishFile, because Put and PatchLong write through it.
  if (!fileError && FinishFile() && FileClose(file) == 1) {
    file_ = 0;
    return lastResult == 0 ? 1 : 0;
  }
  if (!lastResult) lastResult = FILE_ERROR_CLOSE;
  if (FileGetSlot(file)) FileDiscard(file);
  file_ = 0;
  return 0;
}

MovieWriter* NewAviWriter() { return new (std::nothrow) AviWriter; }

}  // namespace vorlan
