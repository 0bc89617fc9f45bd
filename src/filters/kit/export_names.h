#pragma once
// Export names: for exactly the time of one write every object of the document
// carries a hidden tag (5650) with a name unique among all its objects and cut
// to the format's limit, and two marks the writers use as per-object values.
// Writers bracket their work with MakeUniqueNames and RemoveExportNames.
#include <cstdint>
#include <functional>

#include "scene/tags/tag.h"

namespace vorlan {

class DefNames;
class Document;
class SceneObject;

inline constexpr int32_t kExportNameBytes = 40;
// Name limits of the writers: 3D Studio, and the text formats.
inline constexpr int32_t kExportNameLimit3ds = 10;
inline constexpr int32_t kExportNameLimitText = 37;

class ExportNameTag : public Tag {
 public:
  // Never shown, one per object.
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  // Owner and name; the marks stay the destination's.
  void CopyData(Tag* destination, RemapTable* table) override;

  // The object's name without a number suffix, cut to the limit; "Teil" when
  // nothing of it remains.
  void SetFromObject(SceneObject* object, int32_t limit);

  SceneObject* owner = nullptr;
  int32_t mark = 0;
  int32_t mark2 = 0;
  char name[kExportNameBytes] = {};
};

// The registry's allocator of the tag.
Tag* AllocExportNameTag();

// The name of the object's tag; null for a null object or one without the tag.
const char* GetExportName(SceneObject* object);
// The marks; 0 without an object or a tag, where setting does nothing.
int32_t GetExportMark(SceneObject* object);
int32_t GetExportMark2(SceneObject* object);
void SetExportMark(SceneObject* object, int32_t value);
void SetExportMark2(SceneObject* object, int32_t value);

// "Cube.12" and "Cube." become "Cube"; digits not behind a '.' stay.
void StripNumberSuffix(char* text);
// The name without its number suffix, cut so that '.' and the number (at least
// four digits) keep it within the limit.
void MakeNumberedName(char* name, int32_t limit, int32_t number);

// Gives every object of the document, all levels, its tag; count receives the
// number of objects. Within a group of equal names the first keeps it and the
// others are numbered .0001, .0002 ... 1, or 0 when memory runs out (the tags
// made stay until RemoveExportNames). Objects that unnamed picks get a tag
// (for their marks) but neither keep nor take a name from the others: their
// name never reaches the file. With keepNumbered, a numbered name within the
// limit that no other object has ("Cube.0002", as a file read back gives it)
// stays as it is, and no other object is numbered so.
int32_t MakeUniqueNames(Document* document, int32_t limit, int32_t* count,
                        const std::function<bool(SceneObject*)>& unnamed = nullptr, bool keepNumbered = false);
// Numbers tried by MakeUniqueNames in this process, for the tests.
int64_t GetExportNumberingWork();
// Gives every export name of the tree from first, all levels, its identifier
// in names, in tree order; a clash is numbered past every name that other
// objects hold as they are.
void ReserveExportDefNames(SceneObject* first, DefNames* names);
// Deletes the tag of every object of the document, all levels.
void RemoveExportNames(Document* document);
// A polygon object before the object in depth-first order from list, marked
// (ExportMark not 0), with the same counts, the same faces and points within
// 0.01; null when none. stop is set once the walk reached the object or found one.
SceneObject* FindIdenticalMesh(SceneObject* list, SceneObject* object, int32_t* stop);
// The test FindIdenticalMesh applies: the same counts and faces, points within 0.01.
bool IsSameMesh(SceneObject* a, SceneObject* b);

}  // namespace vorlan
