#include "scene/tags/texture_tag_data.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "platform/math/rotation.h"
#include "scene/files/data_stream.h"
#include "scene/remap_table.h"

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

}  // namespace

Matrix TextureTagData::SetRotation(float h, float p, float b) {
  angles = Vector(h, p, b);
  HpbToMatrix(rotationMatrix, h, p, b);
  return rotationMatrix;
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
  SetRotation(nearest.x, nearest.y, nearest.z);
  Matrix inverse;
  MatrixInvert(inverse, rotationMatrix);
  MatrixMul(baseMatrix, inverse, unit);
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
  SetRotation(readAngles.x, readAngles.y, readAngles.z);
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
    // Only a matrix the placement values cannot give (shear, mirroring) is taken
    // apart again; doing so always would round the size at every load.
    Matrix current;
    GetMatrix(current);
    if (!stream->GetError() && !MatrixSameBits(current, m)) SetMatrix(m);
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
