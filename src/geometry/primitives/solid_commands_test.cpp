/*
 * Checks the regular solids as meshes, as files read by an outside tool, and as commands with
 * their dialogs. The mesh tests compare each built solid with the kSolids table and with the
 * ratios of its shape. The command tests use a fixture that refills the shared default records,
 * then either switch the option dialogs off or drive the dialog from a callback. That callback is
 * registered before the command is called, because the command returns only after the dialog has
 * closed.
 */
#include "geometry/primitives/solid_commands.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "alloc_failure.h"
#include "geometry/mesh/mesh_test_support.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/stl_test_support.h"
#include "geometry/polygon/polygon_test_support.h"
#include "geometry/primitives/solid_defaults.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace solid_commands_test {

using namespace dialog_ids::SolidDialog;

using testing::ObjectPtr;

// One row of expected values. The command test indexes its command array and these rows with the
// same i, so both have to keep the same order.
struct SolidCase {
  SolidKind kind;
  const char* name;
  int32_t points, edges, triangles, quadrangles;
  double volume;  // at the default edge length
};

// The dodecahedron's 12 pentagons are each cut into a triangle and a quadrangle, which adds 12
// diagonals to its 30 sides and gives 42 edges. The volumes belong to the default edges: the
// hexahedron's 8000000 is 200 cubed.
const SolidCase kSolids[] = {
    {SOLID_TETRAHEDRON, "Tetrahedron", 4, 6, 4, 0, 3181980.5},
    {SOLID_HEXAHEDRON, "Hexahedron", 8, 12, 0, 6, 8000000.0},
    {SOLID_OCTAHEDRON, "Octahedron", 6, 12, 8, 0, 58925565.0},
    {SOLID_DODECAHEDRON, "Dodecahedron", 20, 42, 12, 12, 7663119.0},
    {SOLID_ICOSAHEDRON, "Icosahedron", 12, 30, 20, 0, 17453560.0},
};

// Widens to double before subtracting, so the difference of two close floats is not rounded again.
double Distance(const Vector& p, const Vector& q) {
  return std::hypot(double(p.x) - q.x, double(p.y) - q.y, double(p.z) - q.z);
}

// Registers the object types itself, so tests without the fixture can call it too. The pointer
// returned owns the solid, which is in no document.
ObjectPtr Build(const SolidCase& c, float a) {
  testing::RegisterPolygonTestTypes();
  return ObjectPtr(BuildSolid(c.kind, c.name, a));
}

TEST(SolidShapeTest, EachSolidIsClosedOutwardAndOfItsVolume) {
  for (const SolidCase& c : kSolids) {
    SCOPED_TRACE(c.name);
    const float a = GetSolidShape(c.kind).defaultEdge;
    ObjectPtr solid = Build(c, a);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetPointCount(), c.points);
    EXPECT_EQ(solid->GetEdgeCount(), c.edges);
    EXPECT_EQ(solid->GetTriangleCount(), c.triangles);
    EXPECT_EQ(solid->GetQuadrangleCount(), c.quadrangles);
    // Corners minus edges plus faces is 2 for a closed solid without holes, and cutting a face
    // adds one edge and one face. The dodecahedron gives 20 - 42 + 12 + 12 = 2.
    EXPECT_EQ(c.points - c.edges + c.triangles + c.quadrangles, 2) << "Euler";
    EXPECT_TRUE(testing::IsClosedAndConsistent(solid.get()));
    EXPECT_NEAR(testing::EnclosedVolume(solid.get()), c.volume, c.volume * 1e-4);
    // Each polygon's (b - a) x (c - a) points away from the origin.
    const Vector* p = solid->GetPoints();
    // The origin lies inside the solid, so a positive product with any corner of the polygon shows
    // that the normal points outward.
    for (const auto& polygon : testing::PolygonsOf(solid.get())) {
      Vector u, v, n;
      VectorCross(n, VectorSub(u, p[polygon[1]], p[polygon[0]]), VectorSub(v, p[polygon[2]], p[polygon[0]]));
      EXPECT_GT(VectorDot(n, p[polygon[0]]), 0.0f);
    }
    // The edges are exactly the polygons' sides, smaller index first.
    std::set<std::pair<int32_t, int32_t>> sides;
    // Neighbouring polygons run through a shared side in opposite directions; sorting the two
    // indices makes both entries one.
    for (const auto& [side, count] : testing::DirectedSides(solid.get())) {
      sides.insert({std::min(side.first, side.second), std::max(side.first, side.second)});
    }
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int32_t i = 0; i < solid->GetEdgeCount(); ++i) {
      const Edge& e = solid->GetEdges()[i];
      // Edges already have to be in this order, so they go into the set unsorted and can be
      // compared with the sides directly.
      EXPECT_LT(e.a, e.b);
      edges.insert({e.a, e.b});
    }
    EXPECT_EQ(edges, sides);
    Vector box;
    EXPECT_GT(solid->GetBoxSize(box).x, 0.0f) << "Update ran";
  }
}

