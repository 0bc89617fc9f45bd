/*
 * Keeps one picture as a single DIB block, with pointers to its pixels and palette inside, and
 * beside it an optional depth buffer, extra channels, a pixel writer and a movie being recorded. A
 * new block comes in through Init or AdoptDib, which release the old contents with Free and then
 * choose a pixel writer for the new depth; Load may also let a hook fill the bitmap. File formats,
 * decoders and movies are reached through hooks, and a hook that is not set counts as a failed
 * attempt.
 */
#include "platform/bitmaps/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmaps/builtin_picture.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/movie_writer.h"
#include "platform/bitmaps/picture_hooks.h"
#include "platform/bitmaps/pixel_span_depths.h"
#include "platform/bitmaps/render_image.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"

namespace vorlan {

namespace {

constexpr int32_t kBmpFileHeaderBytes = 14;
// RLE8 and RLE4 compressions of the info header.
constexpr int32_t kCompressionRle8 = 1;
constexpr int32_t kCompressionRle4 = 2;

bool ValidDepth(int32_t depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// A DIB block handed over by a decoder: its sizes must describe what a block
// of its own kind would hold.
bool PlausibleDib(const uint8_t* block) {
  const int32_t colors = DibColorCount(block);
  const int32_t depth = DibBitCount(block);
  // Only uncompressed blocks pass, with no more colours than the depth allows and dimensions that
  // DibSize accepts; AdoptDib derives its row length and pointers from these fields.
  return ValidDepth(depth) && DibCompression(block) == 0 && colors >= 0 &&
         colors <= DibPaletteEntries(depth) && DibSize(DibWidth(block), DibHeight(block), depth, false) >= 0;
}

}  // namespace

Bitmap::~Bitmap() {
  MovieClose();
  Free();
}

int32_t Bitmap::Init(int32_t newWidth, int32_t newHeight, int32_t newDepth) {
  const int64_t size = DibSize(newWidth, newHeight, newDepth, true);
  if (size < 0) return -4;
  // The new block is obtained before Free, so a size or memory failure returns -4 with the old
  // picture intact.
  auto* block = static_cast<uint8_t*>(MemAllocRaw(int32_t(size), kTagPicture));
  if (!block) return -4;
  // Free drops the depth buffer too, so its presence is noted first; AddZBuffer then makes one of
  // the new size, filled afresh.
  const bool hadDepthBuffer = zBuffer != nullptr;
  Free();
  dib = block;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  rowBytes = int32_t(DibRowBytes(newWidth, newDepth));
  DibInitHeader(width, height, depth, block);
  pixels = DibBits(block);
  palette = DibPaletteEntries(depth) ? block + kDibHeaderBytes : nullptr;
  if (hadDepthBuffer) AddZBuffer();
  if (!SelectPixelSpan()) {
    Free();
    return 0;
  }
  return 1;
}

// Takes ownership of the block in every case: it is kept on success and freed on failure. An
// implausible block leaves the old picture in place, while a failure to get a pixel writer empties
// the bitmap.
int32_t Bitmap::AdoptDib(uint8_t* block) {
  if (!PlausibleDib(block)) {
    MemFree(block);
    return 0;
  }
  const bool hadDepthBuffer = zBuffer != nullptr;
  Free();
  dib = block;
  width = DibWidth(block);
  height = DibHeight(block);
  depth = DibBitCount(block);
  rowBytes = int32_t(DibRowBytes(width, depth));
  DibSetLong(block, kDibImageSizeField, rowBytes * height);
  pixels = DibBits(block);
  palette = DibColorCount(block) ? block + kDibHeaderBytes : nullptr;
  if (hadDepthBuffer) AddZBuffer();
  if (!SelectPixelSpan()) {
    Free();
    return 0;
  }
  return 1;
}

void Bitmap::FreeWriter() {
  delete writer;
  writer = nullptr;
}

void Bitmap::FreeChannels() {
  for (Channel& channel : channels) {
    delete channel.picture;
    channel = Channel();
  }
}

// Returns the bitmap to its empty state, but leaves an open movie alone. Null pixels are what
// Save, CopyTo, MovieOpen and MovieWriteFrame test for.
void Bitmap::Free() {
  MemFreePtr(&dib);
  MemFreePtr(&zBuffer);
  FreeWriter();
  FreeChannels();
  pixels = nullptr;
  palette = nullptr;
  width = height = depth = rowBytes = 0;
}

// Must follow a change of block, because the writer is made for one depth and Free has deleted the
// old one.
int32_t Bitmap::SelectPixelSpan() {
  FreeWriter();
  writer = NewPixelSpan(depth);
  if (!writer) return 0;
  writer->Attach(this);
  return 1;
}

int32_t Bitmap::SetFromDib(const uint8_t* source) {
  if (!source) return 0;
  if (DibCompression(source) != 0) {
    DebugTrace("Broken decompression");
    return 0;
  }
  // Init releases this bitmap's own block, so the source must not be that block.
  const int32_t result = Init(DibWidth(source), DibHeight(source), DibBitCount(source));
  if (result != 1) return result;
  std::memcpy(pixels, DibBits(source), size_t(int64_t(rowBytes) * height));
  const int32_t entries = std::min(DibColorCount(source), DibColorCount(dib));
  if (palette && entries > 0 && DibColorCount(source) <= DibPaletteEntries(depth)) {
    std::memcpy(palette, source + kDibHeaderBytes, size_t(entries) * 4);
  }
  return 1;
}

// Tries three readers in turn: one that fills this bitmap, one that returns a DIB block, and the
// movie reader. The lock is taken for each separately. A result of -2 from the second is final and
// skips the movie, while -3, the value when no hook is set, lets the movie be tried.
int32_t Bitmap::Load(const char* path, int32_t frame, int32_t* isMovie) {
  if (isMovie) *isMovie = 0;
  const PictureHooks& hooks = GetPictureHooks();
  {
    GlobalLockGuard lock;
    if (hooks.loadBitmapFile.CallOr(0, this, path) >= 1) return 1;
  }
  uint8_t* block = nullptr;
  int32_t loaded = -3;
  {
    GlobalLockGuard lock;
    loaded = hooks.loadPictureDib.CallOr(loaded, path, &block);
  }
  if (loaded >= 1 && block) return AdoptDib(block);
  MemFreePtr(&block);
  int32_t result = loaded == -2 ? -2 : 0;
  if (const auto loadMovieFrame = hooks.loadMovieFrame.Get(); loaded != -2 && loadMovieFrame) {
    GlobalLockGuard lock;
    if (loadMovieFrame(path, frame, this) == 1) {
      if (isMovie) *isMovie = 1;
      result = 1;
    }
  }
  if (!SelectPixelSpan()) {
    Free();
    return 0;
  }
  return result;
}

int32_t Bitmap::LoadResource(int32_t id) {
  const BuiltinPicture* picture = FindBuiltinPicture(id);
  if (!picture) return 0;
  const PictureHooks& hooks = GetPictureHooks();
  const uint8_t* data = picture->data;
  const int32_t size = picture->size;
  uint8_t* block = nullptr;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (size < kBmpFileHeaderBytes + kDibHeaderBytes) return -4;
    const uint8_t* header = data + kBmpFileHeaderBytes;
    const int32_t available = size - kBmpFileHeaderBytes;
    const int32_t compression = DibCompression(header);
    if (compression == kCompressionRle8 || compression == kCompressionRle4) {
      GlobalLockGuard lock;
      block = hooks.rleDecode.CallOr(nullptr, header, available);
      if (!block) return -4;
    } else {
      const int32_t colors = DibColorCount(header);
      const int64_t rows = DibSize(DibWidth(header), DibHeight(header), DibBitCount(header), false);
      if (rows < 0 || colors < 0 || colors > 256) return -4;
      // Takes the larger of the computed and the stated pixel size. The stated one is read as
      // unsigned, so a negative field counts as over two billion instead of slipping below the
      // computed size.
      const int64_t total = std::max<int64_t>(rows - kDibHeaderBytes, uint32_t(DibImageSize(header))) +
                            4 * int64_t(colors) + kDibHeaderBytes;
      if (total > kMaxDibBytes) return -4;
      block = static_cast<uint8_t*>(MemAllocRaw(int32_t(total), kTagResourcePicture));
      if (!block) return -4;
      std::memcpy(block, header, size_t(std::min<int64_t>(total, available)));
    }
  } else {
    int32_t decoded = -1;
    {
      GlobalLockGuard lock;
      decoded = hooks.jpegDecode.CallOr(decoded, data, size, &block);
    }
    if (decoded < 0 || !block) {
      MemFreePtr(&block);
      return 0;
    }
  }
  return AdoptDib(block);
}

int32_t Bitmap::Save(const char* path, int32_t saveDepth, int32_t option, int32_t format) {
  if (!pixels) return 0;
  const PictureHooks& hooks = GetPictureHooks();
  GlobalLockGuard lock;
  // At 24 bits or more, TIFF and Targa go to the hook that takes no depth or option; other cases
  // go to the one that does. Any result but 1 becomes 0.
  if (saveDepth >= 24 && (format == FORMAT_TIFF || format == FORMAT_TARGA)) {
    DebugTrace("NewSave!");
    return hooks.saveBitmapFile.CallOr(0, this, path, format) == 1 ? 1 : 0;
  }
  return hooks.savePictureDib.CallOr(0, this, path, saveDepth, option, format) == 1 ? 1 : 0;
}

int32_t Bitmap::MovieOpen(const char* path, int32_t movieDepth, int32_t rate, int32_t option,
                          int32_t codec, void* compressorSettings) {
  if (movie) return 0;
  const PictureHooks& hooks = GetPictureHooks();
  MovieWriter* opened = hooks.newMovieWriter.CallOr(nullptr);
  const auto convertDibDepth = hooks.convertDibDepth.Get();
  if (!opened || !convertDibDepth || !pixels) {
    delete opened;
    return 0;
  }
  // Standard palette with error diffusion unless the caller chose a reduction.
  if (option == 0 && movieDepth == 8) option = 6;
  // Tells whether the converter made a new block; if it did not, the result is not ours to free.
  int32_t allocated = 0;
  uint8_t* converted;
  {
    GlobalLockGuard lock;
    converted = convertDibDepth(this, movieDepth, option, &allocated);
  }
  opened->frameCount = 0;
  // MovieWriteFrame converts with these same values, so later frames match the header that Open is
  // given.
  opened->depth = movieDepth;
  opened->option = option;
  // Open may wait for the GUI thread to ask for a compressor: it must not hold the
  // global lock then, or a GUI thread waiting for the lock would never answer.
  const int32_t result =
      converted ? opened->Open(path, converted, rate, codec, compressorSettings) : 0;
  if (allocated) MemFree(converted);
  if (result != 1) {
    delete opened;
    return 0;
  }
  movie = opened;
  return 1;
}

int32_t Bitmap::MovieWriteFrame() {
  if (!movie) return 0;
  const PictureHooks& hooks = GetPictureHooks();
  GlobalLockGuard lock;
  int32_t allocated = 0;
  uint8_t* converted =
      pixels ? hooks.convertDibDepth.CallOr(nullptr, this, movie->depth, movie->option, &allocated)
             : nullptr;
  const bool written = converted && movie->WriteFrame(converted) == 1;
  if (allocated) MemFree(converted);
  if (written) {
    ++movie->frameCount;
    return 1;
  }
  // One bad frame ends the recording. If the conversion failed, the writer is still open, and
  // deleting an AviWriter closes it with the frames so far.
  delete movie;
  movie = nullptr;
  return 0;
}

int32_t Bitmap::MovieClose() {
  if (!movie) return 0;
  GlobalLockGuard lock;
  const int32_t result = movie->Close();
  delete movie;
  movie = nullptr;
  return result;
}

int32_t Bitmap::CopyTo(Bitmap* destination) {
  // Copying onto itself is refused, as Init would free the pixels about to be read.
  if (!destination || !pixels || destination == this) return 0;
  if (destination->Init(width, height, depth) != 1) return 0;
  std::memcpy(destination->pixels, pixels, size_t(int64_t(rowBytes) * height));
  if (palette && destination->palette) {
    const int32_t entries = std::min(DibColorCount(dib), DibColorCount(destination->dib));
    std::memcpy(destination->palette, palette, size_t(std::max(entries, 0)) * 4);
  }
  return 1;
}

int32_t Bitmap::HasZBuffer() { return zBuffer ? 1 : 0; }

int32_t* Bitmap::GetZBuffer() { return zBuffer; }

int32_t Bitmap::AddZBuffer() {
  MemFreePtr(&zBuffer);
  // Four bytes per pixel, counted in 64 bits: 640 * 480 needs 1228800 plus the spare. Too large a
  // size leaves no buffer at all, the old one being freed already.
  const int64_t size = int64_t(width) * height * 4 + kDepthBufferSpare;
  if (size <= kMaxDibBytes) zBuffer = static_cast<int32_t*>(MemAllocRaw(int32_t(size), kTagDepthBuffer));
  if (zBuffer) std::fill_n(zBuffer, int64_t(width) * height, kFarthestDepth);
  if (writer) writer->Attach(this);
  return zBuffer ? 1 : 0;
}

int32_t Bitmap::FreeZBuffer() {
  if (!zBuffer) return 0;
  MemFreePtr(&zBuffer);
  // The writer is attached again because the buffer it was attached with is gone.
  if (writer) writer->Attach(this);
  return 1;
}

// This call and the four after it are empty in this class, so drawing here does not depend on
// their being paired.
void Bitmap::BeginFrame() {}
void Bitmap::LoadTextures(Bitmap**, int32_t) {}
void Bitmap::EndFrame() {}
void Bitmap::BeginPrimitive(int32_t) {}
void Bitmap::EndPrimitive() {}

}  // namespace vorlan
