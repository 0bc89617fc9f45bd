#include "filters/kit/export_names.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/def_names.h"
#include "filters/scene_formats.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/object_type_ids.h"
#include "scene/object_walk.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kTagExportName = 567834;
constexpr int32_t kTagObjectArray = 456;
// Names copied from objects keep at most 36 characters, copies at most 38.
constexpr int32_t kObjectNameCopy = 37;
constexpr int32_t kTagNameCopy = 39;
// Numbered names must fit the 40-byte field with their terminator.
constexpr int32_t kMaxLimit = kExportNameBytes - 1;
constexpr float kPointTolerance = 0.01f;
constexpr const char* kUnnamedExportName = "Teil";

int64_t numberingWork = 0;

ExportNameTag* FindTag(SceneObject* object) {
  return object ? static_cast<ExportNameTag*>(object->GetTag(kExportNameTag)) : nullptr;
}

// Where an object stands among others of its export name: 0 when the name is
// its own, n + 1 when its own name is the export name numbered n, else last.
int64_t NumberRank(SceneObject* object) {
  const char* own = object->GetName();
  const char* name = GetExportName(object);
  const size_t length = std::strlen(name);
  if (std::strcmp(own, name) == 0) return 0;
  if (std::strncmp(own, name, length) != 0 || own[length] != '.' || !own[length + 1]) return INT64_MAX;
  int64_t number = 0;
  for (const char* c = own + length + 1; *c; ++c) {
    if (*c < '0' || *c > '9' || number > INT32_MAX) return INT64_MAX;
    number = number * 10 + (*c - '0');
  }
  return number + 1;
}

// Of equal names the object whose own name it is comes first (it keeps the
// name), then those that carry the numbers the name's copies get, in their
// order, then the others in the order of the scene: the same objects get the
// same numbers on every export, and a file read back and written again keeps them.
void SortByExportName(SceneObject** objects, int32_t count) {
  std::stable_sort(objects, objects + count, [](SceneObject* a, SceneObject* b) {
    const int32_t order = StrCompare(GetExportName(a), GetExportName(b));
    if (order != 0) return order < 0;
    return NumberRank(a) < NumberRank(b);
  });
}

// A name that ends in '.' reads back as one without it ("Cube." is
// "Cube" numbered by nothing): a name cut there, or left so by a stripped
// number, loses its dots, so that a file read back writes the name again.
void DropTrailingDots(char* name, int32_t limit) {
  const bool named = name[0] != 0;
  int32_t end = StrLen(name);
  while (end > 0 && name[end - 1] == '.') name[--end] = 0;
  if (named && !name[0]) {
    CopyStringBounded(name, kUnnamedExportName, kObjectNameCopy);
    if (StrLen(name) > limit) name[limit > 0 ? limit : 0] = 0;
  }
}

int32_t DigitCount(int32_t number) {
  int32_t digits = 1;
  for (int64_t n = number < 0 ? -int64_t(number) : number; n >= 10; n /= 10) ++digits;
  return number < 0 ? digits + 1 : digits;
}

// Each pass walks runs of equal names in sorted order; the run's first element
// keeps its name, rename() gets each other element and its place in the run.
template <class Rename>
void RenameRuns(SceneObject** objects, int32_t count, Rename&& rename) {
  int32_t start = 0;
  int32_t place = 1;
  for (int32_t i = 1; i < count; ++i) {
    if (StrCompare(FindTag(objects[i])->name, FindTag(objects[start])->name) == 0) {
      rename(FindTag(objects[i])->name, place++);
    } else {
      start = i;
      place = 1;
    }
  }
}

bool SameMesh(SceneObject* a, SceneObject* b) {
  const int32_t points = a->GetPointCount();
  const int32_t triangles = a->GetTriangleCount();
  const int32_t quadrangles = a->GetQuadrangleCount();
  if (points != b->GetPointCount() || triangles != b->GetTriangleCount() ||
      quadrangles != b->GetQuadrangleCount())
    return false;
  if (quadrangles && std::memcmp(a->GetQuadrangles(), b->GetQuadrangles(), size_t(quadrangles) * sizeof(Quadrangle)))
    return false;
  if (triangles && std::memcmp(a->GetTriangles(), b->GetTriangles(), size_t(triangles) * sizeof(Triangle)))
    return false;
  const Vector* p = a->GetPoints();
  const Vector* q = b->GetPoints();
  for (int32_t i = 0; i < points; ++i) {
    if (!(std::fabs(p[i].x - q[i].x) < kPointTolerance && std::fabs(p[i].y - q[i].y) < kPointTolerance &&
          std::fabs(p[i].z - q[i].z) < kPointTolerance))
      return false;
  }
  return true;
}

}  // namespace

