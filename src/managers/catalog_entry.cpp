/*
 * Holds one catalog entry: a picture's path, name, description, measurements and an owned
 * thumbnail. SetPath and GetPath convert between full paths and paths relative to the catalog's
 * folder, while Read and Write move the entry through a stream with paths in their stored form.
 * Read also brings the thumbnail to the size set in the browse preferences.
 */
#include "managers/catalog_entry.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/application.h"
#include "scene/data_stream.h"

namespace vorlan {

namespace {

// The thumbnail size of the browse preferences.
void ThumbnailSize(int32_t* width, int32_t* height) {
  // Stands in for the preferences while there is no application object.
  const BrowserPreferences defaults;
  const BrowserPreferences& browser =
      GetApplication() ? GetApplication()->preferences.browser : defaults;
  *width = browser.width;
  *height = browser.height;
}

// A thumbnail of another size is scaled without filtering; one that cannot be
// made is dropped.
Bitmap* FitThumbnail(Bitmap* read) {
  // Takes ownership of read: the result is either read itself or a new bitmap, with read deleted.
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

}  // namespace

CatalogEntry::~CatalogEntry() {
  delete thumbnail;
}

void CatalogEntry::SetPath(const char* newPath, int32_t relativeWanted, const char* catalogFolder) {
  StrCopyBounded(path, newPath, kCatalogPathLength);
  // The name is taken before the folder is cut off, so it comes from the whole path.
  const char* slash = std::strrchr(path, '/');
  StrCopyBounded(name, slash ? slash + 1 : path, kCatalogNameLength);
  relative = 0;
  if (!relativeWanted || !catalogFolder || !catalogFolder[0]) return;
  relative = 1;
  char stored[kMaxPath];
  PathToStored(catalogFolder, stored);
  // The cut goes by length alone, without comparing the text: "/pictures/" is 10 characters, so
  // "/pictures/a.tif" becomes "a.tif". The minimum keeps it inside a path shorter than the folder.
  const size_t cut = std::min(std::strlen(stored), std::strlen(path));
  // Source and target overlap, hence memmove; the extra 1 moves the terminator.
  std::memmove(path, path + cut, std::strlen(path + cut) + 1);
}

void CatalogEntry::GetPath(char* out, int32_t full, const char* catalogFolder) const {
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
  // The fields must be read in the order Write puts them out.
  for (int32_t* v : {&fileSize, &width, &height, &depth, &kind}) stream->ReadLong(v);
  stream->ReadBool(&relative);
  // Stays null when the stream holds no thumbnail, and the entry then ends up without one.
  Bitmap* read = nullptr;
  stream->ReadBlock(&read);
  delete thumbnail;
  thumbnail = FitThumbnail(read);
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

}  // namespace vorlan
