#include "scene/documents/stamp_lookup.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/object_walk.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

template <class Node>
bool HasStamp(const Node* node, const Stamp& stamp) {
  return StampEqual(node->GetStamp(), stamp) != 0;
}

// The first element that the finder picks from an object, over the whole tree.
template <class Element, class Find>
Element* FindInObjects(Document* document, const Stamp& stamp, Find&& find) {
  if (!document || !stamp.Value()) return nullptr;
  Element* found = nullptr;
  WalkObjects(document->GetFirstObject(), [&](SceneObject* object) {
    found = find(object);
    return found != nullptr;
  });
  return found;
}

Sequence* FindSequenceIn(SceneObject* object, const Stamp& stamp) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      if (HasStamp(s, stamp)) return s;
    }
  }
  return nullptr;
}

Key* FindKeyIn(SceneObject* object, const Stamp& stamp) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      for (Key* key = s->GetFirstKey(); key; key = key->GetNext()) {
        if (HasStamp(key, stamp)) return key;
      }
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// What the object lookups learnt: each document's objects by stamp. Only live
// objects are held (an object leaves as it is destroyed), so a hit is safe to
// look at; it counts when the object still has the stamp and is still in the
// document. What the index does not hold is walked for, as without it.
class ObjectStampIndex {
 public:
  SceneObject* Find(Document* document, const Stamp& stamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto hit = objects_.find(Key{document, stamp.Value()});
    ++work_;
    if (hit != objects_.end() && HasStamp(hit->second, stamp) && hit->second->GetDocument() == document)
      return hit->second;
    SceneObject* found = WalkObjects(document->GetFirstObject(), [&](SceneObject* o) {
      ++work_;
      return HasStamp(o, stamp);
    });
    if (!found) return nullptr;
    // The index missed an object of the document: learn them all, but only
    // every few misses, so that objects inserted one by one between lookups
    // cost no more than the walks did.
    if (++missesFound_[document] >= kMissesBeforeLearning) {
      missesFound_[document] = 0;
      WalkObjects(document->GetFirstObject(), [&](SceneObject* o) {
        ++work_;
        Learn(document, o, false);
        return false;
      });
    }
    Learn(document, found, true);
    return found;
  }

  void Forget(const SceneObject* object) {
    if (!any_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto range = keysOf_.equal_range(object);
    for (auto k = range.first; k != range.second; ++k) {
      const auto held = objects_.find(k->second);
      if (held != objects_.end() && held->second == object) objects_.erase(held);
    }
    keysOf_.erase(range.first, range.second);
  }

  void ForgetDocument(const Document* document) {
    std::lock_guard<std::mutex> lock(mutex_);
    missesFound_.erase(document);
  }

  int64_t GetWork() {
    std::lock_guard<std::mutex> lock(mutex_);
    return work_;
  }

 private:
  static constexpr int32_t kMissesBeforeLearning = 4;

  struct Key {
    const Document* document;
    uint64_t stamp;
    bool operator==(const Key& other) const { return document == other.document && stamp == other.stamp; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(k.stamp) ^ (std::hash<const void*>()(k.document) << 1);
    }
  };

  // The first object of a stamp in walk order stays unless replace is set.
  void Learn(Document* document, SceneObject* object, bool replace) {
    const Key key{document, object->GetStamp().Value()};
    if (!key.stamp) return;
    auto [at, added] = objects_.emplace(key, object);
    if (!added) {
      if (!replace || at->second == object) return;
      at->second = object;
    }
    keysOf_.emplace(object, key);
    any_.store(true, std::memory_order_release);
  }

  std::mutex mutex_;
  std::unordered_map<Key, SceneObject*, KeyHash> objects_;
  std::unordered_multimap<const SceneObject*, Key> keysOf_;
  std::unordered_map<const Document*, int32_t> missesFound_;
  std::atomic<bool> any_{false};
  int64_t work_ = 0;
};

ObjectStampIndex& Index() {
  // Never destroyed: objects are still destroyed during the exit.
  static ObjectStampIndex* index = new ObjectStampIndex;
  return *index;
}

}  // namespace

SceneObject* FindObjectByStamp(Document* document, const Stamp& stamp) {
  if (!document || !stamp.Value()) return nullptr;
  return Index().Find(document, stamp);
}

void ForgetObjectStamp(const SceneObject* object) { Index().Forget(object); }

void ForgetDocumentStamps(const Document* document) { Index().ForgetDocument(document); }

namespace {

std::atomic<int64_t> materialLookupWork{0};

}  // namespace

Material* MaterialsByStamp::Find(const Stamp& stamp) {
  if (!document_ || !stamp.Value()) return nullptr;
  if (!learnt_) {
    learnt_ = true;
    for (Material* m = document_->GetFirstMaterial(); m; m = m->GetNext()) {
      materialLookupWork.fetch_add(1, std::memory_order_relaxed);
      if (m->GetStamp().Value()) materials_.emplace(m->GetStamp().Value(), m);
    }
  }
  materialLookupWork.fetch_add(1, std::memory_order_relaxed);
  const auto found = materials_.find(stamp.Value());
  return found != materials_.end() ? found->second : nullptr;
}

int64_t GetStampLookupWork() { return Index().GetWork() + materialLookupWork.load(std::memory_order_relaxed); }


Tag* FindTagByStamp(Document* document, const Stamp& stamp) {
  return FindInObjects<Tag>(document, stamp, [&](SceneObject* o) -> Tag* {
    for (Tag* tag = o->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (HasStamp(tag, stamp)) return tag;
    }
    return nullptr;
  });
}

Track* FindTrackByStamp(Document* document, const Stamp& stamp) {
  return FindInObjects<Track>(document, stamp, [&](SceneObject* o) -> Track* {
    for (Track* track = o->GetFirstTrack(); track; track = track->GetNext()) {
      if (HasStamp(track, stamp)) return track;
    }
    return nullptr;
  });
}

Sequence* FindSequenceByStamp(Document* document, const Stamp& stamp) {
  return FindInObjects<Sequence>(document, stamp, [&](SceneObject* o) { return FindSequenceIn(o, stamp); });
}

Key* FindKeyByStamp(Document* document, const Stamp& stamp) {
  return FindInObjects<Key>(document, stamp, [&](SceneObject* o) { return FindKeyIn(o, stamp); });
}

Material* FindMaterialByStamp(Document* document, const Stamp& stamp) {
  if (!document || !stamp.Value()) return nullptr;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (HasStamp(m, stamp)) return m;
  }
  return nullptr;
}

}  // namespace vorlan
