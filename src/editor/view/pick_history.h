#pragma once
// The objects picked recently, for cycling through overlapping objects with
// repeated clicks. One record for the whole program. Entries are identities
// only: they are compared, never followed, so an entry of a deleted object
// simply never matches again.
#include <cstdint>

namespace vorlan {

class SceneObject;

class PickHistory {
 public:
  static constexpr int32_t kEntries = 20;

  // Every entry empty; once at program start.
  static void Clear();
  // The object alone, as the most recent entry.
  static void Reset(const SceneObject* object);
  // The object becomes the most recent entry; the oldest drops out.
  static void Push(const SceneObject* object);
  // 1 when one of the entries is the object.
  static int32_t Contains(const SceneObject* object);

 private:
  static const SceneObject* entries_[kEntries];
};

}  // namespace vorlan
