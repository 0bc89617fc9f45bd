// The keyframer section of 3D Studio files: node chunks give the hierarchy,
// pivots and tracks; PostProcess places every object from its record.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "animation/path_tracks.h"
#include "animation/psr_tracks.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/bounded_strings.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/primitive_meshes.h"
#include "scene/documents/tree_levels.h"
#include "filters/studio3ds/studio3ds_chunks.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

constexpr int32_t kNodeNameLength = 50;  // 49 characters
constexpr int32_t kFramesPerSecond = 25;
constexpr int32_t kTrackHeaderBytes = 14;
constexpr float kDivideAbove = 1.9198622f;  // 110 degrees
constexpr double kStepsPerRadian = 0.52087075;
// Intermediate rotation keys one track may make; a file that needs more is
// refused.
constexpr int32_t kMaxIntermediateKeys = 100000;
// Steps up the tree and across to targets that the frame of one node may take
// before the frame as it stands is used.
constexpr int32_t kMostFrameSteps = 4096;
// A third axis whose level length is below this points straight up or down.
constexpr float kVertical = 1e-5f;
// An aim's level part at most this against the largest coordinate of its
// places is their rounding: 64 units in the last place.
constexpr float kAimRounding = 0x1p-17f;

Time KeyTime(int32_t frame) {
  Time t;
  t.Set(frame, kFramesPerSecond);
  return t;
}

bool Finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector Unit(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}


// The scale as its key holds it, where the turned axes give it back only to
// their rounding (the writer's rule for a key): written again, the same key.
void KeepScaleKey(SceneObject* object, const Vector& key) {
  const Vector got = object->GetScale();
  const Matrix lengths(Vector(), Vector(std::fabs(got.x), 0, 0), Vector(0, std::fabs(got.y), 0),
                       Vector(0, 0, std::fabs(got.z)));
  const Vector kept = Studio3dsScaleKey(lengths, key);
  object->SetScale(std::copysign(kept.x, got.x), std::copysign(kept.y, got.y), std::copysign(kept.z, got.z));
}

}  // namespace

Matrix& Studio3dsRotationMatrix(Matrix& out, const Vector& axis, float angle) {
  const double x = axis.x, y = axis.y, z = axis.z;
  // The float nearest pi is half a turn, as writers mean it (its sine is not 0).
  const bool half = std::fabs(angle) == 3.14159265f;
  const double c = half ? -1.0 : std::cos(double(angle)), s = half ? 0.0 : std::sin(double(angle)), t = 1.0 - c;
  const Vector a(float(c + x * x * t), float(x * y * t + z * s), float(x * z * t - y * s));
  const Vector b(float(x * y * t - z * s), float(c + y * y * t), float(y * z * t + x * s));
  const Vector d(float(x * z * t + y * s), float(y * z * t - x * s), float(c + z * z * t));
  out = Matrix(Vector(), Unit(a), Unit(b), Unit(d));
  return out;
}

Matrix Studio3dsNodeMatrix(const Vector& position, const Vector& axis, float angle, const Vector* scale) {
  Matrix translation, rotation, turned, out;
  MatrixTranslation(translation, position);
  Studio3dsRotationMatrix(rotation, axis, angle);
  if (scale) {
    Matrix scaling;
    MatrixScaling(scaling, *scale);
    MatrixMul(turned, rotation, scaling);
  } else {
    turned = rotation;
  }
  return MatrixMul(out, translation, turned);
}

Matrix Studio3dsAimedMatrix(const Vector& position, const Vector& target, float bank) {
  Vector direction, hpb;
  VectorSub(direction, target, position);
  // A level part within the rounding of the places it is the difference of
  // (composed through the frames above, each a few units in the last place)
  // is no heading: a reader and a writer whose places stand a unit apart
  // would turn the holder, and the keys of all it holds, far apart. Straight
  // up or down, the bank alone turns it.
  const float largest = std::max({std::fabs(position.x), std::fabs(position.y), std::fabs(position.z),
                                  std::fabs(target.x), std::fabs(target.y), std::fabs(target.z)});
  if (std::hypot(direction.x, direction.z) <= kAimRounding * largest) direction.x = direction.z = 0.0f;
  VectorToHpb(hpb, direction.x, direction.y, direction.z);
  Matrix m;
  HpbToMatrix(m, hpb.x, hpb.y, bank);
  m.offset = position;
  return m;
}

