// Conversion of the VRML 2 grouping nodes, Shape, Viewpoint and the primitive
// geometry nodes into document objects.
#include <cmath>
#include <new>
#include <vector>

#include "filters/kit/axis_angle.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/primitive_meshes.h"
#include "filters/kit/written_points.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "objects/camera_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan {

namespace {

constexpr float kHalfTurn = 3.14159265358979f;

const Vrml2Settings& Settings(Vrml2Parser* parser) { return parser->GetSettings()->vrml2; }
float Factor(Vrml2Parser* parser) { return Settings(parser).factor; }

enum : int32_t {
  kCameraName = 6142,
  kSplineObjectName = 4348,
  kFractalName = 4247,
  kConeName = 4240,
  kCubeName = 4244,
  kCylinderName = 4245,
  kSphereName = 4246,
  kRotationObjectName = 6359,
};

using NodeName = Vrml2NodeName;

// What our writer puts first in an object's Transform for the object itself.
bool IsOwnNode(const Vrml2Object* node) {
  switch (static_cast<const Vrml2Node*>(node)->GetKind()) {
    case 14:  // Shape
    case 17:  // DirectionalLight
    case 18:  // PointLight
    case 19:  // SpotLight
    case 39:  // Viewpoint
      return true;
    default:
      return false;
  }
}

Vector Scaled(const Vector& v, float f) {
  Vector out;
  return VectorMulReal(out, v, f);
}

// A field's numbers as the file gives them.
const float* Values(const Vrml2SFRotation& value, Vrml2Parser* parser) {
  return static_cast<const Vrml2SFRotation*>(ResolveField(&value, parser))->v;
}
const float* Values(const Vrml2SFVec3f& value, Vrml2Parser* parser) {
  return static_cast<const Vrml2SFVec3f*>(ResolveField(&value, parser))->v;
}

void RotationInDoubles(const Vrml2SFRotation& value, Vrml2Parser* parser, double a[3][3]) {
  TurnInDoubles(Values(value, parser), a);
}

// Our own file's Transform written again as it stands. Float angles hold a
// turn only to their last place, and six decimals of a small turn's axis show
// finer than that, so the angles nearest the file's axes may print a
// neighbouring axis; the angles the file was written from lie a few units in
// the last place away. refit places the object again beside the angles tried.
template <typename Refit>
void SettleOnWrittenTurn(SceneObject* object, const float rotation[4], const float orientation[4],
                         const float scale[3], Refit refit) {
  auto prints = [&] {
    const Vrml2Placement p = Vrml2Placement::Of(object);
    float values[4];
    const bool turned = Vrml2TurnValues(p.turn, values);
    if (turned != (rotation[3] != 0.0f) || (turned && !Vrml2PrintsAlike(values, rotation, 4))) return false;
    const bool stretched = p.stretched && Vrml2TurnValues(p.stretchTurn, values);
    if (stretched != (orientation[3] != 0.0f) || (stretched && !Vrml2PrintsAlike(values, orientation, 4)))
      return false;
    const float lengths[3] = {p.scale.z, p.scale.y, p.scale.x};
    return Vrml2PrintsAlike(lengths, scale, 3);
  };
  if (prints()) return;
  constexpr int32_t kReach = 2;
  static const std::vector<Vector> kSteps = UnitStepsWithin(kReach);
  const Vector start = object->GetRotation();
  for (const Vector& step : kSteps) {
    object->SetRotation(StepUnits(start.x, int32_t(step.x)), StepUnits(start.y, int32_t(step.y)),
                        StepUnits(start.z, int32_t(step.z)));
    refit();
    if (prints()) return;
  }
  object->SetRotation(start.x, start.y, start.z);
  refit();
}

}  // namespace

Vrml2NodeName::Vrml2NodeName(const Vrml2Node* node, int32_t fallback) {
  static_assert(sizeof buffer >= kResStringSize);
  if (node->defName) {
    text = node->defName;
  } else {
    buffer[0] = 0;
    LoadResString(fallback, buffer);
  }
}

SceneObject* Vrml2Group::ConvertGroup(Vrml2Parser* parser, SceneObject* parent, Vrml2List* list) {
  SceneObject* object = NewGroupObject(defName);
  converted = object;
  if (object) InsertConvertedObject(object, parent, parser);
  ConvertVrml2List(list ? list : &children, parser, object);
  return object;
}

void Vrml2Group::Convert(Vrml2Parser* parser, SceneObject* parent) { ConvertGroup(parser, parent); }

