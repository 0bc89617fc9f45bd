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

// The hash of the key's cell moved by the offsets (-1, 0, 1 per value): values
// less than a width apart lie in the same or neighbouring cells.
uint64_t CellHash(const MaterialMatchKey& key, const int32_t* offsets) {
  uint64_t hash = MixMatchHash(key.exact, uint64_t(key.nearCount));
  for (int32_t i = 0; i < key.nearCount; ++i) {
    const double q = std::clamp(std::floor(key.near[i] / key.width[i]), -1e18, 1e18);
    const int64_t cell = int64_t(q) + offsets[i];
    hash = MixMatchHash(hash, uint64_t(cell));
  }
  return hash;
}

}  // namespace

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
  cells_.clear();
  unkeyed_.clear();
  stamped_ = false;
}

void MaterialIndex::LearnNames(Document* document, Material* except) {
  names_ = std::make_unique<NamePicker>(&work_);
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (m != except) names_->Add(m->GetName());
  }
}

void MaterialIndex::AddContent(Material* material, int64_t order) {
  MaterialMatchKey key;
  if (!material->GetMatchKey(&key)) {
    unkeyed_.push_back({material, order});
    return;
  }
  // One that compares equal to none needs no place.
  if (!NearValuesFinite(key)) return;
  const int32_t none[MaterialMatchKey::kMaxNear] = {};
  cells_[CellHash(key, none)].push_back({material, order});
}

void MaterialIndex::LearnContent(Document* document) {
  cells_.clear();
  unkeyed_.clear();
  int64_t order = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) AddContent(m, order++);
  front_ = 0;
  haveContent_ = true;
}

bool MaterialIndex::PickName(Document* document, Material* material, bool keep, char* out) {
  try {
    Sync(document);
    const bool linked = !material->IsUnlinked();
    if (!names_) {
      LearnNames(document, linked ? material : nullptr);
    } else if (linked) {
      names_->Remove(material->GetName());
    }
    names_->Pick(material->GetName(), out);
    if (!keep) names_->Remove(out);
    Stamp(document);
    return true;
  } catch (const std::bad_alloc&) {
    Drop();
    return false;
  }
}

void MaterialIndex::Renamed(uint64_t editsBefore) {
  if (stamped_ && edits_ == editsBefore) edits_ = GetMaterialEditCount();
}

void MaterialIndex::Inserted(Document* document, Material* material, Material* after, bool picked,
                             uint64_t changesBefore) {
  const bool fresh = stamped_ && changes_ == changesBefore && edits_ == GetMaterialEditCount() &&
                     serial_ == document->GetChangeSerial();
  if (!fresh) return Drop();
  try {
    if (names_ && !picked) names_->Add(material->GetName());
    if (haveContent_) {
      if (after) {
        // Only insertions in front keep the order known without a walk.
        haveContent_ = false;
        cells_.clear();
        unkeyed_.clear();
      } else {
        AddContent(material, --front_);
      }
    }
    Stamp(document);
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

bool MaterialIndex::FindEqual(Document* document, Material* material, Material** found) {
  MaterialMatchKey key;
  if (!material->GetMatchKey(&key)) return false;
  try {
    Sync(document);
    if (!haveContent_) LearnContent(document);
    Stamp(document);
    Material* best = nullptr;
    int64_t bestOrder = std::numeric_limits<int64_t>::max();
    auto consider = [&](const Entry& entry) {
      if (entry.material == material || entry.order >= bestOrder) return;
      ++work_;
      if (entry.material->Compare(material)) {
        best = entry.material;
        bestOrder = entry.order;
      }
    };
    for (const Entry& entry : unkeyed_) consider(entry);
    if (NearValuesFinite(key)) {
      int32_t offsets[MaterialMatchKey::kMaxNear] = {};
      for (int32_t i = 0; i < key.nearCount; ++i) offsets[i] = -1;
      for (;;) {
        auto cell = cells_.find(CellHash(key, offsets));
        if (cell != cells_.end()) {
          for (const Entry& entry : cell->second) consider(entry);
        }
        int32_t i = 0;
        while (i < key.nearCount && offsets[i] == 1) offsets[i++] = -1;
        if (i == key.nearCount) break;
        ++offsets[i];
      }
    }
    *found = best;
    return true;
  } catch (const std::bad_alloc&) {
    Drop();
    return false;
  }
}

}  // namespace vorlan