TagInfo* ExportNameTag::GetInfo(TagInfo* info) {
  if (info) *info = TagInfo{};
  return info;
}

int32_t ExportNameTag::GetType() {
  return kExportNameTag;
}

void ExportNameTag::CopyData(Tag* destination, RemapTable*) {
  if (!destination || destination->GetType() != kExportNameTag) return;
  auto* other = static_cast<ExportNameTag*>(destination);
  other->owner = owner;
  CopyStringBounded(other->name, name, kTagNameCopy);
}

void ExportNameTag::SetFromObject(SceneObject* object, int32_t limit) {
  owner = object;
  CopyStringBounded(name, object->GetName(), kObjectNameCopy);
  StripNumberSuffix(name);
  DropTrailingDots(name, kObjectNameCopy);
  // Readers refuse an empty name (3D Studio's chunks need one), so a nameless
  // object is written under the name a nameless part gets when read.
  if (!name[0]) CopyStringBounded(name, kUnnamedExportName, kObjectNameCopy);
  if (limit >= 0 && StrLen(name) > limit) {
    name[limit] = 0;
    DropTrailingDots(name, limit);
  }
}

Tag* AllocExportNameTag() {
  return new (kTagExportName) ExportNameTag();
}

const char* GetExportName(SceneObject* object) {
  ExportNameTag* tag = FindTag(object);
  return tag ? tag->name : nullptr;
}

int32_t GetExportMark(SceneObject* object) {
  ExportNameTag* tag = FindTag(object);
  return tag ? tag->mark : 0;
}

int32_t GetExportMark2(SceneObject* object) {
  ExportNameTag* tag = FindTag(object);
  return tag ? tag->mark2 : 0;
}

void SetExportMark(SceneObject* object, int32_t value) {
  if (ExportNameTag* tag = FindTag(object)) tag->mark = value;
}

void SetExportMark2(SceneObject* object, int32_t value) {
  if (ExportNameTag* tag = FindTag(object)) tag->mark2 = value;
}

void StripNumberSuffix(char* text) {
  int32_t end = StrLen(text);
  while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
  if (end > 0 && text[end - 1] == '.') text[end - 1] = 0;
}

void MakeNumberedName(char* name, int32_t limit, int32_t number) {
  StripNumberSuffix(name);
  int32_t keep = limit - 1 - (DigitCount(number) > 4 ? DigitCount(number) : 4);
  if (keep < 0) keep = 0;
  if (StrLen(name) > keep) name[keep] = 0;
  StrCat(name, ".");
  StrAppendNumber4(name, number);
}

