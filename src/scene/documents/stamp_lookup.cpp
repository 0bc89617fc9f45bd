#include "scene/documents/stamp_lookup.h"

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

SceneObject* FindObjectByStamp(Document* document, const Stamp& stamp) {
  return FindInObjects<SceneObject>(document, stamp,
                                    [&](SceneObject* o) { return HasStamp(o, stamp) ? o : nullptr; });
}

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
