/*
 * Serves the plain object types from one table: the shared methods find their row through the
 * virtual TypeId, so a subclass has to supply little more than its id. The floor adds a Draw that
 * sends its grid to the view line by line.
 */
#include "objects/scene_objects.h"

#include "objects/object_type_kit.h"
#include "scene/documents/application.h"
#include "platform/os/res_string.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// The cell is the pixel corner of a 23 x 23 icon in the sheet: 138, 23 is column 6 of row 1,
// counted from 0.
struct PlainTypeRow {
  int32_t type;
  int32_t typeName;  // string id
  int32_t cellX;
  int32_t cellY;
};

constexpr PlainTypeRow kPlainTypes[] = {
    {OBJECT_FLOOR, 4346, 299, 0},
    {OBJECT_SKY, 4347, 322, 0},
    {OBJECT_BACKGROUND, 6415, 161, 23},
    {OBJECT_FOREGROUND, 6414, 138, 23},
};

const PlainTypeRow& RowOf(int32_t type) {
  for (const PlainTypeRow& row : kPlainTypes) {
    if (row.type == type) return row;
  }
  // Keeps the reference valid for an id without a row, which then shows the floor's name and icon.
  return kPlainTypes[0];
}

constexpr float kFloorHalf = 1000.0f;
constexpr float kFloorStep = 100.0f;

}  // namespace

void PlainSceneObject::GetInfo(ObjectInfo* out) {
  *out = ObjectInfo{};
}

int32_t PlainSceneObject::GetType() {
  return TypeId();
}

void PlainSceneObject::GetTypeName(char* buffer) {
  LoadResString(RowOf(TypeId()).typeName, buffer);
}

void PlainSceneObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  const PlainTypeRow& row = RowOf(TypeId());
  DrawIconCell(window, x, y, row.cellX, row.cellY);
}

int32_t PlainSceneObject::Edit(DialogWindow* window) {
  return RenameThroughDialog(this, window);
}

int32_t FloorObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                          Material* material, DeformerList*) {
  view->SetColor(view->GetObjectColor(object ? object : this, material));
  // 2 x 1000 / 100 gives 20 squares; the inclusive loop below draws the 21 lines that bound them.
  const int32_t lines = int32_t(2 * kFloorHalf / kFloorStep);
  for (int32_t axis = 0; axis < 2; ++axis) {
    for (int32_t i = 0; i <= lines; ++i) {
      const float c = -kFloorHalf + float(i) * kFloorStep;
      Vector a = axis == 0 ? Vector(c, 0.0f, -kFloorHalf) : Vector(-kFloorHalf, 0.0f, c);
      Vector b = axis == 0 ? Vector(c, 0.0f, kFloorHalf) : Vector(kFloorHalf, 0.0f, c);
      // Vector(a) is a copy, so the input stays whole while the result is written to a.
      MatrixMulVector(a, m, Vector(a));
      MatrixMulVector(b, m, Vector(b));
      view->DrawLine(a, b);
    }
  }
  return 1;
}

}  // namespace vorlan
