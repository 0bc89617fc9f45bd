/*
 * Ties an emitter's parameter record to its particle store, its drawing, its file record and its
 * editing. ResetParticles is the centre: it clamps the record, replaces the tag and performs the
 * start-up step at time 0, and the setter, the dialog, the menu command and the render reset all
 * go through it. ReadData and ApplyTransform change the record without resetting. After an edit
 * ReplayEmitter steps the document from frame 0, because the particles at a given time result from
 * the steps before it.
 */
#include "objects/particles/emitter_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/object_type_kit.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/hook.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/builtin_types.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/data_stream.h"
#include "scene/view_draw.h"

namespace vorlan {

// Shared by all runs of the menu command. The parameters accepted in one run are the starting
// values of the next, while CmdEmitter sets the name anew each time.
EmitterDefaults emitterDefaults;

namespace {

constexpr int32_t kEmitterName = 6355;

// The corners go round the rectangle, so joining each to the next, and the last to the first,
// draws its outline. A size of 100 puts them at 50 on either side of the origin before m is
// applied.
void RectangleCorners(const EmitterInfo& info, const Matrix& m, Vector corners[4]) {
  const float hx = info.size_x * 0.5f, hy = info.size_y * 0.5f;
  corners[0] = MapPoint(m, Vector(-hx, -hy, 0.0f));
  corners[1] = MapPoint(m, Vector(hx, -hy, 0.0f));
  corners[2] = MapPoint(m, Vector(hx, hy, 0.0f));
  corners[3] = MapPoint(m, Vector(-hx, hy, 0.0f));
}

}  // namespace

EmitterObject::EmitterObject() {
  // The same argument for all four and for each new emitter, so equal emitters stepped equally
  // give equal particles.
  r1.Init(100);
  r2.Init(100);
  r3.Init(100);
  r4.Init(100);
}

Vector& EmitterObject::GetBoxSize(Vector& out) {
  out = Vector(info.size_x * 0.5f, info.size_y * 0.5f, 0.0f);
  return out;
}

void EmitterObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t EmitterObject::GetType() {
  return OBJECT_EMITTER;
}

void EmitterObject::GetTypeName(char* buffer) {
  LoadResString(kEmitterName, buffer);
}

void EmitterObject::CopyData(SceneObject* destination, RemapTable*) {
  // The type test has to come before the cast, as any object may be passed in.
  if (!destination || destination->GetType() != OBJECT_EMITTER) return;
  auto* copy = static_cast<EmitterObject*>(destination);
  copy->info = info;
  copy->lastTime = lastTime;
  copy->lastPosition = lastPosition;
  copy->r1 = r1;
  copy->r2 = r2;
  copy->r3 = r3;
  copy->r4 = r4;
}

void* EmitterObject::GetData() {
  // This is the live record, not a copy: values written through it are not clamped until a reset
  // or a read does so.
  return &info;
}

void EmitterObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteLong(info.editor_count);
  stream->WriteLong(info.render_count);
  // Holds the place of the value that ReadData reads into reserved. Leaving it out would shift
  // every later field by four bytes.
  stream->WriteReal(0.0f);
  stream->WriteReal(info.speed);
  stream->WriteReal(info.speed_var);
  stream->WriteTime(info.lifetime.GetNumerator(), info.lifetime.GetDenominator());
  stream->WriteReal(info.lifetime_var);
  stream->WriteReal(info.size);
  stream->WriteReal(info.size_var);
  stream->WriteReal(info.rotation);
  stream->WriteReal(info.rotation_var);
  stream->WriteBool(info.tangential);
  stream->WriteLong(info.type);
  stream->WriteReal(info.size_x);
  stream->WriteReal(info.size_y);
  stream->WriteReal(info.a1);
  stream->WriteReal(info.a2);
}

int32_t EmitterObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level succeeds without consuming anything or changing the record.
  if (level < 0) return 1;
  float reserved = 0.0f;
  stream->ReadLong(&info.editor_count);
  stream->ReadLong(&info.render_count);
  stream->ReadReal(&reserved);
  stream->ReadReal(&info.speed);
  stream->ReadReal(&info.speed_var);
  stream->ReadTime(&info.lifetime);
  stream->ReadReal(&info.lifetime_var);
  stream->ReadReal(&info.size);
  stream->ReadReal(&info.size_var);
  stream->ReadReal(&info.rotation);
  stream->ReadReal(&info.rotation_var);
  stream->ReadBool(&info.tangential);
  stream->ReadLong(&info.type);
  stream->ReadReal(&info.size_x);
  stream->ReadReal(&info.size_y);
  stream->ReadReal(&info.a1);
  stream->ReadReal(&info.a2);
  // Clamped only once the whole record is in. No particles are made here; that waits for a reset.
  info.Clamp();
  return 1;
}

void EmitterObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 483, 0);
}

ParticleTag* EmitterObject::GetParticleTag() const {
  return static_cast<ParticleTag*>(GetTag(TAG_PARTICLE, 0));
}

int32_t EmitterObject::ResetParticles() {
  if (!GetDocument()) return 0;
  // The old store goes first, so a reset refused further down leaves the emitter without particles
  // and not with ones that belong to other parameters.
  KillTag(TAG_PARTICLE, 0);
  info.Clamp();
  // Fractions are dropped: 0.5 s at 3 births a second is 1.5 and makes a store of one. A capacity
  // of 0 is accepted and gives an empty store.
  const double capacity = std::trunc(info.GetMaxLifetime() * double(info.editor_count));
  // Checked as a double, before the cast, because converting a value outside the range of int32_t
  // is undefined. The negated form refuses NaN as well.
  if (!(capacity >= 0.0 && capacity <= kMaxParticleCapacity)) return 0;
  if (!MakeTag(TAG_PARTICLE, int32_t(capacity), nullptr)) return 0;
  // The start-up step must not see the time of the last step before the reset.
  lastTime = Time();
  EmitParticles(Time(), nullptr);
  return 1;
}

int32_t EmitterObject::ResetParticlesForRender() {
  const int32_t editorCount = info.editor_count;
  // ResetParticles sizes the store from editor_count alone, so the render count is lent to it for
  // the call. The old value returns even when the reset fails.
  info.editor_count = info.render_count;
  const int32_t ok = ResetParticles();
  info.editor_count = editorCount;
  return ok;
}

int32_t EmitterObject::SetEmitterInfo(const EmitterInfo& newInfo) {
  info = newInfo;
  info.Clamp();
  return ResetParticles();
}

void EmitterObject::GetMaxTime(Time* out) {
  out->SetSeconds(info.GetMaxLifetime());
}

int32_t EmitterObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                            Material* material, DeformerList*) {
  Document* document = GetDocument();
  if (!document) return 1;
  // Colour and particles come from the object passed in when it is an emitter, but the rectangle
  // below uses this object's own record.
  auto* drawn = object && object->GetType() == OBJECT_EMITTER ? static_cast<EmitterObject*>(object) : this;
  view->SetColor(view->GetObjectColor(drawn, material));
  Vector corners[4];
  RectangleCorners(info, m, corners);
  for (int32_t i = 0; i < 4; ++i) view->DrawLine(corners[i], corners[(i + 1) % 4]);
  const ParticleTag* tag = drawn->GetParticleTag();
  if (!tag) return 1;
  // Turns a velocity into the distance flown in one frame: 150 units a second at 25 frames gives
  // lines of 6 units. Without a valid rate the lines shrink to points.
  const float perFrame = document->GetFps() > 0 ? 1.0f / float(document->GetFps()) : 0.0f;
  const Particle* p = tag->GetParticles();
  for (int32_t i = 0; i < tag->GetCount(); ++i) {
    if (!(p[i].flags & kParticleAlive)) continue;
    Vector end;
    VectorMulReal(end, p[i].velocity, perFrame);
    end.Add(p[i].position);
    // Particles are already in world coordinates, so m is not applied to them.
    view->DrawLine(p[i].position, end);
  }
  return 1;
}

int32_t EmitterObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  Vector corners[4];
  RectangleCorners(info, m, corners);
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < 4; ++i) {
    Vector s;
    view->WorldToScreen(&s, corners[i].x, corners[i].y, corners[i].z);
    // The first corner sets all four limits. Starting from the zeros above would wrongly pull the
    // screen origin into the box.
    left = i ? std::min(left, s.x) : s.x;
    right = i ? std::max(right, s.x) : s.x;
    top = i ? std::min(top, s.y) : s.y;
    bottom = i ? std::max(bottom, s.y) : s.y;
  }
  return x >= left && x <= right && y >= top && y <= bottom ? 1 : 0;
}

