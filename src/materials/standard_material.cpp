#include "materials/standard_material.h"

#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/jpeg_memory.h"
#include "scene/data_stream.h"
#include "scene/file_reader.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialMemoryTag = 925703;
constexpr int32_t kPreviewDepth = 24;
constexpr char kPictureBlock = 1;

Material* AllocateStandardMaterial() {
  return new (kMaterialMemoryTag) StandardMaterial();
}

Bitmap* DecodePictureBlock(const void* bytes, int32_t count) {
  return LoadJpegBitmap(static_cast<const uint8_t*>(bytes), count);
}

void WritePreview(DataStream* stream, Bitmap* preview) {
  int32_t size = 0;
  uint8_t* block = preview ? SaveJpegToMemory(preview, &size) : nullptr;
  if (block) stream->WriteBlock(kPictureBlock, block, size);
  else stream->WriteBlock(0, nullptr, 0);
  MemFree(block);
}

}  // namespace

StandardMaterial::StandardMaterial()
    : channels{&color, &luminance, &transparency, &reflection, &environment, &fog,
               &bumpChannel, &genlock, &highlight, &highlightColor, &glow, &displacement} {
  for (MaterialChannel* channel : channels) channel->owner = this;
  used[CHANNEL_COLOR] = 1;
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
  for (int32_t i = 0; i < kChannelCount; ++i) {
    channels[i]->CopyTo(target->channels[i]);
    target->used[i] = used[i];
  }
  if (preview_ && target->preview_) preview_->CopyTo(target->preview_);
}

int32_t StandardMaterial::IsEqual(Material* other) {
  if (!other || other->GetType() != MATERIAL_STANDARD) return 0;
  StandardMaterial* o = static_cast<StandardMaterial*>(other);
  for (int32_t i = 0; i < kChannelCount; ++i) {
    if (used[i] != o->used[i] || !channels[i]->Equals(o->channels[i])) return 0;
  }
  return 1;
}

void StandardMaterial::Write(DataStream* stream, RemapTable*) {
  stream->WriteString(GetName(), kMaterialNameLength);
  for (int32_t flag : used) stream->WriteBool(flag);
  WritePreview(stream, preview_);
  for (MaterialChannel* channel : channels) {
    stream->WriteReal(channel->blurOffset);
    stream->WriteReal(channel->blurScale);
  }
}

int32_t StandardMaterial::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  char name[kMaterialNameLength + 1] = {};
  stream->ReadString(name, kMaterialNameLength);
  SetName(name);
  for (int32_t& flag : used) stream->ReadBool(&flag);
  Bitmap* picture = nullptr;
  stream->ReadBlock(&picture);
  if (picture) {
    delete preview_;
    preview_ = picture;
  }
  if (level > 0) {
    for (MaterialChannel* channel : channels) {
      stream->ReadReal(&channel->blurOffset);
      stream->ReadReal(&channel->blurScale);
    }
  }
  return 1;
}

int32_t StandardMaterial::GetLevel() {
  return 1;
}

int32_t StandardMaterial::GetChannelCount() {
  return kChannelCount;
}

ChannelRecord* StandardMaterial::GetChannel(int32_t index) {
  return index >= 0 && index < kChannelCount ? channels[index] : nullptr;
}

int32_t StandardMaterial::GetValueCount() {
  int32_t count = 0;
  for (MaterialChannel* channel : channels) count += channel->GetValueCount();
  return count;
}

void StandardMaterial::GetValues(float* out) {
  for (MaterialChannel* channel : channels) {
    channel->GetValues(out);
    out += channel->GetValueCount();
  }
}

void StandardMaterial::SetValues(const float* values) {
  for (MaterialChannel* channel : channels) {
    channel->SetValues(values);
    values += channel->GetValueCount();
  }
}

int32_t RegisterStandardMaterialType() {
  // Previews are stored as JPEG picture blocks.
  SetBlockPictureDecoder(&DecodePictureBlock);
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(MATERIAL_STANDARD, &entry, TYPE_MATERIAL) && entry &&
      entry->pointer == reinterpret_cast<void*>(&AllocateStandardMaterial)) {
    return 1;
  }
  return TypeRegistry::Register(MATERIAL_STANDARD, TYPE_MATERIAL, 0,
                                reinterpret_cast<void*>(&AllocateStandardMaterial));
}

}  // namespace vorlan
