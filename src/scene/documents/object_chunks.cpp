// Handlers of an object chunk: the object's record, base data and tags.
#include <cstring>
#include <initializer_list>

#include "platform/math/matrix.h"
#include "scene/files/classify_chunk_id.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document_chunks.h"
#include "scene/element_factories.h"
#include "scene/object_info.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_info.h"

namespace vorlan {

namespace {

RemapTable* TableOf(void* data) {
  return static_cast<RemapTable*>(data);
}

// Tags of 16-bit polygon indices and the 32-bit forms they are read into.
struct OldPolygonForm {
  int32_t oldType;
  int32_t newType;
};
constexpr OldPolygonForm kOldPolygonForms[] = {
    {TAG_TRIANGLE16, TAG_TRIANGLE}, {TAG_QUADRANGLE16, TAG_QUADRANGLE}, {TAG_EDGE16, TAG_EDGE}};

int32_t NewTypeOf(int32_t oldType) {
  for (const OldPolygonForm& form : kOldPolygonForms) {
    if (form.oldType == oldType) return form.newType;
  }
  return 0;
}

// A tag with the old tag's elements zero-extended to longs, in its place; the old
// tag is gone either way. Null when the new tag cannot be made.
Tag* WidenOldTag(SceneObject* object, Tag* old, int32_t newType) {
  const int32_t count = old->GetCount();
  const int32_t words = old->GetElementSize() / 2;
  Tag* wide = AllocTag(newType, count);
  if (wide && (wide->GetElementSize() != words * 4 || (count > 0 && !old->GetData()))) {
    wide->Delete(1);
    wide = nullptr;
  }
  if (wide && count > 0) {
    const auto* from = static_cast<const uint16_t*>(old->GetData());
    auto* to = static_cast<int32_t*>(wide->GetData());
    const int64_t total = int64_t(count) * words;
    for (int64_t i = 0; i < total; ++i) to[i] = from[i];
  }
  if (wide) {
    wide->SetFlags(old->GetFlags());
    object->InsertTag(wide, old);
  }
  old->Delete(1);
  return wide;
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

void ObjectDataChunk::WriteContent() {
  object->WriteData(stream, TableOf(data));
}

int32_t ObjectDataChunk::ReadContent(int32_t level) {
  object = AllocObject(type);
  if (!object) {
    MarkNotConverted(stream);
    return 1;
  }
  object->ReadData(stream, level, TableOf(data));
  return 1;
}

int32_t ObjectDataChunk::GetLevel() {
  ObjectInfo info;
  object->GetInfo(&info);
  return info.dataVersion;
}

int32_t ObjectDataChunk::GetChunkId() {
  return object->GetType();
}

void ObjectBaseChunk::WriteContent() {
  stream->WriteLong(depth);
  stream->WriteLong(object->GetFlags());
  Matrix m;
  object->GetLocalMatrix(m);
  for (const Vector* v : {&m.offset, &m.v1, &m.v2, &m.v3}) WriteVector(stream, *v);
  WriteVector(stream, object->GetPosition());
  WriteVector(stream, object->GetScale());
  WriteVector(stream, object->GetRotation());
  stream->WriteString(object->GetName(), kObjectNameLength);
}

int32_t ObjectBaseChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  int32_t flags = 0;
  Matrix m;
  Vector position;
  Vector scale;
  Vector rotation;
  char name[kObjectNameLength + 1] = {};
  stream->ReadLong(&depth);
  stream->ReadLong(&flags);
  for (Vector* v : {&m.offset, &m.v1, &m.v2, &m.v3}) stream->ReadVector(v);
  stream->ReadVector(&position);
  stream->ReadVector(&scale);
  stream->ReadVector(&rotation);
  stream->ReadString(name, kObjectNameLength);
  if (stream->GetError()) return 1;
  object->SetFlags(flags);
  object->SetPosition(position.x, position.y, position.z);
  object->SetScale(scale.x, scale.y, scale.z);
  object->SetRotation(rotation.x, rotation.y, rotation.z);
  // The matrix holds what the placement values cannot (mirroring, shear). When it
  // is just their product it is not decomposed again, which would round the
  // rotation a little at every load. A shear stays against the saved rotation:
  // a track turns that one, not the one the sheared axes would give.
  Matrix current;
  object->GetLocalMatrix(current);
  if (!MatrixSameBits(current, m)) object->SetMlKeepingRotation(m);
  object->SetName(name);
  return 1;
}

int32_t ObjectBaseChunk::GetChunkId() {
  return CHUNK_ID_OBJECT_BASE;
}

void TagChunk::WriteContent() {
  // A tag whose elements the record does not hold reads back with none: its
  // count is written as 0, so that a file read and saved again stays the same.
  stream->WriteLong(tag->GetStoredElementBytes() > 0 ? tag->GetCount() : 0);
  stream->WriteLong(tag->GetFlags());
  tag->Write(stream, TableOf(data));
}

int32_t TagChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  int32_t count = 0;
  stream->ReadLong(&count);
  if (stream->GetError()) return 1;
  Tag* made = AllocTag(chunkType, 0);
  if (!made) {
    MarkNotConverted(stream);
    return 1;
  }
  // The count comes from the file: it must fit the bytes the chunk holds after
  // count and flags before anything is allocated for it.
  const int32_t stored = made->GetStoredElementBytes();
  if (count < 0 || int64_t(count) * stored > int64_t(contentSize) - 8) {
    made->Delete(1);
    MarkNotConverted(stream);
    return 1;
  }
  // Elements the record does not hold cannot be bounded by the chunk: none are made.
  if (stored == 0) count = 0;
  if (count > 0 && !made->AllocateElements(count)) {
    made->Delete(1);
    MarkNotConverted(stream);
    return 1;
  }
  Tag* before = tag;
  tag = object->InsertTag(made, tag);
  int32_t flags = 0;
  stream->ReadLong(&flags);
  made->SetFlags(flags);
  // A tag without a stored form (selections, the active element) writes an empty
  // chunk and cannot read one back: that loses nothing, so it is no warning.
  const bool storesSomething = contentSize > 8;
  if (!made->Read(stream, level, TableOf(data)) && storesSomething) MarkNotConverted(stream);
  if (const int32_t newType = NewTypeOf(chunkType)) {
    tag = WidenOldTag(object, made, newType);
    if (!tag) {
      tag = before;
      MarkNotConverted(stream);
    }
  }
  return 1;
}

int32_t TagChunk::GetLevel() {
  TagInfo info;
  tag->GetInfo(&info);
  return info.value;
}

int32_t TagChunk::GetChunkId() {
  return tag->GetType();
}

void ObjectChunk::WriteContent() {
  data_.Bind(stream, data);
  data_.object = object;
  data_.WriteChunk();
  base_.Bind(stream, data);
  base_.object = object;
  base_.depth = depth;
  base_.WriteChunk();
  tag_.Bind(stream, data);
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    tag_.tag = tag;
    tag_.WriteChunk();
  }
  track_.Bind(stream, data);
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    track_.track = track;
    track_.WriteChunk();
  }
  WriteEndChunk(stream);
}