Matrix Studio3dsHolderFrame(const Matrix& aimed) {
  // The file's (x, y, z) is our (x, z, y), and its view looks down -z with y
  // up where ours looks down z: its y axis is our third, its z our second
  // turned round.
  Matrix out = aimed;
  out.v2 = Vector(-aimed.v3.x, -aimed.v3.y, -aimed.v3.z);
  out.v3 = aimed.v2;
  return out;
}

namespace {

// The global matrix composed from the top, as the writer composes it.
void TopDownGlobal(const SceneObject* object, Matrix* out) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = object; o; o = static_cast<const SceneObject*>(o->GetUp())) chain.push_back(o);
  *out = Matrix();
  Matrix local, above;
  for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
    above = *out;
    MatrixMul(*out, above, (*o)->GetLocalMatrix(local));
  }
}

}  // namespace

Vector Studio3dsAnglesNear(const DVector u[3], const Vector& own) {
  DVector precise;
  AxesToHpbPrecise(precise, &u[0], &u[1], u[2], 1e-9);
  Vector near;
  return HpbNearest(near, own, Vector(float(precise.x), float(precise.y), float(precise.z)));
}

void Studio3dsReader::ReadNode(int32_t nodeKind, int32_t contentLength) {
  int32_t nodeId = -1;
  SceneObject* current = nullptr;
  int32_t recordIndex = -1;
  int64_t remaining = contentLength;
  while (remaining > 0 && !status_) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    switch (id) {
      case CHUNK_3DS_NODE_ID:
        if (const uint8_t* p = ReadFixed(length, 2)) nodeId = int32_t(GetLE16(p));
        break;
      case CHUNK_3DS_NODE_HEADER:
        ReadNodeHeader(nodeKind, length, nodeId, &current, &recordIndex);
        break;
      case CHUNK_3DS_INSTANCE_NAME: {
        char name[kStudio3dsNameLength];
        ReadNameChunk(length, name, kStudio3dsNameLength);
        if (current && recordIndex >= 0 && !status_) RenameNode(recordIndex, name);
        break;
      }
      case CHUNK_3DS_PIVOT:
        if (const uint8_t* p = ReadFixed(length, 12)) {
          NoteSpan(current, id, p, length);
          if (recordIndex >= 0) GetNode(recordIndex)->pivot = ReadPoint(p);
        }
        break;
      case CHUNK_3DS_POSITION_TRACK:
      case CHUNK_3DS_ROTATION_TRACK:
      case CHUNK_3DS_SCALE_TRACK:
      case CHUNK_3DS_COLOR_TRACK:
        ReadTrack(id, length, current, recordIndex);
        break;
      case CHUNK_3DS_ROLL_TRACK:
        ReadRollTrack(length, current, recordIndex);
        break;
      default:
        Skip(length);
    }
  }
  nodeCounter_ = (nodeCounter_ + 1) & 0xFFFF;
}

void Studio3dsReader::ReadNodeHeader(int32_t nodeKind, int32_t contentLength, int32_t nodeId, SceneObject** current,
                                     int32_t* recordIndex) {
  const uint8_t* p = ReadFixed(contentLength, 1);
  if (!p) return;
  char name[kNodeNameLength] = {};
  int32_t nameBytes = 0;
  while (nameBytes < contentLength && p[nameBytes]) ++nameBytes;
  const int32_t kept = std::min(nameBytes, kNodeNameLength - 1);
  std::memcpy(name, p, size_t(kept));
  name[kept] = 0;
  const bool target = nodeKind == CHUNK_3DS_TARGET_NODE || nodeKind == CHUNK_3DS_LIGHT_TARGET_NODE;
  if (target) AppendStringBounded(name, ".t", kNodeNameLength);
  // The two flag words, then the parent id; a header cut short has no parent.
  // Ids are unsigned: those from 32,768 on name parents like any other.
  const int32_t after = nameBytes + 1;
  const int32_t parentId = after + 6 <= contentLength ? int32_t(GetLE16(p + after + 4)) : kNoParentId;

  Studio3dsNodeRecord* record = FindNodeByName(name, target);
  SceneObject* object = nullptr;
  if (!record) {
    object = NewGroupObject(name);
    record = object ? AddNodeRecord(object, nullptr) : nullptr;
    if (!record) {
      if (object) object->Delete(1);
      return;
    }
    document_->InsertObject(object, nullptr, nullptr, 0);
  }
  if (!record->object) return;
  if (record->used) {
    // Another node took the object: this instance gets a copy with its own record.
    const int32_t templateIndex = NodeIndex(record);
    SceneObject* copy = record->object->Clone(0, nullptr, 0);
    if (!copy) return;
    Studio3dsNodeRecord templateRecord = *GetNode(templateIndex);
    record = AddNodeRecord(copy, &templateRecord);
    if (!record) {
      copy->Delete(1);
      return;
    }
    document_->InsertObject(copy, nullptr, nullptr, 0);
  }
  record->used = 1;
  object = record->object;
  *current = object;
  *recordIndex = NodeIndex(record);

  const int32_t index = nodeId >= 0 ? nodeId : nodeCounter_;
  if (index >= 0) nodeIndex_.SetAt(index, &object);
  if (parentId == kNoParentId) {
    if (!object->GetUp()) PlaceNodeObject(object, nullptr);
    return;
  }
  auto** slot = parentId < nodeIndex_.GetCount() ? static_cast<SceneObject**>(nodeIndex_.Get(parentId)) : nullptr;
  SceneObject* parent = slot ? *slot : nullptr;
  if (!parent || parent == object) return;
  // A parent inside the object's own subtree would make a cycle; a node
  // deeper than the own format reads stays where it is.
  if (!CanHangUnder(object, parent)) return;
  Matrix global;
  object->GetGlobalMatrix(global);
  PlaceNodeObject(object, parent);
  object->SetMg(global);
}

