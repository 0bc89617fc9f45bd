// Handlers of a track chunk: the track's record, its sequences, their keys and
// time curves.
#include "scene/files/classify_chunk_id.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document_chunks.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

RemapTable* TableOf(void* data) {
  return static_cast<RemapTable*>(data);
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

void KeyChunk::WriteContent() {
  const Time& time = key->GetTime();
  stream->WriteTime(time.GetNumerator(), time.GetDenominator());
  key->Write(stream, TableOf(data));
}

// Reads one key into the sequence that SequenceChunk::Dispatch has set. The key belongs to this
// handler until the sequence accepts it; one that fails to read or is refused is deleted here, and
// key is cleared in either case.
int32_t KeyChunk::ReadContent(int32_t level) {
  key = AllocKey(track);
  if (!key) {
    MarkNotConverted(stream);
    return 1;
  }
  Time time;
  stream->ReadTime(&time);
  key->SetTime(time);
  const int32_t ok = key->Read(stream, level, TableOf(data));
  // Insertion is tried last, so a key with broken data never enters the list. last moves on only
  // for an accepted key: if A goes in and B is refused, C is inserted after A.
  if (!ok || stream->GetError() || !sequence->InsertKeyAfter(key, last)) {
    if (!stream->GetError()) MarkNotConverted(stream);
    key->Delete(1);
  } else {
    last = key;
  }
  key = nullptr;
  return 1;
}

int32_t KeyChunk::GetLevel() {
  return key->GetDataLevel();
}

int32_t KeyChunk::GetChunkId() {
  return key->GetType();
}

// A pair of tangents follows the curve for each time key, in list order. A key without PSR data
// gets default vectors, so that the stored pairs still line up with the keys.
void TimeCurveChunk::WriteContent() {
  sequence->WriteTimeCurve(stream);
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
    const PSRKeyData* values = PSRKeyData::Of(key);
    const Vector none;
    WriteVector(stream, values ? values->left : none);
    WriteVector(stream, values ? values->right : none);
  }
}

int32_t TimeCurveChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  if (!sequence->ReadTimeCurve(stream, contentSize, level >= 1)) {
    MarkNotConverted(stream);
    return 1;
  }
  // Pairs are read only from level 1 on, the level that GetLevel gives to what WriteContent
  // stores.
  if (level < 1) return 1;
  // Values replaced or refused on insertion leave fewer keys than stored pairs:
  // the pairs go to the keys in list order, and the rest is skipped.
  for (Key* key = sequence->GetFirstTimeKey(); key && !stream->GetError(); key = key->GetNext()) {
    PSRKeyData* values = PSRKeyData::Of(key);
    if (!values) break;
    stream->ReadVector(&values->left);
    stream->ReadVector(&values->right);
  }
  return 1;
}

int32_t TimeCurveChunk::GetLevel() {
  return 1;
}

int32_t TimeCurveChunk::GetChunkId() {
  return CHUNK_ID_TIME_CURVE;
}

void SequenceDataChunk::WriteContent() {
  sequence->WriteData(stream, 0);
}

// Makes the sequence that the key and curve chunks after it fill. It is kept even when ReadData
// fails, with the stream marked, so those chunks still have a target.
int32_t SequenceDataChunk::ReadContent(int32_t level) {
  sequence = AllocSequence(track);
  if (!sequence) {
    MarkNotConverted(stream);
    return 1;
  }
  if (!sequence->ReadData(stream, level)) MarkNotConverted(stream);
  return 1;
}

int32_t SequenceDataChunk::GetChunkId() {
  return sequence->GetType();
}

// The sequence's record has to come first: on reading, Dispatch refuses keys and the curve until
// data_ has made the sequence.
void SequenceChunk::WriteContent() {
  data_.Bind(stream, data);
  data_.sequence = sequence;
  data_.WriteChunk();
  key_.Bind(stream, data);
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    key_.key = key;
    key_.WriteChunk();
  }
  // The record holds the curve's values only; this chunk adds the tangents.
  if (sequence->GetFirstTimeKey()) {
    curve_.Bind(stream, data);
    curve_.sequence = sequence;
    curve_.WriteChunk();
  }
  WriteEndChunk(stream);
}