int32_t ObjectChunk::ReadContent(int32_t level) {
  object = nullptr;
  if (level < 0) return 1;
  data_.object = nullptr;
  tag_.tag = nullptr;
  base_.depth = depth;
  ReadChunkList(stream, this);
  object = data_.object;
  depth = base_.depth;
  return 1;
}

int32_t ObjectChunk::GetChunkId() {
  return CHUNK_ID_OBJECT;
}

ChunkReader* ObjectChunk::Dispatch(int32_t id, int32_t category, int32_t) {
  SceneObject* current = data_.object;
  switch (category) {
    case CHUNK_OBJECT:
      // One object per chunk; a second record has nowhere to go.
      if (current || id == CHUNK_ID_OBJECT) break;
      data_.Bind(stream, data);
      data_.type = id;
      return &data_;
    case CHUNK_BASE_RECORD:
      if (!current || id != CHUNK_ID_OBJECT_BASE) break;
      base_.Bind(stream, data);
      base_.object = current;
      return &base_;
    case CHUNK_TAG:
      if (!current) break;
      tag_.Bind(stream, data);
      tag_.object = current;
      tag_.chunkType = id;
      return &tag_;
    case CHUNK_TRACK:
      if (!current || id != CHUNK_ID_TRACK) break;
      track_.Bind(stream, data);
      track_.object = current;
      return &track_;
    default:
      break;
  }
  MarkNotConverted(stream);
  return nullptr;
}

}  // namespace vorlan
