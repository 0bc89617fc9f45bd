// The object chunks: one level of siblings at a time, each object a run of
// records up to a zero long, built first as a polygon object and turned into its
// kind when it ends.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "filters/legacy/legacy_document_reader.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "materials/material_preview_thread.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/sphere_object.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/light_data.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"
#include "scene/tags/kinematic_tag_data.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/time.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

// MakePictureMaterial compares the allocated material's type with this value before it casts to
// StandardMaterial.
enum : int32_t {
  MATERIAL_STANDARD = 5703,
};

// Bits of the byte that ends record 1, acted on in ReadLegacyObjects. 0x03, for example, means the
// object's children come next in the file and a sibling follows after them.
enum : int32_t {
  FLAG_SIBLING = 0x01,
  FLAG_CHILDREN = 0x02,
  FLAG_ACTIVE = 0x04,
  FLAG_CAMERA = 0x10,
};

constexpr int32_t kForegroundString = 6414;
constexpr int32_t kBackgroundString = 6415;
constexpr float kGenlockDelta = 0.01f;

// Keeps the first error: a later failure that follows from it cannot overwrite the code. The
// reading loops test the result and stop by themselves.
void Fail(LegacyReadState* state, FileResult code) {
  if (state->result == FILE_RESULT_OK) state->result = code;
}

// What the records of one object gathered before it is built.
struct PendingObject {
  SceneObject* object = nullptr;  // the temporary polygon object
  int32_t flags = 0;
  int32_t kind = 0;  // the record type of the last kind record
  Tag* lastTag = nullptr;
  // Null until a type 4 record is accepted, and null again after one is dropped; ReadKey skips its
  // record while it is null.
  Sequence* sequence = nullptr;  // the current sequence
  SplineData spline;
  LightData light;
  CameraInfo camera;
  EnviromentInfo environment;
  // Starts at the radius of a new SphereData, the same value MakeKindObject falls back on when the
  // radius read is not finite.
  float radius = SphereData().radius;

  // Deletes the temporary object on every early return. FinishObject clears the pointer when it
  // hands that same object on, or it would be deleted here while still in use.
  ~PendingObject() {
    if (object) object->Delete(1);
  }
};

// The count is in elements, not bytes. lastTag moves on only after success, so the next tag is
// made with the last good one as its predecessor.
Tag* AddTag(LegacyReadState* state, PendingObject* pending, int32_t type, int32_t count) {
  Tag* tag = pending->object->MakeTag(type, count, pending->lastTag);
  if (!tag) {
    Fail(state, FILE_RESULT_MEMORY);
    return nullptr;
  }
  pending->lastTag = tag;
  return tag;
}

// Reads a time: version 5 seconds rounded down to a frame, version 4 a fraction.
Time ReadTime(LegacyReadState* state, LegacyBytes* in, int32_t version) {
  Time time;
  // Any nonzero version takes the seconds path, zero the fraction. The two differ in length: one
  // 4-byte real against two, so the times of a sequence record take 8 bytes or 16.
  if (version) {
    float seconds = 0.0f;
    in->Real(&seconds);
    time.SetSeconds(seconds);
    time.Quantize(state->document->GetFps());
  } else {
    float numerator = 0.0f, denominator = 1.0f;
    in->Real(&numerator) && in->Real(&denominator);
    time.Set(numerator, denominator);
  }
  return time;
}

