/*
 * Runs the four placement commands on a small document built per test and compares the resulting
 * transforms with values worked out by hand, by a Python model or from the spline's geometry. The
 * fixture builds a group of cubes and makes it active, because the commands work on the active
 * object. Tests then fill the command's run-wide settings record, call the command and read the
 * children back. Where a dialog is wanted, its handler must be registered before the command or
 * opener is called, since the dialog runs inside that call. The later tests cover failed
 * allocations, refused dialog entries, the Centre preview and degenerate trees.
 */
#include "geometry/functions/placement_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "alloc_failure.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/placement_dialogs.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/math/box.h"
#include "platform/math/random.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "geometry/functions/structure_commands.h"
#include "python_script.h"
#include "resources/dialog_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace placement_commands_test {

using namespace dialog_ids::PlacementDialogs;

using testing::ExpectVectorNear;

// Shared setup and helpers. Nothing here resets the settings records between calls, so a test that
// depends on particular values assigns the record itself.
class PlacementTest : public testing::ActiveDocumentTest {
 protected:
  void SetUp() override {
    ActiveDocumentTest::SetUp();
    testing::RegisterSplineTestTypes();
    // With the switch off, Centre, Randomise and Duplicate take their records as they stand.
    // Arrange opens its dialog regardless, which is why the helper below answers it.
    GetApplication()->optionDialogs = 0;
  }
  // A first-level group (an empty polygon object), made active, with cubes of
  // the given edges at the given positions.
  SceneObject* Group(const std::vector<std::pair<Vector, float>>& children) {
    SceneObject* group = Add(CreatePolygonObject("Group", 0, 0, 0, 0));
    for (const auto& [at, edge] : children) Add(testing::MakeCube("Cube", at.x, at.y, at.z, edge), group);
    // The group is made active after its children are in, so that the command finds the group and
    // not a cube.
    document.SetActiveObject(group);
    return group;
  }
  // A straight spline from the origin to the given end, so the point at fraction t of its length
  // is simply t * end. The document takes over the released pointer. The name must stay the one
  // that Arrange() writes into the record.
  SceneObject* Path(const Vector& end) {
    SceneObject* spline = testing::MakeSpline({Vector(), end}, SPL_LINEAR).release();
    spline->SetName("Path");
    document.InsertObject(spline, nullptr, nullptr, 0);
    return spline;
  }
  // Fills the record and then confirms the dialog unchanged: InitValues shows the record, and OK
  // reads the same values back. The handler has to be in place before CmdArrange, which returns
  // only after the dialog has closed.
  int32_t Arrange(int32_t parallel, int32_t axis) {
    arrangeSettings.parallel = parallel;
    arrangeSettings.tangentialAxis = axis;
    StrCopyBounded(arrangeSettings.path, "Path", kModellingNameLength);
    WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
    return CmdArrange(&document, nullptr);
  }
  static std::vector<SceneObject*> Children(SceneObject* group) {
    std::vector<SceneObject*> out;
    for (SceneObject* child = group->GetDown(); child; child = child->GetNext()) out.push_back(child);
    return out;
  }
  // Box of the object's own points in its parent's space; children are not included. An object
  // without points leaves the box as BoxInit made it.
  static void Box(SceneObject* object, Vector& min, Vector& max) {
    BoxInit(min, max);
    Matrix local;
    object->GetLocalMatrix(local);
    for (int32_t i = 0; i < object->GetPointCount(); ++i) {
      Vector p;
      MatrixMulVector(p, local, object->GetPoints()[i]);
      BoxExtend(min, max, p.x, p.y, p.z);
    }
  }
};

