#pragma once
// How a texture tag (or texture key) lays a material onto its object: a frame in
// the object's space (position, half size, heading-pitch-bank angles and a residual
// base matrix), the picture's offset and length within the projection, tiling and
// the projection type. The angles and the rotation matrix always agree.
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/type_registry.h"

namespace vorlan {

class DataStream;
class Material;
class RemapTable;

enum : int32_t {
  PROJECTION_SPHERICAL = 0,
  PROJECTION_CYLINDRICAL = 1,
  PROJECTION_FLAT = 2,
  PROJECTION_CUBIC = 3,
  PROJECTION_FRONTAL = 4,
  PROJECTION_SPATIAL = 5,
  PROJECTION_UV = 6,
  PROJECTION_SHRINK_WRAP = 7,
};

class TextureTagData {
 public:
  static constexpr int32_t kValueCount = 13;

  TextureTagData() = default;

  void SetPosition(float x, float y, float z) { position = Vector(x, y, z); }
  // Setting the size or the angles keeps the base matrix fitted to the matrix
  // they give, as a file would read it back.
  void SetScale(float x, float y, float z);
  // Stores the angles and rebuilds the rotation matrix, which it answers.
  Matrix SetRotation(float h, float p, float b);
  // Axes of rotation x base, scaled by the size; offset the position.
  Matrix& GetMatrix(Matrix& out) const;
  // The rotation with the position as offset; no size, no base matrix.
  Matrix& GetRotationMatrix(Matrix& out) const;
  // The inverse of GetMatrix: GetMatrix afterwards gives m again, and the angles
  // stay nearest the previous ones.
  void SetMatrix(Matrix m);

  static int32_t GetValueCount() { return kValueCount; }
  void GetValues(float* out) const;
  void SetValues(const float* values);
  // Keeps offset and length within what a spherical or cylindrical projection can
  // show, by moving the length (adjustLength 1) or the offset.
  void ClampRanges(int32_t adjustLength);

  // The whole record but the material stamp; with a table both links are re-pointed.
  void CopyTo(TextureTagData* destination, RemapTable* table) const;
  static int32_t GetVersion() { return 1; }
  // Re-points both material links through the table.
  void RemapLinks(RemapTable* table);
  // The material is stored as its index in the file's material list; the table maps
  // indexes to materials on reading and materials to indexes on writing.
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table);
  void Write(DataStream* stream, RemapTable* table) const;

  Vector position;
  Vector size{100.0f, 100.0f, 100.0f};
  Vector angles;
  Matrix rotationMatrix;
  Matrix baseMatrix;
  float off_x = 0.0f;
  float off_y = 0.0f;
  float len_x = 1.0f;
  float len_y = 1.0f;
  int32_t tile = 1;
  int32_t seamless = 0;
  int32_t mix = 0;
  int32_t projection = PROJECTION_SPHERICAL;
  Material* material = nullptr;
  // The material a texture track blends towards; copied and re-pointed like
  // material, never stored.
  Material* next_material = nullptr;
  // How far the texture track has blended towards next_material; copied.
  float material_blend = 0.0f;
  // Set only while an undo entry holds the record; not copied.
  Stamp materialStamp;

 private:
  // Fits the base matrix so that GetMatrix gives m, keeping position, size and
  // angles; false when no base can (an axis against a zero size).
  bool FitBase(const Matrix& m);
  // The angles and the rotation matrix, the base left as it is.
  void TurnTo(float h, float p, float b);
  // Refits a base other than the identity to the matrix the tag gives now.
  void SettleBase();
};

}  // namespace vorlan