void Studio3dsReader::PlaceNodeObject(SceneObject* object, SceneObject* parent) {
  SceneObject* last = nullptr;
  try {
    SceneObject*& slot = lastPlaced_[parent];
    last = slot;
    slot = object;
  } catch (const std::bad_alloc&) {
    // Short of memory the node still finds its parent, as its first child.
  }
  if (last == object) return;
  object->Unlink();
  if (last) object->InsertAfter(last);
  else if (parent) object->InsertUnder(parent);
  else document_->InsertObject(object, nullptr, nullptr, 0);
}

void Studio3dsReader::InsertTrackKey(Sequence* sequence, Key* key, int32_t frame, bool extend) {
  const Time time = KeyTime(frame);
  key->SetTime(time);
  if (extend) {
    latestKeyTime_ = std::max(latestKeyTime_, time.Get());
    if (time.Get() < sequence->GetStart().Get()) sequence->SetStart(time);
    if (time.Get() > sequence->GetEnd().Get()) sequence->SetEnd(time);
  }
  try {
    heldKeys_.push_back({frame, key, extend});
  } catch (const std::bad_alloc&) {
    key->Delete(1);
  }
}

void Studio3dsReader::PlaceTrackKeys(Sequence* sequence) {
  // Keys may run backwards (a damaged file, the steps of a large turn towards an
  // earlier frame): inserting each in turn would walk the list for every key.
  int64_t steps = 0;
  std::stable_sort(heldKeys_.begin(), heldKeys_.end(), [&steps](const HeldKey& a, const HeldKey& b) {
    ++steps;
    return a.frame < b.frame;
  });
  Key* last = nullptr;
  for (size_t run = 0, end = 0; run < heldKeys_.size(); run = end) {
    // Of the keys at one frame the last of the file stays; a step of a divided
    // turn only where the file has no key.
    size_t kept = run;
    for (end = run; end < heldKeys_.size() && heldKeys_[end].frame == heldKeys_[run].frame; ++end) {
      ++steps;
      if (heldKeys_[end].fromFile || !heldKeys_[kept].fromFile) kept = end;
    }
    for (size_t i = run; i < end; ++i) {
      if (i != kept) heldKeys_[i].key->Delete(1);
    }
    Key* key = heldKeys_[kept].key;
    if (last ? sequence->InsertKeyAfter(key, last) : sequence->InsertKey(key)) {
      last = key;
    } else {
      key->Delete(1);
    }
  }
  heldKeys_.clear();
  keyOrderSteps_ += steps;
}

void Studio3dsReader::ReadRollTrack(int32_t contentLength, SceneObject* object, int32_t recordIndex) {
  const uint8_t* p = ReadFixed(contentLength, kTrackHeaderBytes);
  if (!p || !object || object->GetType() != OBJECT_CAMERA || recordIndex < 0) return;
  // The first key's roll (degrees) takes the place of the camera chunk's bank.
  if ((GetLE32(p + 10) & 0xFFFF) == 0 || contentLength < kTrackHeaderBytes + 6) return;
  const int32_t offset = kTrackHeaderBytes + 6 + 4 * std::popcount(GetLE16(p + kTrackHeaderBytes + 4) & 0xFFFFu);
  if (offset + 4 > contentLength) return;
  const float roll = GetLEFloat(p + offset);
  if (!std::isfinite(roll)) return;
  GetNode(recordIndex)->bank = roll * 0.017453292519943295f;
  GetNode(recordIndex)->bankDegrees = roll;
}