TEST_F(PlacementTest, ArrangeSpreadsTheChildrenEvenlyAlongTheSplineTurnedToItsTangent) {
  const struct {
    Vector end;
    int32_t parallel, axis;
  } cases[] = {
      {Vector(100, 0, 0), 0, 0}, {Vector(100, 0, 0), 1, 0}, {Vector(100, 0, 100), 0, 0},
      {Vector(100, 0, 100), 0, 1}, {Vector(100, 0, 100), 0, 2}, {Vector(100, 0, 100), 1, 2},
  };
  // Nothing removes the previous pass's objects, so several splines named "Path" pile up. From the
  // third case on, where the end changes, the positions match only if the name finds the newest
  // one.
  for (const auto& c : cases) {
    const std::string what = "end " + std::to_string(c.end.z) + " parallel " + std::to_string(c.parallel) +
                             " axis " + std::to_string(c.axis);
    SceneObject* path = Path(c.end);
    SceneObject* group = Group({{Vector(7, 8, 9), 10}, {Vector(-5, 0, 0), 10}, {Vector(0, 30, 0), 10}});
    // The offset separates local from global positions. For the end (100, 0, 0) the last child
    // must stand at global x 100, which is local x 50.
    group->SetPosition(50, 0, 0);
    // A starting rotation other than zero shows that "parallel" resets the rotation to exactly
    // zero and doesn't merely leave it alone.
    for (SceneObject* child : Children(group)) child->SetRotation(0.3f, 0.2f, 0.1f);
    ASSERT_EQ(Arrange(c.parallel, c.axis), 1) << what;
    Vector tangent;
    Vector::Normalized(tangent, c.end);
    int32_t i = 0;
    for (SceneObject* child : Children(group)) {
      Vector at;
      // Three children sit at fractions 0, 0.5 and 1, both ends included: for the end (100, 0,
      // 100) that is (0, 0, 0), (50, 0, 50) and (100, 0, 100).
      RealMulVector(at, 0.5f * float(i++), c.end);
      Matrix g;
      child->GetGlobalMatrix(g);
      ExpectVectorNear(g.offset, at, 1e-3, what);
      // The rotation is relative to the group. It can be compared with the global tangent because
      // the group is moved but not turned.
      const Matrix& r = child->GetRotationMatrix();
      if (c.parallel) {
        ExpectVectorNear(child->GetRotation(), Vector(), 0, what);
      } else if (c.axis == 1) {
        // For the y axis either direction along the path is accepted, hence the absolute value; x
        // and z must point forwards.
        EXPECT_NEAR(std::fabs(VectorDot(r.v2, tangent)), 1.0, 1e-5) << what;
      } else {
        ExpectVectorNear(c.axis == 0 ? r.v1 : r.v3, tangent, 1e-5, what);
      }
    }
    EXPECT_EQ(path->GetTag(TAG_SPLINE_LENGTH), nullptr) << what;
  }
}