// Reads start, end and track type in that order, then opens the sequence that the following key
// records fill.
void ReadSequence(LegacyReadState* state, PendingObject* pending, LegacyBytes* in, int32_t version) {
  // Cleared before anything can fail, so that keys after a bad or dropped sequence do not land in
  // the one before it.
  pending->sequence = nullptr;
  const Time start = ReadTime(state, in, version);
  const Time end = ReadTime(state, in, version);
  int32_t old = -1;
  in->Long(&old);
  const int32_t type = MapLegacyTrackType(old);
  // A number that names no track is a fault of the file.
  if (!type) return Fail(state, FILE_RESULT_STRUCTURE);
  SceneObject* object = pending->object;
  // Sequences of one type share a track: the first makes it, later ones find it here.
  Track* track = object->FindTrack(type);
  if (!track) {
    track = AllocTrack(type);
    if (!track) return Fail(state, FILE_RESULT_MEMORY);
    object->InsertTrack(track, 0);
  }
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return Fail(state, FILE_RESULT_MEMORY);
  // The limits must be set before InsertSequence, which needs them to tell whether the sequence
  // overlaps another.
  sequence->SetStart(start);
  sequence->SetEnd(end);
  // An overlapping sequence is dropped, and with it the keys that follow.
  if (!track->InsertSequence(sequence) || !sequence->GetTrack()) {
    // The refused sequence is still ours to delete. The result stays OK, so the rest of the object
    // is read as usual.
    sequence->Delete(1);
    return;
  }
  pending->sequence = sequence;
}

void ReadKey(LegacyReadState* state, PendingObject* pending, LegacyBytes* in, int32_t version) {
  Sequence* sequence = pending->sequence;
  // Not an error. The record's bytes were already taken as a block, so leaving them unread does
  // not shift the next record.
  if (!sequence) return;
  const Time time = ReadTime(state, in, version);
  Track* track = sequence->GetTrack();
  Key* key = track ? AllocKey(track) : nullptr;
  if (!key) return Fail(state, FILE_RESULT_MEMORY);
  key->SetTime(time);
  if (!sequence->InsertKey(key)) {
    key->Delete(1);
    return Fail(state, FILE_RESULT_MEMORY);
  }
  // The sequence holds the key by now, so its data is filled in place and a failure here needs no
  // delete.
  ReadLegacyKeyData(state, in, key);
}

// The cast is unchecked: Element must be the type that this kind of tag stores. Null comes back
// when the tag could not be made, with the error already set.
template <class Element>
Element* AddElementTag(LegacyReadState* state, PendingObject* pending, int32_t type, int32_t count) {
  Tag* tag = AddTag(state, pending, type, count);
  return tag ? static_cast<Element*>(tag->GetData()) : nullptr;
}

// Widens 2-byte indices to the 32-bit ones of the tag. A triangle takes 6 bytes, so a record of 20
// gives 3 triangles and the last 2 bytes are ignored. The indices are not checked here, because
// the points may come in a later record; FinishObject does that.
void ReadIndexTag(LegacyReadState* state, PendingObject* pending, LegacyBytes* in, int32_t type, int32_t corners) {
  const int32_t count = in->size / (2 * corners);
  auto* indices = AddElementTag<int32_t>(state, pending, type, count);
  if (!indices) return;
  for (int32_t i = 0; i < count * corners; ++i) in->Word(indices + i);
}

void ReadDisplay(LegacyReadState* state, PendingObject* pending, LegacyBytes* in) {
  auto* display = AddElementTag<DisplayInfo>(state, pending, TAG_DISPLAY, 1);
  int32_t old = 0;
  if (!display || !in->Long(&old)) return;
  // Values without a case become wireframe. 2 gives a visible wireframe, while 4 gives wireframe
  // and also sets hide_editor below.
  switch (old) {
    case 0: display->display = DISPLAY_GOURAUD; break;
    case 1: display->display = DISPLAY_FLAT; break;
    case 3: display->display = DISPLAY_BOX; break;
    default: display->display = DISPLAY_WIREFRAME; break;
  }
  display->hide_editor = old == 4 ? 1 : 0;
}

// A tag of one element whose first real the record may give.
void ReadFirstRealTag(LegacyReadState* state, PendingObject* pending, LegacyBytes* in, int32_t type) {
  Tag* tag = AddTag(state, pending, type, 1);
  auto* value = tag ? static_cast<float*>(tag->GetData()) : nullptr;
  if (value) in->Real(value);
}

