#pragma once
// Unique names: the name without a trailing ".N" or ".NN", else name.1,
// name.2, ..., the first that no other element holds. Past .99 the numbers go
// on (.100, .101, ...), so no name is ever given twice. A document keeps what
// it learnt of each parent's children between insertions and unlinks made
// through it, and trusts it while the parent's children version says nothing
// else changed, so a reader inserting or moving thousands of objects under one
// parent compares each name with a few others, not with all of them.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/os/text.h"

namespace vorlan {

class SceneObject;
class TreeNode;

// Names held (a name may be held more than once) and, per run of candidates
// with the same text and number of digits, the first number not yet known to be
// taken and the numbers below it given back since. Throws std::bad_alloc.
class NamePicker {
 public:
  explicit NamePicker(int64_t* work) : work_(work) {}
  void Add(const char* name);
  // One holder of the name is gone.
  void Remove(const char* name);
  // The first candidate for name that none holds, written to out (32 bytes);
  // it counts as held from then on.
  void Pick(const char* name, char* out);

 private:
  struct Run {
    int32_t next = 0;
    std::set<int32_t> freed;
  };
  bool Holds(const std::string& name) const;
  int64_t* work_;
  std::unordered_map<std::string, int32_t> names_;
  std::unordered_map<std::string, Run> runs_;
};

class SiblingNames {
 public:
  // Gives the object a name none of its siblings under parent has. With
  // `inserted`, the object has just been inserted under parent, whose
  // children version was versionBefore until then.
  void Name(SceneObject* object, TreeNode* parent, bool inserted, uint64_t versionBefore);
  // The object named name has just been unlinked from parent, whose children
  // version was versionBefore until then: what is known of them follows.
  void Unlinked(const char* name, const TreeNode* parent, uint64_t versionBefore);
  void Clear() { parents_.clear(); }
  // Names visited and candidates tried, for the tests.
  int64_t GetWork() const { return work_; }

 private:
  struct Known {
    uint64_t version = 0;
    NamePicker picker;
  };
  std::unordered_map<const TreeNode*, Known> parents_;
  int64_t work_ = 0;
};

// Object and material names hold this many bytes with the terminator.
inline constexpr int32_t kUniqueNameLength = 32;

// Cuts a trailing ".N" or ".NN" off the name.
void StripNameNumber(char* name);
// The i-th candidate for a stripped name: the name itself, then name.i, the
// name cut so that both fit.
void MakeNameCandidate(char* out, const char* stripped, int32_t i);

// The first candidate that none of the others has, asking taken(candidate)
// of each in turn: for when no picker can be made.
template <class Taken>
void FindUniqueName(char* out, const char* name, Taken&& taken) {
  char stripped[kUniqueNameLength];
  StrCopyBounded(stripped, name, kUniqueNameLength);
  StripNameNumber(stripped);
  for (int32_t i = 0; i < INT32_MAX; ++i) {
    MakeNameCandidate(out, stripped, i);
    if (!taken(out)) return;
  }
}

}  // namespace vorlan
