#pragma once
// The picture-format registry: descriptors asked in index order when a file is
// loaded by its content, and by format number when a picture is saved. The
// bitmap reaches these through its picture hooks, which InitPictureFormats
// installs; callers hold the global lock.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

class Bitmap;

// Movie formats follow the picture formats FORMAT_TIFF .. FORMAT_JPEG2.
inline constexpr int32_t kFirstMovieFormat = 6;
inline constexpr int32_t kLastMovieFormat = 8;

PictureRegistry& GetPictureRegistry();

// Start-up: clears the registry, runs the module inits with the services
// table, installs the bitmap's picture hooks and registers the picture and
// movie file types. 1.
int32_t InitPictureFormats();

// 1, or -1 no record or the file cannot be opened or read, -2 the file does
// not exist, -3 no format recognises it, or the format's negative result.
int32_t LoadPictureDib(PictureFileRecord* record);
// Frees the record's DIB.
void FreePictureRecord(PictureFileRecord* record);
FileHandle PictureFileOpen(const char* path, int32_t mode);

// Formats that load straight into a bitmap with alpha: more than 0 on success,
// -1 no path or cannot open, -2 missing, -3 no bitmap-level reader succeeded.
int32_t LoadBitmapFile(Bitmap* bitmap, const char* path);
// Any picture format at a depth (0 grey, 1-8 reduced with the option, 16, 24):
// 1, or 0 (also for the movie formats).
int32_t SavePictureDib(Bitmap* bitmap, const char* path, int32_t depth, int32_t option,
                       int32_t format);
// Format 0 TIFF, 1 Targa, with the bitmap's first alpha channel: 1, or 0.
int32_t SaveBitmapFile(Bitmap* bitmap, const char* path, int32_t format);

// Gives path (kMaxPath bytes) the format's suffix by ApplySuffix: 0-5 the
// picture formats', 6-8 "avi"; other formats leave it alone.
void SetPictureSuffix(int32_t format, char* path);

}  // namespace vorlan
