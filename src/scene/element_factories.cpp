/*
 * Creates scene elements from type ids in two steps: FindEntry looks the id up under its kind, and
 * Allocate calls the allocator found there and hands the element its entry. A null from the first
 * step passes through the second, so the calls can be nested. Tags and materials have a further
 * step that can fail, after which the half-made element is deleted. Sequences and keys take their
 * id from the track they are made for.
 */
#include "scene/element_factories.h"

#include "platform/os/debug_trace.h"
#include "platform/os/type_registry.h"
#include "scene/tracks/key.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// The registry entry of the id under the kind, or null after the kind's text.
const TypeEntry* FindEntry(int32_t id, int32_t kind, const char* unknown) {
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(id, &entry, kind) || !entry || !entry->pointer) {
    DebugTrace("%s", unknown);
    return nullptr;
  }
  return entry;
}

// Calls the entry's allocator and lets the new element keep the entry.
template <class Element>
Element* Allocate(const TypeEntry* entry) {
  if (!entry) return nullptr;
  // The registry holds an untyped pointer, so an allocator registered under a kind must take no
  // arguments and return a pointer to exactly that kind's base class.
  Element* element = reinterpret_cast<Element* (*)()>(entry->pointer)();
  if (element) element->SetTypeEntry(entry);
  return element;
}

}  // namespace

SceneObject* AllocObject(int32_t type) {
  return Allocate<SceneObject>(FindEntry(type, TYPE_OBJECT, "Oops, unknown object"));
}

Tag* AllocTag(int32_t type, int32_t count) {
  Tag* tag = Allocate<Tag>(FindEntry(type, TYPE_TAG, "Oops, unknown tag"));
  if (tag && count > 0 && !tag->AllocateElements(count)) {
    tag->Delete(1);
    return nullptr;
  }
  return tag;
}

Track* AllocTrack(int32_t type) {
  return Allocate<Track>(FindEntry(type, TYPE_TRACK, "Oops, unknown track"));
}

Sequence* AllocSequence(Track* track) {
  if (!track) return nullptr;
  Sequence* sequence =
      Allocate<Sequence>(FindEntry(track->GetSequenceType(), TYPE_SEQUENCE, "Oops, unknown sequence"));
  // The type id looked up is the track's sequence type; the id handed over here is the track's own
  // type.
  if (sequence && track->GetBaseType() == TRACK_PLUGIN) sequence->SetPluginId(track->GetType());
  return sequence;
}

Key* AllocKey(Track* track) {
  if (!track) return nullptr;
  Key* key = Allocate<Key>(FindEntry(track->GetKeyType(), TYPE_KEY, "Oops, unknown key"));
  if (key && track->GetBaseType() == TRACK_PLUGIN) key->SetPluginId(track->GetType());
  return key;
}

Material* AllocMaterial(int32_t type) {
  Material* material = Allocate<Material>(FindEntry(type, TYPE_MATERIAL, "Oops, unknown material"));
  // InitNew answers 0 for failure; the material already exists by then and must be deleted here,
  // as the caller gets only null.
  if (material && !material->InitNew()) {
    material->Delete(1);
    return nullptr;
  }
  return material;
}

}  // namespace vorlan