void Studio3dsReader::ReadTrack(int32_t id, int32_t contentLength, SceneObject* object, int32_t recordIndex) {
  const uint8_t* p = ReadFixed(contentLength, kTrackHeaderBytes);
  if (!p) return;
  NoteSpan(object, uint32_t(id), p, contentLength);
  const int32_t count = int32_t(GetLE32(p + 10) & 0xFFFF);
  const int32_t startFrame = int32_t(GetLE16(p + 2));
  const bool isLight = object && object->GetType() == OBJECT_LIGHT;
  int32_t type = TRACK_POSITION, valueBytes = 12;
  if (id == CHUNK_3DS_ROTATION_TRACK) type = TRACK_DIRECTION, valueBytes = 16;
  else if (id == CHUNK_3DS_SCALE_TRACK) type = TRACK_SCALE;
  else if (id == CHUNK_3DS_COLOR_TRACK) type = TRACK_LIGHT;
  if (id == CHUNK_3DS_COLOR_TRACK && !isLight) return;

  Track* track = nullptr;
  Sequence* sequence = nullptr;
  if (object && recordIndex >= 0 && count >= 2) {
    track = AllocTrack(type);
    sequence = track ? AllocSequence(track) : nullptr;
    if (!sequence) {
      if (track) track->Delete(1);
      track = nullptr;
    } else {
      sequence->SetStart(KeyTime(startFrame));
      sequence->SetEnd(Time());
      track->InsertSequence(sequence);
    }
  }

  heldKeys_.clear();
  try {
    if (track) heldKeys_.reserve(size_t(count));
  } catch (const std::bad_alloc&) {
  }

  Matrix accumulated;  // the rotation so far
  Vector previous;     // heading, pitch, bank of the previous key
  int32_t previousFrame = 0;
  int32_t accepted = 0;
  int32_t intermediates = 0;
  int32_t offset = kTrackHeaderBytes;
  for (int32_t k = 0; k < count; ++k) {
    if (offset + 6 > contentLength) break;
    const int32_t frame = int32_t(GetLE32(p + offset) & 0xFFFF);
    const uint32_t flags = GetLE16(p + offset + 4);
    offset += 6 + 4 * std::popcount(flags & 0xFFFF);
    if (offset + valueBytes > contentLength) break;
    const uint8_t* value = p + offset;
    offset += valueBytes;
    Studio3dsNodeRecord* record = recordIndex >= 0 ? GetNode(recordIndex) : nullptr;

    if (id == CHUNK_3DS_POSITION_TRACK || id == CHUNK_3DS_SCALE_TRACK) {
      Vector v = ReadPoint(value);
      if (id == CHUNK_3DS_SCALE_TRACK) {
        // Scales carry no factor.
        v = Vector(GetLEFloat(value), GetLEFloat(value + 8), GetLEFloat(value + 4));
      }
      if (record && k == 0) (id == CHUNK_3DS_SCALE_TRACK ? record->scale : record->position) = v;
      if (!track) continue;
      Key* key = AllocKey(track);
      if (!key) continue;
      static_cast<PSRKey*>(key)->data.value = v;
      InsertTrackKey(sequence, key, frame, true);
    } else if (id == CHUNK_3DS_COLOR_TRACK) {
      if (!track) continue;
      Key* key = AllocKey(track);
      if (!key) continue;
      auto* light = static_cast<LightKey*>(key);
      light->data = *static_cast<LightData*>(object->GetData());
      light->data.color = Vector(GetLEFloat(value), GetLEFloat(value + 4), GetLEFloat(value + 8));
      InsertTrackKey(sequence, key, frame, true);
    } else {
      const float angle = GetLEFloat(value);
      const Vector axis(GetLEFloat(value + 4), GetLEFloat(value + 12), GetLEFloat(value + 8));
      // A key that is no number would mean no rotation or billions of steps.
      if (!std::isfinite(angle) || !Finite(axis)) continue;
      if (record && accepted == 0) {
        record->rotationAxis = axis;
        record->rotationAngle = angle;
      }
      Matrix turn;
      Studio3dsRotationMatrix(turn, axis, angle);
      if (track && accepted > 0 && angle > kDivideAbove) {
        const double steps = std::ceil(double(angle) * kStepsPerRadian);
        // Tens of thousands of turns between two keys come from a damaged file.
        if (double(intermediates) + steps - 1.0 > double(kMaxIntermediateKeys)) {
          status_ = FILE_RESULT_STRUCTURE;
          break;
        }
        const float stepAngle = float(angle / steps);
        const int32_t frameStep = int32_t((frame - previousFrame) / steps);
        // Keys closer than the steps leave no frame for a step between them.
        for (double j = 1; j < steps && frameStep != 0; ++j, ++intermediates) {
          Matrix partial, m;
          Studio3dsRotationMatrix(partial, axis, float(j) * stepAngle);
          MatrixMul(m, partial, accumulated);
          Vector hpb, nearest;
          HpbNearest(nearest, previous, MatrixToHpb(hpb, m));
          previous = nearest;
          previousFrame += frameStep;
          Key* key = AllocKey(track);
          if (!key) continue;
          static_cast<PSRKey*>(key)->data.value = nearest;
          InsertTrackKey(sequence, key, previousFrame, false);
        }
      }
      MatrixMul(accumulated, turn, accumulated);
      Vector hpb, nearest;
      HpbNearest(nearest, previous, MatrixToHpb(hpb, accumulated));
      previous = nearest;
      previousFrame = frame;
      ++accepted;
      if (!track) continue;
      Key* key = AllocKey(track);
      if (!key) continue;
      static_cast<PSRKey*>(key)->data.value = nearest;
      InsertTrackKey(sequence, key, frame, true);
    }
  }
  if (track) {
    PlaceTrackKeys(sequence);
    // Dropped and replaced keys can leave fewer than two: no track then.
    const Key* first = sequence->GetFirstKey();
    if (!first || !first->GetNext() || !AddImportedTrack(object, track)) track->Delete(1);
  }
}