int32_t SequenceChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  // One handler serves all sequences of a track, so what the previous one left is cleared; a stale
  // last would be a key of another sequence.
  data_.sequence = nullptr;
  key_.last = nullptr;
  ReadChunkList(stream, this);
  Sequence* made = data_.sequence;
  // The handler lets go of the sequence before handing it over: it then belongs to the track, or
  // is deleted if the track refuses it.
  data_.sequence = nullptr;
  if (made && !track->InsertSequence(made)) {
    MarkNotConverted(stream);
    made->Delete(1);
  }
  return 1;
}

int32_t SequenceChunk::GetChunkId() {
  return CHUNK_ID_SEQUENCE;
}

// The sequence's record and the chunk that wraps it share a category, so the id tells them apart.
// A second record is refused, since it would overwrite the pointer to the first sequence, and so
// is a nested wrapper.
ChunkReader* SequenceChunk::Dispatch(int32_t id, int32_t category, int32_t) {
  Sequence* current = data_.sequence;
  switch (category) {
    case CHUNK_SEQUENCE:
      if (current || id == CHUNK_ID_SEQUENCE) break;
      data_.Bind(stream, data);
      data_.track = track;
      return &data_;
    case CHUNK_KEY:
      if (!current) break;
      key_.Bind(stream, data);
      key_.track = track;
      key_.sequence = current;
      return &key_;
    case CHUNK_TIME_CURVE:
      if (!current) break;
      curve_.Bind(stream, data);
      curve_.sequence = current;
      return &curve_;
    default:
      break;
  }
  MarkNotConverted(stream);
  return nullptr;
}

void TrackDataChunk::WriteContent() {
  track->WriteData(stream);
}

// type is the chunk id that Dispatch passed on, which GetChunkId wrote as the track's base type. A
// track whose data fails to read is marked but kept.
int32_t TrackDataChunk::ReadContent(int32_t level) {
  track = AllocTrack(type);
  if (!track) {
    MarkNotConverted(stream);
    return 1;
  }
  if (!track->ReadData(stream, level)) MarkNotConverted(stream);
  return 1;
}

int32_t TrackDataChunk::GetLevel() {
  return track->GetDataLevel();
}

int32_t TrackDataChunk::GetChunkId() {
  return track->GetBaseType();
}

void TrackChunk::WriteContent() {
  data_.Bind(stream, data);
  data_.track = track;
  data_.WriteChunk();
  sequence_.Bind(stream, data);
  sequence_.track = track;
  for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
    sequence_.sequence = sequence;
    sequence_.WriteChunk();
  }
  WriteEndChunk(stream);
}

// The track takes its sequences while still detached and joins the object once the whole list is
// read. Without a track record nothing is inserted.
int32_t TrackChunk::ReadContent(int32_t level) {
  if (level < 0) return 1;
  data_.track = nullptr;
  ReadChunkList(stream, this);
  Track* made = data_.track;
  data_.track = nullptr;
  if (made) object->InsertTrack(made, 0);
  return 1;
}

int32_t TrackChunk::GetChunkId() {
  return CHUNK_ID_TRACK;
}

ChunkReader* TrackChunk::Dispatch(int32_t id, int32_t category, int32_t) {
  Track* current = data_.track;
  if (category == CHUNK_TRACK && !current && id != CHUNK_ID_TRACK) {
    data_.Bind(stream, data);
    data_.type = id;
    return &data_;
  }
  if (category == CHUNK_SEQUENCE && current && id == CHUNK_ID_SEQUENCE) {
    sequence_.Bind(stream, data);
    sequence_.track = current;
    return &sequence_;
  }
  MarkNotConverted(stream);
  return nullptr;
}

}  // namespace vorlan
