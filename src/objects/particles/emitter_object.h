#pragma once
// The emitter (type 5110): a rectangle in its own x-y plane that emits particles
// along its local +z axis into a pyramid of two angles or a cone. Its particles
// live in world coordinates in its particle tag (5630) and are stepped whenever
// the document's time is set; the tag is never stored.
#include <cstdint>

#include "objects/particle_data.h"
#include "platform/math/random.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/time.h"

namespace vorlan {

// Above this many particles a reset is refused: the store would not fit sanely.
inline constexpr double kMaxParticleCapacity = 5000000.0;
// The dialog's own bound of a birth rate.
inline constexpr int32_t kMaxDialogBirthRate = 500000;

// What modifiers add for one particle in a step; ModifyParticles receives an
// array of these through its accumulator argument.
struct ParticleAccumulator {
  Vector sum;
  int32_t count = 0;
};

class EmitterObject : public SceneObject {
 public:
  EmitterObject();

  // (size_x / 2, size_y / 2, 0).
  Vector& GetBoxSize(Vector& out) override;
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  // The parameters, the last step's time and position and the generators'
  // states, so that a copy continues the same sequences.
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  // Counts and lifetime are clamped (see EmitterInfo::Clamp). Always 1.
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The rectangle and a line per living particle along one frame of its flight.
  // Without a particle tag only the rectangle: a 0 would end the view's drawing.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // One simulation step from the last step's time to t.
  void EmitParticles(const Time& t, PointerArray* modifiers) override;
  // The longest lifetime, to the millisecond.
  void GetMaxTime(Time* out) override;
  // The sheet; a change of any parameter resets and replays the particles up to
  // the document's time. 0 when cancelled or in no document.
  int32_t Edit(DialogWindow* window) override;
  // Inside or on the bounding rectangle of the projected rectangle.
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  // Scaling changes the rectangle's extent, not the scale.
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  // A new store sized lifetime x editor_count, then the start-up at time 0. 0 in
  // no document, when the store cannot be made or would exceed
  // kMaxParticleCapacity; the emitter then has no particles.
  int32_t ResetParticles();
  // The same with the rendered birth rate.
  int32_t ResetParticlesForRender();
  // Parameters from a script or a dialog: clamped, then the particles reset.
  int32_t SetEmitterInfo(const EmitterInfo& info);

  ParticleTag* GetParticleTag() const;

  // The steps of the simulation.
  void InitParticles(ParticleTag* tag);
  void BirthParticle(Particle* p, const Matrix& g, const Matrix& n, float dt);
  void ApplyModifiers(ParticleTag* tag, PointerArray* modifiers, float dt);
  static void AverageVelocities(Particle* particles, const ParticleAccumulator* accumulator, int32_t count);

  EmitterInfo info;
  Time lastTime;
  Vector lastPosition;
  Random r1, r2, r3, r4;
};

// The menu command "Emitter...": the sheet on the command's defaults, a new
// emitter made of them, inserted, made active and reset. 0 when cancelled, when
// the emitter cannot be made, or when its particles cannot.
int32_t CmdEmitter(Document* document, DialogWindow* parent);

struct EmitterDefaults {
  EmitterInfo info;
  char name[kObjectNameLength] = {};
};
static_assert(sizeof(EmitterDefaults) == 100, "the sheet's record");

// The two-page sheet on the record in place, each page with a backup; 1 on OK and
// at once while the option dialogs are off.
int32_t RunEmitterSheet(Document* document, DialogWindow* parent, EmitterDefaults* record);
// The largest birth rate the dialog offers for a lifetime in seconds.
int32_t MaxBirthRate(double lifetimeSeconds);

// Replays the document from time 0 to its current time frame by frame, stepping
// only the active object's particles; Escape or a quit ends it early with one
// step to the current time. Nothing below 1 frame per second.
void ReplayEmitter(Document* document, DialogWindow* window);
// Tests answer the replay's Escape question through this; null asks the window.
// Answers the one installed before.
using EmitterReplayEscape = bool (*)();
EmitterReplayEscape SetEmitterReplayEscape(EmitterReplayEscape escape);
extern EmitterDefaults emitterDefaults;

void FillEmitterDefaults();
// The render job's reset of one emitter of its copy; 0 for another object.
int32_t ResetEmitterForRender(SceneObject* emitter);

}  // namespace vorlan
