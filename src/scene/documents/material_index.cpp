/*
 * Finds a free name or an equal material without walking the whole list for each request.
 * MaterialContentIndex hashes exact content together with grid cells of the nearly compared
 * values, and lets Material::Compare decide among the candidates. MaterialIndex adds the held
 * names and learns each part when first needed. Its requests first drop stale knowledge, then
 * work, then stamp the current change counters; running out of memory drops everything, so a
 * half-updated index is never used.
 */
#include "scene/documents/material_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "scene/documents/document.h"
#include "scene/material.h"

namespace vorlan {

namespace {

bool NearValuesFinite(const MaterialMatchKey& key) {
  for (int32_t i = 0; i < key.nearCount; ++i) {
    if (!std::isfinite(key.near[i])) return false;
  }
  return true;
}

// Cells span this many widths: a value's equal partners lie in its own cell
// and, where it lies within a width of an edge, in the neighbour there, so a
// lookup looks into one cell, or two along the axes where the value is near
// an edge: at most 16, about five where values spread evenly.
constexpr double kCellWidths = 4.0;

// With a width of 0.5 a cell spans 2, so 3.1 falls into cell 1 and -0.1 into cell -1. The clamp
// comes before the conversion because a double outside the int64_t range has no defined integer
// value.
int64_t CellOf(double value, double width) {
  return int64_t(std::clamp(std::floor(value / (kCellWidths * width)), -1e18, 1e18));
}

// Different cells may share a hash. That costs an extra comparison but gives no false match, as
// candidates still go through Compare.
uint64_t CellHash(const MaterialMatchKey& key, const int64_t* cells) {
  uint64_t hash = MixMatchHash(key.exact, uint64_t(key.nearCount));
  for (int32_t i = 0; i < key.nearCount; ++i) hash = MixMatchHash(hash, uint64_t(cells[i]));
  return hash;
}

}  // namespace

void MaterialContentIndex::Add(Material* material, int64_t order) {
  MaterialMatchKey key;
  if (!material->GetMatchKey(&key)) {
    unkeyed_.push_back({material, order});
    return;
  }
  // One that compares equal to none needs no place.
  if (!NearValuesFinite(key)) return;
  int64_t cells[MaterialMatchKey::kMaxNear] = {};
  for (int32_t i = 0; i < key.nearCount; ++i) cells[i] = CellOf(key.near[i], key.width[i]);
  cells_[CellHash(key, cells)].push_back({material, order});
}

bool MaterialContentIndex::FindEqual(Material* material, Material** found, int64_t* work) const {
  MaterialMatchKey key;
  if (!material->GetMatchKey(&key)) return false;
  Material* best = nullptr;
  int64_t bestOrder = std::numeric_limits<int64_t>::max();
  auto consider = [&](const Entry& entry) {
    // Candidates that come later than the best match cannot win, so they are skipped before the
    // costly comparison. This also makes the visiting order irrelevant to the result.
    if (entry.material == material || entry.order >= bestOrder) return;
    ++*work;
    if (entry.material->Compare(material)) {
      best = entry.material;
      bestOrder = entry.order;
    }
  };
  // A material without a key may still equal one that has a key, and the hash cannot find it.
  for (const Entry& entry : unkeyed_) consider(entry);
  if (NearValuesFinite(key)) {
    // Partners lie less than a width away: from the cell of the value less
    // a width to that of the value plus a width.
    int64_t first[MaterialMatchKey::kMaxNear] = {}, last[MaterialMatchKey::kMaxNear] = {};
    int64_t cells[MaterialMatchKey::kMaxNear] = {};
    for (int32_t i = 0; i < key.nearCount; ++i) {
      // For a width of 1, the value 4.5 reaches from 3.5 to 5.5 and needs cells 0 and 1, while 6
      // reaches from 5 to 7 and needs cell 1 alone.
      first[i] = cells[i] = CellOf(key.near[i] - key.width[i], key.width[i]);
      last[i] = CellOf(key.near[i] + key.width[i], key.width[i]);
    }
    for (;;) {
      ++*work;
      auto cell = cells_.find(CellHash(key, cells));
      if (cell != cells_.end()) {
        for (const Entry& entry : cell->second) consider(entry);
      }
      // Counts through the cell combinations like an odometer: an axis at its last cell returns to
      // its first and carries to the next. Ranges 0 to 1 and 2 to 2 visit (0,2) and (1,2), then
      // both axes wrap and the loop ends. Without near values there is a single lookup.
      int32_t i = 0;
      while (i < key.nearCount && cells[i] == last[i]) {
        cells[i] = first[i];
        ++i;
      }
      if (i == key.nearCount) break;
      ++cells[i];
    }
  }
  *found = best;
  return true;
}

void MaterialContentIndex::Clear() {
  cells_.clear();
  unkeyed_.clear();
}

bool MaterialIndex::Fresh(Document* document) const {
  return stamped_ && changes_ == document->GetMaterialList()->GetChangeCount() &&
         edits_ == GetMaterialEditCount() && serial_ == document->GetChangeSerial();
}

void MaterialIndex::Stamp(Document* document) {
  changes_ = document->GetMaterialList()->GetChangeCount();
  edits_ = GetMaterialEditCount();
  serial_ = document->GetChangeSerial();
  stamped_ = true;
}

void MaterialIndex::Sync(Document* document) {
  if (!Fresh(document)) Drop();
}

void MaterialIndex::Drop() {
  names_.reset();
  haveContent_ = false;
  content_.Clear();
  stamped_ = false;
}

void MaterialIndex::LearnNames(Document* document, Material* except) {
  names_ = std::make_unique<NamePicker>(&work_);
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (m != except) names_->Add(m->GetName());
  }
}

