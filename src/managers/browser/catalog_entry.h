#pragma once
// One file of a browser catalog: its path (absolute, or relative to the
// catalog's folder), name, description, file facts and thumbnail.
#include <cstdint>

#include "scene/files/catalog_browser.h"
#include "scene/list_node.h"

namespace vorlan {

class Bitmap;

inline constexpr int32_t kCatalogEntryMemoryTag = 23097;
inline constexpr int32_t kCatalogPathLength = 256;
inline constexpr int32_t kCatalogNameLength = 32;

enum : int32_t {
  CATALOG_KIND_UNKNOWN = -1,
  CATALOG_KIND_PICTURE = 0,
  CATALOG_KIND_MOVIE = 1,
  CATALOG_KIND_SCENE = 2,
  CATALOG_KIND_MATERIAL = 3,
};

// Node flag of a selected entry.
inline constexpr int32_t kCatalogEntrySelected = 2;

// Width and height from the frame header of a JPEG block; 0 without one.
int32_t JpegFrameSize(const uint8_t* bytes, int32_t length, int32_t* width, int32_t* height);

class CatalogEntry;

// The head of a list of entries, told of each entry leaving it.
class CatalogEntryHead : public ListNode {
 public:
  int32_t IsHead() override { return 1; }
  virtual void EntryLeaving(CatalogEntry* entry) = 0;
};

class CatalogEntry : public ListNode, public CatalogItem {
 public:
  CatalogEntry() = default;
  ~CatalogEntry() override;

  // Copies at most 255 characters and takes the file name (at most 31) as the
  // name. The path is kept relative when that is wanted and it lies inside the
  // catalog's folder; otherwise it stays absolute.
  void SetPath(const char* path, int32_t relativeWanted, const char* catalogFolder);
  // The stored path; with full and the relative flag, joined to the folder
  // (the Browser's catalog folder when none is given).
  void GetPath(char* out, int32_t full, const char* catalogFolder) const;

  // The stored path form, name, description, five longs, the relative flag and
  // the thumbnail as a picture block, rescaled to the current thumbnail size.
  int32_t Read(DataStream* stream, int32_t level) override;
  void Write(DataStream* stream) override;
  int32_t GetChunkLevel() const { return 0; }

  bool IsSelected() const { return (GetFlags() & kCatalogEntrySelected) != 0; }
  void Select(bool on) {
    SetFlags(on ? GetFlags() | kCatalogEntrySelected : GetFlags() & ~kCatalogEntrySelected);
  }
  CatalogEntry* Next() const { return static_cast<CatalogEntry*>(GetNext()); }

  char path[kCatalogPathLength] = {};
  char description[kCatalogPathLength] = {};
  int32_t relative = 0;
  char name[kCatalogNameLength] = {};
  int32_t fileSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t kind = CATALOG_KIND_UNKNOWN;
  Bitmap* thumbnail = nullptr;

 protected:
  void OnRemoving() override { TellHeadLeaving(); }

 private:
  void TellHeadLeaving();
};

// The entry's full path in path when the entry names a file of the kind; else 0.
int32_t CatalogEntryPath(const CatalogEntry* entry, int32_t kind, char* path);

}  // namespace vorlan