TEST(SolidShapeTest, EdgesHaveTheEdgeLengthAndTheRadiiFollowTheRatios) {
  constexpr double kGolden = 1.6180339887498949;
  for (const SolidCase& c : kSolids) {
    SCOPED_TRACE(c.name);
    const SolidShape& shape = GetSolidShape(c.kind);
    // Differs from the default edges, so a build that ignored its edge length would show up here.
    const double a = 123.0;
    ObjectPtr solid = Build(c, float(a));
    const Vector* p = solid->GetPoints();
    int32_t diagonals = 0;
    for (int32_t i = 0; i < solid->GetEdgeCount(); ++i) {
      const Edge& e = solid->GetEdges()[i];
      const double length = Distance(p[e.a], p[e.b]);
      // The dodecahedron's pentagon diagonals are the golden ratio longer.
      if (std::abs(length - a * kGolden) < 1e-3) {
        ++diagonals;
      } else {
        EXPECT_NEAR(length, a, 1e-3) << e.a << "-" << e.b;
      }
    }
    EXPECT_EQ(diagonals, c.kind == SOLID_DODECAHEDRON ? 12 : 0);
    // The corners lie on the outer sphere, the polygon planes touch the inner one.
    Vector mean;
    for (int32_t i = 0; i < solid->GetPointCount(); ++i) {
      EXPECT_NEAR(Distance(p[i], Vector()), a * shape.outerRatio, 1e-3) << i;
      // Holds the plain sum, never divided by the count. It is zero exactly when the mean is, and
      // the tolerance applies to the larger figure.
      mean.Add(p[i]);
    }
    EXPECT_NEAR(Distance(mean, Vector()), 0.0, 1e-3) << "centred on the corners' mean";
    for (const auto& polygon : testing::PolygonsOf(solid.get())) {
      Vector u, v, n;
      VectorCross(n, VectorSub(u, p[polygon[1]], p[polygon[0]]), VectorSub(v, p[polygon[2]], p[polygon[0]]));
      // The normal's product with a corner, divided by the normal's length, is the distance of the
      // plane from the origin. For the hexahedron that is 123 * 0.5 = 61.5.
      EXPECT_NEAR(VectorDot(n, p[polygon[0]]) / Vector::Length(n), a * shape.innerRatio, 1e-3);
    }
  }
}

// ---------------------------------------------------------------- outside check

TEST(SolidOutsideTest, AdmeshFindsOnePartNothingToFixAndTheVolume) {
  if (!HaveTool("admesh")) GTEST_SKIP() << "admesh missing";
  const test::TempFolder folder("solids");
  const std::string& dir = folder.Root();
  struct Mesh {
    std::string name;
    ObjectPtr object;
    // 0 means no tabled value; the tool's volume is then compared with the mesh's own.
    double volume;
  };
  std::vector<Mesh> meshes;
  for (const SolidCase& c : kSolids) meshes.push_back({c.name, Build(c, GetSolidShape(c.kind).defaultEdge), c.volume});
  // A 32-segment sphere of radius 100 holds less than the ball: its polygons are
  // flat; what matters is that it is one closed outward part.
  meshes.push_back({"Sphere", ObjectPtr(MakeSphereMesh(32, 100.0f, Vector())), 0.0});
  for (Mesh& m : meshes) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(m.object, nullptr);
    const std::string stl = dir + "/" + m.name + ".stl";
    const std::string report = dir + "/" + m.name + ".txt";
    testing::WriteStl(m.object.get(), stl);
    ASSERT_EQ(RunTool("admesh '" + stl + "' > '" + report + "' 2>&1"), 0);
    const std::string text = ReadFileText(report);
    EXPECT_EQ(testing::StatFrom(text, "Number of parts"), 1.0) << text;
    // A count other than 0 means the tool had to repair the mesh, so it was not closed or not
    // consistently turned as written.
    for (const char* fix : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                            "Backwards edges", "Normals fixed"}) {
      EXPECT_EQ(testing::StatFrom(text, fix), 0.0) << fix << "\n" << text;
    }
    const double volume = testing::StatFrom(text, "Volume");
    if (m.volume > 0) {
      EXPECT_NEAR(volume, m.volume, m.volume * 1e-4) << text;
    } else {
      const double own = testing::EnclosedVolume(m.object.get());
      EXPECT_NEAR(volume, own, own * 1e-4);
      // The ball of radius 100 holds about 4188790, so the flat-sided sphere has to reach about
      // 4105014.
      EXPECT_GT(volume, 0.98 * 4.0 / 3.0 * M_PI * 1e6);
    }
  }
}

