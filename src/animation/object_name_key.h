#pragma once
// Keys whose value names another object (a spline to follow, a target, a morph
// source). The name is looked up at every evaluation, so renamed and deleted
// objects are never held; a type that does not say how it uses the name gives
// zeros.
#include <cstdint>

#include "animation/track_family.h"
#include "scene/scene_object.h"

namespace vorlan {

struct ObjectNameRecord {
  char name[kObjectNameLength] = {};

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const { stream->WriteString(name, kObjectNameLength - 1); }
  int32_t Read(DataStream* stream, int32_t level) {
    if (level >= 0) stream->ReadString(name, kObjectNameLength - 1);
    return 1;
  }
};

// The document's object of that name; the name is read up to its buffer's end
// even without a terminator. Null without a document or such an object.
SceneObject* FindNamedObject(Document* document, const ObjectNameRecord& record);
// A dialog on an object name of 32 bytes; 1 on OK.
using ObjectNameRunner = int32_t (*)(Document* document, DialogWindow* parent, char* name);
// The name dialog (by default the object dialog) on a terminated copy of the
// key's name, taken over on OK; 0 when cancelled or when the key is in no document.
int32_t EditObjectName(Key* key, ObjectNameRecord* record, DialogWindow* window, ObjectNameRunner run = nullptr);
// The object's name into a cleared buffer of kObjectNameLength bytes, for the
// dialogs that show whose record they edit; empty without an object.
void CopyObjectName(const SceneObject* object, char* name);

template <int32_t TrackType, int32_t ValueCount>
class ObjectNameKey : public RecordKey<TrackType, ObjectNameRecord, KEY_VALUES_NONE> {
 public:
  int32_t GetValueCount() override { return ValueCount; }
  int32_t GetValue(float* out, const Time&, Key*, float) override {
    for (int32_t i = 0; i < ValueCount; ++i) out[i] = 0.0f;
    return 1;
  }
};

}  // namespace vorlan
