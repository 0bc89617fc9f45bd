// Handlers of the material and settings chunks of a document file.
#include "scene/channel_record.h"
#include "scene/files/classify_chunk_id.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/material.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

// Chunk handlers carry their table as an untyped pointer, so whatever is bound as data has to be a
// RemapTable or null.
RemapTable* TableOf(void* data) {
  return static_cast<RemapTable*>(data);
}

}  // namespace

// Maps a chunk id to a channel's position in the material: 5903 gives 3. The last two run against
// the order of their ids, 5912 giving 10 and 5911 giving 11, and 5910 gives -1 like other unknown
// ids.
int32_t ChannelIndexOfChunk(int32_t id) {
  if (id >= 5900 && id <= 5909) return id - 5900;
  if (id == 5912) return 10;
  if (id == 5911) return 11;
  return -1;
}

void MarkNotConverted(DataStream* stream) {
  stream->notConverted = 1;
}

void MaterialDataChunk::WriteContent() {
  material->Write(stream, TableOf(data));
}

int32_t MaterialDataChunk::ReadContent(int32_t level) {
  return material->Read(stream, level, TableOf(data));
}

int32_t MaterialDataChunk::GetLevel() {
  return material->GetLevel();
}

int32_t MaterialDataChunk::GetChunkId() {
  return CHUNK_ID_MATERIAL_DATA;
}

int32_t ShaderMaterialChunk::GetChunkId() {
  return CHUNK_ID_SHADER_MATERIAL;
}

void ChannelChunk::WriteContent() {
  channel->Write(stream);
}

int32_t ChannelChunk::ReadContent(int32_t level) {
  return channel->Read(stream, level);
}

int32_t ChannelChunk::GetLevel() {
  return channel->GetLevel();
}

// The channel's type doubles as its chunk id, so a type that ChannelIndexOfChunk does not map
// would be written but not found again on reading.
int32_t ChannelChunk::GetChunkId() {
  return channel->GetType();
}

// The nested list holds the material's own data, then one chunk per channel, then the end mark.
// The two member handlers are reused, so each has to be pointed at its target before writing.
void StandardMaterialChunk::WriteContent() {
  data_.Bind(stream, data);
  data_.material = material;
  data_.WriteChunk();
  channel_.Bind(stream, data);
  const int32_t count = material->GetChannelCount();
  for (int32_t i = 0; i < count; ++i) {
    channel_.channel = material->GetChannel(i);
    // An empty channel slot leaves no chunk; the others still read back into place, because the id
    // and not the position in the file selects the slot.
    if (channel_.channel) channel_.WriteChunk();
  }
  WriteEndChunk(stream);
}

// Dispatch fills the existing material, which therefore has to be set before reading starts.
int32_t StandardMaterialChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  ReadChunkList(stream, this);
  return 1;
}

int32_t StandardMaterialChunk::GetChunkId() {
  return CHUNK_ID_STANDARD_MATERIAL;
}

ChunkReader* StandardMaterialChunk::Dispatch(int32_t id, int32_t category, int32_t) {
  if (id == CHUNK_ID_MATERIAL_DATA) {
    data_.Bind(stream, data);
    data_.material = material;
    return &data_;
  }
  if (category != CHUNK_MATERIAL_CHANNEL) return nullptr;
  const int32_t index = ChannelIndexOfChunk(id);
  // The index is checked against this material's own channel count: with ten channels, chunk 5912
  // maps to index 10 and gets no handler.
  ChannelRecord* channel = index >= 0 && index < material->GetChannelCount() ? material->GetChannel(index) : nullptr;
  if (!channel) return nullptr;
  channel_.Bind(stream, data);
  channel_.channel = channel;
  return &channel_;
}

void RenderSettingsChunk::WriteContent() {
  settings->Write(stream);
}

int32_t RenderSettingsChunk::ReadContent(int32_t level) {
  return settings->Read(stream, level);
}

// The version is static, so it can be had before settings is set; reading and writing content do
// need the pointer.
int32_t RenderSettingsChunk::GetLevel() {
  return RenderSettings::GetVersion();
}

int32_t RenderSettingsChunk::GetChunkId() {
  return CHUNK_ID_RENDER_SETTINGS;
}

void DocumentSettingsChunk::WriteContent() {
  document->WriteSettings(stream);
}

// The level stored with the chunk is passed on, leaving it to the document to interpret older
// layouts.
int32_t DocumentSettingsChunk::ReadContent(int32_t level) {
  return document->ReadSettings(stream, level);
}

int32_t DocumentSettingsChunk::GetLevel() {
  return Document::GetSettingsVersion();
}

int32_t DocumentSettingsChunk::GetChunkId() {
  return CHUNK_ID_DOCUMENT_SETTINGS;
}

}  // namespace vorlan
