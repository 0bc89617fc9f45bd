#pragma once
// The FFD (type 5109): a lattice of points over a box about the object's origin.
// While it carries an activation tag it bends every point of the objects below it
// that lies in the box through the Bezier volume of its lattice.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "objects/point_editing_kit.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

// Lattices beyond this many points are refused.
inline constexpr int64_t kMaxFfdLatticePoints = 1000000;

struct FFDInfo {
  Vector size = Vector(300.0f, 300.0f, 300.0f);
  int32_t x = 3;
  int32_t y = 3;
  int32_t z = 3;
};

struct FfdDefaults : CommandDefaults {
  FFDInfo info;
};
extern FfdDefaults ffdDefaults;
void FillFfdDefaults();

// The lattice point count the record asks for; 0 when a count is below 2 or
// the product is above kMaxFfdLatticePoints.
int64_t FfdLatticeCount(const FFDInfo& info);

class FFDObject : public PointEditingObject<SceneObject> {
 public:
  void GetInfo(ObjectInfo* info) override;
  int32_t GetType() override;
  void GetTypeName(char* buffer) override;
  void CopyData(SceneObject* destination, RemapTable* table) override;
  void* GetData() override;
  void WriteData(DataStream* stream, RemapTable* table) override;
  // Counts and sizes are taken as they come; a lattice that does not fit them
  // deforms nothing.
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) override;
  // The lattice lines, and in element tool modes the active FFD's points. 1 with
  // nothing drawn when there is no lattice.
  int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
               Material* material, DeformerList* deformers) override;
  // Only with every count at least 2 and exactly x * y * z lattice points.
  void DeformPoints(Vector* points, int32_t count, SceneObject* object, SceneObject* breakObject) override;
  int32_t Edit(DialogWindow* window) override;
  int32_t Update() override;
  int32_t DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode) override;
  int32_t EditElement(DialogWindow* window, int32_t index, int32_t mode) override;

  // Replaces the lattice by the even grid of the record; point edits are lost.
  // 0, with the old lattice kept, for counts below 2, more than
  // kMaxFfdLatticePoints points or when the point tag cannot be made.
  int32_t BuildGrid();

  FFDInfo info;
};

// The FFD dialog (324) on a name and record in place; 1 on OK and at once while
// the option dialogs are off.
int32_t RunFfdDialog(Document* document, DialogWindow* parent, FfdDefaults* block);
// "FFD Object...": a new activated FFD from the defaults record.
int32_t CmdFfdObject(Document* document, DialogWindow* parent);

}  // namespace vorlan
