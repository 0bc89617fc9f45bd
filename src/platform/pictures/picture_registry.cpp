/*
 * Keeps the table of picture formats and picks from it, by the first bytes of a file when loading
 * and by format number when saving. InitPictureFormats has to run first: it empties the table,
 * lets the modules fill their descriptors and hands the functions here to the bitmap's hooks.
 * Loading asks the descriptors in index order, so the order of the slots matters when two accept
 * the same head. DIB-level loads give a whole DIB to the caller's record; bitmap-level calls work
 * on the bitmap through a BitmapAdapter.
 */
#include "platform/pictures/picture_registry.h"

#include <cstring>

#include "platform/bitmaps/avi_writer.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/movie_reader.h"
#include "platform/bitmaps/picture_hooks.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/pictures/bitmap_adapter.h"
#include "platform/pictures/convert_dib_depth.h"
#include "platform/pictures/dib_utilities.h"
#include "platform/pictures/jpeg_memory.h"
#include "platform/pictures/picture_file_types.h"
#include "platform/pictures/picture_modules.h"
#include "platform/pictures/picture_services.h"

namespace vorlan {

namespace {

// The extension each descriptor is known by before and after its module fills it.
constexpr const char* kSlotExtensions[PICTURE_SLOT_COUNT] = {"iff", "tif", "bmp", "jpg", "tga"};

// Descriptor of each picture format number.
constexpr int32_t kFormatSlots[] = {PICTURE_SLOT_TIFF, PICTURE_SLOT_TARGA, PICTURE_SLOT_BMP,
                                    PICTURE_SLOT_IFF,  PICTURE_SLOT_JPEG,  PICTURE_SLOT_JPEG};
constexpr int32_t kFormatCount = int32_t(sizeof kFormatSlots / sizeof kFormatSlots[0]);

// Formats 4 and 5 both lead to the JPEG descriptor; 6 to 8, the movies, and anything else outside
// the table give null.
PictureFormat* FormatOf(int32_t format) {
  if (format < 0 || format >= kFormatCount) return nullptr;
  return &GetPictureRegistry().formats[kFormatSlots[format]];
}

// The first 256 bytes of the file, zero-padded: 1, -1 no path or cannot open
// or read, -2 missing.
int32_t ReadPictureHead(const char* path, uint8_t head[kPictureHeadBytes]) {
  if (!path || std::strlen(path) >= size_t(FILE_PATH_SIZE)) return -1;
  if (!FileExists(path)) return -2;
  const FileHandle file = PictureFileOpen(path, FILE_READ);
  if (!file) return -1;
  std::memset(head, 0, kPictureHeadBytes);
  // A 10-byte file gives want 10 and leaves 246 zeros; an empty one passes with a head of zeros. A
  // negative size makes want negative while got is 0, so it ends as -1.
  const int32_t size = FileSize(file);
  const int32_t want = size < kPictureHeadBytes ? size : kPictureHeadBytes;
  const int32_t got = want > 0 ? FileRead(file, head, want) : 0;
  FileClose(file);
  return got == want ? 1 : -1;
}

// A descriptor whose module did not run still has its extension but kind 0, so it is passed over.
bool Accepts(const PictureFormat& format, const uint8_t* head) {
  return format.kind == kPictureFormatKind && format.Identify && format.Identify(head) != 0;
}

// The bitmap's picture hooks over the registry.
int32_t LoadDibForBitmap(const char* path, uint8_t** dib) {
  *dib = nullptr;
  PictureFileRecord record;
  if (!path || std::strlen(path) >= sizeof record.path) return -1;
  std::strcpy(record.path, path);
  const int32_t result = LoadPictureDib(&record);
  if (result == 1) *dib = record.dib;
  return result;
}

uint8_t* DecodeRle(const uint8_t* dib, int32_t size) {
  return kPictureModuleEntries.rleDecode ? kPictureModuleEntries.rleDecode(dib, size) : nullptr;
}

void InstallBitmapHooks() {
  PictureHooks& hooks = GetPictureHooks();
  hooks.loadBitmapFile.Set(LoadBitmapFile);
  hooks.loadPictureDib.Set(LoadDibForBitmap);
  hooks.saveBitmapFile.Set(SaveBitmapFile);
  hooks.savePictureDib.Set(SavePictureDib);
  hooks.convertDibDepth.Set(ConvertDibDepth);
  hooks.rleDecode.Set(DecodeRle);
  hooks.jpegDecode.Set(DecodeJpegDib);
  hooks.loadMovieFrame.Set(LoadMovieFrame);
  hooks.newMovieWriter.Set(NewAviWriter);
}

}  // namespace

PictureRegistry& GetPictureRegistry() {
  // Built on the first call, so other static objects may use it whatever their initialisation
  // order.
  static PictureRegistry registry;
  return registry;
}

int32_t InitPictureFormats() {
  PictureRegistry& registry = GetPictureRegistry();
  // Clears entries from an earlier run too, so the call can be repeated. The extensions are set
  // before the inits, which leaves SetPictureSuffix a suffix even for a slot without a module.
  for (PictureFormat& format : registry.formats) format = PictureFormat();
  for (int32_t slot = 0; slot < PICTURE_SLOT_COUNT; ++slot) {
    std::strcpy(registry.formats[slot].extension, kSlotExtensions[slot]);
  }
  registry.count = PICTURE_SLOT_COUNT;
  const PictureServices* services = GetPictureServices();
  for (const PictureModule& module : kPictureModules) {
    if (module.init) module.init(&registry.formats[module.slot], services);
  }
  InstallBitmapHooks();
  RegisterPictureFileTypes();
  return 1;
}

FileHandle PictureFileOpen(const char* path, int32_t mode) { return FileOpen(path, mode, 1); }

int32_t LoadPictureDib(PictureFileRecord* record) {
  if (!record) return -1;
  uint8_t head[kPictureHeadBytes];
  const int32_t read = ReadPictureHead(record->path, head);
  if (read != 1) return read;
  PictureRegistry& registry = GetPictureRegistry();
  const PictureFormat* found = nullptr;
  for (int32_t i = 0; i < registry.count && !found; ++i) {
    if (Accepts(registry.formats[i], head)) found = &registry.formats[i];
  }
  if (!found) return -3;
  if (!found->LoadDib) return -1;
  uint8_t* dib = nullptr;
  const int32_t result = found->LoadDib(record, &dib);
  // A result of 0 or more still needs a usable DIB: without one the answer is -1, and the record's
  // result fields are left as they were.
  if (result < 0 || !dib || DibTotalSize(dib) <= 0) {
    MemFreePtr(&dib);
    return result < 0 ? result : -1;
  }
  record->dib = dib;
  record->width = DibWidth(dib);
  record->height = DibHeight(dib);
  record->depth = DibBitCount(dib);
  record->rowBytes = DibRowSize(dib);
  record->pixels = DibPixelData(dib);
  // The palette follows the info header, whose first field is its own size: 40 there puts it at
  // dib + 40.
  record->palette = record->depth <= 15 ? dib + DibGetLong(dib, kDibSizeField) : nullptr;
  return 1;
}

void FreePictureRecord(PictureFileRecord* record) {
  if (!record) return;
  MemFreePtr(&record->dib);
  // Both pointed into the DIB just freed.
  record->pixels = record->palette = nullptr;
}

int32_t LoadBitmapFile(Bitmap* bitmap, const char* path) {
  uint8_t head[kPictureHeadBytes];
  const int32_t read = ReadPictureHead(path, head);
  if (read != 1) return read;
  BitmapAdapter adapter;
  adapter.Attach(bitmap);
  PictureRegistry& registry = GetPictureRegistry();
  for (int32_t i = 0; i < registry.count; ++i) {
    const PictureFormat& format = registry.formats[i];
    if (!Accepts(format, head) || !format.LoadBitmap) continue;
    const int32_t result = format.LoadBitmap(path, &adapter);
    // A reader that fails does not end the search, unlike in LoadPictureDib, which settles on the
    // first descriptor that accepts the head. Here 0 counts as failure too.
    if (result > 0) return result;
  }
  return -3;
}

int32_t SavePictureDib(Bitmap* bitmap, const char* path, int32_t depth, int32_t option,
                       int32_t format) {
  const PictureFormat* descriptor = FormatOf(format);
  if (!bitmap || !path || !descriptor || !descriptor->SaveDib) return 0;
  if (std::strlen(path) >= size_t(FILE_PATH_SIZE)) return 0;
  // TIFF and IFF at 16 bits and JPEG at every depth write the picture as it is.
  const bool own = format == FORMAT_JPEG || format == FORMAT_JPEG2 ||
                   (depth == 16 && (format == FORMAT_TIFF || format == FORMAT_IFF));
  int32_t allocated = 0;
  // When the bitmap's own DIB is used, directly or returned by ConvertDibDepth, allocated stays 0
  // and the DIB must not be freed below.
  uint8_t* dib = own ? bitmap->dib : ConvertDibDepth(bitmap, depth, option, &allocated);
  if (!dib) return 0;
  int32_t saveOption = 0;
  if (format == FORMAT_IFF) saveOption = 1;
  // The two JPEG formats share a writer and differ only in this option.
  if (format == FORMAT_JPEG) saveOption = 75;
  if (format == FORMAT_JPEG2) saveOption = 95;
  char target[FILE_PATH_SIZE];
  std::strcpy(target, path);
  const int32_t result = descriptor->SaveDib(target, dib, saveOption);
  if (allocated) MemFree(dib);
  return result >= 0 ? 1 : 0;
}

int32_t SaveBitmapFile(Bitmap* bitmap, const char* path, int32_t format) {
  if (!bitmap || !path || (format != FORMAT_TIFF && format != FORMAT_TARGA)) return 0;
  // The format check above leaves only numbers FormatOf knows, so the descriptor cannot be null.
  const PictureFormat* descriptor = FormatOf(format);
  if (!descriptor->SaveBitmap) return 0;
  BitmapAdapter adapter;
  adapter.Attach(bitmap);
  return descriptor->SaveBitmap(path, &adapter, 0) >= 0 ? 1 : 0;
}

void SetPictureSuffix(int32_t format, char* path) {
  if (!path) return;
  // Movie formats are handled first because FormatOf has no descriptor for them; 9 or -1 matches
  // neither branch and leaves path unchanged.
  if (format >= kFirstMovieFormat && format <= kLastMovieFormat) {
    ApplySuffix(path, "avi");
  } else if (const PictureFormat* descriptor = FormatOf(format)) {
    ApplySuffix(path, descriptor->extension);
  }
}

}  // namespace vorlan