void ReadKinematic(LegacyReadState* state, PendingObject* pending, LegacyBytes* in) {
  auto* joint = AddElementTag<KinematicTagData>(state, pending, TAG_KINEMATIC, 1);
  if (!joint) return;
  // The reads stop at the first that fails, and the fields after it keep what the new tag held. A
  // full record is 3 longs and 7 reals, 40 bytes.
  in->Long(&joint->limit_h) && in->Long(&joint->limit_p) && in->Long(&joint->limit_b) &&
      in->Real(&joint->minimum.x) && in->Real(&joint->minimum.y) && in->Real(&joint->minimum.z) &&
      in->Real(&joint->maximum.x) && in->Real(&joint->maximum.y) && in->Real(&joint->maximum.z) &&
      in->Real(&joint->damping);
}

void ReadTangents(LegacyReadState* state, PendingObject* pending, LegacyBytes* in) {
  // Two vectors of three 4-byte reals, left before right. A record of 60 bytes gives 2 tangents
  // and leaves 12 bytes unused.
  const int32_t count = in->size / 24;
  auto* tangents = AddElementTag<Tangent>(state, pending, TAG_TANGENT, count);
  if (!tangents) return;
  for (int32_t i = 0; i < count; ++i) {
    Vector* pair[2] = {&tangents[i].left, &tangents[i].right};
    for (Vector* v : pair) in->Real(&v->x) && in->Real(&v->y) && in->Real(&v->z);
  }
}

// Cases that break are kind records and reach the last line, which stores the type; cases that
// return only add to the object and leave the kind alone. Records 1, 16 and 27 thus end as a
// sphere with a point tag, and of several kind records the last one decides.
void ReadRecord(LegacyReadState* state, PendingObject* pending, int32_t type, LegacyBytes* in, int32_t version) {
  SceneObject* object = pending->object;
  switch (type) {
    case 1: {
      float v[9] = {};
      const Vector& p = object->GetPosition();
      const Vector& s = object->GetScale();
      const Vector& r = object->GetRotation();
      const float current[9] = {p.x, p.y, p.z, s.x, s.y, s.z, r.x, r.y, r.z};
      // Seeds the nine values with the present placement, so any that Reals leaves untouched are
      // written back unchanged.
      std::copy(current, current + 9, v);
      in->Reals(v, 9);
      object->SetPosition(v[0], v[1], v[2]);
      object->SetScale(v[3], v[4], v[5]);
      object->SetRotation(v[6], v[7], v[8]);
      char name[kObjectNameLength];
      // The name is optional, but when present it lies before the flags byte and must be read
      // first.
      if (in->Left() > 0) {
        ReadLegacyString(state, in, name, kObjectNameLength, false);
        object->SetName(name);
      }
      in->Byte(&pending->flags);
      return;
    }
    case 4: return ReadSequence(state, pending, in, version);
    case 5: return ReadKey(state, pending, in, version);
    case 16: {
      // Three 4-byte reals a point: 50 bytes give 4 points, and the rest is ignored.
      const int32_t count = in->size / 12;
      auto* points = AddElementTag<Vector>(state, pending, TAG_POINT, count);
      for (int32_t i = 0; points && i < count; ++i) in->Real(&points[i].x) && in->Real(&points[i].y) && in->Real(&points[i].z);
      return;
    }
    case 17: return ReadIndexTag(state, pending, in, TAG_TRIANGLE, 3);
    case 18: return ReadIndexTag(state, pending, in, TAG_QUADRANGLE, 4);
    case 19: return ReadIndexTag(state, pending, in, TAG_EDGE, 2);
    case 20: {
      SplineData& spline = pending->spline;
      in->Long(&spline.type) && in->Long(&spline.closed) && in->Long(&spline.inter) && in->Long(&spline.number) &&
          in->Real(&spline.angle);
      break;
    }
    case 21:
      // Reset first, so that a second light record starts from the defaults and not from the
      // values of the first. Camera and environment do the same.
      pending->light = LightData();
      ReadLegacyLight(in, &pending->light);
      break;
    case 22:
      pending->camera = CameraInfo();
      ReadLegacyCamera(in, &pending->camera);
      break;
    case 23:
      if (auto* texture = AddElementTag<TextureTagData>(state, pending, TAG_TEXTURE, 1))
        ReadLegacyTexture(state, in, texture);
      return;
    case 24: return ReadFirstRealTag(state, pending, in, TAG_SMOOTHING);
    // These two kinds read no data; the record type alone selects floor or sky.
    case 25:
    case 26: break;
    case 27: in->Real(&pending->radius); break;
    case 28: return ReadDisplay(state, pending, in);
    case 29:
      pending->environment = EnviromentInfo();
      ReadLegacyEnvironment(state, in, &pending->environment, true);
      break;
    case 30: return ReadTangents(state, pending, in);
    case 31: return ReadKinematic(state, pending, in);
    case 32: return ReadFirstRealTag(state, pending, in, TAG_ANCHOR);
    // Unknown types are passed over without an error and do not change the kind.
    default: return;
  }
  pending->kind = type;
}

