// Conversion of the VRML 2 grouping nodes, Shape, Viewpoint and the primitive
// geometry nodes into document objects.
#include <cmath>
#include <new>

#include "filters/kit/axis_angle.h"
#include "filters/kit/frame_rules.h"
#include "filters/kit/primitive_meshes.h"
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

// A rotation field's matrix as AxisAngleToAxes makes it, rows by columns
// (a[i][j]: component i of axis j), worked in doubles.
void RotationInDoubles(const Vrml2SFRotation& value, Vrml2Parser* parser, double a[3][3]) {
  const float* v = static_cast<const Vrml2SFRotation*>(ResolveField(&value, parser))->v;
  double x = v[2], y = v[1], z = v[0];
  const double length = std::sqrt(x * x + y * y + z * z);
  const double angle = length > 0.0 ? double(v[3]) : 0.0;
  if (length > 0.0) x /= length, y /= length, z /= length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double axes[3][3] = {{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
                             {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
                             {t * x * z - s * y, t * y * z + s * x, c + t * z * z}};
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) a[i][j] = axes[j][i];
  }
}

Matrix FloatFrame(const double a[3][3]) {
  return Matrix(Vector(), Vector(float(a[0][0]), float(a[1][0]), float(a[2][0])),
                Vector(float(a[0][1]), float(a[1][1]), float(a[2][1])),
                Vector(float(a[0][2]), float(a[1][2]), float(a[2][2])));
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
