/*
 * Puts six file types, one for movies and five for pictures, into the type registry and runs their
 * loads and saves on a Bitmap. A movie is recognised by the path's suffix, a picture by the
 * Identify entry its module left in the picture registry, so the modules have to be started before
 * pictures are recognised. The load and save functions are stored under the hook record's own
 * pointer types; the calls at the end check that a hook belongs to this array, and for saves its
 * kind, then cast the entry back before calling it.
 */
#include "platform/pictures/picture_file_types.h"

#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {

namespace {

constexpr int32_t kFileResultWrite = -8;
// Pictures and movie frames are written from 24 bits, which every format converts from.
constexpr int32_t kSaveDepth = 24;

// A saved picture is 0 for the document layer, a failed one a write error.
int32_t SaveResult(int32_t saved) { return saved == 1 ? 0 : kFileResultWrite; }

int32_t RecognizeAvi(const char* path, const uint8_t*, int32_t, int32_t) {
  if (!path) return 0;
  const size_t length = std::strlen(path);
  // Four characters are the least that can match: ".avi" alone counts, "avi" does not.
  if (length < 4) return 0;
  char suffix[5];
  // Five bytes take the terminator along, so suffix is a complete string: "/a/b.Avi" gives ".Avi",
  // then ".AVI".
  std::memcpy(suffix, path + length - 4, 5);
  StrToUpper(suffix);
  return std::strcmp(suffix, ".AVI") == 0 ? 1 : 0;
}

template <int32_t Slot>
int32_t RecognizePicture(const char* path, const uint8_t* head, int32_t headLength, int32_t) {
  if (!path || !head) return 0;
  const PictureFormat& format = GetPictureRegistry().formats[Slot];
  if (!format.Identify) return 0;
  // Identify may read all 256 bytes, so a shorter head is copied into a zeroed buffer. With
  // headLength 2, bytes 2 to 255 are 0; a negative length copies nothing and a longer one is cut
  // at 256.
  uint8_t padded[kPictureHeadBytes] = {};
  std::memcpy(padded, head, size_t(headLength < kPictureHeadBytes ? (headLength > 0 ? headLength : 0)
                                                                   : kPictureHeadBytes));
  return format.Identify(padded);
}

int32_t LoadAvi(Bitmap* bitmap, const char* path, int32_t frame) {
  return bitmap ? bitmap->Load(path, frame, nullptr) : 0;
}

int32_t LoadPicture(Bitmap* bitmap, const char* path, int32_t) {
  return bitmap ? bitmap->Load(path, 0, nullptr) : 0;
}

template <int32_t Format>
int32_t SavePicture(Bitmap* bitmap, const char* path) {
  return SaveResult(bitmap ? bitmap->Save(path, kSaveDepth, 0, Format) : 0);
}

int32_t SaveAvi(Bitmap* bitmap, const MovieSaveRequest* request) {
  if (!bitmap || !request) return -1;
  // Only the open step reads the path, rate, codec and settings; later requests need just their
  // step.
  switch (request->step) {
    case MOVIE_SAVE_OPEN:
      return SaveResult(bitmap->MovieOpen(request->path, kSaveDepth, request->rate, 0,
                                          request->codec, request->compressorSettings));
    case MOVIE_SAVE_FRAME: return SaveResult(bitmap->MovieWriteFrame());
    case MOVIE_SAVE_CLOSE: return SaveResult(bitmap->MovieClose());
    default: return -1;
  }
}

// Each row is alphaCapable, movie, extension, and hooks refers to rows by index, so both arrays
// keep one order. It is not the slot order: tga comes before jpg here, while PICTURE_SLOT_JPEG is
// 3 and PICTURE_SLOT_TARGA 4.
PictureExtension extensions[kPictureFileTypeCount] = {
    {0, 1, "avi"}, {0, 0, "iff"}, {1, 0, "tif"}, {0, 0, "bmp"}, {1, 0, "tga"}, {0, 0, "jpg"},
};

// Entries change type only through the generic function pointer, and are
// called only with the type they were made with.
template <class To, class From>
To CastEntry(From entry) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(entry));
}

