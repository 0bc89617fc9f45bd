#include "materials/standard_material.h"

#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/type_registry.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialMemoryTag = 925703;
constexpr int32_t kPreviewDepth = 24;

Material* AllocateStandardMaterial() {
  return new (kMaterialMemoryTag) StandardMaterial();
}

}  // namespace

StandardMaterial::StandardMaterial() {
  used[0] = 1;
}

StandardMaterial::~StandardMaterial() {
  delete preview_;
}

int32_t StandardMaterial::InitNew() {
  Material::InitNew();
  if (!preview_) preview_ = new (std::nothrow) Bitmap();
  if (!preview_) return 0;
  return preview_->Init(kPreviewSize, kPreviewSize, kPreviewDepth) == 1 ? 1 : 0;
}

int32_t StandardMaterial::GetType() {
  return MATERIAL_STANDARD;
}

void StandardMaterial::CopyData(Material* destination, RemapTable* table) {
  Material::CopyData(destination, table);
  if (!destination || destination->GetType() != MATERIAL_STANDARD) return;
  StandardMaterial* target = static_cast<StandardMaterial*>(destination);
  for (int32_t i = 0; i < kChannelCount; ++i) target->used[i] = used[i];
  if (preview_ && target->preview_) preview_->CopyTo(target->preview_);
}

int32_t StandardMaterial::IsEqual(Material* other) {
  if (!other || other->GetType() != MATERIAL_STANDARD) return 0;
  const StandardMaterial* o = static_cast<StandardMaterial*>(other);
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (used[i] != o->used[i]) return 0;
  }
  return 1;
}

int32_t RegisterStandardMaterialType() {
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(MATERIAL_STANDARD, &entry, TYPE_MATERIAL) && entry &&
      entry->pointer == reinterpret_cast<void*>(&AllocateStandardMaterial)) {
    return 1;
  }
  return TypeRegistry::Register(MATERIAL_STANDARD, TYPE_MATERIAL, 0,
                                reinterpret_cast<void*>(&AllocateStandardMaterial));
}

}  // namespace vorlan
