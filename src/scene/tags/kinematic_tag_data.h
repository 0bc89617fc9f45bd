#pragma once
// What an inverse-kinematics joint allows: per axis (heading, pitch, bank) an
// optional angle range, and a damping that makes the joint refuse part of its
// share of a movement.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class DataStream;
class RemapTable;

class KinematicTagData {
 public:
  KinematicTagData();

  void CopyTo(KinematicTagData* destination, RemapTable* table) const;
  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  // Nothing for a negative level; 1 (a short record leaves the stream's error).
  int32_t Read(DataStream* stream, int32_t level);

  int32_t limit_h = 0;
  int32_t limit_p = 0;
  int32_t limit_b = 0;
  Vector minimum;  // radians
  Vector maximum;
  float damping = 0.0f;  // 0..1
};

static_assert(sizeof(KinematicTagData) == 40);

}  // namespace vorlan
