#pragma once
// The particle modifiers: scene objects that every emitter of their document
// hands its particles in each step. Seven act inside a box centred on their
// origin and hold a size and one value; the deflector acts on a rectangle.
#include <cstdint>
#include <mutex>

#include "objects/particle_data.h"
#include "objects/particles/emitter_object.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/time.h"

namespace vorlan {

// The box types' record: a size (the box's full extent along the local axes)
// and one value, in the order of the type (value first or size first).
struct ModifierData {
  float words[4] = {};
};
static_assert(sizeof(ModifierData) == 16, "the record of the box modifiers");

struct DeflectorInfo {
  DeflectorInfo() = default;
  float size_x = 100.0f;
  float size_y = 100.0f;
  int32_t splitbeam = 0;
  float elasticity = 1.0f;
};
static_assert(sizeof(DeflectorInfo) == 16, "the deflector's record");

// A command's defaults and the dialogs' working record: a name and the record.
struct ModifierDefaults {
  char name[kObjectNameLength] = {};
  union {
    ModifierData data;
    DeflectorInfo deflector;
  };
  ModifierDefaults() : data() {}
};
static_assert(sizeof(ModifierDefaults) == 48, "the dialogs' record");

class ParticleModifier : public SceneObject {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override { return type_; }
  void GetTypeName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t Edit(DialogWindow* window) override;
  virtual int32_t IsParticleModifier() { return 1; }

 protected:
  explicit ParticleModifier(int32_t type) : type_(type) {}
  // The record GetData answers, and its copy into the defaults' record.
  virtual void* Record() = 0;

  // What one call works with: G, its inverse and the visibility now. 0 without
  // a document.
  struct CallFrame {
    Matrix g;
    Matrix inverse;
    float visibility = 1.0f;
  };
  int32_t BeginCall(CallFrame* frame);

 private:
  int32_t type_;
};

class BoxModifier : public ParticleModifier {
 public:
  Vector& GetBoxSize(Vector& out) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override { return &data; }
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;

  float GetValue() const { return data.words[valueFirst_ ? 0 : 3]; }
  void SetValue(float value) { data.words[valueFirst_ ? 0 : 3] = value; }
  Vector GetSize() const;
  void SetSize(const Vector& size);

  ModifierData data;

 protected:
  BoxModifier(int32_t type, bool valueFirst);
  void* Record() override { return &data; }
  // The local position p lies in the box, bounds included.
  bool Inside(const Matrix& inverse, const Vector& p) const;
  // Adds w to the particle's proposals.
  static void Propose(Vector* accumulator, int32_t i, const Vector& w);

 private:
  bool valueFirst_;
};

class AttractorObject : public BoxModifier {
 public:
  AttractorObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
};

class GravityObject : public BoxModifier {
 public:
  GravityObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
};

class FrictionObject : public BoxModifier {
 public:
  FrictionObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
};

class RotationObject : public BoxModifier {
 public:
  RotationObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
};

class TurbulenceObject : public BoxModifier {
 public:
  TurbulenceObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
};

class DestructorObject : public BoxModifier {
 public:
  DestructorObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
};

class WindObject : public BoxModifier {
 public:
  WindObject();
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // Turns the fan by the document time passed since its last drawing and draws
  // its eight blades in the box's unit matrix.
  void DrawFan(ViewDraw* view, float turnSpeed, const Time& now, const Matrix& unit);
  float GetFanAngle();

 private:
  // Written by drawing, which runs on the interface and the view-drawing thread.
  std::mutex fanLock_;
  float fanAngle_ = 0.0f;
  Time fanTime_;
};

class DeflectorObject : public ParticleModifier {
 public:
  DeflectorObject();
  Vector& GetBoxSize(Vector& out) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override { return &info; }
  void WriteData(DataStream* stream, RemapTable* table) override;
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) override;
  int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                         int32_t mode) override;
  void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float dt) override;

  DeflectorInfo info;

 protected:
  void* Record() override { return &info; }
};

// The record's defaults of a modifier type (the name left empty); 0 for another type.
int32_t InitModifierDefaults(int32_t type, ModifierDefaults* record);
void InitAttractorData(ModifierData* data);
void InitGravityData(ModifierData* data);
void InitFrictionData(ModifierData* data);
void InitRotationData(ModifierData* data);
void InitTurbulenceData(ModifierData* data);
void InitDestructorData(ModifierData* data);

// The parameter dialog of the type on the record in place, with a backup; 1 on
// OK and at once while the option dialogs are off.
int32_t RunModifierDialog(int32_t type, Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunAttractorDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunGravityDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunDeflectorDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunFrictionDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunRotationDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunTurbulenceDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunDestructorDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);
int32_t RunWindDialog(Document* document, DialogWindow* parent, ModifierDefaults* record);

// The menu commands: the dialog on the command's defaults, then a new object of
// them inserted first and made active. 0 when cancelled or not made.
int32_t CmdAttractor(Document* document, DialogWindow* parent);
int32_t CmdGravity(Document* document, DialogWindow* parent);
int32_t CmdDeflector(Document* document, DialogWindow* parent);
int32_t CmdFriction(Document* document, DialogWindow* parent);
int32_t CmdRotation(Document* document, DialogWindow* parent);
int32_t CmdTurbulence(Document* document, DialogWindow* parent);
int32_t CmdDestructor(Document* document, DialogWindow* parent);
int32_t CmdWind(Document* document, DialogWindow* parent);

// The commands' defaults, made from the types' defaults at start-up.
void FillModifierDefaults();
ModifierDefaults* GetModifierDefaults(int32_t type);

// Turbulence reseeds the program's generator from a millisecond tick; tests put
// their own tick in (null: the clock's).
using ModifierTickSource = uint32_t (*)();
void SetModifierTickSource(ModifierTickSource source);

}  // namespace vorlan
