// The particle modifiers' common layer: records, stored forms, gizmos, hit
// test, transform, editing and the create commands.
#include "objects/particles/particle_modifiers.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "objects/object_type_kit.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_info.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// Holds what the modifiers share outside the simulation step: default records, creation, editing,
// drawing, picking and storage. A create command runs the dialog on the type's default record,
// copies the accepted data into a new object and inserts it. Edit uses a temporary record instead,
// so the object changes only on OK. Box types keep value and size in four words whose order
// depends on the type; this table, the constructors and the dialog must agree on it. The deflector
// uses its own structure. FillModifierDefaults has to run first for the default records to hold
// the table's values.
struct ModifierKind {
  int32_t type;
  int32_t nameString;
  bool valueFirst;
  float defaultValue;
  int32_t iconX, iconY;
};

// In the order of the Particle System menu.
constexpr ModifierKind kKinds[] = {
    {OBJECT_ATTRACTOR, 6402, true, 10.0f, 23, 23},   {OBJECT_GRAVITY, 6358, false, 10.0f, 529, 0},
    {OBJECT_DEFLECTOR, 6357, false, 0.0f, 506, 0},   {OBJECT_FRICTION, 6368, false, 10.0f, 598, 0},
    {OBJECT_ROTATION, 6359, false, 20.0f, 552, 0},   {OBJECT_TURBULENCE, 6369, true, 5.0f, 621, 0},
    {OBJECT_DESTRUCTOR, 6479, false, 0.0f, 322, 23}, {OBJECT_WIND, 6360, true, 5.0f, 575, 0},
};
// A full edge length: a new box reaches 100 to each side of its origin.
constexpr float kDefaultSize = 200.0f;

// Runs parallel to kKinds, entry by entry. The create dialogs edit these records directly, so an
// accepted value is offered again the next time.
ModifierDefaults defaultsOf[std::size(kKinds)];

const ModifierKind* KindOf(int32_t type) {
  for (const ModifierKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

void InitData(int32_t type, ModifierData* data) {
  const ModifierKind* kind = KindOf(type);
  if (!kind) return;
  // Wind becomes 5, 200, 200, 200 and gravity 200, 200, 200, 10.
  const int32_t value = kind->valueFirst ? 0 : 3, size = kind->valueFirst ? 1 : 0;
  data->words[value] = kind->defaultValue;
  for (int32_t i = 0; i < 3; ++i) data->words[size + i] = kDefaultSize;
}

// Takes half extents, not full sizes, and maps the corners through m before drawing.
void DrawCuboid(ViewDraw* view, const Matrix& m, const Vector& half) {
  Vector corners[8];
  for (int32_t i = 0; i < 8; ++i) {
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is thus +x,
    // -y, +z.
    corners[i] = MapPoint(m, Vector(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
  }
  for (int32_t i = 0; i < 8; ++i) {
    for (int32_t bit = 1; bit < 8; bit <<= 1) {
      // An edge joins two corners that differ in one bit. Drawing only from the corner where the
      // bit is clear gives each of the 12 edges once.
      if (!(i & bit)) view->DrawLine(corners[i], corners[i | bit]);
    }
  }
}

// Returns 1 only when the new object is in the document. The object is allocated after the dialog
// has been accepted, so a cancel leaves nothing to free.
int32_t CreateModifier(int32_t type, Document* document, DialogWindow* parent) {
  ModifierDefaults* defaults = GetModifierDefaults(type);
  const ModifierKind* kind = KindOf(type);
  if (!document || !defaults || !kind) return 0;
  // The name is reset to the type's own before each dialog, while value and size keep what was
  // last accepted.
  StrCopyBounded(defaults->name, GetResString(kind->nameString), kObjectNameLength);
  if (!RunModifierDialog(type, document, parent, defaults)) return 0;
  SceneObject* object = AllocObject(type);
  if (!object) return 0;
  // Copies the raw record, so GetData must point at storage laid out like it. This covers the
  // deflector too, whose info has to lie within the same bytes.
  std::memcpy(object->GetData(), &defaults->data, sizeof defaults->data);
  object->SetName(defaults->name);
  object->Update();
  if (!InsertCreatedObject(document, object, 0)) return 0;
  return 1;
}

}  // namespace

// ParticleModifier

void ParticleModifier::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
  info->particleModifier = 1;
}

void ParticleModifier::GetTypeName(char* buffer) {
  const ModifierKind* kind = KindOf(type_);
  // An unknown type falls back to string id 0.
  LoadResString(kind ? kind->nameString : 0, buffer);
}

void ParticleModifier::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  if (const ModifierKind* kind = KindOf(type_)) DrawIconCell(window, x, y, kind->iconX, kind->iconY);
}

// Gathers once per call what the particle loops need: the global matrix, its inverse for taking
// positions into the box, and the visibility at the document's time. Without a document it returns
// 0 and leaves the frame unset, so callers must stop there.
int32_t ParticleModifier::BeginCall(CallFrame* frame) {
  Document* document = GetDocument();
  if (!document) return 0;
  GetGlobalMatrix(frame->g);
  MatrixInvert(frame->inverse, frame->g);
  frame->visibility = GetVisibility(document->GetTime());
  return 1;
}

// Returns 1 when the user accepted. Everything typed lands in a local record first, which is what
// makes a cancel harmless.
int32_t ParticleModifier::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  const ModifierKind* kind = KindOf(type_);
  if (!document || !kind) return 0;
  ModifierDefaults record;
  InitModifierDefaults(type_, &record);
  StrCopyBounded(record.name, GetResString(kind->nameString), kObjectNameLength);
  StrCopyBounded(record.name, GetName(), kObjectNameLength);
  // Overwrites the default value and size with the object's current ones, so the dialog opens on
  // the present state.
  std::memcpy(&record.data, Record(), sizeof record.data);
  if (!RunModifierDialog(type_, document, window, &record)) return 0;
  std::memcpy(Record(), &record.data, sizeof record.data);
  SetName(record.name);
  return 1;
}

