#pragma once
// The value record of position, scale and direction keys and of time-curve keys:
// a value with an incoming and an outgoing tangent. Tangents of position, scale
// and direction keys are stored at a quarter of their effect (the evaluation
// multiplies them by 4); time-curve tangents are used as stored.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/tracks/key.h"

namespace vorlan {

struct PSRKeyData {
  // Position, scale or heading-pitch-bank; for a time-curve key x is the input
  // fraction and y the output fraction.
  Vector value;
  // Incoming tangent, stored negated.
  Vector left;
  // Outgoing tangent.
  Vector right;

  // The record of a key that carries one, else null. The writable record
  // counts as an edit of the key (key_edits.h); readers take the const one.
  static PSRKeyData* Of(Key* key);
  static const PSRKeyData* Of(const Key* key);
};

// What the position, scale and direction key types share; they add their type
// answers.
class PSRKey : public Key {
 public:
  PSRKeyData data;

  void CopyData(Key* destination, RemapTable* table) override;
  int32_t GetDataLevel() override;
  // Value, left tangent, right tangent.
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t GetValueCount() override;
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter = 0.0f) override;
};

// Automatic tangent of a key between its neighbours (either may be null): along
// the chord of the neighbours, as long as the distance to the nearer one (ties
// take the next), times factor; towards the only neighbour; null without one.
// Answers 0 when the key keeps its tangents.
int32_t AutomaticTangent(Vector& out, const Vector* previous, const Vector& key, const Vector* next, float factor);

}  // namespace vorlan
