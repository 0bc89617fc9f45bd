#pragma once
// The chunk handlers of a document file. Each reads and writes one kind of chunk;
// the containers (material, object, track, sequence) read a nested list and hand
// its chunks to their children. Every handler of one tree shares the remap table
// of material numbers as its data.
#include <cstdint>

#include "scene/files/chunk_list.h"
#include "scene/files/chunk_reader.h"

namespace vorlan {

class ChannelRecord;
class Document;
class Key;
class Material;
class RenderSettings;
class SceneObject;
class Sequence;
class Tag;
class Track;

enum : int32_t {
  CHUNK_ID_RENDER_SETTINGS = 4000,
  CHUNK_ID_DOCUMENT_SETTINGS = 2000,
  CHUNK_ID_OBJECT = 5020,
  CHUNK_ID_OBJECT_BASE = 5021,
  CHUNK_ID_TRACK = 5500,
  CHUNK_ID_SEQUENCE = 5501,
  CHUNK_ID_STANDARD_MATERIAL = 5703,
  CHUNK_ID_MATERIAL_DATA = 5704,
  CHUNK_ID_SHADER_MATERIAL = 5705,
  CHUNK_ID_TIME_CURVE = 8000,
};

// Deepest object a file may nest: destroying, copying and writing walk the tree
// recursively, so deeper trees would exhaust the stack.
inline constexpr int32_t kMaxObjectDepth = 1000;

// The channel index a channel chunk fills (Glow is 5912, Displacement 5911), or -1.
int32_t ChannelIndexOfChunk(int32_t id);
// Raised for every element the loader drops; the loader then warns once.
void MarkNotConverted(DataStream* stream);

class MaterialDataChunk : public ChunkReader {
 public:
  Material* material = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

class ChannelChunk : public ChunkReader {
 public:
  ChannelRecord* channel = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// The material record, then one chunk per channel in index order.
class StandardMaterialChunk : public ChunkReader, private ChunkDispatcher {
 public:
  Material* material = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;

 private:
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t level) override;
  MaterialDataChunk data_;
  ChannelChunk channel_;
};

// A material whose whole record is one chunk.
class ShaderMaterialChunk : public MaterialDataChunk {
 public:
  int32_t GetChunkId() override;
};

class RenderSettingsChunk : public ChunkReader {
 public:
  RenderSettings* settings = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

class DocumentSettingsChunk : public ChunkReader {
 public:
  Document* document = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// Reading makes the object of the chunk's type.
class ObjectDataChunk : public ChunkReader {
 public:
  SceneObject* object = nullptr;
  int32_t type = 0;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// Depth, flags, local matrix, position, scale, rotation and name.
class ObjectBaseChunk : public ChunkReader {
 public:
  SceneObject* object = nullptr;
  int32_t depth = 0;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;
};

// Element count, node flags, the tag's record. Reading makes the tag on the object
// behind the previous one; old 16-bit polygon tags become their 32-bit forms.
class TagChunk : public ChunkReader {
 public:
  SceneObject* object = nullptr;
  Tag* tag = nullptr;       // written; when reading, the last tag made
  int32_t chunkType = 0;    // the id of the chunk being read
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// Time and record of one key. Reading makes a key of the track's key type and
// sorts it into the sequence; a key at the time of another replaces it.
class KeyChunk : public ChunkReader {
 public:
  Key* key = nullptr;
  Track* track = nullptr;
  Sequence* sequence = nullptr;
  Key* last = nullptr;  // the key read before into the same sequence
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// The time curve's values and, from level 1, the tangents of its keys.
class TimeCurveChunk : public ChunkReader {
 public:
  Sequence* sequence = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// Reading makes a sequence of the track's sequence type.
class SequenceDataChunk : public ChunkReader {
 public:
  Sequence* sequence = nullptr;
  Track* track = nullptr;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;
};

// One sequence of a track: its record, its keys and its time curve. A sequence
// read goes into the track.
class SequenceChunk : public ChunkReader, private ChunkDispatcher {
 public:
  Track* track = nullptr;
  Sequence* sequence = nullptr;  // written
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;

 private:
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t level) override;
  SequenceDataChunk data_;
  KeyChunk key_;
  TimeCurveChunk curve_;
};

// Reading makes the track of the chunk's type.
class TrackDataChunk : public ChunkReader {
 public:
  Track* track = nullptr;
  int32_t type = 0;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetLevel() override;
  int32_t GetChunkId() override;
};

// One track of an object: its record and its sequences. A track read goes
// behind the object's last one.
class TrackChunk : public ChunkReader, private ChunkDispatcher {
 public:
  SceneObject* object = nullptr;
  Track* track = nullptr;  // written
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;

 private:
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t level) override;
  TrackDataChunk data_;
  SequenceChunk sequence_;
};

// One object: its record, base data, tags and tracks. The depth outlives the
// chunk: an object chunk without base data keeps the one before.
class ObjectChunk : public ChunkReader, private ChunkDispatcher {
 public:
  SceneObject* object = nullptr;  // written, or produced by reading
  int32_t depth = 0;
  void WriteContent() override;
  int32_t ReadContent(int32_t level) override;
  int32_t GetChunkId() override;

 private:
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t level) override;
  ObjectDataChunk data_;
  ObjectBaseChunk base_;
  TagChunk tag_;
  TrackChunk track_;
};

}  // namespace vorlan