void Studio3dsReader::ApplyMeshMatrix(SceneObject* object, const Matrix& m) {
  Matrix parentGlobal;
  if (auto* parent = static_cast<SceneObject*>(object->GetUp())) parent->GetGlobalMatrix(parentGlobal);
  PlaceMesh(object, m, parentGlobal);
}

void Studio3dsReader::PlaceMesh(SceneObject* object, const Matrix& m, const Matrix& parentGlobal) {
  const Matrix regular = RegularAxes(m);
  Matrix inverse;
  MatrixInvert(inverse, regular);
  if (object->GetType() == OBJECT_POLYGON && object->GetPointCount() > 0) {
    // From the mesh's origin rather than the world's: points far out keep the
    // precision of their distance from it.
    Vector* points = object->GetPoints();
    const Vector &o = regular.offset, &a = inverse.v1, &b = inverse.v2, &c = inverse.v3;
    for (int32_t i = 0, n = object->GetPointCount(); i < n; ++i) {
      const double x = double(points[i].x) - o.x, y = double(points[i].y) - o.y, z = double(points[i].z) - o.z;
      points[i] = Vector(float(a.x * x + b.x * y + c.x * z), float(a.y * x + b.y * y + c.y * z),
                         float(a.z * x + b.z * y + c.z * z));
    }
  }
  Matrix toParent, local;
  MatrixInvert(toParent, RegularAxes(parentGlobal));
  object->SetMl(MatrixMul(local, toParent, m));
  object->Update();
  // The material-group children keep their place: global G becomes G inverse(M).
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (std::strcmp(child->GetName(), object->GetName()) != 0) continue;
    Matrix childLocal, global, moved;
    child->GetLocalMatrix(childLocal);
    MatrixMul(global, m, childLocal);
    MatrixMul(moved, global, inverse);
    child->SetMl(MatrixMul(childLocal, inverse, moved));
  }
}

void Studio3dsReader::PostProcess(SceneObject* first) {
  objectRecords_.clear();
  try {
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
      if (const SceneObject* o = GetNode(i)->object) objectRecords_.emplace(o, i);
    }
  } catch (const std::bad_alloc&) {
    objectRecords_.clear();
  }
  Matrix parentGlobal;
  if (first) {
    if (auto* parent = static_cast<SceneObject*>(first->GetUp())) parent->GetGlobalMatrix(parentGlobal);
  }
  PlaceObjects(first, parentGlobal);
  TurnHeld(first, AimedTarget(first ? static_cast<SceneObject*>(first->GetUp()) : nullptr) >= 0);
  AimHolders(first);
  fileFrames_.clear();
  fileAims_.clear();
  objectRecords_.clear();
}