int32_t EmitterObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t) {
  const EmitterInfo& from =
      source && source->GetType() == OBJECT_EMITTER ? static_cast<EmitterObject*>(source)->info : info;
  // Taken from the source, not from this object, so applying successive matrices with an unchanged
  // source scales its original size each time and does not accumulate.
  const float sx = from.size_x, sy = from.size_y;
  // A length is never negative and ignores rotation, so turning or mirroring leaves the size as it
  // was.
  info.size_x = Vector::Length(m.v1) * sx;
  info.size_y = Vector::Length(m.v2) * sy;
  return 1;
}

namespace {

Hook<EmitterReplayEscape> replayEscape;

// Nothing else lets input in while the frames run: the poller brings Escape
// and the quit request; keys typed meanwhile reach their windows after it.
bool ReplayEscaped(DialogWindow* window, KeyStatePoller* poller) {
  // An installed answer replaces the poller completely, so the window is not asked at all.
  if (const EmitterReplayEscape escape = replayEscape.Get()) return escape();
  return poller->StopRequested(window);
}

}  // namespace

EmitterReplayEscape SetEmitterReplayEscape(EmitterReplayEscape escape) {
  return replayEscape.Set(escape);
}

void ReplayEmitter(Document* document, DialogWindow* window) {
  const int32_t fps = document->GetFps();
  if (fps < 1) return;
  const Time end = document->GetTime();
  const int64_t last = end.GetFrame(fps);
  SetMouseCursor(MOUSE_BUSY);
  bool ended = false;
  KeyStatePoller poller;
  Time t;
  // Starts at frame 0 because the step to time 0 restarts the particles. The last frame is
  // included.
  for (int64_t frame = 0; frame <= last && !ended; ++frame) {
    document->SetTime(t.Set(double(frame), fps), 0, 0, 1, 1);
    // Dividing by last + 1 keeps the progress below 100: with last = 30 the final frame shows 3000
    // / 31 = 96. The product is formed in 64 bits.
    if (window) window->SetProgress(int32_t(frame * 100 / (last + 1)), 0);
    // The question is not asked after the last frame, so an Escape there cannot cause a needless
    // extra step.
    ended = frame < last && ReplayEscaped(window, &poller);
  }
  // Cut short, the particles still reach the current time in one step.
  if (ended) document->SetTime(end, 0, 0, 1, 1);
  if (window) window->ClearStatus();
  SetMouseCursor(MOUSE_ARROW);
}

int32_t EmitterObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  EmitterDefaults record;
  StrCopyBounded(record.name, GetResString(kEmitterName), kObjectNameLength);
  StrCopyBounded(record.name, GetName(), kObjectNameLength);
  // The sheet writes into this copy, so cancelling leaves the emitter untouched.
  record.info = info;
  if (!RunEmitterSheet(document, window, &record)) return 0;
  // Compared before info is overwritten, otherwise the two would be equal by definition. A change
  // of name alone keeps the particles.
  const int32_t changed = !record.info.Equals(info);
  info = record.info;
  info.Clamp();
  SetName(record.name);
  if (!changed) return 1;
  ResetParticles();
  ReplayEmitter(document, window);
  return 1;
}

void FillEmitterDefaults() {
  emitterDefaults.info = EmitterInfo();
  StrCopyBounded(emitterDefaults.name, GetResString(kEmitterName), kObjectNameLength);
}

int32_t CmdEmitter(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  StrCopyBounded(emitterDefaults.name, GetResString(kEmitterName), kObjectNameLength);
  if (!RunEmitterSheet(document, parent, &emitterDefaults)) return 0;
  // From here on the emitter is in the document, so a 0 from the reset below means that it has no
  // particles, not that it was not inserted.
  SceneObject* object = InsertNewObject(document, OBJECT_EMITTER, emitterDefaults.name, &emitterDefaults.info,
                                        int32_t(sizeof emitterDefaults.info));
  if (!object) return 0;
  // Comes before the reset because ResetParticles performs its first step immediately.
  object->Update();
  return static_cast<EmitterObject*>(object)->ResetParticles();
}

int32_t ResetEmitterForRender(SceneObject* emitter) {
  if (!emitter || emitter->GetType() != OBJECT_EMITTER) return 0;
  return static_cast<EmitterObject*>(emitter)->ResetParticlesForRender();
}

}  // namespace vorlan