// BoxModifier

BoxModifier::BoxModifier(int32_t type, bool valueFirst) : ParticleModifier(type), valueFirst_(valueFirst) {
  // Fills the words by the table's order, while GetSize reads them by valueFirst_. If the two
  // disagreed for wind, its words 5, 200, 200, 200 would read as a box of 5 by 200 by 200.
  InitData(type, &data);
}

Vector BoxModifier::GetSize() const {
  const float* s = &data.words[valueFirst_ ? 1 : 0];
  return Vector(s[0], s[1], s[2]);
}

// Writes just the three size words; the value beside them stays as it is.
void BoxModifier::SetSize(const Vector& size) {
  float* s = &data.words[valueFirst_ ? 1 : 0];
  s[0] = size.x;
  s[1] = size.y;
  s[2] = size.z;
}

// Gives half extents, not the full size. The returned reference is out itself, so the call can
// stand inside an expression.
Vector& BoxModifier::GetBoxSize(Vector& out) {
  const Vector size = GetSize();
  out = Vector(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
  return out;
}

void BoxModifier::CopyData(SceneObject* destination, RemapTable*) {
  // Equal types guarantee both the cast and the same word order, so the words can be copied as
  // they are. Another type is left untouched.
  if (destination && destination->GetType() == GetType()) static_cast<BoxModifier*>(destination)->data = data;
}

// The stored form is value first, then size, for each box type, whatever the order in memory.
// ReadData relies on this.
void BoxModifier::WriteData(DataStream* stream, RemapTable*) {
  const Vector size = GetSize();
  stream->WriteReal(GetValue());
  stream->WriteVector(size.x, size.y, size.z);
}

int32_t BoxModifier::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level reads nothing and still counts as success, so the defaults from the
  // constructor stay.
  if (level < 0) return 1;
  float value = 0.0f;
  Vector size;
  stream->ReadReal(&value);
  stream->ReadVector(&size);
  // The setters put the numbers back into the type's own word order.
  SetValue(value);
  SetSize(size);
  return 1;
}

int32_t BoxModifier::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                          Material* material, DeformerList*) {
  // The colour comes from the object passed in, or from the modifier itself when there is none.
  view->SetColor(view->GetObjectColor(object ? object : this, material));
  Vector half;
  DrawCuboid(view, m, GetBoxSize(half));
  return 1;
}

