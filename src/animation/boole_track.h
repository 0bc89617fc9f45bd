#pragma once
// The Boolean track (5224): each key combines the object with another named one.
// The track computes no value; the key in force says what to combine.
#include <cstdint>

#include "animation/track_family.h"
#include "geometry/boolean_settings.h"

namespace vorlan {

class BooleTrack : public TypedTrack<TRACK_BOOLE, 6351, 3, 0, 0, EVALUATE_NONE> {};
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
  int32_t Edit(DialogWindow* window) override;
};

}  // namespace vorlan