void MaterialIndex::LearnContent(Document* document) {
  content_.Clear();
  int64_t order = 0;
  // The list gets orders 0, 1, 2 and so on, leaving the negative numbers free for later insertions
  // in front.
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) content_.Add(m, order++);
  front_ = 0;
  haveContent_ = true;
}

bool MaterialIndex::PickName(Document* document, Material* material, bool keep, char* out) {
  try {
    Sync(document);
    // A material already in the list must not be blocked by its own name. Newly learnt names leave
    // it out; names learnt earlier have it removed.
    const bool linked = !material->IsUnlinked();
    if (!names_) {
      LearnNames(document, linked ? material : nullptr);
    } else if (linked) {
      names_->Remove(material->GetName());
    }
    names_->Pick(material->GetName(), out);
    // Pick leaves its result held, so a name that was merely asked for has to be released again.
    if (!keep) names_->Remove(out);
    Stamp(document);
    return true;
  } catch (const std::bad_alloc&) {
    Drop();
    return false;
  }
}

void MaterialIndex::Renamed(uint64_t editsBefore) {
  // The new count is adopted only if the index was current just before the rename. With 7 stamped
  // and 7 passed in, it moves on to the present count; with 6 stamped, another edit was missed and
  // the index stays stale.
  if (stamped_ && edits_ == editsBefore) edits_ = GetMaterialEditCount();
}

void MaterialIndex::Inserted(Document* document, Material* material, Material* after, bool picked,
                             uint64_t changesBefore) {
  // The insertion itself changes the list's count, so the list is compared with the count from
  // before it, the other two with their present values.
  const bool fresh = stamped_ && changes_ == changesBefore && edits_ == GetMaterialEditCount() &&
                     serial_ == document->GetChangeSerial();
  if (!fresh) return Drop();
  try {
    // A picked name is held since PickName and must not be added a second time.
    if (names_ && !picked) names_->Add(material->GetName());
    if (haveContent_) {
      if (after) {
        // Only insertions in front keep the order known without a walk.
        haveContent_ = false;
        content_.Clear();
      } else {
        // Successive insertions in front get -1, -2 and so on, so the newest sorts first, as it
        // does in the list.
        content_.Add(material, --front_);
      }
    }
    Stamp(document);
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

bool MaterialIndex::FindEqual(Document* document, Material* material, Material** found) {
  MaterialMatchKey key;
  // Asking for the key first spares a material without one the walk that learning the content
  // would take.
  if (!material->GetMatchKey(&key)) return false;
  try {
    Sync(document);
    if (!haveContent_) LearnContent(document);
    Stamp(document);
    return content_.FindEqual(material, found, &work_);
  } catch (const std::bad_alloc&) {
    Drop();
    return false;
  }
}

}  // namespace vorlan