int32_t BoxModifier::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  return HitsProjectedBox(this, x, y, m, view);
}

// Turns the scale in m into a new size: an axis of length 2 makes 200 into 400, and a pure
// rotation changes nothing. Measured from a source of the same type, repeated calls do not build
// up; without one they start from the current size.
int32_t BoxModifier::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t) {
  const Vector from =
      source && source->GetType() == GetType() ? static_cast<BoxModifier*>(source)->GetSize() : GetSize();
  SetSize(Vector(Vector::Length(m.v1) * from.x, Vector::Length(m.v2) * from.y, Vector::Length(m.v3) * from.z));
  return 1;
}

// Tests in the object's own space, so turn and scale are covered by the inverse. Points on a face
// count as inside, and a coordinate that is not a number fails the comparison.
bool BoxModifier::Inside(const Matrix& inverse, const Vector& p) const {
  Vector q;
  MatrixMulVector(q, inverse, p);
  const Vector size = GetSize();
  return std::fabs(q.x) <= size.x * 0.5f && std::fabs(q.y) <= size.y * 0.5f && std::fabs(q.z) <= size.z * 0.5f;
}

// The accumulator arrives as a Vector pointer but holds one ParticleAccumulator per particle. It
// must be cast before indexing, or i would step by the wrong size. The count tells how many forces
// went into the sum.
void BoxModifier::Propose(Vector* accumulator, int32_t i, const Vector& w) {
  auto* records = reinterpret_cast<ParticleAccumulator*>(accumulator);
  records[i].sum.Add(w);
  records[i].count += 1;
}

// The flags given here must match the valueFirst column of kKinds.
AttractorObject::AttractorObject() : BoxModifier(OBJECT_ATTRACTOR, true) {}
GravityObject::GravityObject() : BoxModifier(OBJECT_GRAVITY, false) {}
FrictionObject::FrictionObject() : BoxModifier(OBJECT_FRICTION, false) {}
RotationObject::RotationObject() : BoxModifier(OBJECT_ROTATION, false) {}
TurbulenceObject::TurbulenceObject() : BoxModifier(OBJECT_TURBULENCE, true) {}
DestructorObject::DestructorObject() : BoxModifier(OBJECT_DESTRUCTOR, false) {}
WindObject::WindObject() : BoxModifier(OBJECT_WIND, true) {}

int32_t GravityObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                            Material* material, DeformerList* deformers) {
  BoxModifier::Draw(view, object, display, m, material, deformers);
  // The pull is along world -y whatever the object's turn.
  const Vector top = m.offset;
  // The arrow is 50 long whatever the value or the object's scale, since only the offset of m is
  // used.
  const Vector bottom(top.x, top.y - 50.0f, top.z);
  view->DrawLine(top, bottom);
  view->DrawLine(bottom, Vector(bottom.x + 5.0f, bottom.y + 5.0f, bottom.z));
  view->DrawLine(bottom, Vector(bottom.x - 5.0f, bottom.y + 5.0f, bottom.z));
  return 1;
}

int32_t DestructorObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                               Material* material, DeformerList* deformers) {
  BoxModifier::Draw(view, object, display, m, material, deformers);
  Vector half;
  GetBoxSize(half);
  for (int32_t i = 0; i < 4; ++i) {
    // The four corners of the -z face; negating x and y and going to +z gives the opposite corner,
    // so the lines are the box's space diagonals.
    const Vector corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, -half.z);
    view->DrawLine(MapPoint(m, corner), MapPoint(m, Vector(-corner.x, -corner.y, half.z)));
  }
  return 1;
}

