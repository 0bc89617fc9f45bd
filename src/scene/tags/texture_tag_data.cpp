#include "scene/tags/texture_tag_data.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "platform/math/rotation.h"
#include "scene/files/data_stream.h"
#include "scene/remap_table.h"
#include "scene/residual_fit.h"

namespace vorlan {

namespace {

Vector Scaled(const Vector& v, float s) {
  return Vector(v.x * s, v.y * s, v.z * s);
}

Vector UnitOrZero(const Vector& v, float length) {
  return length > 0.0f ? Scaled(v, 1.0f / length) : Vector();
}

void ReadMatrixPart(DataStream* stream, Matrix& m) {
  stream->ReadVector(&m.offset);
  stream->ReadVector(&m.v1);
  stream->ReadVector(&m.v2);
  stream->ReadVector(&m.v3);
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

bool IsZero(const Vector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Rounds of base fitting a placed matrix takes before it settles: one nearly
// always; a fit that misses its matrix moves it by a unit in the last place.
constexpr int32_t kSettleRounds = 4;

}  // namespace

Matrix TextureTagData::SetRotation(float h, float p, float b) {
  TurnTo(h, p, b);
  SettleBase();
  return rotationMatrix;
}

void TextureTagData::SetScale(float x, float y, float z) {
  size = Vector(x, y, z);
  SettleBase();
}

void TextureTagData::TurnTo(float h, float p, float b) {
  angles = Vector(h, p, b);
  HpbToMatrix(rotationMatrix, h, p, b);
}

Matrix& TextureTagData::GetMatrix(Matrix& out) const {
  Matrix axes;
  MatrixMul(axes, rotationMatrix, baseMatrix);
  out = Matrix(position, Scaled(axes.v1, size.x), Scaled(axes.v2, size.y), Scaled(axes.v3, size.z));
  return out;
}

Matrix& TextureTagData::GetRotationMatrix(Matrix& out) const {
  HpbToMatrix(out, angles.x, angles.y, angles.z);
  out.offset = position;
  return out;
}

void TextureTagData::SetMatrix(Matrix m) {
  position = m.offset;
  size = Vector(Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3));
  if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) {
    angles = Vector();
    rotationMatrix.SetIdentity();
    baseMatrix.SetIdentity();
    return;
  }
  const Matrix unit(Vector(), UnitOrZero(m.v1, size.x), UnitOrZero(m.v2, size.y),
                    UnitOrZero(m.v3, size.z));
  Vector found;
  MatrixToHpb(found, unit);
  Vector nearest;
  HpbNearest(nearest, angles, found);
  TurnTo(nearest.x, nearest.y, nearest.z);
  Matrix inverse;
  MatrixInvert(inverse, rotationMatrix);
  MatrixMul(baseMatrix, inverse, unit);
  SettleBase();
}

void TextureTagData::SettleBase() {
  // The base a file gives back is fitted from the written matrix alone: fitted
  // the same way here, the tag that wrote a file and the tag read from it agree
  // in every bit, and so does whatever is computed from them later (the values
  // a texture track gives between its keys).
  const Matrix identity;
  if (MatrixSameBits(baseMatrix, identity)) return;
  Matrix placed;
  GetMatrix(placed);
  for (int32_t round = 0; round < kSettleRounds; ++round) {
    FitBase(placed);
    Matrix again;
    GetMatrix(again);
    if (MatrixSameBits(again, placed)) break;
    placed = again;
  }
}

bool TextureTagData::FitBase(const Matrix& m) {
  baseMatrix.SetIdentity();
  const float scale[3] = {size.x, size.y, size.z};
  const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
  for (int32_t i = 0; i < 3; ++i) {
    if (scale[i] == 0.0f && !IsZero(*axes[i])) return false;
  }
  Matrix plain;
  GetMatrix(plain);
  if (MatrixSameBits(plain, m)) return true;
  Matrix inverse;
  MatrixInvert(inverse, rotationMatrix);
  Vector* base[3] = {&baseMatrix.v1, &baseMatrix.v2, &baseMatrix.v3};
  for (int32_t i = 0; i < 3; ++i) {
    if (scale[i] == 0.0f) continue;
    const Vector unit(axes[i]->x / scale[i], axes[i]->y / scale[i], axes[i]->z / scale[i]);
    Vector::MulMatrixDirection(*base[i], unit, inverse);
    FitResidualAxis(rotationMatrix, scale[i], *axes[i], *base[i]);
  }
  return true;
}

void TextureTagData::GetValues(float* out) const {
  const float values[kValueCount] = {position.x, position.y, position.z, size.x,   size.y,
                                     size.z,     angles.x,   angles.y,   angles.z, off_x,
                                     off_y,      len_x,      len_y};
  std::copy(values, values + kValueCount, out);
}

void TextureTagData::SetValues(const float* v) {
  position = Vector(v[0], v[1], v[2]);
  size = Vector(v[3], v[4], v[5]);
  SetRotation(v[6], v[7], v[8]);
  off_x = v[9];
  off_y = v[10];
  len_x = v[11];
  len_y = v[12];
  ClampRanges(1);
  ClampRanges(0);
}

void TextureTagData::ClampRanges(int32_t adjustLength) {
  if (projection == PROJECTION_CYLINDRICAL) {
    len_x = std::clamp(len_x, -1.0f, 1.0f);
    return;
  }
  if (projection != PROJECTION_SPHERICAL) return;
  off_y = std::clamp(off_y, 0.0f, 1.0f);
  len_x = std::clamp(len_x, -1.0f, 1.0f);
  len_y = std::clamp(len_y, -1.0f, 1.0f);
  if (len_y > 0.0f && off_y + len_y > 1.0f) {
    if (adjustLength) {
      len_y = 1.0f - off_y;
    } else {
      off_y = 1.0f - len_y;
    }
  } else if (len_y <= 0.0f && off_y + len_y < 0.0f) {
    if (adjustLength) {
      len_y = -off_y;
    } else {
      off_y = -len_y;
    }
  }
}

void TextureTagData::CopyTo(TextureTagData* destination, RemapTable* table) const {
  if (!destination || destination == this) return;
  destination->rotationMatrix = rotationMatrix;
  destination->baseMatrix = baseMatrix;
  destination->position = position;
  destination->size = size;
  destination->angles = angles;
  destination->off_x = off_x;
  destination->off_y = off_y;
  destination->len_x = len_x;
  destination->len_y = len_y;
  destination->tile = tile;
  destination->seamless = seamless;
  destination->mix = mix;
  destination->projection = projection;
  destination->material_blend = material_blend;
  destination->material = table ? static_cast<Material*>(table->Lookup(material)) : material;
  destination->next_material = table ? static_cast<Material*>(table->Lookup(next_material)) : next_material;
}

void TextureTagData::RemapLinks(RemapTable* table) {
  if (!table) return;
  material = static_cast<Material*>(table->Lookup(material));
  next_material = static_cast<Material*>(table->Lookup(next_material));
}

int32_t TextureTagData::Read(DataStream* stream, int32_t level, RemapTable* table) {
  if (level < 0) return 1;
  Vector readAngles = angles;
  stream->ReadVector(&position);
  stream->ReadVector(&size);
  stream->ReadVector(&readAngles);
  TurnTo(readAngles.x, readAngles.y, readAngles.z);
  for (float* real : {&off_x, &off_y, &len_x, &len_y}) stream->ReadReal(real);
  for (int32_t* flag : {&tile, &seamless, &mix}) stream->ReadBool(flag);
  stream->ReadLong(&projection);
  int32_t index = 0;
  stream->ReadLong(&index);
  if (table) {
    // An index the table does not know comes back as itself: no material.
    void* key = reinterpret_cast<void*>(intptr_t(index));
    void* found = table->Lookup(key);
    material = found == key ? nullptr : static_cast<Material*>(found);
  }
  if (level > 0) {
    Matrix m;
    ReadMatrixPart(stream, m);
    // The placement values stay as they were written and the base takes up what
    // they cannot give (shear, mirroring); decomposing the matrix again would
    // round the size and angles at every load. Only a matrix no base can give
    // (an axis against a zero size) is taken apart.
    if (!stream->GetError()) {
      position = m.offset;
      if (!FitBase(m)) SetMatrix(m);
    }
  }
  return 1;
}

void TextureTagData::Write(DataStream* stream, RemapTable* table) const {
  WriteVector(stream, position);
  WriteVector(stream, size);
  WriteVector(stream, angles);
  for (float real : {off_x, off_y, len_x, len_y}) stream->WriteReal(real);
  for (int32_t flag : {tile, seamless, mix}) stream->WriteBool(flag);
  stream->WriteLong(projection);
  int32_t index = 0;
  if (table && material) {
    void* found = table->Lookup(material);
    if (found != material) index = int32_t(reinterpret_cast<intptr_t>(found));
  }
  stream->WriteLong(index);
  Matrix m;
  GetMatrix(m);
  WriteVector(stream, m.offset);
  WriteVector(stream, m.v1);
  WriteVector(stream, m.v2);
  WriteVector(stream, m.v3);
}

}  // namespace vorlan