int32_t Studio3dsReader::RecordOf(const SceneObject* object) {
  if (!objectRecords_.empty()) {
    const auto found = objectRecords_.find(object);
    return found != objectRecords_.end() ? found->second : -1;
  }
  Studio3dsNodeRecord* r = FindNodeByObject(object);
  return r ? NodeIndex(r) : -1;
}

int32_t Studio3dsReader::AimedTarget(SceneObject* object) {
  if (!object || (object->GetType() != OBJECT_LIGHT && object->GetType() != OBJECT_CAMERA)) return -1;
  const int32_t index = RecordOf(object);
  if (index < 0) return -1;
  const Studio3dsNodeRecord* r = GetNode(index);
  if (r->target || r->partner < 0 || r->partner >= GetNodeCount() || !GetNode(r->partner)->object) return -1;
  return r->partner;
}

void Studio3dsReader::TurnHeld(SceneObject* first, bool held) {
  for (SceneObject* object = first; object && object != ReadEnd(); object = object->GetNext()) {
    if (held && RecordOf(object) >= 0) {
      // Its keys hold its place in the frame of the aimed holder above.
      Matrix local, framed;
      object->GetLocalMatrix(local);
      const Matrix turn = Studio3dsHolderFrame(Matrix());
      object->SetMl(MatrixMul(framed, turn, local));
      object->Update();
      TurnKeys(object, turn);
    }
    if (object->GetDown()) TurnHeld(object->GetDown(), AimedTarget(object) >= 0);
  }
}

void Studio3dsReader::TurnKeys(SceneObject* object, const Matrix& turn) {
  // The tracks place the object at every frame, the current one too: their
  // keys take the turn its placement took.
  if (Track* track = object->FindTrack(TRACK_POSITION)) {
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      for (Key* k = s->GetFirstKey(); k; k = k->GetNext()) {
        Vector& v = static_cast<PSRKey*>(k)->data.value;
        MatrixMulVector(v, turn, Vector(v));
      }
    }
  }
  if (Track* track = object->FindTrack(TRACK_DIRECTION)) {
    // Each key nearest the one before, the first nearest the object's own.
    Vector previous = object->GetRotation();
    for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
      for (Key* k = s->GetFirstKey(); k; k = k->GetNext()) {
        Vector& hpb = static_cast<PSRKey*>(k)->data.value;
        Matrix rotation, turned;
        HpbToMatrix(rotation, hpb.x, hpb.y, hpb.z);
        MatrixMul(turned, turn, rotation);
        // By arc tangents, as the placement's own angles were found.
        Vector angles;
        AxesToHpbPrecise(angles, &turned.v1, nullptr, turned.v3, kVertical);
        HpbNearest(hpb, previous, angles);
        previous = hpb;
      }
    }
  }
}

void Studio3dsReader::CollectAimed(SceneObject* first, std::vector<int32_t>* aimed) {
  for (SceneObject* object = first; object && object != ReadEnd(); object = object->GetNext()) {
    if (AimedTarget(object) >= 0) aimed->push_back(RecordOf(object));
    if (object->GetDown()) CollectAimed(object->GetDown(), aimed);
  }
}

Matrix Studio3dsReader::FileFrame(SceneObject* object, int32_t depth) {
  Matrix out;
  const int32_t index = RecordOf(object);
  if (index < 0 || depth > kMostFrameSteps || fileFrames_.empty()) return object->GetGlobalMatrix(out);
  FrameMemo& memo = fileFrames_[size_t(index)];
  if (memo.state == 2) return memo.frame;
  // Waiting on itself through targets: the place as it stands.
  if (memo.state == 1) return object->GetGlobalMatrix(out);
  memo.state = 1;
  const Matrix above = FileFrameAbove(object, depth);
  const Studio3dsNodeRecord r = *GetNode(index);
  Matrix own;
  if (r.target || object->GetType() == OBJECT_LIGHT || object->GetType() == OBJECT_CAMERA) {
    own = Studio3dsNodeMatrix(r.position, r.rotationAxis, r.rotationAngle, nullptr);
  } else if (object->GetType() == OBJECT_POLYGON && revision_ >= 5) {
    own = Studio3dsNodeMatrix(r.position, r.rotationAxis, r.rotationAngle, &r.scale);
  } else {
    object->GetLocalMatrix(own);
  }
  FrameMemo& done = fileFrames_[size_t(index)];
  MatrixMul(done.frame, above, own);
  done.state = 2;
  return done.frame;
}