// Triangle, quadrangle and edge indices must name points of the object.
bool IndicesWithinPoints(SceneObject* object) {
  // Runs when all records are in, since their order is not fixed. Without points any index fails,
  // while an object without indices passes.
  const int32_t points = object->GetPointCount();
  struct Elements {
    const int32_t* indices;
    int64_t count;
  };
  const Elements lists[] = {
      {reinterpret_cast<const int32_t*>(object->GetTriangles()), int64_t(object->GetTriangleCount()) * 3},
      {reinterpret_cast<const int32_t*>(object->GetQuadrangles()), int64_t(object->GetQuadrangleCount()) * 4},
      {reinterpret_cast<const int32_t*>(object->GetEdges()), int64_t(object->GetEdgeCount()) * 2}};
  for (const Elements& list : lists) {
    for (int64_t i = 0; list.indices && i < list.count; ++i) {
      // With 8 points the valid indices are 0 to 7. The 64-bit counts matter because an element
      // count times 4 can exceed 32 bits.
      if (list.indices[i] < 0 || list.indices[i] >= points) return false;
    }
  }
  return true;
}

// Must cover each type that reaches the last line of ReadRecord; a new kind record needs an entry
// here too, or MakeKindObject asks for type 0.
int32_t KindObjectType(int32_t kind) {
  switch (kind) {
    case 20: return OBJECT_SPLINE;
    case 21: return OBJECT_LIGHT;
    case 22: return OBJECT_CAMERA;
    case 25: return OBJECT_FLOOR;
    case 26: return OBJECT_SKY;
    case 27: return OBJECT_SPHERE;
    case 29: return OBJECT_ENVIROMENT;
    default: return 0;
  }
}

// The object of the pending kind with the temporary object's tags, tracks, name
// and placement, and the record its kind record read.
SceneObject* MakeKindObject(LegacyReadState* state, PendingObject* pending) {
  // Leaves the temporary object with pending, whose destructor deletes it. The type test below
  // guards the casts of the data pointer.
  const int32_t type = KindObjectType(pending->kind);
  SceneObject* object = AllocObject(type);
  if (!object || object->GetType() != type || !pending->object->CopyTo(object, nullptr, 0)) {
    if (object) object->Delete(1);
    Fail(state, FILE_RESULT_MEMORY);
    return nullptr;
  }
  void* data = object->GetData();
  switch (pending->kind) {
    case 20:
      // Only the five fields that the record carries are copied; the rest of the new object's
      // spline data stays as it was made.
      if (SplineData* spline = GetSplineData(object)) {
        const SplineData& read = pending->spline;
        spline->type = read.type;
        spline->closed = read.closed;
        spline->inter = read.inter;
        spline->number = read.number;
        spline->angle = read.angle;
      }
      break;
    case 21: *static_cast<LightData*>(data) = pending->light; break;
    case 22: *static_cast<CameraInfo*>(data) = pending->camera; break;
    case 29: *static_cast<EnviromentInfo*>(data) = pending->environment; break;
    case 27: {
      // A radius of -5 becomes 0 and one too large becomes kMaxSphereRadius. NaN and infinity take
      // the default, as clamp would let NaN through.
      const float radius = pending->radius;
      static_cast<SphereData*>(data)->radius =
          std::isfinite(radius) ? std::clamp(radius, 0.0f, kMaxSphereRadius) : SphereData().radius;
      break;
    }
    default: break;
  }
  return object;
}

