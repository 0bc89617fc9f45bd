/*
 * Supplies the neutral answers of the material base classes together with naming, cloning, list
 * membership and change tracking. Two counters let others notice changes: a head's change count
 * moves when materials enter or leave its list, and the edit count moves when a listed material is
 * renamed or noted as edited. Remove also drops the document's links to the material, while
 * RemoveFrom only unlinks. The match functions build hashes for finding equal materials.
 */
#include "scene/material.h"

#include <atomic>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/remap_table.h"
#include "scene/time.h"

namespace vorlan {

namespace {

constexpr int32_t kNewMaterialName = 6026;

void MissingOverride(const char* operation) {
  DebugTrace("Wrong material type: %s", operation);
}

}  // namespace

int32_t Material::InitNew() {
  char name[kResStringSize];
  LoadResString(kNewMaterialName, name);
  SetName(name);
  return 1;
}

int32_t RenderMaterial::GetType() {
  MissingOverride("GetType");
  return 0;
}

namespace {

// Shared by every list, so that a new list never meets a count an old one had.
std::atomic<uint64_t> lastChange{0};
std::atomic<uint64_t> materialEdits{0};

}  // namespace

uint64_t MixMatchHash(uint64_t hash, uint64_t value) {
  uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// 0.0 and -0.0 compare equal but differ in their bits, so both are given as 0.
uint64_t MatchBits(float value) {
  uint32_t bits = 0;
  if (value != 0.0f) std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The closing 0x100 lies outside the byte range and marks the end of the text, so "ab" then "c" is
// mixed differently from "a" then "bc". The uint8_t cast keeps characters above 127 from being
// sign-extended.
uint64_t MatchText(uint64_t hash, const char* text) {
  for (; *text; ++text) hash = MixMatchHash(hash, uint8_t(*text));
  return MixMatchHash(hash, 0x100);
}

uint64_t GetMaterialEditCount() { return materialEdits.load(std::memory_order_relaxed); }

void NoteMaterialEdit(const Material* material) {
  if (material && !material->IsUnlinked()) materialEdits.fetch_add(1, std::memory_order_relaxed);
}

int32_t Material::GetMatchKey(MaterialMatchKey*) { return 0; }

void Material::OnRemoving() {
  if (auto* head = dynamic_cast<MaterialListHead*>(FindHead())) head->NoteChange();
}

// UnlinkNode does not call OnRemoving, so the change is noted here, on the head the caller passes.
void Material::RemoveFrom(MaterialListHead* head) {
  if (IsUnlinked()) return;
  if (head) head->NoteChange();
  UnlinkNode();
}

// The shared counter gives a value no other list has had: if one head gets 1, the next change on
// any head gets 2.
void MaterialListHead::NoteChange() { changes_ = lastChange.fetch_add(1, std::memory_order_relaxed) + 1; }

// The cast requires that the head of any list holding materials is itself a Material.
// MaterialListHead overrides this method, which ends the call there.
Document* Material::GetDocument() {
  ListNode* head = FindHead();
  return head ? static_cast<Material*>(head)->GetDocument() : nullptr;
}

RenderMaterial::~RenderMaterial() = default;

int32_t RenderMaterial::ReservedQuery(int32_t) {
  return 0;
}

// Remove has to run before the base destructor, which would unlink the node but leave the
// document's links to it.
Material::~Material() {
  Remove(this);
  FreeEditorTexture();
}

int32_t Material::CopyTo(Material* destination, int32_t) {
  if (destination) destination->SetName(name_);
  return 1;
}

int32_t Material::Compare(Material*) {
  return 0;
}

int32_t Material::IsRealMaterial() {
  return 0;
}

int32_t Material::GetValueCount() {
  return 0;
}

void Material::GetValues(float*) {}

void Material::SetValues(const float*) {}

int32_t RenderMaterial::CollectTextureNames(MissingTextureList*) {
  return 0;
}

int32_t RenderMaterial::InitTextures(const char*, FrameTime*, MissingTextureList*) {
  return 0;
}

void RenderMaterial::FreeTextures() {}

int32_t RenderMaterial::GetRenderFlags() {
  return 0;
}

void RenderMaterial::GetMeanColors(float*) {}

void RenderMaterial::GetGlow(GlowParams*) {}

int32_t RenderMaterial::HasChannel(int32_t) {
  return 0;
}

Vector* RenderMaterial::GetChannelColor(Vector* out, int32_t) {
  if (out) out->Fill(0.0f);
  return out;
}

void RenderMaterial::GetFog(Vector*, float*) {}

void RenderMaterial::Displace(ShadingRecord*) {}

void RenderMaterial::Bump(ShadingRecord*) {}

void RenderMaterial::Shade(ShadingRecord*) {}

void RenderMaterial::GetTransparency(ShadingRecord*) {}

void RenderMaterial::GetGenlock(ShadingRecord*) {}

void RenderMaterial::EvaluateChannels(Vector*, Vector*, Vector*, float, int32_t, int32_t, int32_t, Vector*,
                                Vector*, Vector*, Vector*) {}

int32_t Material::Edit(Document*, void*) {
  return 0;
}

Bitmap* Material::BuildEditorTexture(int32_t, int32_t, const char*) {
  return nullptr;
}

void Material::FreeEditorTexture() {
  delete editorTexture;
  editorTexture = nullptr;
}

void Material::GetTextureAnimationEnd(Time* out) {
  if (out) out->Set(0, 1);
}

void Material::Write(DataStream*, RemapTable*) {
  MissingOverride("Write");
}

int32_t Material::Read(DataStream*, int32_t, RemapTable*) {
  MissingOverride("Read");
  return 1;
}

int32_t Material::GetLevel() {
  return 0;
}

int32_t Material::GetChannelCount() {
  return 0;
}

ChannelRecord* Material::GetChannel(int32_t) {
  return nullptr;
}

// A registered type is made by its entry's allocator and set up by InitNew, other types by
// AllocMaterial. CopyTo comes last, so the source's name replaces the one InitNew gave. The clone
// is in no list, so naming it counts as no edit.
Material* Material::Clone(int32_t keepPreview, int32_t copyStamp) {
  Material* clone = nullptr;
  const TypeEntry* entry = GetTypeEntry();
  if (entry && entry->pointer) {
    clone = reinterpret_cast<MaterialAllocator>(entry->pointer)();
    if (clone) {
      clone->SetTypeEntry(entry);
      if (!clone->InitNew()) {
        clone->Delete(1);
        clone = nullptr;
      }
    }
  } else {
    clone = AllocMaterial(GetType());
  }
  if (!clone) return nullptr;
  if (copyStamp) clone->SetStamp(GetStamp());
  if (!CopyTo(clone, keepPreview)) {
    clone->Delete(1);
    return nullptr;
  }
  return clone;
}

void Material::Remove(Material* material) {
  if (!material || material->IsUnlinked()) return;
  // Must be fetched first: unlinking clears the head link through which the document is found.
  Document* document = material->GetDocument();
  ListNode::Remove(material);
  if (!document || document->IsBeingDestroyed()) return;
  RemapTable table;
  if (table.SetSingle(material, nullptr)) document->RemapLinks(&table);
}

void Material::SetName(const char* name) {
  StrCopyBounded(name_, name ? name : "", kMaterialNameLength);
  NoteMaterialEdit(this);
}

// The list is emptied here, while the object is still a MaterialListHead; in the base destructors
// its GetDocument override would no longer be reached.
MaterialListHead::~MaterialListHead() {
  FreeAll();
}

int32_t MaterialListHead::IsHead() {
  return 1;
}

Document* MaterialListHead::GetDocument() {
  return document_;
}

// The loop ends because each destroyed material unlinks itself, which moves the next one to the
// front.
void MaterialListHead::FreeAll() {
  while (Material* material = GetFirst()) material->Delete(1);
}

// A material with others chained behind it brings them all in, and the count still moves only
// once.
void MaterialListHead::InsertMaterial(Material* material, Material* after) {
  if (!material) return;
  material->InsertAfter(after ? after : this);
  NoteChange();
}

}  // namespace vorlan