void Vrml2Transform::Convert(Vrml2Parser* parser, SceneObject* parent) {
  // Our writer puts an object's Shape, light or Viewpoint first in its
  // Transform: read back, that one object stands for both.
  Vrml2Object* rest = children.first;
  SceneObject* object = nullptr;
  Matrix own;
  if (parser->ownFile && defName && rest && IsOwnNode(rest) && parser->BeginConvert(rest)) {
    auto* first = static_cast<Vrml2Node*>(rest);
    first->converted = nullptr;
    parser->foldName = defName;
    first->Convert(parser, parent);
    parser->foldName = nullptr;
    parser->EndConvert();
    object = first->converted;
    rest = rest->next;
  }
  if (object) {
    converted = object;
    object->GetLocalMatrix(own);
    ConvertVrml2Nodes(rest, parser, object);
  } else {
    object = NewGroupObject(defName);
    converted = object;
    if (object) InsertConvertedObject(object, parent, parser);
    ConvertVrml2Nodes(rest, parser, object);
  }
  if (!object) return;
  const float f = Factor(parser);
  Matrix m, factor, product;
  auto apply = [&](const Matrix& right) {
    MatrixMul(product, m, right);
    m = product;
  };
  Vector v;
  if (DiffersFrom(translation, parser, 0.0f)) {
    ResolveSceneVector(translation, &v, parser);
    MatrixTranslation(m, Scaled(v, f));
  }
  Matrix centreMatrix;
  const int32_t hasCentre = DiffersFrom(center, parser, 0.0f);
  if (hasCentre) {
    ResolveSceneVector(center, &v, parser);
    MatrixTranslation(centreMatrix, Scaled(v, f));
    apply(centreMatrix);
  }
  Matrix turn;
  if (IsRotationSet(rotation, parser)) {
    ResolveRotationMatrix(rotation, &turn, parser);
    apply(turn);
  }
  Matrix orientation;
  const int32_t hasOrientation = IsRotationSet(scaleOrientation, parser);
  if (hasOrientation) {
    ResolveRotationMatrix(scaleOrientation, &orientation, parser);
    apply(orientation);
  }
  Vector signedScale(1.0f, 1.0f, 1.0f);
  if (DiffersFrom(scale, parser, 1.0f)) {
    ResolveSceneVector(scale, &signedScale, parser);
    apply(MatrixScaling(factor, signedScale));
  }
  if (hasOrientation) apply(MatrixInvert(factor, orientation));
  if (hasCentre) apply(MatrixInvert(factor, centreMatrix));
  apply(own);
  object->SetMl(m);
  if (!hasOrientation && IsUnturned(own, kReadUnturnedFrame)) {
    // The scale stays the object's scale beside the Transform's own turn (the
    // same matrix): interpolators replace that turn and scale as they replace
    // the fields, where a turn taken from the product would have the mirror or
    // a lost axis of negative or zero lengths in it, and lengths taken from
    // the product would differ from the file's in their last digits.
    turn.offset = m.offset;
    object->SetMl(turn);
    object->SetScale(signedScale.x, signedScale.y, signedScale.z);
    if (parser->ownFile) {
      // The same angles worked in doubles: in floats the cosine of a small
      // turn keeps its digits only to 6e-8.
      double r[3][3];
      RotationInDoubles(rotation, parser, r);
      Vector angles;
      if (IsRotationSet(rotation, parser) && NearestAnglesInDoubles(r, object->GetRotation(), &angles))
        object->SetRotation(angles.x, angles.y, angles.z);
      SettleOnWrittenTurn(object, Values(rotation, parser), Values(scaleOrientation, parser),
                          Values(scale, parser), [] {});
    }
  } else if (hasOrientation && parser->ownFile && IsUnturned(own, kReadUnturnedFrame)) {
    // Our writer's stretch along turned axes: the object turns by rotation x
    // scaleOrientation, so the writer finds the file's axes and lengths beside
    // that turn again, where parting the product anew would turn axes of
    // nearly equal lengths at random.
    // The axes in doubles: floats lose the sixth decimal of a length of 5 in
    // a product or two.
    double r[3][3], o[3][3], kept[3][3], axes[3][3];
    RotationInDoubles(rotation, parser, r);
    RotationInDoubles(scaleOrientation, parser, o);
    const double lengths[3] = {signedScale.x, signedScale.y, signedScale.z};
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        double k = 0.0, a = 0.0;
        for (int32_t n = 0; n < 3; ++n) {
          k += r[i][n] * o[n][j];
          a += o[i][n] * lengths[n] * o[j][n];
        }
        kept[i][j] = k;
        axes[i][j] = a;
      }
    }
    const Vector hpb = FrameToHpb(FloatFrame(kept));
    object->SetRotation(hpb.x, hpb.y, hpb.z);
    const Vector* ownAxes[3] = {&own.v1, &own.v2, &own.v3};
    double product[3][3];
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        double stretch = 0.0;
        for (int32_t n = 0; n < 3; ++n) {
          double turned = 0.0;
          for (int32_t q = 0; q < 3; ++q) turned += r[i][q] * axes[q][n];
          const Vector& column = *ownAxes[j];
          stretch += turned * (n == 0 ? column.x : n == 1 ? column.y : column.z);
        }
        product[i][j] = stretch;
      }
    }
    Matrix stretched = FloatFrame(product);
    stretched.offset = m.offset;
    object->SetMlKeepingRotation(stretched);
    SettleOnWrittenTurn(object, Values(rotation, parser), Values(scaleOrientation, parser), Values(scale, parser),
                        [&] { object->SetMlKeepingRotation(stretched); });
  }
}

