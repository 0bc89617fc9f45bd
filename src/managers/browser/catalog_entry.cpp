#include "managers/browser/catalog_entry.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "managers/browser/catalog_list.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_reader.h"

namespace vorlan {

namespace {

constexpr char kPictureBlockKind = 1;
constexpr int32_t kThumbnailScratchTag = 23098;
// Thumbnails are at most 320 pixels a side; older catalogs may hold larger
// ones, which are scaled down, but nothing near a full picture.
constexpr int32_t kMaxThumbnailSide = 1024;
constexpr int32_t kMaxThumbnailBlock = kMaxThumbnailSide * kMaxThumbnailSide * 3;

// The thumbnail size of the browse preferences.
void ThumbnailSize(int32_t* width, int32_t* height) {
  const BrowserPreferences defaults;
  const BrowserPreferences& browser =
      GetApplication() ? GetApplication()->preferences.browser : defaults;
  *width = browser.width;
  *height = browser.height;
}

// A thumbnail of another size is scaled without filtering; one that cannot be
// made is dropped.
Bitmap* FitThumbnail(Bitmap* read) {
  if (!read) return nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ThumbnailSize(&width, &height);
  if (read->width == width && read->height == height) return read;
  Bitmap* fitted = new (std::nothrow) Bitmap();
  if (fitted && fitted->Init(width, height, 24) == 1)
    read->ScaleInto(fitted, 256, false);
  else {
    delete fitted;
    fitted = nullptr;
  }
  delete read;
  return fitted;
}

// Reads a thumbnail block: kind byte, length, picture. A block of another
// kind, too long for a thumbnail or of a picture too large is left unread: the
// chunk reader skips it and the entry has no thumbnail.
Bitmap* ReadThumbnail(DataStream* stream) {
  char blockKind = 0;
  int32_t length = 0;
  stream->ReadChar(&blockKind);
  stream->ReadLong(&length);
  if (stream->GetError() || length <= 0) return nullptr;
  if (blockKind != kPictureBlockKind || length > kMaxThumbnailBlock) return nullptr;
  auto* bytes = static_cast<uint8_t*>(MemAlloc(length, kThumbnailScratchTag));
  if (!bytes) return nullptr;
  stream->ReadBytes(bytes, length);
  Bitmap* read = nullptr;
  int32_t width = 0, height = 0;
  if (!stream->GetError() && JpegFrameSize(bytes, length, &width, &height) &&
      width <= kMaxThumbnailSide && height <= kMaxThumbnailSide) {
    read = DecodeBlockPicture(bytes, length);
  }
  MemFree(bytes);
  return read;
}

}  // namespace

int32_t JpegFrameSize(const uint8_t* bytes, int32_t length, int32_t* width, int32_t* height) {
  if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
  int32_t at = 2;
  while (at + 4 <= length) {
    if (bytes[at] != 0xFF) return 0;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const int32_t segment = bytes[at + 2] << 8 | bytes[at + 3];
    // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > length) return 0;
      *height = bytes[at + 5] << 8 | bytes[at + 6];
      *width = bytes[at + 7] << 8 | bytes[at + 8];
      return *width > 0 && *height > 0;
    }
    if (segment < 2) return 0;
    at += 2 + segment;
  }
  return 0;
}

CatalogEntry::~CatalogEntry() {
  TellHeadLeaving();
  delete thumbnail;
}

void CatalogEntry::TellHeadLeaving() {
  if (auto* head = dynamic_cast<CatalogEntryHead*>(FindHead())) head->EntryLeaving(this);
}

void CatalogEntry::SetPath(const char* newPath, int32_t relativeWanted, const char* catalogFolder) {
  StrCopyBounded(path, newPath, kCatalogPathLength);
  const char* slash = std::strrchr(path, '/');
  StrCopyBounded(name, slash ? slash + 1 : path, kCatalogNameLength);
  relative = 0;
  if (!relativeWanted || !catalogFolder) return;
  const int32_t inside = PathInsideFolder(path, catalogFolder);
  if (inside <= 0) return;
  relative = 1;
  std::memmove(path, path + inside, std::strlen(path + inside) + 1);
}

void CatalogEntry::GetPath(char* out, int32_t full, const char* catalogFolder) const {
  // Dragged entries are read without their catalog at hand: the Browser's is theirs.
  if (full && relative && !catalogFolder) catalogFolder = CurrentCatalogFolder();
  if (full && relative && catalogFolder)
    JoinPath(out, catalogFolder, path);
  else
    StrCopyBounded(out, path, kMaxPath);
}

int32_t CatalogEntry::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  char stored[kCatalogPathLength + 1] = {};
  stream->ReadString(stored, kCatalogPathLength - 1);
  char local[kMaxPath];
  PathFromStored(stored, local);
  StrCopyBounded(path, local, kCatalogPathLength);
  stream->ReadString(name, kCatalogNameLength - 1);
  stream->ReadString(description, kCatalogPathLength - 1);
  for (int32_t* v : {&fileSize, &width, &height, &depth, &kind}) stream->ReadLong(v);
  stream->ReadBool(&relative);
  delete thumbnail;
  thumbnail = FitThumbnail(ReadThumbnail(stream));
  return 1;
}

void CatalogEntry::Write(DataStream* stream) {
  char stored[kMaxPath];
  PathToStored(path, stored);
  stream->WriteString(stored, kCatalogPathLength);
  stream->WriteString(name, kCatalogNameLength);
  stream->WriteString(description, kCatalogPathLength);
  for (int32_t v : {fileSize, width, height, depth, kind}) stream->WriteLong(v);
  stream->WriteBool(relative);
  WritePictureBlock(stream, thumbnail);
}

int32_t CatalogEntryPath(const CatalogEntry* entry, int32_t kind, char* path) {
  if (!entry || entry->kind != kind) return 0;
  entry->GetPath(path, 1, nullptr);
  return path[0] != 0;
}

}  // namespace vorlan