// Walks the whole chain; null when the object has no tags.
Tag* LastTag(SceneObject* object) {
  Tag* last = object->GetFirstTag();
  while (last && last->GetNext()) last = static_cast<Tag*>(last->GetNext());
  return last;
}

// The object that the records built, finished; null on an error.
SceneObject* FinishObject(LegacyReadState* state, PendingObject* pending) {
  // Must come before BuildEdges and the other steps that work on the mesh, which may then rely on
  // every index naming a point.
  if (!IndicesWithinPoints(pending->object)) {
    Fail(state, FILE_RESULT_STRUCTURE);
    return nullptr;
  }
  SceneObject* object = pending->object;
  // With a kind, the result is a new object and the temporary one stays behind to be deleted.
  // Without, the temporary object is itself the result and changes hands.
  if (pending->kind) {
    object = MakeKindObject(state, pending);
    if (!object) return nullptr;
  } else {
    pending->object = nullptr;
  }
  // Deletes the object on the error returns below; release at the end gives it to the caller.
  std::unique_ptr<SceneObject, void (*)(SceneObject*)> owned(object, [](SceneObject* o) { o->Delete(1); });
  if (object->GetType() == OBJECT_POLYGON) {
    // A polygon object always leaves here with all four tags, empty where the file had none.
    // LastTag is looked up anew each time because the previous round may have added a tag.
    for (int32_t type : {TAG_POINT, TAG_EDGE, TAG_TRIANGLE, TAG_QUADRANGLE}) {
      if (!object->GetTag(type) && !object->MakeTag(type, 0, LastTag(object))) {
        Fail(state, FILE_RESULT_MEMORY);
        return nullptr;
      }
    }
    // A mesh stored without edges gets them, as the modelling commands work
    // along edges.
    if (object->GetEdgeCount() == 0 && object->GetTriangleCount() + object->GetQuadrangleCount() > 0 &&
        !BuildEdges(object)) {
      Fail(state, FILE_RESULT_MEMORY);
      return nullptr;
    }
  }
  // A sphere's first point is its offset: position (10, 0, 0) with point (0, 5, 0) gives (10, 5,
  // 0). The point tag then goes, so the offset is not kept twice.
  if (object->GetType() == OBJECT_SPHERE && object->GetPoints() && object->GetPointCount() > 0) {
    const Vector& at = object->GetPosition();
    const Vector& first = object->GetPoints()[0];
    object->SetPosition(at.x + first.x, at.y + first.y, at.z + first.z);
    object->KillTag(TAG_POINT, 0);
  }
  object->Update();
  const SplineData* spline = GetSplineData(object);
  if (spline && spline->type != SPL_HERMITE && !InitSplineInterpolation(object)) {
    Fail(state, FILE_RESULT_MEMORY);
    return nullptr;
  }
  return owned.release();
}

// Reads the records of one object up to its zero long and builds it; null on an
// error. The flags byte of record 1 goes to *flags.
SceneObject* ReadObject(LegacyReadState* state, int32_t version, int32_t* flags) {
  // Freed when this function returns, so ReadLegacyObjects does not hold one for each level while
  // it reads children.
  auto pending = std::unique_ptr<PendingObject>(new (std::nothrow) PendingObject());
  if (!pending || !(pending->object = AllocObject(OBJECT_POLYGON))) {
    Fail(state, FILE_RESULT_MEMORY);
    return nullptr;
  }
  while (state->result == FILE_RESULT_OK) {
    LegacyBytes in;
    int32_t header = 0;
    if (!ReadLegacyBlock(state, 4, &in) || !in.Long(&header)) return nullptr;
    if (header == 0) break;
    // The top byte is the type, the low 24 bits the size: 0x10000018 is a type 16 record of 24
    // bytes, or 2 points. The unsigned cast keeps types from 128 up from turning negative.
    const int32_t type = int32_t(uint32_t(header) >> 24);
    if (!ReadLegacyBlock(state, header & 0xFFFFFF, &in)) return nullptr;
    ReadRecord(state, pending.get(), type, &in, version);
  }
  // The loop also ends when a record set an error, and then nothing may be built.
  if (state->result != FILE_RESULT_OK) return nullptr;
  ReportLegacyProgress(state->progress, FileTell(state->file), state->fileSize);
  *flags = pending->flags;
  return FinishObject(state, pending.get());
}

