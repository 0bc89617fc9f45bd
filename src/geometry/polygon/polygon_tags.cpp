/*
 * Stores and loads arrays of point indices as one flat run of numbers, with overloads that pick
 * the 32-bit or 16-bit stream calls from the index type. Write puts out no count, so Read relies
 * on the array having been sized through count_ beforehand. The template bodies are kept here, so
 * the explicit instantiations supply the code for each width and arity, and the leaf classes add
 * just a type id. The active element tag works differently: its record sits inside the tag and
 * CopyData carries it over.
 */
#include "geometry/polygon/polygon_tags.h"

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

void WriteIndex(DataStream* stream, int32_t index) {
  stream->WriteLong(index);
}

void WriteIndex(DataStream* stream, uint16_t index) {
  // The stream takes a signed word, so index 40000 goes out as -25536, and the cast in ReadIndex
  // turns it back into 40000.
  stream->WriteWord(int16_t(index));
}

void ReadIndex(DataStream* stream, int32_t* index) {
  stream->ReadLong(index);
}

void ReadIndex(DataStream* stream, uint16_t* index) {
  int16_t word = 0;
  stream->ReadWord(&word);
  *index = uint16_t(word);
}

}  // namespace

template <class Index, int32_t Count>
TagInfo* IndexArrayTag<Index, Count>::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 0, 0, 0};
  return info;
}

template <class Index, int32_t Count>
int32_t IndexArrayTag<Index, Count>::GetElementSize() {
  return int32_t(sizeof(Index)) * Count;
}

template <class Index, int32_t Count>
int32_t IndexArrayTag<Index, Count>::GetStoredElementBytes() const {
  return int32_t(sizeof(Index)) * Count;
}

template <class Index, int32_t Count>
void IndexArrayTag<Index, Count>::Write(DataStream* stream, RemapTable*) {
  const Index* indices = static_cast<const Index*>(data_);
  // A tag without an array counts as zero indices, and the 64-bit product cannot overflow.
  const int64_t total = indices ? int64_t(count_) * Count : 0;
  for (int64_t i = 0; i < total; ++i) WriteIndex(stream, indices[i]);
}

template <class Index, int32_t Count>
int32_t IndexArrayTag<Index, Count>::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  Index* indices = static_cast<Index*>(data_);
  const int64_t total = indices ? int64_t(count_) * Count : 0;
  // A stream error ends the loop early but the result stays 1, so the error must be taken from the
  // stream.
  for (int64_t i = 0; i < total && !stream->GetError(); ++i) ReadIndex(stream, &indices[i]);
  return 1;
}

template class IndexArrayTag<int32_t, 2>;
template class IndexArrayTag<int32_t, 3>;
template class IndexArrayTag<int32_t, 4>;
template class IndexArrayTag<uint16_t, 2>;
template class IndexArrayTag<uint16_t, 3>;
template class IndexArrayTag<uint16_t, 4>;

int32_t TriangleTag::GetType() {
  return TAG_TRIANGLE;
}

int32_t QuadrangleTag::GetType() {
  return TAG_QUADRANGLE;
}

int32_t EdgeTag::GetType() {
  return TAG_EDGE;
}

int32_t TriangleTag16::GetType() {
  return TAG_TRIANGLE16;
}

int32_t QuadrangleTag16::GetType() {
  return TAG_QUADRANGLE16;
}

int32_t EdgeTag16::GetType() {
  return TAG_EDGE16;
}

TagInfo* ActiveElementTag::GetInfo(TagInfo* info) {
  *info = TagInfo{0, 0, 0, 0};
  return info;
}

int32_t ActiveElementTag::GetType() {
  return TAG_ACTIVE_ELEMENT;
}

void* ActiveElementTag::GetData() {
  return &data;
}

void ActiveElementTag::CopyData(Tag* destination, RemapTable*) {
  // The type check guards the cast; a null or different destination stays unchanged.
  if (destination && destination->GetType() == TAG_ACTIVE_ELEMENT) {
    static_cast<ActiveElementTag*>(destination)->data = data;
  }
}

}  // namespace vorlan