TEST_F(PlacementTest, ArrangeWithFewerThanTwoChildrenOrNoSplineAnswers0) {
  SceneObject* path = Path(Vector(100, 0, 0));
  SceneObject* group = Group({{Vector(7, 8, 9), 10}});
  // The spline is valid here, so the answer 0 comes from the single child.
  EXPECT_EQ(Arrange(0, 0), 0);
  EXPECT_EQ(path->GetTag(TAG_SPLINE_LENGTH), nullptr);
  ExpectVectorNear(group->GetDown()->GetPosition(), Vector(7, 8, 9), 0, "unmoved");
  // The dialog refuses a name that is no spline.
  Add(testing::MakeCube("Cube", 0, 0, 0), group);
  document.SetActiveObject(group);
  // The typed "Grou" is completed to "Group", which exists but is a polygon object. OK therefore
  // leaves the dialog open with one message, and command 2 then cancels it, which gives the 0
  // below.
  WhenValueDialogShown([](ValueDialog* d) {
    Type(d, kNameEdit, "Grou");
    char shown[32] = {};
    d->GetString(kNameDisplay, shown, 32);
    EXPECT_STREQ(shown, "Group");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdArrange(&document, nullptr), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select a spline object"});
}

TEST_F(PlacementTest, CentreAlignsEachChildsBoxWithTheGroupsBoxPerAxis) {
  // Along x the cubes span -110 to -90, 10 to 70 and -5 to 5, so the common box runs from -110 to
  // 70 with its centre at -20. These are the three wanted values below.
  const std::vector<std::pair<Vector, float>> cubes = {{Vector(-100, 0, 10), 20}, {Vector(40, 50, 0), 60}, {Vector(0, -30, 0), 10}};
  const struct {
    int32_t mode;
    float want;  // of each child's box: the smallest x, the centre or the largest x
  } cases[] = {{3, -110}, {2, -20}, {1, 70}};
  for (const auto& c : cases) {
    SceneObject* group = Group(cubes);
    // Mode 0 for y and z leaves those axes alone, which the exact comparisons below rely on.
    centreSettings = CentreSettings{c.mode, 0, 0};
    ASSERT_EQ(CmdCentre(&document, nullptr), 1);
    int32_t i = 0;
    for (SceneObject* child : Children(group)) {
      Vector min, max;
      Box(child, min, max);
      // Measures the side that the mode aligns: 3 the smallest x, 1 the largest, otherwise the
      // middle.
      const float got = c.mode == 3 ? min.x : c.mode == 1 ? max.x : (min.x + max.x) / 2;
      EXPECT_NEAR(got, c.want, 1e-4) << c.mode;
      // Only x moves.
      EXPECT_EQ(child->GetPosition().y, cubes[size_t(i)].first.y);
      // The index advances here, in its last use of the pass; the y check above must come first.
      EXPECT_EQ(child->GetPosition().z, cubes[size_t(i++)].first.z);
    }
    if (c.mode == 3) {
      // The first cube already touches -110, so its shift is zero and its position must come back
      // exactly, without rounding.
      EXPECT_EQ(group->GetDown()->GetPosition().x, -100.0f) << "the child that defines the side";
    }
  }
}

// The cube spans -10 to 10 and the empty object counts as a point at x 100, so the common box ends
// at 100. Mode 1 moves the cube's right side from 10 to 100, hence its centre to 90, while the
// marker stays.
TEST_F(PlacementTest, CentreCountsObjectsWithoutPointsByTheirPosition) {
  SceneObject* group = Group({{Vector(0, 0, 0), 20}});
  SceneObject* marker = Add(CreatePolygonObject("Marker", 0, 0, 0, 0), group);
  marker->SetPosition(100, 0, 0);
  centreSettings = CentreSettings{1, 0, 0};
  ASSERT_EQ(CmdCentre(&document, nullptr), 1);
  EXPECT_NEAR(group->GetDown()->GetPosition().x, 90, 1e-4);
  EXPECT_NEAR(marker->GetPosition().x, 100, 1e-4);
}

// The 69069 generator as the program has it, in the order the values are drawn.
const char* kRandomiseScript = R"(import sys
move, scale, rot, pos, hpb, size = [[float(t) for t in line.split()] for line in sys.stdin.read().strip().split('\n')]
x = 100
r = []
for i in range(7):
    x = (x * 69069 + 69069) & 0x7FFFFFFF
    r.append(x / 2.0 ** 31)
def factor(s):
    if r[3] >= 0.5: return 1 + 2 * (r[3] - 0.5) * (s - 1)
    return 1 / (1 + 2 * (0.5 - r[3]) * (s - 1))
print(*[pos[i] + (2 * r[i] - 1) * move[i] for i in range(3)])
print(*[hpb[i] + (2 * r[4 + i] - 1) * rot[i] for i in range(3)])
print(*[size[i] * factor(scale[i]) for i in range(3)])
)";

// Checks first how many random values are used, then what they do. In the model, seed 100 gives
// 101 * 69069 = 6975969, which over 2^31 is about 0.00325. With a move range of 10, the first
// child's x goes from 1 to 1 + (2 * 0.00325 - 1) * 10, about -8.94.
TEST_F(PlacementTest, RandomiseDrawsSevenValuesPerChildAsThePythonModelSays) {
  SceneObject* group = Group({{Vector(1, 2, 3), 10}, {Vector(4, 5, 6), 10}, {Vector(7, 8, 9), 10}});
  SceneObject* first = group->GetDown();
  first->SetRotation(0.1f, 0.2f, 0.3f);
  first->SetScale(1, 2, 3);
  // Neutral ranges change nothing, yet use 21 values.
  SetRandomSeed(100);
  ASSERT_EQ(CmdRandomise(&document, nullptr), 1);
  // The next value after the command must equal the 22nd value after the same seed: three children
  // use 3 * 7 = 21. Skipping draws for neutral ranges would shift the results of later children.
  const float next = GetRandom01();
  SetRandomSeed(100);
  for (int32_t i = 0; i < 21; ++i) GetRandom01();
  EXPECT_EQ(next, GetRandom01());
  ExpectVectorNear(first->GetPosition(), Vector(1, 2, 3), 0, "position");
  ExpectVectorNear(first->GetRotation(), Vector(0.1f, 0.2f, 0.3f), 0, "rotation");
  ExpectVectorNear(first->GetScale(), Vector(1, 2, 3), 0, "scale");

  randomiseSettings = RandomiseSettings{Vector(10, 20, 30), Vector(2, 3, 1.5f), Vector(0.5f, 1.0f, 1.5f)};
  std::ostringstream input;
  // Nine significant digits are enough to carry a float through text and back unchanged.
  input.precision(9);
  // The order of these six vectors must match the script's unpacking. They are written before the
  // command runs, because it overwrites the child's placement.
  for (const Vector& v : {randomiseSettings.move, randomiseSettings.scale, randomiseSettings.rotation,
                          first->GetPosition(), first->GetRotation(), first->GetScale()}) {
    input << v.x << " " << v.y << " " << v.z << "\n";
  }
  // Seeding again gives the first child the first seven values, which are the ones the script
  // computes. The other two children are not compared.
  SetRandomSeed(100);
  ASSERT_EQ(CmdRandomise(&document, nullptr), 1);
  test::PythonResult py = test::RunPythonScript(kRandomiseScript, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (const Vector& got : {first->GetPosition(), first->GetRotation(), first->GetScale()}) {
    double x, y, z;
    ASSERT_TRUE(out >> x >> y >> z);
    ExpectVectorNear(got, Vector(float(x), float(y), float(z)), 1e-4, "python");
  }
}

TEST_F(PlacementTest, RandomiseWithoutChildrenAnswers0) {
  Group({});
  EXPECT_EQ(CmdRandomise(&document, nullptr), 0);
}

TEST_F(PlacementTest, RandomiseScalesUniformlyBetweenTheInverseAndTheRange) {
  std::vector<std::pair<Vector, float>> cubes(60, {Vector(), 10});
  SceneObject* group = Group(cubes);
  randomiseSettings = RandomiseSettings{Vector(), Vector(2, 2, 2), Vector()};
  ASSERT_EQ(CmdRandomise(&document, nullptr), 1);
  // Both start values lie outside the allowed 0.5 to 2, so the first child replaces them.
  float smallest = 10, largest = 0;
  for (SceneObject* child : Children(group)) {
    const Vector& s = child->GetScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    EXPECT_GE(s.x, 0.5f);
    EXPECT_LE(s.x, 2.0f);
    smallest = std::min(smallest, s.x);
    largest = std::max(largest, s.x);
  }
  // A factor below 0.8 needs r under 0.375 and one above 1.5 needs r over 0.75. Sixty draws are
  // plenty to meet both, which shows that shrinking and growing both occur.
  EXPECT_LT(smallest, 0.8f);
  EXPECT_GT(largest, 1.5f);
}

TEST_F(PlacementTest, DuplicateCollectsGrowingCopiesInANewActiveGroup) {
  SceneObject* original = Add(testing::MakeCube("Cube", 0, 0, 0));
  ASSERT_NE(CmdDuplicate(&document, nullptr), nullptr);
  SceneObject* group = document.GetFirstObject();
  EXPECT_STREQ(group->GetName(), "Object group");
  EXPECT_EQ(document.GetActiveObject(), group);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  const std::vector<SceneObject*> copies = Children(group);
  ASSERT_EQ(copies.size(), 8u);
  for (size_t j = 0; j < copies.size(); ++j) {
    // The offsets grow in equal steps starting with the first copy, so none covers the original;
    // the eighth stands at 8 * 62.5 = 500.
    ExpectVectorNear(copies[j]->GetPosition(), Vector(0, 62.5f * float(j + 1), 0), 1e-3, "copy");
    EXPECT_EQ(copies[j]->GetPointCount(), 8);
  }
  ExpectVectorNear(original->GetPosition(), Vector(), 0, "original");
  EXPECT_EQ(group->GetNext(), original);
  // A second group gets a name of its own; the scale grows additively, and the
  // copies of an object in a turned parent stand where they would beside it.
  SceneObject* parent = Add(testing::MakeCube("Parent", 10, 0, 0));
  parent->SetRotation(1.0f, 0, 0);
  SceneObject* child = Add(testing::MakeCube("Child", 0, 0, 5), parent);
  child->SetScale(3, 3, 3);
  document.SetActiveObject(child);
  // The record holds what the last copy reaches, not the step. With two copies the last one moves
  // by the full 10, from z 5 to 15, and its scale becomes 3 + (2 - 1) = 4, where multiplying would
  // give 6.
  duplicateSettings = DuplicateSettings{2, Vector(0, 0, 10), Vector(2, 2, 2), Vector()};
  SceneObject* second = CmdDuplicate(&document, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STRNE(second->GetName(), "Object group");
  // With two copies, the sibling of the first child is the last copy.
  SceneObject* last = second->GetDown()->GetNext();
  Matrix parentGlobal, want, got;
  EXPECT_NEAR(Vector::Length(last->GetLocalMatrix(got).v1), 4.0, 1e-4);
  parent->GetGlobalMatrix(parentGlobal);
  // The expected place is computed in the turned parent's space, although the copy itself hangs in
  // a first-level group. The command must therefore carry the parent's transform over.
  MatrixMulVector(want.offset, parentGlobal, Vector(0, 0, 15));
  last->GetGlobalMatrix(got);
  ExpectVectorNear(got.offset, want.offset, 1e-3, "beside the original");
  // The copies are not active; undo makes the original active again.
  EXPECT_EQ(document.GetActiveObject(), second);
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  EXPECT_EQ(document.GetActiveObject(), child);
}

// Repeats the command with allocations failing until a run succeeds. After a run that returned
// null, the original must still be alone in the document and the undo buffer empty, so no
// half-built group or undo entry may remain.
TEST_F(PlacementTest, DuplicateThatCannotCopyLeavesTheDocumentUnchanged) {
  SceneObject* original = Add(testing::MakeCube("Cube", 0, 0, 0));
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return CmdDuplicate(&document, nullptr); },
      [&](int32_t n, SceneObject* group) {
        // True reports a run that got through; the checks below apply to failed runs.
        if (group) return true;
        EXPECT_EQ(document.GetFirstObject(), original) << n;
        EXPECT_EQ(original->GetNext(), nullptr) << n;
        EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
        return false;
      },
      {.sameBlocks = true});
  ASSERT_TRUE(runs.succeeded);
  EXPECT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // Guards the test itself: with few failures the checks above would hardly have run.
  EXPECT_GT(runs.failed, 30);
}

TEST_F(PlacementTest, TheDialogsRefuseNoCopiesScaleZeroAndScaleRangesBelow1) {
  Add(testing::MakeCube("Cube", 0, 0, 0));
  // With the switch on, the Duplicate and Randomise dialogs open too.
  GetApplication()->optionDialogs = 1;
  struct Entry {
    int32_t item;
    const char* text;
  };
  WhenValueDialogShown([](ValueDialog* d) {
    // Copies must lie within 1 to 10000 and scales above 0, so these entries sit just outside the
    // bounds or are negative.
    for (const Entry& bad : {Entry{kCopies, "0"}, Entry{kCopies, "10001"}, Entry{kCopyScaleX, "0"},
                             Entry{kCopyScaleZ, "-1"}}) {
      char old[64] = {};
      d->GetString(bad.item, old, 64);
      d->SetText(bad.item, bad.text);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad.item << " " << bad.text;
      // Putting the old text back leaves one bad field per attempt, so that a refusal can be put
      // down to that field.
      d->SetText(bad.item, old);
    }
    d->SetText(kCopies, "3");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunDuplicateDialog(&document, nullptr), 1);
  EXPECT_EQ(duplicateSettings.copies, 3);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetText(kScaleY, "0.5");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SetText(kScaleY, "1");
    d->SetText(kRotateH, "90");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunRandomiseDialog(&document, nullptr), 1);
  // Fields show degrees while the record holds radians, and H is stored in x.
  EXPECT_NEAR(randomiseSettings.rotation.x, 1.5707963, 1e-6);
  // One message per refused OK: four from Duplicate and one from Randomise.
  EXPECT_EQ(Messages().size(), 5u);
}

TEST_F(PlacementTest, TheCentrePreviewFollowsTheCombos) {
  Group({{Vector(), 10}, {Vector(50, 0, 0), 10}});
  GetApplication()->optionDialogs = 1;
  WhenValueDialogShown([](ValueDialog* d) {
    auto* dialog = dynamic_cast<CentreDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    // Copies the colours of the whole preview, so that two states can be compared.
    auto pixels = [dialog] {
      std::vector<int16_t> all;
      Bitmap& p = dialog->Preview();
      for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
          int16_t rgb[3];
          p.GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
          all.insert(all.end(), rgb, rgb + 3);
        }
      }
      return all;
    };
    const std::vector<int16_t> before = pixels();
    ASSERT_GT(before.size(), 0u);
    d->SetSelection(kModeY, 3);
    // The command is what makes the dialog read its combos and redraw; the test sends it by hand
    // after changing the selection.
    d->SendCommand(kModeY);
    EXPECT_NE(pixels(), before);
    d->SendCommand(1);
  });
  ASSERT_EQ(CmdCentre(&document, nullptr), 1);
  EXPECT_EQ(centreSettings.yMode, 3);
}

