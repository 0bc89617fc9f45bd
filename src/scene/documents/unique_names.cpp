/*
 * Gives objects names that no sibling has. SiblingNames::Name takes what it knows of the parent,
 * or learns it by adding the siblings' names to a NamePicker, then lets the picker choose and
 * stores the parent's children version beside it. Unlinked gives a name back under the same
 * version check. When the version shows a change that was not followed here, or memory runs out,
 * the knowledge is dropped and learnt anew later.
 */
#include "scene/documents/unique_names.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "scene/scene_object.h"

namespace vorlan {

namespace {

static_assert(kUniqueNameLength == kObjectNameLength);
constexpr int32_t kMaxNameLength = kUniqueNameLength - 1;
// Parents whose children a document remembers; past this it forgets them all
// (those of deleted objects among them) and learns again.
constexpr size_t kMaxKnownParents = 4096;

int32_t FirstWithDigits(int32_t digits) {
  int32_t first = 1;
  for (int32_t d = 1; d < digits; ++d) first *= 10;
  return first;
}

}  // namespace

// Cuts one ending at most: "Box.07" becomes "Box" and "Box.1.2" becomes "Box.1", while "Box.123"
// stays whole.
void StripNameNumber(char* name) {
  const int32_t length = StrLen(name);
  for (int32_t digits = 1; digits <= 2; ++digits) {
    const int32_t dot = length - digits - 1;
    if (dot < 0 || name[dot] != '.') continue;
    bool allDigits = true;
    for (int32_t i = dot + 1; i < length; ++i) allDigits = allDigits && name[i] >= '0' && name[i] <= '9';
    if (allDigits) {
      name[dot] = 0;
      return;
    }
  }
}

void MakeNameCandidate(char* out, const char* stripped, int32_t i) {
  StrCopyBounded(out, stripped, kUniqueNameLength);
  if (i == 0) return;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%d", int(i));
  const int32_t digits = StrLen(suffix) - 1;
  // A name of 31 characters is cut to 28 for ".12", since 28 + 3 fills the 31 that the buffer
  // holds besides the terminator.
  if (StrLen(out) + digits + 1 > kMaxNameLength) out[kMaxNameLength - 1 - digits] = 0;
  StrCat(out, suffix);
}

void NamePicker::Add(const char* name) {
  ++*work_;
  ++names_[name];
}

bool NamePicker::Holds(const std::string& name) const { return names_.count(name) != 0; }

// A name given back that is a candidate of a run below its next number: the
// run tries it first.
void NamePicker::Remove(const char* name) {
  ++*work_;
  auto held = names_.find(name);
  if (held == names_.end()) return;
  if (--held->second > 0) return;
  names_.erase(held);
  const int32_t length = StrLen(name);
  int32_t digits = 0;
  while (digits < length && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9') ++digits;
  if (digits < 1 || digits > 9 || digits == length || name[length - 1 - digits] != '.') return;
  const int32_t number = std::atoi(name + length - digits);
  const int32_t first = FirstWithDigits(digits);
  if (number < first) return;  // a leading zero: no candidate
  // The key is the text with its dot plus the digit count, as Pick builds it: "Box.10" belongs to
  // the run "Box.2". Numbers from next on need no note, as the run has yet to reach them.
  auto run = runs_.find(std::string(name, size_t(length - digits)) + char('0' + digits));
  if (run != runs_.end() && number < run->second.next) run->second.freed.insert(number);
}

// The candidates of one run share their text but for the number, so whatever
// stripped names lead to them, the numbers below the run's next are taken but
// for those given back since.
void NamePicker::Pick(const char* name, char* out) {
  char stripped[kUniqueNameLength];
  StrCopyBounded(stripped, name, kUniqueNameLength);
  StripNameNumber(stripped);
  ++*work_;
  // A new name gets an entry of 0 here. It must become 1 at once, because Holds goes by the entry
  // and not by its count.
  int32_t& held = names_[stripped];
  if (held == 0) {
    held = 1;
    StrCopy(out, stripped);
    return;
  }
  // Each digit count has a run of its own, as a longer number can cut the text shorter. With nine
  // digits first * 10 is 1,000,000,000, which still fits an int32_t; ten would not.
  for (int32_t digits = 1; digits <= 9; ++digits) {
    const int32_t first = FirstWithDigits(digits);
    MakeNameCandidate(out, stripped, first);
    const std::string text(out, size_t(StrLen(out) - digits));
    Run& run = runs_[text + char('0' + digits)];
    if (run.next < first) run.next = first;
    // A freed number may have been taken again through Add, so it is checked first; it leaves the
    // set either way.
    while (!run.freed.empty()) {
      const int32_t number = *run.freed.begin();
      run.freed.erase(run.freed.begin());
      ++*work_;
      std::string candidate = text + std::to_string(number);
      if (!Holds(candidate)) {
        names_[candidate] = 1;
        StrCopy(out, candidate.c_str());
        return;
      }
    }
    for (; run.next < first * 10; ++run.next) {
      ++*work_;
      std::string candidate = text + std::to_string(run.next);
      if (!Holds(candidate)) {
        names_[candidate] = 1;
        ++run.next;
        StrCopy(out, candidate.c_str());
        return;
      }
    }
  }
  StrCopy(out, stripped);  // a thousand million siblings
}

void SiblingNames::Name(SceneObject* object, TreeNode* parent, bool inserted, uint64_t versionBefore) {
  char name[kUniqueNameLength];
  try {
    auto found = parents_.find(parent);
    // What is known counts only if this insertion was the sole change since it was stored. A
    // rename in place learns the siblings again, since the picker may still hold the object's old
    // name.
    const bool known = inserted && found != parents_.end() && found->second.version == versionBefore;
    if (!known) {
      if (found != parents_.end()) parents_.erase(found);
      if (parents_.size() >= kMaxKnownParents) parents_.clear();
      found = parents_.emplace(parent, Known{0, NamePicker(&work_)}).first;
      for (TreeNode* child = parent->GetDown(); child; child = child->GetNext()) {
        if (child != object) found->second.picker.Add(static_cast<SceneObject*>(child)->GetName());
      }
    }
    found->second.picker.Pick(object->GetName(), name);
    object->SetName(name);
    // Read after the insertion and the renaming, so that a later difference means some other
    // change.
    found->second.version = parent->GetChildVersion();
    return;
  } catch (const std::bad_alloc&) {
    // The failure may have left a picker half updated, so none is kept.
    parents_.clear();
  }
  // Without memory for what is known: compare each candidate with every sibling.
  SceneObject* first = static_cast<SceneObject*>(parent->GetDown());
  FindUniqueName(name, object->GetName(), [&](const char* candidate) {
    for (SceneObject* sibling = first; sibling; sibling = sibling->GetNext()) {
      ++work_;
      if (sibling != object && StrCompare(sibling->GetName(), candidate) == 0) return true;
    }
    return false;
  });
  object->SetName(name);
}

void SiblingNames::Unlinked(const char* name, const TreeNode* parent, uint64_t versionBefore) {
  auto found = parents_.find(parent);
  if (found == parents_.end()) return;
  if (found->second.version != versionBefore) {
    parents_.erase(found);
    return;
  }
  try {
    found->second.picker.Remove(name);
    found->second.version = parent->GetChildVersion();
  } catch (const std::bad_alloc&) {
    parents_.erase(found);
  }
}

}  // namespace vorlan
