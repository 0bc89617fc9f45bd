#pragma once
// New tags for an object, built beside its current ones and swapped in only
// when every one of them is complete: a mesh function that fails part way
// leaves the object exactly as it was.
#include <cstdint>

namespace vorlan {

class SceneObject;
class Tag;

class TagSwap {
 public:
  explicit TagSwap(SceneObject* object) : object_(object) {}
  // Deletes every tag not committed.
  ~TagSwap();
  TagSwap(const TagSwap&) = delete;
  TagSwap& operator=(const TagSwap&) = delete;

  // A zeroed array of count elements of the type, to replace the object's
  // first tag of that type; null when it cannot be made (then Commit must not
  // run). Without elements the answer is a non-null pointer not to be written.
  template <class Element>
  Element* Make(int32_t type, int32_t count) {
    return static_cast<Element*>(MakeTag(type, count, int32_t(sizeof(Element))));
  }
  // The tag made last, for its own fields.
  Tag* GetLast() const { return made_[madeCount_ - 1].fresh; }
  // Copies of the tags that follow the point count, except those being
  // replaced, adapted as SceneObject::TranslateTags would adapt them; 0 when
  // memory runs out. Call after the last Make.
  int32_t FollowPoints(int32_t newCount, int32_t oldCount, const int32_t* table);
  // Deletes the replaced tags and inserts the new ones: the made ones first, in
  // the order they were made, the followers where their originals stood.
  void Commit();

 private:
  struct Pair {
    Tag* old = nullptr;
    Tag* fresh = nullptr;
  };
  static constexpr int32_t kMaxMade = 8;

  void* MakeTag(int32_t type, int32_t count, int32_t elementSize);
  bool IsReplaced(const Tag* tag) const;

  SceneObject* object_;
  Pair made_[kMaxMade];
  int32_t madeCount_ = 0;
  Pair* followers_ = nullptr;
  int32_t followerCount_ = 0;
};

}  // namespace vorlan
