#include "managers/coordinates/coordinates_values.h"

#include <cmath>

#include "managers/coordinates/coordinates_matrix.h"
#include "platform/math/box.h"
#include "platform/math/rotation.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

// View states 3 (camera pane alone) and 4 (four panes).
constexpr int32_t kCameraPaneLayout = 3;

bool IsElementMode(int32_t tool) {
  return tool >= CoordinatesTool::kPoints && tool <= CoordinatesTool::kMagnet;
}

bool IsObjectMode(int32_t tool) {
  return tool == CoordinatesTool::kObject || tool == CoordinatesTool::kObjectAxis ||
         tool == CoordinatesTool::kModel;
}

bool ForcesObjectCoordinates(int32_t tool) {
  return tool == CoordinatesTool::kTexture || tool == CoordinatesTool::kMagnet ||
         tool == CoordinatesTool::kAnimationPath || tool == CoordinatesTool::kInverseKinematics;
}

constexpr double kTurn = 2.0 * 3.14159265358979323846;
// Below this horizontal share the z axis points straight up or down, as for
// MatrixToHpb.
constexpr double kVertical = 0.00001;

DVec3 Unit(const DVec3& v) {
  const double length = Length(v);
  return {v.x / length, v.y / length, v.z / length};
}

// An angle in 0 .. 2 pi; a whole turn short by rounding alone is 0.
float WholeTurns(double angle) {
  if (!std::isfinite(angle)) return 0.0f;
  if (angle < 0.0) angle += kTurn;
  return kTurn - angle < 1e-6 ? 0.0f : float(angle);
}

// The angles MatrixToHpb gives (heading and bank in 0 .. 2 pi), taken in
// double with atan2: the arc cosine of a float near 1 is up to a hundredth of
// a degree off, which the fields show.
Vector Hpb(const DMatrix& m) {
  const DVec3 x = Unit(m.v1), z = Unit(m.v3);
  const DVector first{x.x, x.y, x.z}, third{z.x, z.y, z.z};
  DVector a;
  AxesToHpbPrecise(a, &first, nullptr, third, kVertical);
  const double f = std::sqrt(z.x * z.x + z.z * z.z);
  if (f >= kVertical) {
    // Under a parent scaled unevenly the axes are sheared: the bank is taken
    // as MatrixToHpb takes it, from the first axis's upward part and its part
    // along the heading's x axis, where AxesToHpbPrecise would lay the axis
    // nearest. x = (ch cb - sh sp sb, -cp sb, sh cb + ch sp sb), and cp = f.
    a.z = std::atan2(-x.y, f * (std::cos(a.x) * x.x + std::sin(a.x) * x.z));
  }
  return Vector(WholeTurns(a.x), std::isfinite(a.y) ? float(a.y) : 0.0f, WholeTurns(a.z));
}

Vector Times(const Vector& a, const DVec3& b) {
  return Vector(float(a.x * b.x), float(a.y * b.y), float(a.z * b.z));
}

void ShowCamera(Document* document, int32_t coordinateMode, CoordinatesShown* shown) {
  if (!EditsCamera(document)) {
    document->GetViewState()->GetViewOffset(shown->position);
    shown->column2 = Vector(document->GetViewState()->GetZoom(), 0.0f, 0.0f);
    shown->mode1 = 1;
    shown->mode2 = 4;
    return;
  }
  SceneObject* camera = document->GetActiveCamera();
  if (!camera) return;
  if (coordinateMode == COORDINATES_WORLD) {
    const DMatrix g = GlobalMatrix(camera);
    shown->position = ToF(g.offset);
    shown->direction = Hpb(g);
  } else {
    shown->position = camera->GetPosition();
    shown->direction = camera->GetRotation();
  }
  shown->column2 = Vector(GetCameraFocalLength(camera), 0.0f, 0.0f);
  shown->mode1 = 1;
  shown->mode2 = 3;
  shown->mode3 = 3;
}

void ShowObject(SceneObject* object, int32_t coordinateMode, int32_t sizeMode,
                CoordinatesShown* shown) {
  const DMatrix g = GlobalMatrix(object);
  if (coordinateMode == COORDINATES_WORLD) {
    shown->position = ToF(g.offset);
    shown->direction = Hpb(g);
  } else {
    shown->position = object->GetPosition();
    shown->direction = object->GetRotation();
  }
  if (sizeMode == SIZE_MODE_SCALE) {
    shown->column2 = object->GetScale();
  } else {
    shown->column2 = Times(GetObjectSize(object, sizeMode == SIZE_MODE_SIZE_PLUS), AxisLengths(g));
  }
  shown->mode1 = shown->mode2 = 1;
  shown->mode3 = 3;
}

void ShowTexture(const TextureTagData* data, CoordinatesShown* shown) {
  shown->position = Vector(data->off_x, data->off_y, 0.0f);
  shown->column2 = Vector(data->len_x, data->len_y, 0.0f);
  shown->mode1 = shown->mode2 = 2;
}