int32_t WindObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                         Material* material, DeformerList*) {
  // Nothing to draw without a document, but the view goes on with the next object.
  Document* document = GetDocument();
  if (!document) return 1;
  view->SetColor(view->GetObjectColor(object ? object : this, material));
  Vector half;
  GetBoxSize(half);
  // In this matrix the box runs from -1 to 1 on each axis, so shaft and fan are given as fractions
  // of the half size. In a box of 200 a z of 0.5 lies 50 from the centre.
  Matrix unit = m;
  unit.v1.Scale(half.x);
  unit.v2.Scale(half.y);
  unit.v3.Scale(half.z);
  DrawCuboid(view, unit, Vector(1.0f, 1.0f, 1.0f));
  view->DrawLine(MapPoint(unit, Vector(0.0f, 0.0f, -0.5f)), MapPoint(unit, Vector(0.0f, 0.0f, 0.5f)));
  // A size of length 0 has no usable head: the shaft stands alone.
  const float length = Vector::Length(GetSize());
  if (length > 0.0f && std::isfinite(length)) {
    // The head shrinks in proportion as the box grows. A 200 cube has a size vector of length 346,
    // so s is about 0.072, which is some 7 units on each axis.
    const float s = 25.0f / length;
    const Vector tip = MapPoint(unit, Vector(0.0f, 0.0f, 0.5f));
    view->DrawLine(tip, MapPoint(unit, Vector(0.0f, s, 0.5f - s)));
    view->DrawLine(tip, MapPoint(unit, Vector(0.0f, -s, 0.5f - s)));
  }
  const Time now = document->GetTime();
  // The speed is in radians per unit of document time: value 5 at full visibility gives 2.5.
  DrawFan(view, 0.5f * GetValue() * GetVisibility(now), now, unit);
  return 1;
}

// Draws eight blades and moves the fan on by the time since its last drawing. The angle is
// accumulated, not computed from the time alone, so a changed speed does not make the fan jump.
void WindObject::DrawFan(ViewDraw* view, float turnSpeed, const Time& now, const Matrix& unit) {
  float angle = 0.0f;
  {
    std::lock_guard<std::mutex> lock(fanLock_);
    // At speed 2.5 a step of 0.04 adds 0.1. Drawing twice at the same time adds nothing, and going
    // back in time turns the fan back.
    fanAngle_ += (now.Get() - fanTime_.Get()) * turnSpeed;
    fanTime_ = now;
    // Copied out so that the drawing below runs without holding the lock.
    angle = -fanAngle_;
  }
  // Eight of these steps make a full turn.
  constexpr float kBladeStep = 0.78539816f;
  constexpr float kBladeSweep = 0.31415927f;
  const Vector centre = MapPoint(unit, Vector(0.0f, 0.0f, -0.5f));
  for (int32_t k = 0; k < 8; ++k) {
    const float a = angle + float(k) * kBladeStep;
    const Vector rim = MapPoint(unit, Vector(std::cos(a), std::sin(a), -0.5f));
    // The third point trails the rim by the sweep angle and lies further back, at -0.65 instead of
    // -0.5, which tilts the blade.
    const Vector inner =
        MapPoint(unit, Vector(0.9f * std::cos(a - kBladeSweep), 0.9f * std::sin(a - kBladeSweep), -0.65f));
    view->DrawLine(centre, rim);
    view->DrawLine(rim, inner);
    view->DrawLine(inner, centre);
  }
}

float WindObject::GetFanAngle() {
  // DrawFan changes the angle under the same lock, so a reader on another thread gets a whole
  // value.
  std::lock_guard<std::mutex> lock(fanLock_);
  return fanAngle_;
}

// DeflectorObject

DeflectorObject::DeflectorObject() : ParticleModifier(OBJECT_DEFLECTOR) {}

Vector& DeflectorObject::GetBoxSize(Vector& out) {
  // The deflector is flat: its z extent is 0, matching the local plane z = 0 that its particle
  // test uses.
  out = Vector(info.size_x * 0.5f, info.size_y * 0.5f, 0.0f);
  return out;
}

void DeflectorObject::CopyData(SceneObject* destination, RemapTable*) {
  if (destination && destination->GetType() == OBJECT_DEFLECTOR) static_cast<DeflectorObject*>(destination)->info = info;
}

// ReadData takes the fields back in this same order, so the two must change together.
void DeflectorObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteReal(info.size_x);
  stream->WriteReal(info.size_y);
  stream->WriteReal(info.elasticity);
  stream->WriteBool(info.splitbeam);
}

