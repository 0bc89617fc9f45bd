// The light nodes: each becomes a light object placed and aimed by its fields.
#include <algorithm>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml_spot_cone.h"

namespace vorlan {

namespace {

constexpr int32_t kLightName = 4023;

Vector Unit(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

bool IsZero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The light object under the parent with the node's name and matrix; null when
// it cannot be made.
LightData* NewLight(Vrml2Node* node, Vrml2Parser* parser, SceneObject* parent, const Matrix& m) {
  SceneObject* object = AllocObject(OBJECT_LIGHT);
  node->converted = object;
  if (!object) return nullptr;
  object->SetMl(m);
  object->SetName(Vrml2NodeName(node, kLightName).text);
  InsertConvertedObject(object, parent, parser);
  return static_cast<LightData*>(object->GetData());
}

void SetCommon(LightData* data, Vrml2Parser* parser, const Vrml2SFColor& color, const Vrml2SFFloat& intensity,
               const Vrml2SFBool& on) {
  const float* c = static_cast<const Vrml2SFColor*>(ResolveField(&color, parser))->v;
  data->color = Vector(c[0], c[1], c[2]);
  data->strength = ResolveFloat(intensity, parser);
  data->nolight = static_cast<const Vrml2SFBool*>(ResolveField(&on, parser))->value ? 0 : 1;
}

Matrix& PlacedAt(Matrix& out, const Vrml2SFVec3f& location, Vrml2Parser* parser) {
  Vector p;
  ResolveSceneVector(location, &p, parser);
  Vector scaled;
  return MatrixTranslation(out, VectorMulReal(scaled, p, parser->GetSettings()->vrml2.factor));
}

}  // namespace

Matrix& DirectionToMatrix(Matrix& out, const Vector& direction) {
  const Vector third = Unit(direction);
  Vector second = Unit(Cross(third, Vector(1, 0, 0)));
  // Along the first axis (or no direction) the second axis comes from the third.
  if (IsZero(second)) second = Unit(Cross(third, Vector(0, 0, 1)));
  out = Matrix(Vector(), Unit(Cross(second, third)), second, third);
  return out;
}

void Vrml2DirectionalLight::Convert(Vrml2Parser* parser, SceneObject* parent) {
  Vector d;
  ResolveSceneVector(direction, &d, parser);
  Matrix m;
  LightData* data = NewLight(this, parser, parent, DirectionToMatrix(m, d));
  if (!data) return;
  data->parallel = 1;
  SetCommon(data, parser, color, intensity, on);
}

void Vrml2PointLight::Convert(Vrml2Parser* parser, SceneObject* parent) {
  Matrix m;
  LightData* data = NewLight(this, parser, parent, PlacedAt(m, location, parser));
  if (!data) return;
  data->parallel = 0;
  SetCommon(data, parser, color, intensity, on);
  data->radius = ResolveFloat(radius, parser);
}

void Vrml2SpotLight::Convert(Vrml2Parser* parser, SceneObject* parent) {
  Vector d;
  ResolveSceneVector(direction, &d, parser);
  Matrix at, aim, m;
  MatrixMul(m, PlacedAt(at, location, parser), DirectionToMatrix(aim, d));
  LightData* data = NewLight(this, parser, parent, m);
  if (!data) return;
  data->parallel = 0;
  data->spot = 1;
  SetCommon(data, parser, color, intensity, on);
  data->radius = ResolveFloat(radius, parser);
  // The light ends at cutOffAngle, measured from its direction; a wider
  // beamWidth counts as equal to it, and the light has no inner cone for a
  // narrower one.
  data->angle = VrmlConeAngle(ResolveFloat(cutOffAngle, parser));
}

}  // namespace vorlan