void ShowTextureAxis(SceneObject* object, const TextureTagData* data, int32_t coordinateMode,
                     CoordinatesShown* shown) {
  if (coordinateMode == COORDINATES_WORLD) {
    Matrix m;
    const DMatrix tw = Mul(GlobalMatrix(object), DMatrix(data->GetMatrix(m)));
    shown->position = ToF(tw.offset);
    shown->column2 = ToF(AxisLengths(tw));
    shown->direction = Hpb(tw);
  } else {
    shown->position = data->position;
    shown->column2 = data->size;
    shown->direction = data->angles;
  }
  shown->mode1 = shown->mode2 = 1;
  shown->mode3 = 3;
}

void ShowSelection(SceneObject* object, int32_t coordinateMode, CoordinatesShown* shown) {
  Vector centre, halfSize;
  object->GetSelectionBox(&centre, &halfSize);
  const Vector size(2.0f * halfSize.x, 2.0f * halfSize.y, 2.0f * halfSize.z);
  if (coordinateMode == COORDINATES_WORLD) {
    const DMatrix g = GlobalMatrix(object);
    shown->position = ToF(MulPoint(g, ToD(centre)));
    shown->column2 = Times(size, AxisLengths(g));
  } else {
    shown->position = centre;
    shown->column2 = size;
  }
  // Angles to turn the selection by.
  shown->direction = Vector();
  shown->mode1 = shown->mode2 = 1;
  shown->mode3 = 3;
}

}  // namespace

bool EditsCamera(Document* document) {
  return document->GetViewState()->paneLayout >= kCameraPaneLayout;
}

CoordinatesShown ComputeCoordinates(Document* document, int32_t* coordinateMode, int32_t sizeMode) {
  CoordinatesShown shown;
  const int32_t tool = document->GetToolMode();
  shown.sizeBoxEnabled = IsObjectMode(tool);
  if (ForcesObjectCoordinates(tool)) {
    *coordinateMode = COORDINATES_OBJECT;
    shown.coordinateBoxEnabled = 0;
  }
  SceneObject* object = document->GetActiveObject();
  if (tool == CoordinatesTool::kCamera) {
    ShowCamera(document, *coordinateMode, &shown);
  } else if (IsObjectMode(tool)) {
    if (object) ShowObject(object, *coordinateMode, sizeMode, &shown);
  } else if (tool == CoordinatesTool::kTexture || tool == CoordinatesTool::kTextureAxis) {
    const TextureTagData* data = object ? document->GetActiveTextureTagData() : nullptr;
    if (data && tool == CoordinatesTool::kTexture) ShowTexture(data, &shown);
    if (data && tool == CoordinatesTool::kTextureAxis)
      ShowTextureAxis(object, data, *coordinateMode, &shown);
  } else if (IsElementMode(tool)) {
    if (object) ShowSelection(object, *coordinateMode, &shown);
  } else if (tool == CoordinatesTool::kAnimationPath && object) {
    // Relative values: no move, no scale, no turn.
    shown.column2 = Vector(1.0f, 1.0f, 1.0f);
    shown.mode1 = shown.mode2 = 1;
    shown.mode3 = 3;
  }
  return shown;
}

void ExtendBox(SceneObject* object, const DMatrix& m, int32_t withChildren, Vector& min,
               Vector& max) {
  const Vector* points = ReadPoints(object);
  const int32_t count = points ? object->GetPointCount() : 0;
  auto extend = [&](const Vector& p) {
    const Vector q = ToF(MulPoint(m, ToD(p)));
    BoxExtend(min, max, q.x, q.y, q.z);
  };
  if (count > 0) {
    for (int32_t i = 0; i < count; ++i) extend(points[i]);
  } else {
    Vector centre, half;
    object->GetBoxCenter(centre);
    object->GetBoxSize(half);
    extend(Vector(centre.x + half.x, centre.y + half.y, centre.z + half.z));
    extend(Vector(centre.x - half.x, centre.y - half.y, centre.z - half.z));
  }
  if (!withChildren) return;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    ExtendBox(child, Mul(m, LocalMatrix(child)), 1, min, max);
  }
}

Vector GetObjectSize(SceneObject* object, int32_t withChildren) {
  Vector min, max, centre, half;
  BoxInit(min, max);
  ExtendBox(object, DMatrix(), withChildren, min, max);
  BoxToCenterSize(min, max, centre, half);
  return Vector(2.0f * half.x, 2.0f * half.y, 2.0f * half.z);
}

FieldKinds ApplyFieldKinds(Document* document) {
  const int32_t tool = document->GetToolMode();
  FieldKinds kinds;
  if (tool == CoordinatesTool::kCamera) {
    // Both camera forms read one number in column 2 (focus or zoom); the
    // parallel view has no angles.
    kinds.column1 = 1;
    kinds.column2 = 3;
    kinds.angles = EditsCamera(document) ? 1 : 0;
  } else if (tool == CoordinatesTool::kTexture) {
    kinds.column1 = kinds.column2 = 2;
  } else if (tool != CoordinatesTool::kInverseKinematics) {
    kinds.column1 = kinds.column2 = 1;
    kinds.angles = 1;
  }
  return kinds;
}

}  // namespace vorlan