// Returns null without setting an error; AddLegacyPicture reports it. The caller owns the
// material.
StandardMaterial* MakePictureMaterial(const char* name, float strength, bool foreground) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material || material->GetType() != MATERIAL_STANDARD) {
    if (material) material->Delete(1);
    return nullptr;
  }
  auto* standard = static_cast<StandardMaterial*>(material);
  standard->fileIndex = -1;
  standard->used[CHANNEL_COLOR] = 1;
  StrCopyBounded(standard->color.tex, name, kTextureNameLength);
  standard->color.tex_s = strength;
  standard->color.col_s = 0.0f;
  // A foreground also gets the picture in its genlock channel, with black as the colour and the
  // same delta in each component.
  if (foreground) {
    standard->used[CHANNEL_GENLOCK] = 1;
    StrCopyBounded(standard->genlock.tex, name, kTextureNameLength);
    standard->genlock.col = Vector(0.0f, 0.0f, 0.0f);
    standard->genlock.delta = Vector(kGenlockDelta, kGenlockDelta, kGenlockDelta);
  }
  standard->SetName(GetResString(foreground ? kForegroundString : kBackgroundString));
  return standard;
}

}  // namespace

// Material, object and texture tag are all made before the document is touched, so a failure
// deletes both and leaves the document as it was.
void AddLegacyPicture(LegacyReadState* state, const char* name, float strength, bool foreground) {
  StandardMaterial* material = MakePictureMaterial(name, strength, foreground);
  SceneObject* object = material ? AllocObject(foreground ? OBJECT_FOREGROUND : OBJECT_BACKGROUND) : nullptr;
  TextureTagData* texture = object ? object->AddTextureTag() : nullptr;
  if (!texture) {
    if (object) object->Delete(1);
    if (material) material->Delete(1);
    return Fail(state, FILE_RESULT_MEMORY);
  }
  texture->material = material;
  texture->projection = PROJECTION_FRONTAL;
  texture->tile = 0;
  object->SetName(material->GetName());
  Document* document = state->document;
  RenderMaterialPreview(1, document, material);
  // From here the document holds the material and then the object, so nothing after this may
  // delete them.
  document->InsertMaterial(material, nullptr, 1);
  document->InsertObject(object, nullptr, nullptr, 1);
}

// Calls itself for children, with the object just read as parent. The depth limit bounds the
// recursion for deeply nested files, and is tested before the count goes up so that the early
// return leaves it balanced.
void ReadLegacyObjects(LegacyReadState* state, SceneObject* parent, int32_t version) {
  if (state->depth >= kMaxLegacyDepth) return Fail(state, FILE_RESULT_STRUCTURE);
  ++state->depth;
  Document* document = state->document;
  SceneObject* previous = nullptr;
  int32_t flags = 0;
  do {
    flags = 0;
    SceneObject* object = ReadObject(state, version, &flags);
    // Breaks instead of returning, so that the depth is still counted down.
    if (!object) break;
    // The first object goes under the parent, each later one after its predecessor, which keeps
    // the file's order.
    if (previous) document->InsertObject(object, nullptr, previous, 0);
    else document->InsertObject(object, parent, nullptr, 0);
    // Children stand in the file between an object and its next sibling, so they must be read
    // before the loop goes on. The object is already in the document and can take them.
    if (flags & FLAG_CHILDREN) ReadLegacyObjects(state, object, version);
    // If several objects carry the flag, the last one handled stays active.
    if (flags & FLAG_ACTIVE) document->SetActiveObject(object);
    if (flags & FLAG_CAMERA) document->SetActiveCamera(object);
    previous = object;
  } while ((flags & FLAG_SIBLING) && state->result == FILE_RESULT_OK);
  --state->depth;
}

}  // namespace vorlan