Matrix Studio3dsReader::FileFrameAbove(SceneObject* object, int32_t depth) {
  Matrix above;
  if (auto* parent = static_cast<SceneObject*>(object->GetUp())) {
    const int32_t holder = AimedTarget(parent) >= 0 ? RecordOf(parent) : -1;
    above = holder >= 0 ? Studio3dsHolderFrame(FileAim(holder, depth + 1)) : FileFrame(parent, depth + 1);
  }
  return above;
}

Matrix Studio3dsReader::FileAim(int32_t index, int32_t depth) {
  SceneObject* object = GetNode(index)->object;
  const Studio3dsNodeRecord& r = *GetNode(index);
  SceneObject* target = GetNode(r.partner)->object;
  FrameMemo& memo = fileAims_[size_t(index)];
  if (memo.state == 2) return memo.frame;
  Matrix at, to;
  if (memo.state == 1 || depth > kMostFrameSteps) {
    return Studio3dsAimedMatrix(object->GetGlobalMatrix(at).offset, target->GetGlobalMatrix(to).offset, r.bank);
  }
  memo.state = 1;
  at = FileFrame(object, depth + 1);
  to = FileFrame(target, depth + 1);
  FrameMemo& done = fileAims_[size_t(index)];
  done.to = to.offset;
  done.frame = Studio3dsAimedMatrix(at.offset, to.offset, GetNode(index)->bank);
  done.state = 2;
  return done.frame;
}

