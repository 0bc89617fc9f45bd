#pragma once
// The parameter records of the effect keys. Each is a plain value with its
// defaults; it is stored field by field in the order declared, and the script
// classes of the same names see the members under these names. Taper, twist and
// bend records are blended between keys; the others go to their deformer whole.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class DataStream;

struct ExplosionInfo {
  float speed = 100.0f;
  float angle = 1.7453293f;  // 100 degrees
  float size = 0.0f;         // fragment scale at the end: 1 keeps, 0 shrinks away
  float random = 1.0f;

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  // Nothing for a negative level; 1 (stream errors stay in the stream).
  int32_t Read(DataStream* stream, int32_t level);
};

struct ShatterInfo {
  float angle = 1.7453293f;
  float size = 1.0f;
  float random = 1.0f;

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
};

struct PulsateInfo {
  Vector pos_amp;
  Vector scal_amp{2.0f, 2.0f, 2.0f};
  Vector rot_amp;
  float pos_freq = 1.0f;  // oscillations per second
  float scal_freq = 1.0f;
  float rot_freq = 1.0f;

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
};

struct VibrateInfo {
  Vector pos{10.0f, 10.0f, 10.0f};
  Vector scal{1.0f, 1.0f, 1.0f};
  Vector rot;
  float random = 0.5f;  // kept for scripts; the deformer does not use it

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
};

struct WindInfo {
  float amp = 50.0f;
  float freq = 1.0f;
  float turb = 0.5f;
  float fx = 1.0f;
  float fy = 1.0f;
  int32_t flag = 1;  // displacement grows along x, like cloth on a pole

  static int32_t GetVersion() { return 0; }
  // The flag as one byte.
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
};

struct MeltInfo {
  float radius = 50.0f;
  float thickness = 50.0f;
  float random = 0.0f;

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
};

struct TaperInfo {
  float strength = 1.0f;   // 0..1
  float curvature = 0.5f;  // 0..1

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
  static int32_t GetValueCount() { return 2; }
  void GetValues(float* out) const;
  // Each value clamped into 0..1.
  void SetValues(const float* in);
};

struct TwistInfo {
  float twist = 0.0f;  // radians over the object's height

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
  static int32_t GetValueCount() { return 1; }
  void GetValues(float* out) const { out[0] = twist; }
  void SetValues(const float* in) { twist = in[0]; }
};

struct BendInfo {
  float bend = 0.0f;  // radians per half height

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const;
  int32_t Read(DataStream* stream, int32_t level);
  static int32_t GetValueCount() { return 1; }
  void GetValues(float* out) const { out[0] = bend; }
  void SetValues(const float* in) { bend = in[0]; }
};

}  // namespace vorlan
