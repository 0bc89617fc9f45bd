/*
 * Drives an object by three text formulas over x, y, z and the time t. For the key at a given
 * time, the track clones the object, installs the clone as its cache and writes the results to the
 * clone's position, scale, rotation or points. One set of parsers serves a whole call, so
 * deforming points means evaluating the same three texts once per point. A formula that fails or
 * overflows leaves the value it would have set as it was.
 */
#include "animation/formula_track.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/math/formula_parser.h"
#include "platform/math/vector.h"
#include "platform/os/text.h"
#include "scene/scene_object.h"

namespace vorlan {

FormulaInfo::FormulaInfo() {
  // A circle around the object's own position in the x-z plane.
  StrCopyBounded(formula_x, "x + Sin(t)*50.0", kFormulaLength);
  StrCopyBounded(formula_y, "y", kFormulaLength);
  StrCopyBounded(formula_z, "z + Cos(t)*50.0", kFormulaLength);
}

// The order of the fields is the stored format, so Read must take them in the same order and with
// the same text limit.
void FormulaInfo::Write(DataStream* stream) const {
  stream->WriteLong(source);
  stream->WriteLong(dest);
  for (const char* text : {formula_x, formula_y, formula_z}) stream->WriteString(text, kFormulaLength - 1);
}

int32_t FormulaInfo::Read(DataStream* stream, int32_t level) {
  // A negative level reads nothing and still counts as success, so the info keeps the values it
  // had.
  if (level < 0) return 1;
  stream->ReadLong(&source);
  stream->ReadLong(&dest);
  for (char* text : {formula_x, formula_y, formula_z}) stream->ReadString(text, kFormulaLength - 1);
  return 1;
}

void CopyFormula(char* out, const char* text) {
  // The length stops one short of the buffer, so a longer text is cut and there is room for the
  // closing zero. The out buffer must hold kFormulaLength characters.
  const size_t length = strnlen(text, kFormulaLength - 1);
  std::memcpy(out, text, length);
  out[length] = 0;
}

namespace {

// Three parsers sharing the variables x, y, z and t.
class FormulaSet {
 public:
  explicit FormulaSet(const FormulaInfo& info, float t) : t_(t) {
    // The parsers are given the addresses of this object's members, so a new x_ reaches all three
    // without registering again. The set must therefore stay where it was built.
    for (FormulaParser& parser : parsers_) {
      parser.AddVariable("x", &x_);
      parser.AddVariable("y", &y_);
      parser.AddVariable("z", &z_);
      parser.AddVariable("t", &t_);
    }
    const char* texts[3] = {info.formula_x, info.formula_y, info.formula_z};
    for (int32_t i = 0; i < 3; ++i) CopyFormula(texts_[i], texts[i]);
  }

  // 1 with the three results when every formula evaluates to a number; the
  // trigonometric functions take radians.
  int32_t Evaluate(const Vector& in, Vector* out) {
    x_ = in.x;
    y_ = in.y;
    z_ = in.z;
    float r[3];
    for (int32_t i = 0; i < 3; ++i) {
      int32_t error = 0;
      if (!parsers_[i].Evaluate(texts_[i], &error, &r[i], UNIT_NONE, ANGLE_RADIANS, 10)) return 0;
      // An overflow must not carry into the copy's placement or points.
      if (!std::isfinite(r[i])) return 0;
    }
    *out = Vector(r[0], r[1], r[2]);
    // The result is written after all three formulas have succeeded, so a failure leaves out
    // untouched, and out may be the same vector as in, as SetPoints passes it.
    return 1;
  }

 private:
  FormulaParser parsers_[3];
  char texts_[3][kFormulaLength];
  float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f, t_;
};

void SetPoints(SceneObject* copy, FormulaSet* formulas) {
  Vector* points = copy->GetPoints();
  const int32_t count = copy->GetPointCount();
  // The answer is ignored on purpose of the loop: a point whose formulas fail keeps its place
  // while the others move.
  for (int32_t i = 0; points && i < count; ++i) formulas->Evaluate(points[i], &points[i]);
  copy->Update();
}

Vector Variables(const SceneObject* copy, int32_t source) {
  switch (source) {
    case FORMULA_POSITION: return copy->GetPosition();
    case FORMULA_SCALE: return copy->GetScale();
    case FORMULA_ROTATION: return copy->GetRotation();
  }
  // Points as the variables of one placement: nothing to take.
  return Vector(0, 0, 0);
}

}  // namespace

void FormulaTrack::Animate(Document*, SceneObject* object, const Time& time) {
  float values[kMaxKeyValues + 4];
  if (!object) return;
  auto* key = static_cast<FormulaKey*>(Evaluate(time, values));
  if (!key) return;
  SceneObject* copy = object->CloneCurrentState();
  if (!copy) return;
  // The cache is set before the formulas run, so a failing formula still leaves an unchanged copy
  // in place of any earlier cache.
  object->SetCache(copy);
  const FormulaInfo& info = key->data;
  FormulaSet formulas(info, time.Get());
  // Points feed their own coordinates to the formulas, so info.source plays no part here. For the
  // other targets source and dest may differ, and a position can drive the scale.
  if (info.dest == FORMULA_POINTS) return SetPoints(copy, &formulas);
  Vector v;
  if (!formulas.Evaluate(Variables(copy, info.source), &v)) return;
  switch (info.dest) {
    case FORMULA_POSITION: copy->SetPosition(v.x, v.y, v.z); break;
    case FORMULA_SCALE: copy->SetScale(v.x, v.y, v.z); break;
    case FORMULA_ROTATION: copy->SetRotation(v.x, v.y, v.z); break;
  }
}

}  // namespace vorlan