int32_t MakeUniqueNames(Document* document, int32_t limit, int32_t* count,
                        const std::function<bool(SceneObject*)>& unnamed, bool keepNumbered) {
  int32_t objects = 0;
  if (count) *count = 0;
  if (!document) return 0;
  if (limit < 1) limit = 1;
  if (limit > kMaxLimit) limit = kMaxLimit;
  bool attached = true;
  WalkObjects(document->GetFirstObject(), [&](SceneObject* object) {
    auto* tag = static_cast<ExportNameTag*>(object->MakeTag(kExportNameTag, 0, nullptr));
    if (!tag) return !(attached = false);
    tag->SetFromObject(object, limit);
    ++objects;
    if (count) *count = objects;
    return false;
  });
  if (!attached) return 0;

  const int64_t bytes = (int64_t(objects) + 1) * int64_t(sizeof(SceneObject*));
  if (bytes >= kMaxBlockSize) return 0;
  auto** sorted = static_cast<SceneObject**>(MemAllocBlock(int32_t(bytes), kTagObjectArray));
  if (!sorted) return 0;
  int32_t filled = 0;
  WalkObjects(document->GetFirstObject(), [&](SceneObject* object) {
    if (!unnamed || !unnamed(object)) sorted[filled++] = object;
    return false;
  });
  objects = filled;
  std::unordered_set<std::string> kept;
  if (keepNumbered) {
    try {
      std::unordered_map<std::string, int32_t> owners;
      for (int32_t i = 0; i < objects; ++i) ++owners[sorted[i]->GetName()];
      int32_t left = 0;
      for (int32_t i = 0; i < objects; ++i) {
        SceneObject* object = sorted[i];
        char stem[kExportNameBytes];
        CopyStringBounded(stem, object->GetName(), kExportNameBytes);
        const int32_t length = StrLen(object->GetName());
        StripNumberSuffix(stem);
        // Numbered ("A.7", not "A." or "A"), within the limit, and its own.
        if (length <= limit && StrLen(stem) + 1 < length && owners[object->GetName()] == 1) {
          CopyStringBounded(FindTag(object)->name, object->GetName(), kExportNameBytes);
          kept.insert(object->GetName());
        } else {
          sorted[left++] = object;
        }
      }
      objects = left;
    } catch (const std::bad_alloc&) {
      MemFreeBlock(&sorted);
      return 0;
    }
  }
  SortByExportName(sorted, objects);
  // Copies of a name are first cut short for their numbers ...
  RenameRuns(sorted, objects, [&](char* name, int32_t) {
    if (StrLen(name) > limit - 5) {
      name[limit - 5 > 0 ? limit - 5 : 0] = 0;
      DropTrailingDots(name, limit - 5);
    }
  });
  SortByExportName(sorted, objects);
  // ... and then numbered within each group that is still equal. A number
  // whose name another object has or was given is skipped: "A" twice and
  // "A.0001.0001" would all be "A.0001", as would "B.0001.0001" and "B.0001.0002".
  // Every group counts from 1 and each number it passes is taken from then
  // on, so a group goes on from the last number of an earlier group of the
  // same stem: groups that meet one stem ("Bo.1x", "Bo.2x" cut to "Bo.1",
  // "Bo.2") pass over each number once.
  std::unordered_set<std::string> taken = kept;
  for (int32_t i = 0; i < objects; ++i) taken.insert(FindTag(sorted[i])->name);
  std::unordered_map<std::string, int32_t> lastNumber;
  auto number = [&](char* name, int32_t) {
    char stem[kExportNameBytes];
    CopyStringBounded(stem, name, kExportNameBytes);
    StripNumberSuffix(stem);
    int32_t& last = lastNumber[stem];
    char numbered[kExportNameBytes];
    do {
      CopyStringBounded(numbered, name, kExportNameBytes);
      MakeNumberedName(numbered, limit, ++last);
      ++numberingWork;
    } while (!taken.insert(numbered).second);
    CopyStringBounded(name, numbered, kExportNameBytes);
  };
  RenameRuns(sorted, objects, number);
  // A name cut to the limit may look like one that stays ("ABCDEFGH.1x").
  for (int32_t i = 0; i < objects && !kept.empty(); ++i) {
    if (kept.count(FindTag(sorted[i])->name)) number(FindTag(sorted[i])->name, 0);
  }
  MemFreeBlock(&sorted);
  return 1;
}

int64_t GetExportNumberingWork() { return numberingWork; }

namespace {

template <typename Visit>
void EachExportName(SceneObject* first, const Visit& visit) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (const char* name = GetExportName(object)) visit(name);
    if (object->GetDown()) EachExportName(object->GetDown(), visit);
  }
}

}  // namespace

void ReserveExportDefNames(SceneObject* first, DefNames* names) {
  EachExportName(first, [names](const char* name) { names->Claim(name); });
  EachExportName(first, [names](const char* name) { names->Get(nullptr, name); });
}

void RemoveExportNames(Document* document) {
  if (!document) return;
  WalkObjects(document->GetFirstObject(), [](SceneObject* object) {
    object->KillTag(kExportNameTag, 0);
    return false;
  });
}

SceneObject* FindIdenticalMesh(SceneObject* list, SceneObject* object, int32_t* stop) {
  int32_t own = 0;
  if (!stop) stop = &own;
  if (!object) return nullptr;
  for (SceneObject* candidate = list; candidate && *stop == 0; candidate = candidate->GetNext()) {
    if (candidate == object) {
      *stop = 1;
      return nullptr;
    }
    if (candidate->GetType() == OBJECT_POLYGON && GetExportMark(candidate) != 0 && SameMesh(candidate, object)) {
      ++*stop;
      return candidate;
    }
    if (SceneObject* found = FindIdenticalMesh(candidate->GetDown(), object, stop)) return found;
  }
  return nullptr;
}

bool IsSameMesh(SceneObject* a, SceneObject* b) { return a && b && SameMesh(a, b); }

}  // namespace vorlan
