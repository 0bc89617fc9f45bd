/*
 * Implements three tags that each wrap one small record. Info and copying go through shared
 * helpers, while each tag stores its own fields one after another, so its Read has to follow the
 * order of its Write. A negative level reads nothing and leaves the record as it was; the answer
 * is 1 in every case, and a short stream shows only in the stream's own error.
 */
#include "scene/tags/object_property_tags.h"

#include "scene/documents/application.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/files/data_stream.h"

namespace vorlan {
namespace {

constexpr int32_t kMotionblurName = 6406;
constexpr int32_t kShadowName = 6407;
constexpr int32_t kURLName = 6469;

// One of these per object; no elements, no extra display.
TagInfo* SingleRecordInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

// Comparing the types first makes the cast valid, and a null or foreign destination is left
// unchanged. The records hold no pointers, so the assignment gives the destination a full copy,
// texts included.
template <class TagClass>
void CopyRecord(TagClass* source, Tag* destination) {
  if (destination && destination->GetType() == source->GetType()) {
    static_cast<TagClass*>(destination)->data = source->data;
  }
}

}  // namespace

// Both arrays are filled with zeros behind their text, so all 512 bytes are defined from the
// start.
URLTagData::URLTagData() : url{"http://"}, info{} {}

// A null text becomes an empty one. The bound counts the terminator: of 300 characters, 255 are
// kept.
void URLTagData::Set(const char* newUrl, const char* newInfo) {
  StrCopyBounded(url, newUrl ? newUrl : "", kURLTextBytes);
  StrCopyBounded(info, newInfo ? newInfo : "", kURLTextBytes);
}

TagInfo* MotionblurTag::GetInfo(TagInfo* info) { return SingleRecordInfo(info); }
void MotionblurTag::GetIconName(char* buffer) { LoadResString(kMotionblurName, buffer); }

void MotionblurTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 46, 23); }
int32_t MotionblurTag::GetType() { return TAG_MOTIONBLUR; }
void* MotionblurTag::GetData() { return &data; }
void MotionblurTag::CopyData(Tag* destination, RemapTable*) { CopyRecord(this, destination); }
void MotionblurTag::Write(DataStream* stream, RemapTable*) { stream->WriteReal(data.strength); }
int32_t MotionblurTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level >= 0) stream->ReadReal(&data.strength);
  return 1;
}

TagInfo* ShadowTag::GetInfo(TagInfo* info) { return SingleRecordInfo(info); }
void ShadowTag::GetIconName(char* buffer) { LoadResString(kShadowName, buffer); }

void ShadowTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 69, 23); }
int32_t ShadowTag::GetType() { return TAG_SHADOW; }
void* ShadowTag::GetData() { return &data; }
void ShadowTag::CopyData(Tag* destination, RemapTable*) { CopyRecord(this, destination); }
// Each flag is an int32_t in memory but one byte in the stream, so the defaults are stored as FF
// FF.
void ShadowTag::Write(DataStream* stream, RemapTable*) {
  stream->WriteBool(data.cast);
  stream->WriteBool(data.receive);
}
int32_t ShadowTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadBool(&data.cast);
  stream->ReadBool(&data.receive);
  return 1;
}

TagInfo* URLTag::GetInfo(TagInfo* info) { return SingleRecordInfo(info); }
void URLTag::GetIconName(char* buffer) { LoadResString(kURLName, buffer); }

void URLTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 276, 23); }
int32_t URLTag::GetType() { return TAG_URL; }
void* URLTag::GetData() { return &data; }
void URLTag::CopyData(Tag* destination, RemapTable*) { CopyRecord(this, destination); }
void URLTag::Write(DataStream* stream, RemapTable*) {
  // One less than the array size, which leaves a byte for the terminator; Read uses the same
  // limit.
  stream->WriteString(data.url, kURLTextBytes - 1);
  stream->WriteString(data.info, kURLTextBytes - 1);
}
int32_t URLTag::Read(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadString(data.url, kURLTextBytes - 1);
  stream->ReadString(data.info, kURLTextBytes - 1);
  return 1;
}

}  // namespace vorlan
