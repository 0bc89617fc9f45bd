#pragma once
// Shared by the Coordinates Manager's tests: the application with one active
// document, box meshes placed in trees, and the manager window over a
// recording host, typed into and applied the way the user does it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/coordinates/coordinates_apply.h"
#include "managers/coordinates/coordinates_manager.h"
#include "managers/coordinates/coordinates_matrix.h"
#include "objects/object_types.h"
#include "platform/gui/key_state.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/index_selection.h"
#include "scene/scene_object.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan::testing {

class CoordinatesHost : public CoordinatesManagerHost {
 public:
  void StopDrawing() override { ++stops; }
  int32_t ForwardCommand(int32_t id) override {
    forwarded.push_back(id);
    return 1;
  }
  int32_t stops = 0;
  std::vector<int32_t> forwarded;
};

class CoordinatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK)) {
      ASSERT_EQ(RegisterAnimationTypes(), 1);
    }
    InstallKeyState();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4713) Document();
    AddDocument(document);
    InitEventList();
    ASSERT_EQ(ActiveDocument(), document);
    window = new CoordinatesManager(&host, &layout);
  }
  void TearDown() override {
    delete window;
    FreeApplication();
  }

  // A box of the edge lengths centred on its origin, after the last child of
  // parent (or last at the top level).
  SceneObject* AddBox(const char* name, float x, float y, float z, SceneObject* parent = nullptr) {
    SceneObject* box = MakeBoxMesh(name, x, y, z);
    EXPECT_NE(box, nullptr);
    SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
    SceneObject* after = first;
    while (after && after->GetNext()) after = after->GetNext();
    document->InsertObject(box, after ? nullptr : parent, after, 0);
    return box;
  }
  SceneObject* AddCube(const char* name, float edge, SceneObject* parent = nullptr) {
    return AddBox(name, edge, edge, edge, parent);
  }
  void Activate(SceneObject* object, int32_t tool) {
    document->SetActiveObject(object);
    document->SetToolMode(tool);
  }

  void OpenWindow() {
    ASSERT_NE(window->Open(), nullptr);
    window->Refresh();
  }
  std::string Text(int32_t item) {
    char text[kFieldTextSize];
    window->GetText(item, text, sizeof text);
    return text;
  }
  // Types the texts into the fields (empty ones stay) and presses Apply.
  void Type(const std::vector<std::pair<int32_t, const char*>>& fields) {
    for (const auto& [item, text] : fields) window->SetText(item, text);
  }
  void Press() { window->SendCommand(CoordinatesManager::ITEM_APPLY); }
  void TypeAndApply(const std::vector<std::pair<int32_t, const char*>>& fields) {
    Type(fields);
    Press();
  }
  // Position, column 2 and angles (degrees) into the nine fields.
  void TypeAll(const Vector& p, const Vector& s, const Vector& d) {
    char t[9][64];
    const float v[9] = {p.x, p.y, p.z, s.x, s.y, s.z, d.x, d.y, d.z};
    for (int i = 0; i < 9; ++i) std::snprintf(t[i], sizeof t[i], "%.9g", v[i]);
    Type({{CoordinatesManager::ITEM_POSITION_X, t[0]},
          {CoordinatesManager::ITEM_POSITION_Y, t[1]},
          {CoordinatesManager::ITEM_POSITION_Z, t[2]},
          {CoordinatesManager::ITEM_SIZE_X, t[3]},
          {CoordinatesManager::ITEM_SIZE_Y, t[4]},
          {CoordinatesManager::ITEM_SIZE_Z, t[5]},
          {CoordinatesManager::ITEM_HEADING, t[6]},
          {CoordinatesManager::ITEM_PITCH, t[7]},
          {CoordinatesManager::ITEM_BANK, t[8]}});
  }

  // What Apply does with these values, without the window: position, column 2
  // and the angles in degrees, as the fields give them, in the layout's modes.
  int32_t ApplyValues(const Vector& p, const Vector& s, const Vector& degrees, int32_t shift = 0) {
    CoordinatesInput input;
    input.position = p;
    input.column2 = s;
    input.direction = Vector(float(degrees.x * kRadiansPerDegree), float(degrees.y * kRadiansPerDegree),
                             float(degrees.z * kRadiansPerDegree));
    return ApplyCoordinates(document, input, layout.coordinateMode, layout.sizeMode, shift);
  }

  int32_t LastUndoKind() {
    UndoEntry* entry = document->GetUndoBuffer()->GetLastEntry();
    return entry ? entry->kind : 0;
  }
  static Vector World(SceneObject* object, const Vector& p) {
    return ToF(MulPoint(GlobalMatrix(object), ToD(p)));
  }
  static void ExpectNear(const Vector& a, const Vector& b, double tolerance,
                         const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
  }
  static bool Finite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }

  CoordinatesHost host;
  CoordinatesLayout layout;
  Document* document = nullptr;
  CoordinatesManager* window = nullptr;
};

}  // namespace vorlan::testing