// ---------------------------------------------------------------- commands and dialogs

class SolidCommandTest : public ::testing::Test {
 protected:
  // Refills the global records, since a dialog in one test leaves its values there and the next
  // would start from them.
  void SetUp() override {
    testing::RegisterPolygonTestTypes();
    CreateApplication();
    FillSolidDefaults();
  }
  // Switches the option dialogs back on, as some tests turn them off in the application object.
  void TearDown() override {
    GetApplication()->optionDialogs = 1;
    Settle();
  }
  PromptRecorder prompts;
  Document document;
};

TEST_F(SolidCommandTest, WithoutOptionDialogsTheStoredRecordBuildsTheFirstActiveObject) {
  GetApplication()->optionDialogs = 0;
  // A marker object that ends up last, used below to count the objects in front of it.
  document.InsertObject(testing::MakeMesh({{0, 0, 0}}, {}).release(), nullptr, nullptr, 0);
  using Command = int32_t (*)(Document*, DialogWindow*);
  const Command commands[] = {CmdTetrahedron, CmdHexahedron, CmdOctahedron, CmdDodecahedron, CmdIcosahedron};
  for (int32_t i = 0; i < SOLID_KIND_COUNT; ++i) {
    const SolidCase& c = kSolids[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(commands[i](&document, nullptr), 1);
    SceneObject* made = document.GetFirstObject();
    EXPECT_EQ(document.GetActiveObject(), made);
    EXPECT_STREQ(made->GetName(), c.name);
    EXPECT_EQ(made->GetPointCount(), c.points);
    EXPECT_EQ(made->GetQuadrangleCount(), c.quadrangles);
    if (c.kind == SOLID_OCTAHEDRON) {
      // Corners 0 and 1 of the octahedron share an edge, so their distance is the default edge
      // length.
      EXPECT_NEAR(Distance(made->GetPoints()[0], made->GetPoints()[1]), 500.0, 1e-3);
    }
  }
  // A second one gets a name of its own; one undo step takes it away again.
  ASSERT_EQ(CmdOctahedron(&document, nullptr), 1);
  SceneObject* second = document.GetFirstObject();
  EXPECT_STRNE(second->GetName(), "Octahedron");
  // Six steps lead from the second octahedron past the icosahedron, dodecahedron, first
  // octahedron, hexahedron and tetrahedron to the marker.
  EXPECT_EQ(second->GetNext()->GetNext()->GetNext()->GetNext()->GetNext()->GetNext()->GetName(), std::string("Mesh"));
  document.GetUndoBuffer()->Undo();
  EXPECT_STREQ(document.GetFirstObject()->GetName(), "Icosahedron");
  EXPECT_EQ(prompts.shown.size(), 0u);
  // Without a document the command gives 0 even though the dialogs are off.
  EXPECT_EQ(CmdTetrahedron(nullptr, nullptr), 0);
}

TEST_F(SolidCommandTest, AFailedBuildLeavesTheDocumentUnchanged) {
  GetApplication()->optionDialogs = 0;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return CmdDodecahedron(&document, nullptr); },
      [&](int32_t n, int32_t result) {
        // A run that succeeded has nothing more to check. After a failed one neither an object nor
        // an undo step may remain.
        if (result) return true;
        EXPECT_EQ(document.GetFirstObject(), nullptr) << n;
        EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Asks for at least two failing runs, so that more than the very first allocation is covered.
  EXPECT_GE(runs.failed, 2);
  EXPECT_NE(document.GetFirstObject(), nullptr);
}

TEST_F(SolidCommandTest, TypingARadiusSetsTheEdgeLengthAtEachKeystroke) {
  // Types one character at a time, as EditChanged recalculates after each: 1 gives an edge of
  // 1.1547, then 100 gives 115.47 and an inner radius of 57.735.
  WhenValueDialogShown([](ValueDialog* d) {
    auto* outer = static_cast<QLineEdit*>(d->GetControl(kOuterRadiusField));
    ASSERT_NE(outer, nullptr);
    outer->selectAll();
    outer->insert("1");
    float a = 0;
    ASSERT_TRUE(d->GetReal(kEdgeField, &a));
    EXPECT_NEAR(a, 1.0 / 0.8660254, 1e-3) << "refreshed after one character";
    outer->insert("0");
    outer->insert("0");
    float r = 0;
    ASSERT_TRUE(d->GetReal(kEdgeField, &a));
    ASSERT_TRUE(d->GetReal(kInnerRadiusField, &r));
    EXPECT_NEAR(a, 115.47, 0.01);
    EXPECT_NEAR(r, 57.735, 0.01);
    EXPECT_NEAR(hexahedronDefaults.edgeLength, 115.47, 0.01) << "stored at once";
    auto* inner = static_cast<QLineEdit*>(d->GetControl(kInnerRadiusField));
    inner->selectAll();
    // An inner radius of 50 at ratio 0.5 sets the edge to 100, which is the length the record and
    // the built solid must have after OK.
    inner->insert("50");
    ASSERT_TRUE(d->GetReal(kOuterRadiusField, &r));
    EXPECT_NEAR(r, 86.603, 0.01);
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdHexahedron(&document, nullptr), 1);
  EXPECT_NEAR(hexahedronDefaults.edgeLength, 100.0, 1e-3);
  EXPECT_NEAR(Distance(document.GetFirstObject()->GetPoints()[0], document.GetFirstObject()->GetPoints()[1]), 100.0,
              1e-3);
}

TEST_F(SolidCommandTest, BadEntriesKeepTheDialogOpenAndCancelRestoresTheRecord) {
  StrCopyBounded(icosahedronDefaults.name, "Ball", kCommandNameLength);
  // Taken after the name is changed, so the comparison at the end can tell a restored record from
  // one refilled with defaults.
  const SolidDefaults saved = icosahedronDefaults;
  WhenValueDialogShown([this](ValueDialog* d) {
    struct Entry {
      const char* name;
      const char* edge;
      const char* message;
    };
    // An empty name, the excluded lower bound and a value just above the upper bound. The first
    // row's edge is valid, so only the name can cause its message.
    const Entry entries[] = {
        {"", "10", "Invalid entry\rPlease enter text into the box."},
        {"Ball", "0", "Wrong value\rSelect a value greater than 0\rand less than or equal to 10000000"},
        {"Ball", "10000001", "Wrong value\rSelect a value greater than 0\rand less than or equal to 10000000"},
    };
    for (const Entry& e : entries) {
      d->SetString(kNameField, e.name);
      static_cast<QLineEdit*>(d->GetControl(kEdgeField))->selectAll();
      static_cast<QLineEdit*>(d->GetControl(kEdgeField))->insert(e.edge);
      // Counting from here shows that each attempt brings up exactly one message.
      const size_t before = prompts.shown.size();
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << e.edge;
      EXPECT_EQ(d->GetResult(), kCheckFailed);
      ASSERT_EQ(prompts.shown.size(), before + 1);
      EXPECT_EQ(prompts.shown.back().text, e.message);
    }
    // The last entry is out of range yet stored, because typing does not check it. 10000001 is
    // below 2^24, so a float holds it exactly.
    EXPECT_EQ(icosahedronDefaults.edgeLength, 10000001.0f) << "typing stores at once";
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdIcosahedron(&document, nullptr), 0);
  EXPECT_EQ(std::memcmp(&icosahedronDefaults, &saved, sizeof saved), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

}  // namespace solid_commands_test
}  // namespace
}  // namespace vorlan