void Studio3dsReader::AimHolders(SceneObject* first) {
  // A camera or light turns to its target as the file's own numbers place
  // both, the keys composed from the top: the writer aims it from the same
  // numbers, so straight up or down, where the level part of the aim is all
  // rounding, both find the same heading and the children's keys stand in
  // the frame they were written in.
  std::vector<int32_t> aimed;
  try {
    CollectAimed(first, &aimed);
    fileFrames_.assign(size_t(GetNodeCount()), FrameMemo());
    fileAims_.assign(size_t(GetNodeCount()), FrameMemo());
  } catch (const std::bad_alloc&) {
    aimed.clear();
    fileFrames_.clear();
    fileAims_.clear();
  }
  std::vector<Matrix> aims;
  try {
    aims.reserve(aimed.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (const int32_t index : aimed) aims.push_back(fileAims_.empty() ? Matrix() : FileAim(index, 0));
  // From the top down, as setting a holder's place moves all below it.
  for (size_t k = 0; k < aimed.size(); ++k) {
    SceneObject* object = GetNode(aimed[k])->object;
    if (fileAims_.empty()) {
      Matrix gt, gc;
      GetNode(GetNode(aimed[k])->partner)->object->GetGlobalMatrix(gt);
      object->GetGlobalMatrix(gc);
      aims[k] = Studio3dsAimedMatrix(gc.offset, gt.offset, GetNode(aimed[k])->bank);
    }
    StandAimed(object, aims[k]);
  }
}

void Studio3dsReader::StandAimed(SceneObject* object, const Matrix& aim) {
  object->SetMg(aim);
  AxesNearAim(object, aim);
  object->Update();
}

void Studio3dsReader::AxesNearAim(SceneObject* object, const Matrix& aim) {
  // Angles taken from the matrix by arc sines lose up to a few ten-thousandths
  // (a heading near a quarter turn): its children's keys stand in the aim's
  // frame, and their places and mesh matrices follow the axes it stands in.
  // The angles the aim's own axes give in double, where they stand nearer
  // the aim.
  Matrix above, inverse, local;
  if (auto* parent = static_cast<SceneObject*>(object->GetUp())) TopDownGlobal(parent, &above);
  MatrixMul(local, MatrixInvert(inverse, above), aim);
  const double lengths[3] = {Vector::Length(local.v1), Vector::Length(local.v2), Vector::Length(local.v3)};
  for (const double l : lengths) {
    if (std::fabs(l - 1.0) > 1e-5) return;  // a frame of its parent's lengths: no turn alone
  }
  auto unit = [](const Vector& v, double l) {
    DVector u;
    u.Set(v.x / l, v.y / l, v.z / l);
    return u;
  };
  const DVector u[3] = {unit(local.v1, lengths[0]), unit(local.v2, lengths[1]), unit(local.v3, lengths[2])};
  const Vector near = Studio3dsAnglesNear(u, object->GetRotation());
  auto miss = [&]() {
    Matrix global;
    TopDownGlobal(object, &global);
    double most = 0.0;
    const Vector* got[3] = {&global.v1, &global.v2, &global.v3};
    const Vector* want[3] = {&aim.v1, &aim.v2, &aim.v3};
    for (int32_t k = 0; k < 3; ++k) {
      most = std::max({most, std::fabs(double(got[k]->x) - want[k]->x), std::fabs(double(got[k]->y) - want[k]->y),
                       std::fabs(double(got[k]->z) - want[k]->z)});
    }
    return most;
  };
  const Vector was = object->GetRotation(), scale = object->GetScale();
  if (!IsUnturned(object->GetAxisResidual())) return;
  const double before = miss();
  if (!(before > 0.0)) return;
  // Lengths of 1 where the aim's are that to their rounding.
  object->SetScale(1.0f, 1.0f, 1.0f);
  object->SetRotation(near.x, near.y, near.z);
  object->Update();
  if (miss() < before) return;
  object->SetRotation(was.x, was.y, was.z);
  object->SetScale(scale.x, scale.y, scale.z);
  object->Update();
}

void Studio3dsReader::PlaceObjects(SceneObject* first, const Matrix& parentGlobal) {
  for (SceneObject* object = first; object && object != ReadEnd(); object = object->GetNext()) {
    const int32_t recordIndex = RecordOf(object);
    const int32_t type = object->GetType();
    if (recordIndex >= 0 && !GetNode(recordIndex)->target && type == OBJECT_POLYGON) {
      const Studio3dsNodeRecord r = *GetNode(recordIndex);
      Matrix m = r.meshMatrix;
      if (IsMirroredFrame(m) && std::min({r.scale.x, r.scale.y, r.scale.z}) >= 0.001f) {
        // A mirrored mesh matrix: the first axis is rebuilt from the other two.
        // A sheared one (a turned child of an unevenly scaled parent) is kept,
        // as the tracks of the chain above give that shear back.
        Vector cross;
        VectorCross(cross, m.v2, m.v3);
        const float length = Vector::Length(m.v1);
        m.v1 = Unit(cross);
        m.v1.Scale(length);
      }
      if (revision_ >= 5) {
        Matrix pivot, placed;
        MatrixTranslation(pivot, r.pivot);
        PlaceMesh(object, MatrixMul(placed, m, pivot), parentGlobal);
        object->SetMl(Studio3dsNodeMatrix(r.position, r.rotationAxis, r.rotationAngle, &r.scale));
        KeepScaleKey(object, r.scale);
      }
      object->Update();
    }
    const bool target = recordIndex >= 0 && GetNode(recordIndex)->target;
    if (recordIndex >= 0 && (target || type == OBJECT_LIGHT || type == OBJECT_CAMERA)) {
      const Studio3dsNodeRecord r = *GetNode(recordIndex);
      object->SetMl(Studio3dsNodeMatrix(r.position, r.rotationAxis, r.rotationAngle, nullptr));
      // The aim waits for AimHolders, when every frame above is in place.
      if (target && r.partner >= 0 && r.partner < GetNodeCount() && latestKeyTime_ > 0.0f) {
        SceneObject* owner = GetNode(r.partner)->object;
        if (owner) AddAlignTrack(owner, object);
      }
    }
    FitTextureToObject(object, nullptr);
    if (object->GetDown()) {
      Matrix local, global;
      MatrixMul(global, parentGlobal, object->GetLocalMatrix(local));
      PlaceObjects(object->GetDown(), global);
    }
  }
}

void Studio3dsReader::AddAlignTrack(SceneObject* owner, SceneObject* aim) {
  Track* track = AllocTrack(TRACK_ALIGN_TO_OBJECT);
  if (!track) return;
  Sequence* sequence = AllocSequence(track);
  Key* key = sequence ? AllocKey(track) : nullptr;
  if (!key) {
    if (sequence) sequence->Delete(1);
    track->Delete(1);
    return;
  }
  Time end;
  end.SetSeconds(latestKeyTime_);
  sequence->SetStart(Time());
  sequence->SetEnd(end);
  track->InsertSequence(sequence);
  key->SetTime(Time());
  CopyStringBounded(static_cast<AlignToObjectKey*>(key)->data.name, aim->GetName(), kStudio3dsNameLength);
  sequence->InsertKey(key);
  if (!AddImportedTrack(owner, track)) track->Delete(1);
}

}  // namespace vorlan
