#include "managers/browser/catalog_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

constexpr int32_t kUntitled = 6028;

int64_t SortValue(const CatalogEntry* entry, int32_t key) {
  switch (key) {
    case CATALOG_SORT_FILE_SIZE:
      return entry->fileSize;
    case CATALOG_SORT_WIDTH:
      return entry->width;
    case CATALOG_SORT_HEIGHT:
      return entry->height;
    case CATALOG_SORT_DEPTH:
      return entry->depth;
    case CATALOG_SORT_MEMORY:
      return int64_t(entry->width) * entry->height * entry->depth;
    default:
      return 0;
  }
}

}  // namespace

CatalogList::CatalogList() {
  Clear();
}

CatalogList::~CatalogList() {
  Clear();
}

void CatalogList::Clear() {
  GlobalLockGuard lock;
  folder[0] = 0;
  LoadResString(kUntitled, name);
  while (auto* entry = static_cast<CatalogEntry*>(head_.GetNext())) entry->Delete(1);
}

void CatalogList::Add(CatalogEntry* entry) {
  GlobalLockGuard lock;
  entry->InsertAfter(&head_);
}

void CatalogList::Sort(int32_t sortKey) {
  // The scanner adds entries meanwhile: collect and relink under one lock.
  GlobalLockGuard lock;
  std::vector<CatalogEntry*> entries;
  for (CatalogEntry* e = GetFirst(); e; e = static_cast<CatalogEntry*>(e->GetNext()))
    entries.push_back(e);
  std::stable_sort(entries.begin(), entries.end(),
                   [sortKey](const CatalogEntry* a, const CatalogEntry* b) {
                     if (sortKey == CATALOG_SORT_NAME)
                       return StrCompareNoCase(a->name, b->name) < 0;
                     return SortValue(a, sortKey) < SortValue(b, sortKey);
                   });
  ListNode* last = &head_;
  for (CatalogEntry* e : entries) {
    ListNode::Remove(e);
    e->InsertAfter(last);
    last = e;
  }
}

CatalogEntry* CatalogList::GetFirst() const {
  return static_cast<CatalogEntry*>(head_.GetNext());
}

int32_t CatalogList::GetCount() const {
  GlobalLockGuard lock;
  int32_t count = 0;
  for (ListNode* e = head_.GetNext(); e; e = e->GetNext()) ++count;
  return count;
}

const char* CurrentCatalogFolder() {
  auto* list = dynamic_cast<CatalogList*>(GetCatalogBrowser());
  return list ? list->folder : nullptr;
}

CatalogList::FormerPaths CatalogList::MoveToFolder(const char* newFolder) {
  GlobalLockGuard lock;
  FormerPaths former;
  if (std::strcmp(folder, newFolder) == 0) return former;
  for (CatalogEntry* e = GetFirst(); e; e = e->Next()) {
    if (!e->relative) continue;
    former.emplace_back(e, e->path);
    char full[kMaxPath];
    e->GetPath(full, 1, folder);
    e->SetPath(full, 1, newFolder);
  }
  return former;
}

void CatalogList::RestorePaths(const FormerPaths& former) {
  GlobalLockGuard lock;
  for (const auto& [entry, path] : former) {
    StrCopyBounded(entry->path, path.c_str(), kCatalogPathLength);
    entry->relative = 1;
  }
}

void CatalogList::SetCatalogLocation(const char* newFolder, const char* newName) {
  StrCopyBounded(folder, newFolder, kCatalogPathLength);
  StrCopyBounded(name, newName, kCatalogPathLength);
}

void CatalogList::SortEntries() {
  Sort(GetApplication() ? GetApplication()->preferences.browser.sortmode : CATALOG_SORT_NAME);
}

void CatalogList::SendEvent(int32_t level, int32_t, int32_t) {
  if (eventHook_) eventHook_(eventUser_, level);
}

CatalogItem* CatalogList::NewEntry() {
  return new (kCatalogEntryMemoryTag) CatalogEntry();
}

void CatalogList::AddEntry(CatalogItem* entry) {
  Add(static_cast<CatalogEntry*>(entry));
}

void CatalogList::DeleteEntry(CatalogItem* entry) {
  static_cast<CatalogEntry*>(entry)->Delete(1);
}

CatalogItem* CatalogList::GetEntry(int32_t index) {
  CatalogEntry* e = GetFirst();
  while (e && index-- > 0) e = static_cast<CatalogEntry*>(e->GetNext());
  return e;
}

}  // namespace vorlan