int32_t DeflectorObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  stream->ReadReal(&info.size_x);
  stream->ReadReal(&info.size_y);
  stream->ReadReal(&info.elasticity);
  stream->ReadBool(&info.splitbeam);
  // Any stored value other than 0 becomes 1, the form the dialog writes as well.
  info.splitbeam = info.splitbeam ? 1 : 0;
  return 1;
}

int32_t DeflectorObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                              Material* material, DeformerList*) {
  view->SetColor(view->GetObjectColor(object ? object : this, material));
  const float hx = info.size_x * 0.5f, hy = info.size_y * 0.5f;
  const Vector corners[4] = {MapPoint(m, Vector(-hx, -hy, 0.0f)), MapPoint(m, Vector(hx, -hy, 0.0f)),
                             MapPoint(m, Vector(hx, hy, 0.0f)), MapPoint(m, Vector(-hx, hy, 0.0f))};
  // The modulo joins the last corner to the first and closes the outline.
  for (int32_t i = 0; i < 4; ++i) view->DrawLine(corners[i], corners[(i + 1) % 4]);
  return 1;
}

int32_t DeflectorObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  return HitsProjectedBox(this, x, y, m, view);
}

int32_t DeflectorObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t) {
  const DeflectorInfo& from =
      source && source->GetType() == OBJECT_DEFLECTOR ? static_cast<DeflectorObject*>(source)->info : info;
  // The reference may point at this object's own info, so both sizes are read before either is
  // written.
  const float sx = from.size_x, sy = from.size_y;
  info.size_x = Vector::Length(m.v1) * sx;
  info.size_y = Vector::Length(m.v2) * sy;
  return 1;
}

// Defaults and commands

int32_t InitModifierDefaults(int32_t type, ModifierDefaults* record) {
  // An unknown type leaves the record untouched.
  if (!KindOf(type)) return 0;
  *record = ModifierDefaults();
  // The deflector starts from the defaults of DeflectorInfo, so its default value in kKinds is not
  // used here.
  if (type == OBJECT_DEFLECTOR) {
    record->deflector = DeflectorInfo();
  } else {
    InitData(type, &record->data);
  }
  return 1;
}

// These reset value and size for one type each; the word order follows from the type.
void InitAttractorData(ModifierData* data) { InitData(OBJECT_ATTRACTOR, data); }
void InitGravityData(ModifierData* data) { InitData(OBJECT_GRAVITY, data); }
void InitFrictionData(ModifierData* data) { InitData(OBJECT_FRICTION, data); }
void InitRotationData(ModifierData* data) { InitData(OBJECT_ROTATION, data); }
void InitTurbulenceData(ModifierData* data) { InitData(OBJECT_TURBULENCE, data); }
void InitDestructorData(ModifierData* data) { InitData(OBJECT_DESTRUCTOR, data); }

// Puts the shared records back to their initial state, names included, and so discards what
// earlier dialogs left in them.
void FillModifierDefaults() {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    InitModifierDefaults(kKinds[i].type, &defaultsOf[i]);
    StrCopyBounded(defaultsOf[i].name, GetResString(kKinds[i].nameString), kObjectNameLength);
  }
}

// Hands out the shared record itself, not a copy: changes through the pointer last, and the caller
// must not free it. An unknown type gives null.
ModifierDefaults* GetModifierDefaults(int32_t type) {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    if (kKinds[i].type == type) return &defaultsOf[i];
  }
  return nullptr;
}

// The commands return 1 when an object was created and inserted, and 0 on a cancel, a null
// document or a failure.
int32_t CmdAttractor(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_ATTRACTOR, document, parent); }
int32_t CmdGravity(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_GRAVITY, document, parent); }
int32_t CmdDeflector(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_DEFLECTOR, document, parent); }
int32_t CmdFriction(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_FRICTION, document, parent); }
int32_t CmdRotation(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_ROTATION, document, parent); }
int32_t CmdTurbulence(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_TURBULENCE, document, parent); }
int32_t CmdDestructor(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_DESTRUCTOR, document, parent); }
int32_t CmdWind(Document* document, DialogWindow* parent) { return CreateModifier(OBJECT_WIND, document, parent); }

}  // namespace vorlan
