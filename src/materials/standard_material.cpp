#include "materials/standard_material.h"

#include <cstring>
#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/jpeg_memory.h"
#include "scene/builtin_types.h"
#include "scene/data_stream.h"
#include "scene/file_reader.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialMemoryTag = BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>();
constexpr int32_t kPreviewDepth = 24;
constexpr char kPictureBlock = 1;

Material* AllocateStandardMaterial() {
  return new (kMaterialMemoryTag) StandardMaterial();
}

const BuiltinBinding kStandardMaterialBinding = {
    TYPE_MATERIAL, MATERIAL_STANDARD, reinterpret_cast<void*>(&AllocateStandardMaterial)};

uint64_t PixelHash(Bitmap* picture) {
  uint64_t hash = 14695981039346656037ull;
  for (int32_t y = 0; y < picture->height; ++y) {
    for (int32_t x = 0; x < picture->width; ++x) {
      int16_t rgb[3] = {};
      picture->GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
      for (int16_t c : rgb) hash = (hash ^ uint64_t(uint16_t(c))) * 1099511628211ull;
    }
  }
  return hash;
}

// A picture read from a block keeps the block: JPEG is lossy, so encoding the
// decoded picture again would change a file at every save. While its pixels
// are the ones decoded, the block is written as it was read.
class StoredPicture : public Bitmap {
 public:
  ~StoredPicture() override { MemFree(block_); }
  bool Keep(const void* bytes, int32_t count) {
    block_ = static_cast<uint8_t*>(MemAlloc(count, kTagJpegMemory));
    if (!block_) return false;
    std::memcpy(block_, bytes, size_t(count));
    size_ = count;
    hash_ = PixelHash(this);
    return true;
  }
  bool Unchanged() { return block_ && PixelHash(this) == hash_; }
  const uint8_t* GetBlock() const { return block_; }
  int32_t GetBlockSize() const { return size_; }

 private:
  uint8_t* block_ = nullptr;
  int32_t size_ = 0;
  uint64_t hash_ = 0;
};

Bitmap* DecodePictureBlock(const void* bytes, int32_t count) {
  Bitmap* decoded = LoadJpegBitmap(static_cast<const uint8_t*>(bytes), count);
  if (!decoded) return nullptr;
  auto* stored = new (std::nothrow) StoredPicture();
  if (!stored || decoded->CopyTo(stored) != 1 || !stored->Keep(bytes, count)) {
    delete stored;
    return decoded;
  }
  delete decoded;
  return stored;
}

}  // namespace

void WritePictureBlock(DataStream* stream, Bitmap* preview) {
  auto* stored = dynamic_cast<StoredPicture*>(preview);
  if (stored && stored->Unchanged()) {
    stream->WriteBlock(kPictureBlock, stored->GetBlock(), stored->GetBlockSize());
    return;
  }
  int32_t size = 0;
  uint8_t* block = preview ? SaveJpegToMemory(preview, &size) : nullptr;
  if (block)
    stream->WriteBlock(kPictureBlock, block, size);
  else
    stream->WriteBlock(0, nullptr, 0);
  MemFree(block);
}

StandardMaterial::StandardMaterial()
    : channels{&color,   &luminance, &transparency,   &reflection, &environment, &fog, &bumpChannel,
               &genlock, &highlight, &highlightColor, &glow,       &displacement} {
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
  WritePictureBlock(stream, preview_);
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
  return RegisterBoundTypes(&kStandardMaterialBinding, 1);
}

int32_t BindMaterialTypes() {
  SetBlockPictureDecoder(&DecodePictureBlock);
  return BindBuiltinTypes(&kStandardMaterialBinding, 1);
}

}  // namespace vorlan
