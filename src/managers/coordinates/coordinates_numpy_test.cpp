// Every Apply case on random object trees, called without the window, compared
// with numpy's products of the matrices the cases are defined by.
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "managers/coordinates/coordinates_test_support.h"
#include "platform/math/rotation.h"
#include "platform/pictures/outside_tool_support.h"

namespace vorlan {
namespace {
namespace coordinates_numpy_test {

using testing::CoordinatesTest;

// Writes the offset first and then the three axes, with enough digits to restore each float
// exactly. Twelve numbers of at most 15 characters with their spaces stay well below the buffer's
// size.
std::string Numbers(const Matrix& m) {
  char text[320];
  std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                m.offset.x, m.offset.y, m.offset.z, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z,
                m.v3.x, m.v3.y, m.v3.z);
  return text;
}
std::string Translate(const Vector& v) {
  return Numbers(Matrix(v, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
}
std::string Scale(const Vector& s) {
  return Numbers(Matrix({}, {s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}));
}
// Captures the placement at the moment of the call, so a case that needs the state before Apply
// has to call this first.
std::string Local(SceneObject* object) {
  Matrix m;
  return Numbers(object->GetLocalMatrix(m));
}

// Collects the checks of all cases and evaluates them together. A case builds a fresh tree, writes
// down the matrices and points it needs from the old state, draws values, applies them, and queues
// the expected product with the points that resulted. RunNumpy then has the products computed
// outside and compares them in the same order.
class CoordinatesNumpyTest : public CoordinatesTest {
 protected:
  // One line for numpy and the points it must give.
  struct Check {
    // The factors are matrices separated by bars, and the rightmost is applied first, as with Mul.
    // Each input point is paired with the actual point at the same index, so both lists must have
    // the same length and order.
    std::string what, factors;
    std::vector<Vector> input, actual;
    // The first point is the origin, whose image is subtracted from the others.
    bool relative = false;
  };

  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); }
  Vector RandomVector(float a, float b) {
    return Vector(Uniform(a, b), Uniform(a, b), Uniform(a, b));
  }
  // Scales stay between 0.5 and 2, so none of the matrices comes near a singular one and the world
  // cases can be inverted.
  void Place(SceneObject* object, float reach) {
    const Vector p = RandomVector(-reach, reach), r = RandomVector(-1.5f, 1.5f),
                 s = RandomVector(0.5f, 2.0f);
    object->SetPosition(p.x, p.y, p.z);
    object->SetRotation(r.x, r.y, r.z);
    object->SetScale(s.x, s.y, s.z);
  }
  // Root, middle, the active box A and its child C.
  void MakeTree() {
    // Each call adds a new tree and points the members at it, so a case starts from a placement no
    // earlier Apply has touched.
    root = AddCube("Root", 10);
    Place(root, 200);
    middle = AddCube("Middle", 10, root);
    Place(middle, 200);
    // The three sides differ, so an exchange of axes changes the points.
    a = AddBox("A", 100, 60, 40, middle);
    Place(a, 100);
    c = AddCube("C", 30, a);
    Place(c, 100);
    // Stays right after Apply because the cases change only A and what belongs to it, not its
    // ancestors.
    parentChain = Local(root) + " | " + Local(middle);
  }
  // Values as the fields would give them: floats, angles through degrees.
  void TypeRandom(Vector scaleLow, Vector scaleHigh) {
    // Draws one set of field values and also prepares the rotation matrix they stand for. The
    // bounds on the size column come from the caller, since some modes take it as factors around 1
    // and others as lengths.
    typed = RandomVector(-300, 300);
    sizes = Vector(Uniform(scaleLow.x, scaleHigh.x), Uniform(scaleLow.y, scaleHigh.y),
                   Uniform(scaleLow.z, scaleHigh.z));
    degrees = RandomVector(-170, 170);
    // The degrees are kept for Apply, because the loop below turns the other copy into radians in
    // place; afterwards degrees holds 1.5708 for a typed 90.
    typedDegrees = degrees;
    char text[64];
    for (float* d : {&degrees.x, &degrees.y, &degrees.z}) {
      // Each angle goes through text and the field parser, so the expected matrix starts from the
      // same rounded number a typed field would deliver.
      std::snprintf(text, sizeof text, "%.9g", *d);
      float parsed = 0;
      ParseFieldReal(text, 2, true, &parsed);
      *d = float(parsed * kRadiansPerDegree);
    }
    Matrix r;
    rotation = Numbers(HpbToMatrix(r, degrees.x, degrees.y, degrees.z));
  }
  // Queues a check only; nothing is compared until RunNumpy.
  void Expect(const std::string& what, const std::string& factors, const std::vector<Vector>& input,
              const std::vector<Vector>& actual) {
    checks.push_back({what, factors, input, actual});
  }
  std::vector<Vector> Points(SceneObject* object) {
    // Returns a copy, so points taken before Apply keep their old values when the geometry
    // changes.
    return std::vector<Vector>(object->GetPoints(), object->GetPoints() + object->GetPointCount());
  }
  std::vector<Vector> WorldPoints(SceneObject* object) {
    std::vector<Vector> out;
    for (const Vector& p : Points(object)) out.push_back(World(object, p));
    return out;
  }
  // Activating again would clear the point selection.
  void Run(int32_t tool, int32_t coordinateMode) {
    // Only sets the state that Apply reads. The object is activated only if it is not active yet,
    // so points selected beforehand stay selected.
    if (document->GetActiveObject() != a) document->SetActiveObject(a);
    document->SetToolMode(tool);
    layout.coordinateMode = coordinateMode;
    // In this mode the size column is used as plain scale factors for the object cases, which lets
    // the expected product use the typed numbers directly.
    layout.sizeMode = SIZE_MODE_SCALE;
  }
  // Apply on the values typed, without the window.
  void Apply() { ApplyValues(typed, sizes, typedDegrees); }

  // Writes one line per check, lets the script multiply, and reads one line of points back per
  // check. The order of the queue is the only link between the two files.
  void RunNumpy() {
    const std::string input = ::testing::TempDir() + "coordinates_factors.txt";
    const std::string output = ::testing::TempDir() + "coordinates_points.txt";
    {
      std::ofstream out(input);
      for (const Check& check : checks) {
        out << check.factors << " >";
        char text[96];
        for (const Vector& p : check.input) {
          std::snprintf(text, sizeof text, " %.9g %.9g %.9g", p.x, p.y, p.z);
          out << text;
        }
        out << "\n";
      }
    }
    // A failing script stops the comparison here, so missing output is not reported as wrong
    // points.
    ASSERT_EQ(RunTool("/usr/bin/python3 " VORLAN_SOURCE_DIR
                      "/src/managers/coordinates/transform_check.py < '" +
                      input + "' > '" + output + "'"),
              0);
    std::ifstream in(output);
    std::string line;
    for (const Check& check : checks) {
      ASSERT_TRUE(std::getline(in, line)) << check.what;
      std::istringstream numbers(line);
      Vector origin;
      for (size_t i = 0; i < check.actual.size(); ++i) {
        Vector expected;
        numbers >> expected.x >> expected.y >> expected.z;
        // A direction is found as the image of its end minus the image of the origin, which
        // removes every translation in the product. The origin itself is therefore not compared.
        if (check.relative && i == 0) {
          origin = expected;
          continue;
        }
        if (check.relative)
          expected = Vector(expected.x - origin.x, expected.y - origin.y, expected.z - origin.z);
        ExpectNear(check.actual[i], expected, 1e-3, check.what + " point " + std::to_string(i));
      }
    }
  }

  // The fixed seed repeats the same trees and values on each run, so a failure can be reproduced.
  std::mt19937 random{20261213};
  SceneObject *root = nullptr, *middle = nullptr, *a = nullptr, *c = nullptr;
  std::string parentChain, rotation;
  Vector typed, sizes, degrees, typedDegrees;
  std::vector<Check> checks;
};

TEST_F(CoordinatesNumpyTest, EveryCaseMatchesTheProductsOfItsMatrices) {
  // Three different trees go through the cases in both coordinate modes, and the tree number and
  // mode in the name tell which one failed.
  for (int tree = 0; tree < 3; ++tree) {
    for (int32_t mode : {COORDINATES_OBJECT, COORDINATES_WORLD}) {
      const std::string name = "tree " + std::to_string(tree) + (mode ? " world " : " object ");

      // Object: the placement as typed, in the parent's or the world's axes.
      MakeTree();
      Run(CoordinatesTool::kObject, mode);
      TypeRandom({0.5f, 0.5f, 0.5f}, {2, 2, 2});
      Apply();
      const std::string placed = Translate(typed) + " | " + rotation + " | " + Scale(sizes);
      // In World the parents are missing from the product because the typed placement is already
      // the global one. The actual points still go through the real parents, so Apply must have
      // divided them out.
      Expect(name + "object", (mode ? "" : parentChain + " | ") + placed, Points(a),
             WorldPoints(a));

      // Object Axis: the world stays, the axis is placed as in Object.
      MakeTree();
      // The matrices and points are taken before Apply, since moving the axis rewrites A's matrix,
      // its points and the child's placement.
      const std::string before = parentChain + " | " + Local(a);
      const std::string childBefore = before + " | " + Local(c);
      const std::vector<Vector> oldPoints = Points(a), oldChild = Points(c);
      Run(CoordinatesTool::kObjectAxis, mode);
      TypeRandom({0.5f, 0.5f, 0.5f}, {2, 2, 2});
      Apply();
      // The new points seen through the new matrices must land where the old ones were; only the
      // way they are stored may differ.
      Expect(name + "axis points", before, oldPoints, WorldPoints(a));
      Expect(name + "axis child", childBefore, oldChild, WorldPoints(c));
      // The points do not reveal where the axis went, so its origin is checked by itself: the
      // typed position, within the parents for Object and as it stands for World.
      Expect(name + "axis origin", (mode ? "" : parentChain + " | ") + Translate(typed), {Vector()},
             {ToF(GlobalMatrix(a).offset)});

      // Model: placed keeping the scale, the geometry scaled by s over the scale.
      MakeTree();
      // Read before Apply, because the scale is needed both as the part that is kept and as the
      // divisor of the typed one.
      const Vector scale = a->GetScale();
      const Vector worldScale = ToF(AxisLengths(GlobalMatrix(a)));
      const std::string childLocal = Local(c);
      const std::vector<Vector> modelPoints = Points(a), modelChild = Points(c);
      Run(CoordinatesTool::kModel, mode);
      TypeRandom({0.5f, 0.5f, 0.5f}, {2, 2, 2});
      Apply();
      // Apply must keep the object's scale and put the change into the geometry: a scale of 2 with
      // 1 typed halves the points.
      const Vector f(sizes.x / scale.x, sizes.y / scale.y, sizes.z / scale.z);
      std::string model;
      if (mode) {
        // Reading from the right, the object is placed with its turn and its world scale, and is
        // then stretched about the typed position along the world's axes.
        model = Translate(typed) + " | " + Scale(f) + " | " +
                Translate(Vector(-typed.x, -typed.y, -typed.z)) + " | " + Translate(typed) + " | " +
                rotation + " | " + Scale(worldScale);
      } else {
        // Here the stretch is innermost, so it acts along the object's own axes before the turn.
        model = parentChain + " | " + Translate(typed) + " | " + rotation + " | " + Scale(scale) +
                " | " + Scale(f);
      }
      Expect(name + "model", model, modelPoints, WorldPoints(a));
      // The child's old matrix is appended to the whole product, so children must be stretched and
      // moved together with the geometry.
      Expect(name + "model child", model + " | " + childLocal, modelChild, WorldPoints(c));

      // Points: T(pos) R(d) S(f) T(-c) on the selected points in A's axes.
      MakeTree();
      Activate(a, CoordinatesTool::kPoints);
      // The selection must follow Activate; Run then finds A already active and leaves the
      // selection alone.
      for (int32_t i : {0, 3, 5}) a->GetElementSelections()->points.Select(i);
      const std::string global = parentChain + " | " + Local(a);
      const DMatrix g = GlobalMatrix(a);
      std::vector<Vector> selected = Points(a);
      // The box has eight points, and the five not selected must stay exactly where they were.
      const std::vector<Vector> unselected = {selected[1], selected[2], selected[4], selected[6],
                                              selected[7]};
      selected = {selected[0], selected[3], selected[5]};
      // Scaling and turning happen about the centre of the selection's bounding box, not about the
      // average of its points.
      Vector low = selected[0], high = selected[0];
      for (const Vector& p : selected) {
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
      }
      const Vector centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
      Vector size(high.x - low.x, high.y - low.y, high.z - low.z);
      Run(CoordinatesTool::kPoints, mode);
      TypeRandom({20, 20, 20}, {200, 200, 200});
      Apply();
      Vector target = typed;
      if (mode) {
        DMatrix inverse;
        ASSERT_TRUE(Invert(g, &inverse));
        // A position typed in World is brought into A's axes, because the points are stored there.
        target = ToF(MulPoint(inverse, ToD(typed)));
        const DVec3 axes = AxisLengths(g);
        // In World the present size is measured with the lengths of A's global axes, so it is in
        // the same units as the typed one. The turn is used in A's axes in both modes.
        size = Vector(float(size.x * axes.x), float(size.y * axes.y), float(size.z * axes.z));
      }
      // A selection that is flat in one direction cannot be stretched to a wanted size. With 50
      // typed and 100 present the factor is 0.5; with 0 present it stays 1, which avoids the
      // division by zero.
      auto factor = [](float wanted, float now) { return now >= 0.001f ? wanted / now : 1.0f; };
      const Vector pf(factor(sizes.x, size.x), factor(sizes.y, size.y), factor(sizes.z, size.z));
      std::vector<Vector> after = Points(a);
      Expect(name + "points selected",
             global + " | " + Translate(target) + " | " + rotation + " | " + Scale(pf) + " | " +
                 Translate(Vector(-centre.x, -centre.y, -centre.z)),
             selected, {World(a, after[0]), World(a, after[3]), World(a, after[5])});
      // Only the old global matrix applies, so this fails if Apply touches A's placement or points
      // outside the selection.
      Expect(name + "points unselected", global, unselected,
             {World(a, after[1]), World(a, after[2]), World(a, after[4]), World(a, after[6]),
              World(a, after[7])});

      // Texture Axis: the projection placed in A's or the world's axes.
      MakeTree();
      TextureTagData* texture = a->AddTextureTag();
      ASSERT_NE(texture, nullptr);
      const std::string textureFrame = mode ? "" : parentChain + " | " + Local(a) + " | ";
      Run(CoordinatesTool::kTextureAxis, mode);
      TypeRandom({20, 20, 20}, {200, 200, 200});
      Apply();
      Matrix projection;
      // The texture's matrix is relative to A, so A's global matrix is put in front to get the
      // projection in the world, whichever mode the values were typed in.
      const DMatrix tw = Mul(GlobalMatrix(a), DMatrix(texture->GetMatrix(projection)));
      // The origin and the three unit points determine an affine matrix completely, so comparing
      // them compares offset and axes.
      const std::vector<Vector> unit = {Vector(), Vector(1, 0, 0), Vector(0, 1, 0),
                                        Vector(0, 0, 1)};
      std::vector<Vector> placedUnit;
      for (const Vector& p : unit) placedUnit.push_back(ToF(MulPoint(tw, ToD(p))));
      Expect(name + "texture axis",
             textureFrame + Translate(typed) + " | " + rotation + " | " + Scale(sizes), unit,
             placedUnit);
    }

    // Animation Path (object coordinates only): L T(pos) S(s) R(d) L^-1 on the keys.
    MakeTree();
    Track* track = AllocTrack(TRACK_POSITION);
    ASSERT_NE(track, nullptr);
    a->InsertTrack(track, 0);
    Sequence* sequence = AllocSequence(track);
    ASSERT_EQ(track->InsertSequence(sequence), 1);
    Key* key = AllocKey(track);
    PSRKeyData* data = PSRKeyData::Of(key);
    // The value is a position, while left and right are tangents; they get different checks below.
    data->value = RandomVector(-100, 100);
    data->left = RandomVector(-10, 10);
    data->right = RandomVector(-10, 10);
    ASSERT_EQ(sequence->InsertKey(key), 1);
    // Copies of the old key are needed because Apply changes the key in place. The origin leads
    // the list as the reference point for the tangents.
    const std::vector<Vector> keyBefore = {Vector(), data->value, data->left, data->right};
    const std::string local = Local(a);
    Run(CoordinatesTool::kAnimationPath, COORDINATES_OBJECT);
    TypeRandom({0.5f, 0.5f, 0.5f}, {2, 2, 2});
    Apply();
    // The inverse takes a key into A's own frame, the change happens there, and the local matrix
    // takes it back. The turn comes before the scale here, the reverse of the placement cases.
    const std::string path = local + " | " + Translate(typed) + " | " + Scale(sizes) + " | " +
                             rotation + " | inv " + local;
    const std::string what = "tree " + std::to_string(tree) + " path";
    // A position takes the whole product, translation included.
    Expect(what + " value", path, {keyBefore[1]}, {data->value});
    // The origin has to be first in both lists, since the relative comparison takes the first
    // image as the one to subtract.
    Expect(what + " tangents", path, {keyBefore[0], keyBefore[2], keyBefore[3]},
           {Vector(), data->left, data->right});
    // Tangents are directions: the image of the origin is subtracted.
    checks.back().relative = true;
  }
  // Called once after all the loops, so a single run of the script serves every queued check.
  RunNumpy();
}

}  // namespace coordinates_numpy_test
}  // namespace
}  // namespace vorlan
