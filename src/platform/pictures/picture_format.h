#pragma once
// The records of the picture-format registry: a format module describes itself
// in a PictureFormat and sees the rest of the system only through the
// PictureServices table it is handed at init.
#include <cstdint>

#include "platform/os/file_table.h"

namespace vorlan {

class BitmapAdapter;

inline constexpr int32_t kPictureHeadBytes = 256;
inline constexpr int32_t kPictureFormatSlots = 100;
inline constexpr int32_t kPictureExtensionBytes = 12;

// Kind of a descriptor a module has filled; others are skipped.
inline constexpr int32_t kPictureFormatKind = 1;

// Descriptor indices in the registry.
enum : int32_t {
  PICTURE_SLOT_IFF = 0,
  PICTURE_SLOT_TIFF = 1,
  PICTURE_SLOT_BMP = 2,
  PICTURE_SLOT_JPEG = 3,
  PICTURE_SLOT_TARGA = 4,
  PICTURE_SLOT_COUNT = 5,
};

// What LoadPictureDib fills; the DIB is the caller's afterwards.
struct PictureFileRecord {
  char path[FILE_PATH_SIZE] = {};
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int32_t depth = 0;
  uint8_t* pixels = nullptr;
  uint8_t* palette = nullptr;  // null above 15 bits per pixel
  uint8_t* dib = nullptr;
};

struct PictureFormat {
  int32_t kind = 0;
  char extension[kPictureExtensionBytes] = {};
  // Not 0 when the 256-byte head (zero-padded) belongs to this format.
  int32_t (*Identify)(const uint8_t* head) = nullptr;
  // A new DIB from the record's path: 0 or more, negative on failure.
  int32_t (*LoadDib)(PictureFileRecord* record, uint8_t** dib) = nullptr;
  // 0 or more on success.
  int32_t (*SaveDib)(const char* path, const uint8_t* dib, int32_t option) = nullptr;
  int32_t (*SaveBitmap)(const char* path, BitmapAdapter* adapter, int32_t option) = nullptr;
  // More than 0 on success.
  int32_t (*LoadBitmap)(const char* path, BitmapAdapter* adapter) = nullptr;
};

struct PictureRegistry {
  PictureFormat formats[kPictureFormatSlots];
  int32_t count = 0;
};

// The one table the modules use, in its fixed order.
struct PictureServices {
  int32_t size = 256;
  int32_t version = 2;
  void* (*alloc)(int32_t size);
  void (*free)(void** block);
  void (*initDibHeader)(uint8_t* header, int32_t width, int32_t height, int32_t bitCount,
                        int32_t colors);
  uint8_t* (*createDib)(int32_t width, int32_t height, int32_t bitCount, int32_t colors);
  int32_t (*paletteSize)(const uint8_t* header);
  uint8_t* (*pixelData)(uint8_t* header);
  int32_t (*rowSize)(const uint8_t* header);
  int32_t (*totalSize)(const uint8_t* header);
  void* unused;
  uint8_t* (*toGrey)(const uint8_t* dib);
  uint8_t* (*to15Bit)(const uint8_t* dib);
  // Big-endian file data to host order and back; little-endian ones do nothing here.
  void (*swapLongs)(void* array, int32_t count);
  void (*swapWords)(void* array, int32_t count);
  void (*swapLongsLE)(void* array, int32_t count);
  void (*swapWordsLE)(void* array, int32_t count);
  void (*swapLongsToStored)(void* array, int32_t count);
  void (*swapWordsToStored)(void* array, int32_t count);
  // The file table's: mode 2 writes replace the target only on a good close.
  int32_t (*exists)(const char* path);
  FileHandle (*open)(const char* path, int32_t mode);
  int32_t (*close)(FileHandle handle);
  int32_t (*read)(FileHandle handle, void* buffer, int32_t size);
  int32_t (*write)(FileHandle handle, const void* buffer, int32_t size);
  int32_t (*seek)(FileHandle handle, int32_t position);
  int32_t (*tell)(FileHandle handle);
  int32_t (*fileSize)(FileHandle handle);
  int32_t (*remove)(const char* path);
  int32_t (*readByte)(FileHandle handle, void* out);
  int32_t (*readWord)(FileHandle handle, void* out);
  int32_t (*readLong)(FileHandle handle, void* out);
  int32_t (*readWordBE)(FileHandle handle, int16_t* out);
  int32_t (*readLongBE)(FileHandle handle, int32_t* out);
  int32_t (*writeByte)(FileHandle handle, const void* value);
  int32_t (*writeWord)(FileHandle handle, const void* value);
  int32_t (*writeLong)(FileHandle handle, const void* value);
  int32_t (*writeWordBE)(FileHandle handle, int16_t value);
  int32_t (*writeLongBE)(FileHandle handle, int32_t value);
};

// A module's init: keeps the services, sets kind 1, its extension and its
// entries in the descriptor; 1.
using PictureModuleInit = int32_t (*)(PictureFormat* descriptor, const PictureServices* services);

// The aux record of a picture or movie file-type hook.
struct PictureExtension {
  int32_t alphaCapable = 0;
  int32_t movie = 0;
  char extension[8] = {};
};

}  // namespace vorlan