FileTypeHook MakeHook(int32_t kind, PictureExtension* extension, FileTypeHook::RecognizeFn recognize,
                      PictureLoadFn load, void (*save)()) {
  FileTypeHook hook;
  hook.kind = kind;
  hook.aux = extension;
  hook.Recognize = recognize;
  hook.Load = CastEntry<FileTypeHook::LoadFn>(load);
  hook.Save = CastEntry<FileTypeHook::SaveFn>(save);
  return hook;
}

template <class Fn>
void (*Erase(Fn fn))() {
  return CastEntry<void (*)()>(fn);
}

FileTypeHook hooks[kPictureFileTypeCount] = {
    MakeHook(FILE_KIND_MOVIE, &extensions[0], RecognizeAvi, LoadAvi, Erase(SaveAvi)),
    MakeHook(FILE_KIND_PICTURE, &extensions[1], RecognizePicture<PICTURE_SLOT_IFF>, LoadPicture,
             Erase(SavePicture<FORMAT_IFF>)),
    MakeHook(FILE_KIND_PICTURE, &extensions[2], RecognizePicture<PICTURE_SLOT_TIFF>, LoadPicture,
             Erase(SavePicture<FORMAT_TIFF>)),
    MakeHook(FILE_KIND_PICTURE, &extensions[3], RecognizePicture<PICTURE_SLOT_BMP>, LoadPicture,
             Erase(SavePicture<FORMAT_BMP>)),
    MakeHook(FILE_KIND_PICTURE, &extensions[4], RecognizePicture<PICTURE_SLOT_TARGA>, LoadPicture,
             Erase(SavePicture<FORMAT_TARGA>)),
    MakeHook(FILE_KIND_PICTURE, &extensions[5], RecognizePicture<PICTURE_SLOT_JPEG>, LoadPicture,
             Erase(SavePicture<FORMAT_JPEG>)),
};

// Compares addresses, so a copy of a hook is refused even with equal fields.
bool IsOurs(const FileTypeHook& hook) {
  for (const FileTypeHook& ours : hooks) {
    if (&ours == &hook) return true;
  }
  return false;
}

bool Registered(TypeTable& table, const FileTypeHook* hook) {
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = table.First(TYPE_FILEHOOK, &iterator, &entry); more;
       more = table.Next(&iterator, &entry)) {
    if (entry->pointer == hook) return true;
  }
  return false;
}

}  // namespace

const FileTypeHook* PictureFileTypes() { return hooks; }

int32_t RegisterPictureFileTypes() { return RegisterPictureFileTypes(TypeRegistry::Table()); }

int32_t RegisterPictureFileTypes(TypeTable& table) {
  for (FileTypeHook& hook : hooks) {
    // Lets InitPictureFormats run again without making second entries, and a call after a refusal
    // adds only the hooks still absent.
    if (Registered(table, &hook)) continue;
    int16_t id = 0;
    if (!table.FreeId(&id) || !table.Register(id, TYPE_FILEHOOK, 0, &hook)) return 0;
  }
  return 1;
}

int32_t LoadThroughPictureHook(const FileTypeHook& hook, Bitmap* bitmap, const char* path,
                               int32_t frame) {
  // Both load functions share one signature, so the kind needs no check here; the saves differ in
  // their last parameter and do check it.
  if (!IsOurs(hook)) return -1;
  return CastEntry<PictureLoadFn>(hook.Load)(bitmap, path, frame);
}

int32_t SaveThroughPictureHook(const FileTypeHook& hook, Bitmap* bitmap, const char* path) {
  if (!IsOurs(hook) || hook.kind != FILE_KIND_PICTURE) return -1;
  return CastEntry<PictureSaveFn>(hook.Save)(bitmap, path);
}

int32_t SaveThroughMovieHook(const FileTypeHook& hook, Bitmap* bitmap,
                             const MovieSaveRequest* request) {
  if (!IsOurs(hook) || hook.kind != FILE_KIND_MOVIE) return -1;
  return CastEntry<MovieSaveFn>(hook.Save)(bitmap, request);
}

}  // namespace vorlan
