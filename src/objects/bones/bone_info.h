#pragma once
// The parameter record of a bone: eleven parameters that are stored and edited,
// then the state derived from them by the matrix update and the deformation,
// which is never stored.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class DataStream;

// Distance functions of the weighting.
enum : int32_t {
  BONE_FUNCTION_R1 = 0,
  BONE_FUNCTION_R2 = 1,
  BONE_FUNCTION_R4 = 2,
  BONE_FUNCTION_R6 = 3,
  BONE_FUNCTION_R8 = 4,
  BONE_FUNCTION_R10 = 5,
};

// Bytes of the stored record.
inline constexpr int32_t kBoneRecordSize = 62;

struct BoneInfo {
  int32_t function = BONE_FUNCTION_R2;
  int32_t limit_range = 0;
  int32_t scale_strength = 0;
  float min = 0.0f;
  float max = 50.0f;
  float strength = 1.0f;
  float bonelen = 200.0f;
  Vector pos_fix;
  Vector scal_fix{1.0f, 1.0f, 1.0f};
  Vector rot_fix;
  float len_fix = 200.0f;

  // Derived: the nearest activated bone above, valid after the matrix update.
  BoneInfo* parent = nullptr;
  Matrix fixedMatrix;
  Matrix currentMatrix;
  Matrix changeMatrix;
  Vector translation;
  Vector axis;
  Vector scaleChange;
  Vector translationInObject;
  float angle = 0.0f;
  float innerSquared = 0.0f;
  float outerSquared = 0.0f;
  float slope = 0.0f;
  float offset = 0.0f;
  float gate = 0.0f;
  double weight = 0.0;
  float factor = 0.0f;
  int32_t moved = 0;
  int32_t scaled = 0;
  int32_t rotated = 0;
  int32_t translated = 0;
  Matrix restInverse;
  Matrix currentFrame;
  Matrix currentFrameInverse;
  Matrix rotationFrame;
  Matrix rotationFrameInverse;

  // The stored form: 62 bytes, big-endian.
  void Write(DataStream* stream) const;
  // Reads the stored form at every level from 0 on; 1.
  int32_t Read(DataStream* stream, int32_t level);
};

}  // namespace vorlan