void Vrml2LOD::Convert(Vrml2Parser* parser, SceneObject* parent) {
  if (level.first) level.first->Convert(parser, parent);
}

SceneObject* Vrml2LOD::BuildGeometry(Vrml2Parser* parser) {
  return level.first ? static_cast<Vrml2Node*>(level.first)->BuildGeometry(parser) : nullptr;
}

void Vrml2Switch::Convert(Vrml2Parser* parser, SceneObject* parent) { ConvertVrml2List(&choice, parser, parent); }

void Vrml2Shape::Convert(Vrml2Parser* parser, SceneObject* parent) {
  if (geometry.node) {
    converted = geometry.node->BuildGeometry(parser);
    if (converted) InsertConvertedObject(converted, parent, parser);
  }
  if (appearance.node) textureTag = appearance.node->ApplyAppearance(parser, converted);
}

void Vrml2Viewpoint::Convert(Vrml2Parser* parser, SceneObject* parent) {
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  converted = camera;
  if (!camera) return;
  Matrix r, t, quarter, tr, m;
  ResolveRotationMatrix(orientation, &r, parser);
  Vector p;
  ResolveSceneVector(position, &p, parser);
  MatrixTranslation(t, Scaled(p, Factor(parser)));
  MatrixRotY(quarter, kHalfTurn * 0.5f);
  MatrixMul(tr, t, r);
  MatrixMul(m, tr, quarter);
  camera->SetMl(m);
  camera->SetName(NodeName(this, kCameraName).text);
  InsertConvertedObject(camera, parent, parser);
  const float fov = ResolveFloat(fieldOfView, parser);
  static_cast<CameraInfo*>(camera->GetData())->SetFocal(25.0f / std::tan(fov * 0.5f));
  const auto* jumps = static_cast<const Vrml2SFBool*>(ResolveField(&jump, parser));
  if (parser->viewpointCount == 0 && jumps->value) {
    parser->viewpointCount = 1;
    if (parser->GetDocument()) parser->GetDocument()->SetActiveCamera(camera);
  }
}

SceneObject* Vrml2Box::BuildGeometry(Vrml2Parser* parser) {
  Vector s;
  ResolveSceneVector(size, &s, parser);
  s = Scaled(s, Factor(parser));
  converted = MakeBoxMesh(NodeName(this, kCubeName).text, s.x, s.y, s.z);
  return converted;
}

SceneObject* Vrml2Cone::BuildGeometry(Vrml2Parser* parser) {
  const float f = Factor(parser);
  converted = MakeConeMesh(NodeName(this, kConeName).text, ResolveFloat(bottomRadius, parser) * f,
                           ResolveFloat(height, parser) * f,
                           static_cast<const Vrml2SFBool*>(ResolveField(&side, parser))->value,
                           static_cast<const Vrml2SFBool*>(ResolveField(&bottom, parser))->value,
                           Settings(parser).conesCylinders);
  return converted;
}

SceneObject* Vrml2Cylinder::BuildGeometry(Vrml2Parser* parser) {
  const float f = Factor(parser);
  converted = MakeCylinderMesh(NodeName(this, kCylinderName).text, ResolveFloat(radius, parser) * f,
                               ResolveFloat(height, parser) * f,
                               static_cast<const Vrml2SFBool*>(ResolveField(&side, parser))->value,
                               static_cast<const Vrml2SFBool*>(ResolveField(&top, parser))->value,
                               static_cast<const Vrml2SFBool*>(ResolveField(&bottom, parser))->value,
                               Settings(parser).conesCylinders);
  return converted;
}

SceneObject* Vrml2Sphere::BuildGeometry(Vrml2Parser* parser) {
  converted = MakeSphereObject(NodeName(this, kSphereName).text, ResolveFloat(radius, parser) * Factor(parser), 0,
                               Settings(parser).spheres);
  return converted;
}

// Geometry read but not built: an empty group in its place.
SceneObject* Vrml2ElevationGrid::BuildGeometry(Vrml2Parser*) {
  return converted = NewGroupObject(NodeName(this, kFractalName).text);
}
SceneObject* Vrml2Extrusion::BuildGeometry(Vrml2Parser*) {
  return converted = NewGroupObject(NodeName(this, kRotationObjectName).text);
}
SceneObject* Vrml2IndexedLineSet::BuildGeometry(Vrml2Parser*) { return converted = NewGroupObject(defName); }
SceneObject* Vrml2PointSet::BuildGeometry(Vrml2Parser*) { return converted = NewGroupObject(defName); }
SceneObject* Vrml2Text::BuildGeometry(Vrml2Parser*) { return converted = NewGroupObject(defName); }

}  // namespace vorlan
