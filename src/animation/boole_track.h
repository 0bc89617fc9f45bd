#pragma once
// The Boolean track (5224): each key combines the object with another named one.
// The track computes no value; the key in force says what to combine, and the
// parts of the result become the caches of the two objects.
#include <cstdint>

#include "animation/track_family.h"
#include "geometry/boolean_settings.h"

namespace vorlan {

class BooleTrack : public TypedTrack<TRACK_BOOLE, 6351, 3, 0, 0, EVALUATE_NONE> {
 protected:
  // The object is A whatever the key's first name says; B is looked up by name
  // at every evaluation, so a deleted partner changes nothing.
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class BooleSequence : public TypedSequence<TRACK_BOOLE> {};

class BooleKey : public TypedKey<TRACK_BOOLE> {
 public:
  BooleanSettings data;

  void CopyData(Key* destination, RemapTable* table) override;
  int32_t GetDataLevel() override;
  // Name of A, name of B, mode.
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetValueCount() override;
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  // The Boolean dialog with A fixed to the owning object; 0 outside a document.
  int32_t Edit(DialogWindow* window) override;
};

// Takes the part out of its tree and makes it the target's cache when both are
// of one type; the children of both are paired the same way in list order.
// A part of another type is destroyed (its matched children live on as caches).
void HandBooleanResultToCaches(SceneObject* target, SceneObject* part);

}  // namespace vorlan