// Objects without points, a parent of scale 0, NaN placements and a tree 100
// levels deep go through every placement and structure command.
TEST_F(PlacementTest, BadPlacementsAndDeepTreesCrashNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Path(Vector(100, 0, 0));
  // One cube has a NaN position and the other an edge of 0, so its points coincide.
  SceneObject* group = Group({{Vector(nan, 0, 0), 10}, {Vector(), 0}});
  Add(CreatePolygonObject("Empty", 0, 0, 0, 0), group)->SetScale(nan, 1, 1);
  group->SetScale(0, 0, 0);
  // The deep chain hangs below the NaN cube, so code that walks the subtree meets both
  // difficulties at once.
  SceneObject* level = group->GetDown();
  for (int32_t i = 0; i < 100; ++i) level = Add(testing::MakeCube("Level", 1, 0, 0, 10), level);
  randomiseSettings = RandomiseSettings{Vector(1, 1, 1), Vector(2, 2, 2), Vector(1, 1, 1)};
  duplicateSettings.copies = 2;
  optimiseSettings = OptimiseSettings{1, 1, 1, 1};
  // Covers the modes 0 to 3 on the three axes together. Only the answers are checked, since NaN
  // compares unequal even to itself.
  for (int32_t mode = 0; mode < 4; ++mode) {
    centreSettings = CentreSettings{mode, mode, mode};
    EXPECT_EQ(CmdCentre(&document, nullptr), 1);
  }
  EXPECT_EQ(Arrange(0, 2), 1);
  EXPECT_EQ(CmdRandomise(&document, nullptr), 1);
  EXPECT_EQ(CmdTriangulate(&document, nullptr), 1);
  EXPECT_EQ(CmdOptimise(&document, nullptr), 1);
  EXPECT_NE(CmdConvertToPolygons(&document, nullptr), nullptr);
  // The conversion above returns an object of its own, so the group is made active again before it
  // is duplicated.
  document.SetActiveObject(group);
  EXPECT_NE(CmdDuplicate(&document, nullptr), nullptr);
}

}  // namespace placement_commands_test
}  // namespace
}  // namespace vorlan
