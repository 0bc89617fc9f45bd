/*
 * Records which materials the texture tags and texture keys of a document link to, and later sets
 * those links again. All three operations share one walk over the holders and know a holder by its
 * stamp value. The first capture picks holders by the materials they link, the counterpart picks
 * the holders of an existing record. Take the counterpart before applying that record, because
 * applying overwrites the links it has to note.
 */
#include "scene/undo/undo_material_links.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

#include "scene/documents/document.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/material.h"
#include "scene/object_walk.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/texture_key_base.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// Every texture tag and texture key of the tree, the holders whose links
// Document::RemapLinks re-points (an object's cache is built anew from them).
template <class Visit>
void VisitLinkHolders(Document* document, Visit visit) {
  WalkObjects(document->GetFirstObject(), [&visit](SceneObject* object) {
    for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() != TAG_TEXTURE) continue;
      if (auto* data = static_cast<TextureTagData*>(tag->GetData())) visit(tag->GetStamp(), data);
    }
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
        for (Key* key = s->GetFirstKey(); key; key = key->GetNext()) {
          // The null test also sorts out the keys that carry no texture data.
          if (TextureTagData* data = GetTextureKeyData(key)) visit(key->GetStamp(), data);
        }
      }
    }
    return false;
  });
}

Stamp StampOf(const Material* material) { return material ? material->GetStamp() : Stamp{}; }

MaterialLink LinkOf(const Stamp& holder, const TextureTagData* data) {
  return MaterialLink{holder, StampOf(data->material), StampOf(data->next_material)};
}

// Takes the links as the entry's copy; 0 (entry empty) when there are none.
int32_t Keep(std::vector<MaterialLink>&& links, UndoEntry& entry) {
  entry = UndoEntry{};
  if (links.empty()) return 0;
  auto* copy = new (std::nothrow) UndoMaterialLinks;
  if (!copy) return 0;
  copy->links = std::move(links);
  // Kind and copy are set together once nothing can fail any more; FreeUndoEntry chooses the
  // matching delete by this kind and owns the record from here.
  entry.kind = kUndoMaterialLinks;
  entry.copy = copy;
  return 1;
}

}  // namespace

int32_t CaptureMaterialLinks(Document* document, const std::vector<Material*>& materials, UndoEntry& entry) {
  entry = UndoEntry{};
  if (!document || materials.empty()) return 0;
  try {
    const std::unordered_set<const Material*> wanted(materials.begin(), materials.end());
    std::vector<MaterialLink> links;
    VisitLinkHolders(document, [&](const Stamp& holder, TextureTagData* data) {
      // A holder without a stamp could not be found again.
      if (holder.Value() && (wanted.count(data->material) || wanted.count(data->next_material))) links.push_back(LinkOf(holder, data));
    });
    return Keep(std::move(links), entry);
  } catch (const std::bad_alloc&) {
    // The entry is still empty here: it was cleared at the start, and Keep fills it only after the
    // last step that can throw.
    return 0;
  }
}

int32_t CaptureMaterialLinksCounterpart(Document* document, const UndoEntry& entry, UndoEntry& counterpart) {
  // Cleared before the record is read, so counterpart must not be the same entry as the one passed
  // in.
  counterpart = UndoEntry{};
  const auto* recorded = static_cast<const UndoMaterialLinks*>(entry.copy);
  if (!document || !recorded) return 0;
  try {
    std::unordered_set<uint64_t> holders;
    for (const MaterialLink& link : recorded->links) holders.insert(link.holder.Value());
    std::vector<MaterialLink> links;
    VisitLinkHolders(document, [&](const Stamp& holder, TextureTagData* data) {
      // What the holder links now does not matter. One whose links were dropped is recorded with
      // zero stamps, so applying the counterpart empties it again.
      if (holders.count(holder.Value())) links.push_back(LinkOf(holder, data));
    });
    return Keep(std::move(links), counterpart);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void ApplyMaterialLinks(Document* document, const UndoEntry& entry) {
  const auto* recorded = static_cast<const UndoMaterialLinks*>(entry.copy);
  if (!document || !recorded) return;
  try {
    // Both lookups are filled before the walk writes a link, so running out of memory while
    // filling them leaves the links as they were. The map points into the record, which must stay
    // unchanged meanwhile.
    std::unordered_map<uint64_t, const MaterialLink*> byHolder;
    for (const MaterialLink& link : recorded->links) byHolder.emplace(link.holder.Value(), &link);
    MaterialsByStamp materials(document);
    VisitLinkHolders(document, [&](const Stamp& holder, TextureTagData* data) {
      const auto found = byHolder.find(holder.Value());
      // Holders outside the record keep their links; a recorded holder that has left the document
      // is simply not met.
      if (found == byHolder.end()) return;
      data->material = materials.Find(found->second->material);
      data->next_material = materials.Find(found->second->next);
    });
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace vorlan
