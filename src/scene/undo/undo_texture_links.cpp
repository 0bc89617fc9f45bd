/*
 * Writes material stamps into the texture records of an entry's copy and later turns them back
 * into pointers. Both directions use the same descent, which starts at the level the entry's kind
 * names: an object copy is searched through its tags, tracks, sequences and keys, a key copy only
 * in itself. Recording has to come first, while the copied pointers are still valid.
 */
#include "scene/undo/undo_texture_links.h"

#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/object_walk.h"
#include "scene/tracks/sequence.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/tags/tag.h"
#include "scene/tracks/texture_key_base.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

template <class Visit>
void VisitKey(Key* key, Visit& visit) {
  if (TextureTagData* data = GetTextureKeyData(key)) visit(data);
}

template <class Visit>
void VisitSequence(Sequence* sequence, Visit& visit) {
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) VisitKey(key, visit);
}

template <class Visit>
void VisitTrack(Track* track, Visit& visit) {
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) VisitSequence(s, visit);
}

template <class Visit>
void VisitTag(Tag* tag, Visit& visit) {
  if (tag->GetType() != TAG_TEXTURE) return;
  if (auto* data = static_cast<TextureTagData*>(tag->GetData())) visit(data);
}

template <class Visit>
void VisitObjectTree(SceneObject* root, Visit& visit) {
  auto visitObject = [&](SceneObject* object) {
    for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) VisitTag(tag, visit);
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) VisitTrack(track, visit);
  };
  // The walk starts at the first child and takes its siblings along, so the root has to be visited
  // apart.
  visitObject(root);
  WalkObjects(root->GetDown(), [&](SceneObject* object) {
    visitObject(object);
    return false;
  });
}

// Every texture record in the entry's copy.
template <class Visit>
void VisitTextureData(UndoEntry& entry, Visit visit) {
  // Entries for new elements have no copy, and a view's copy is a plain ViewUndoData, which must
  // not be treated as a scene element.
  if (!entry.copy || entry.kind == kUndoView) return;
  NodeHeader* copy = static_cast<NodeHeader*>(entry.copy);
  // Object data kinds have no case because their copies hold only the base data.
  switch (entry.kind) {
    case UNDO_OBJECT_FULL_R:
    case UNDO_OBJECT_FULL:
    case UNDO_OBJECT_KILL:
      VisitObjectTree(static_cast<SceneObject*>(copy), visit);
      break;
    case UNDO_TAG_DATA:
    case UNDO_TAG_KILL:
      VisitTag(static_cast<Tag*>(copy), visit);
      break;
    case UNDO_KEY_DATA:
    case UNDO_KEY_KILL:
      VisitKey(static_cast<Key*>(copy), visit);
      break;
    case UNDO_SEQUENCE_DATA:
    case UNDO_SEQUENCE_KILL:
      VisitSequence(static_cast<Sequence*>(copy), visit);
      break;
    case UNDO_TRACK_DATA:
    case UNDO_TRACK_KILL:
      VisitTrack(static_cast<Track*>(copy), visit);
      break;
  }
}

}  // namespace

void RecordMaterialStamps(UndoEntry& entry) {
  VisitTextureData(entry, [](TextureTagData* data) {
    // A record without a material gets a zero stamp, replacing whatever stamp was there before.
    data->materialStamp = data->material ? data->material->GetStamp() : Stamp{};
  });
}

void ReattachMaterials(Document* document, UndoEntry& entry) {
  // A tree of many textured objects looks up many materials: the list is
  // learnt once instead of walked for each.
  MaterialsByStamp materials(document);
  VisitTextureData(entry, [&materials](TextureTagData* data) {
    data->material = materials.Find(data->materialStamp);
    // The stamp is used up here, so this runs once for each recording; a second call would look up
    // a zero stamp instead of the material's.
    data->materialStamp = Stamp{};
  });
}

}  // namespace vorlan
