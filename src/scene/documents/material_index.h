#pragma once
// What a document learnt of its materials between insertions: the names held,
// for unique names, and the materials by a hash of their content, for finding
// an equal one. A reader inserting thousands of materials then compares each
// with a few, not with all of them. It is trusted while the list's change
// count, the count of material edits and the document's change serial are
// those it last saw; otherwise it is learnt anew when next asked.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scene/documents/unique_names.h"

namespace vorlan {

class Document;
class Material;

// Materials by a hash of their content, each with its list order: finds the
// first of them that compares equal to a material. Throws std::bad_alloc.
class MaterialContentIndex {
 public:
  void Add(Material* material, int64_t order);
  // The first material added (smallest order) other than the material itself
  // that compares equal to it (Material::Compare), or null. False when the
  // material has no match key: the caller then compares with each. Cells
  // looked into and materials compared go into work.
  bool FindEqual(Material* material, Material** found, int64_t* work) const;
  void Clear();

 private:
  struct Entry {
    Material* material;
    int64_t order;  // smaller comes first
  };
  std::unordered_map<uint64_t, std::vector<Entry>> cells_;
  // Materials without a key, compared with every material asked about.
  std::vector<Entry> unkeyed_;
};

class MaterialIndex {
 public:
  // The first name for the material that no other material of the document
  // holds, into out (32 bytes). With keep, the name counts as held from then
  // on (the material is about to be inserted, or is in the list). False
  // without memory, and the index is dropped.
  bool PickName(Document* document, Material* material, bool keep, char* out);
  // The material given a name by PickName was renamed, and the edit count was
  // editsBefore until then.
  void Renamed(uint64_t editsBefore);
  // The material went into the document's list behind after (null: first)
  // under its present name; picked: its name came from PickName with keep.
  void Inserted(Document* document, Material* material, Material* after, bool picked, uint64_t changesBefore);
  // The first material of the list that compares equal to the material
  // (Material::Compare). False when the index cannot tell (no key, no
  // memory): the caller then compares with each.
  bool FindEqual(Document* document, Material* material, Material** found);
  void Drop();
  // Names visited, candidates tried, cells looked into and materials
  // compared, for the tests.
  int64_t GetWork() const { return work_; }

 private:
  bool Fresh(Document* document) const;
  void Stamp(Document* document);
  void Sync(Document* document);
  void LearnNames(Document* document, Material* except);
  void LearnContent(Document* document);

  uint64_t changes_ = 0;
  uint64_t edits_ = 0;
  uint64_t serial_ = 0;
  bool stamped_ = false;
  std::unique_ptr<NamePicker> names_;
  bool haveContent_ = false;
  // The list's materials by their list order.
  MaterialContentIndex content_;
  int64_t front_ = 0;
  int64_t work_ = 0;
};

}  // namespace vorlan
