// The DXF writer against ezdxf and against our own reader.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "filters/dxf/dxf_reader.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "python_script.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace dxf_writer_test {

// Reads a file with ezdxf: the audit's error count, the layers, and every
// entity with its WCS corners (SOLIDs through their OCS).
constexpr const char* kReadScript = R"(
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(3)
doc = ezdxf.readfile(sys.stdin.readline().strip())
auditor = doc.audit()
print('errors', len(auditor.errors))
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == 'SOLID':
        corners = list(e.wcs_vertices())
    elif kind == '3DFACE':
        corners = list(e.wcs_vertices())
    elif kind == 'POLYLINE':
        corners = [v.dxf.location for v in e.vertices]
        kind += '-closed' if e.is_closed else '-open'
    else:
        corners = []
    print(kind, e.dxf.layer, len(corners), ' '.join('%.7f %.7f %.7f' % (p.x, p.y, p.z) for p in corners))
)";

class DxfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterKitTypes();
    RegisterSplineTypes();
    settings.dxf.factor = 10.0f;
    cube = MakeBoxMesh("Cube", 200, 200, 200);
    cube->SetPosition(50.0f, -20.0f, 300.0f);
    cube->SetRotation(0.3f, 0.0f, 0.0f);
    cube->Update();
    testing::Place(&document, cube, nullptr);
  }
  FileResult Save(const std::string& path, int32_t form) {
    settings.dxf.exportForm = form;
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    return SaveDxf(&context);
  }
  static bool Near(const Vector& a, const Vector& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
  }
  static bool AmongCorners(const Vector& p, const std::vector<Vector>& corners, float tolerance) {
    for (const Vector& c : corners)
      if (Near(p, c, tolerance)) return true;
    return false;
  }

  testing::TempFolder folder;
  Document document;
  FilterSettings settings;
  SceneObject* cube = nullptr;
};

TEST_F(DxfWriterTest, EzdxfReadsEachFormWithTheCornersOfTheCube) {
  // The drawing's corners: world / factor with y and z exchanged.
  std::vector<Vector> drawing;
  for (const Vector& w : testing::WorldPoints(cube)) drawing.push_back(Vector(w.x / 10.0f, w.z / 10.0f, w.y / 10.0f));
  struct Row {
    int32_t form;
    const char* kind;
    int32_t corners;
  };
  for (const Row& row : {Row{0, "POLYLINE-closed", 4}, Row{1, "SOLID", 4}, Row{2, "3DFACE", 4}}) {
    const std::string path = folder.Path("cube.dxf");
    ASSERT_EQ(Save(path, row.form), 0) << row.kind;
    const test::PythonResult result = test::RunPythonScript(kReadScript, path + "\n");
    ASSERT_TRUE(result.ran) << result.problem;
    std::istringstream lines(result.output);
    std::string word;
    int32_t errors = -1;
    lines >> word >> errors;
    EXPECT_EQ(errors, 0) << row.kind << "\n" << result.output;
    int32_t entities = 0;
    std::string kind, layer;
    int32_t count = 0;
    while (lines >> kind >> layer >> count) {
      ++entities;
      EXPECT_EQ(kind, row.kind);
      EXPECT_EQ(layer, "Cube");
      EXPECT_EQ(count, row.corners) << row.kind;
      for (int32_t i = 0; i < count; ++i) {
        Vector p;
        lines >> p.x >> p.y >> p.z;
        EXPECT_TRUE(AmongCorners(p, drawing, 1e-5f)) << row.kind << " " << p.x << " " << p.y << " " << p.z;
      }
    }
    EXPECT_EQ(entities, 6) << row.kind;
  }
}

TEST_F(DxfWriterTest, OurReaderReadsTheCubeBack) {
  const std::vector<Vector> corners = testing::WorldPoints(cube);
  struct Row {
    int32_t form;
    int32_t quadrangles;
  };
  for (const Row& row : {Row{1, 6}, Row{2, 6}, Row{0, 0}}) {
    // Corners of 3DFACEs come back bit-equal and merge; SOLID corners pass
    // through their plane's axes and only come back within 1e-2.
    const std::string path = folder.Path("back.dxf");
    ASSERT_EQ(Save(path, row.form), 0);
    Document back;
    FileContext context;
    context.loadObjects = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &back;
    context.settings = &settings;
    ASSERT_EQ(LoadDxf(&context), 0) << row.form;
    // All objects of the drawing: their faces must cover the six squares.
    float area = 0.0f;
    int32_t quadrangles = 0, points = 0;
    std::vector<SceneObject*> stack{back.GetFirstObject()};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o) continue;
      stack.push_back(o->GetNext());
      stack.push_back(o->GetDown());
      if (o->GetType() != OBJECT_POLYGON || !o->GetPointCount()) continue;
      const std::vector<Vector> world = testing::WorldPoints(o);
      for (const Vector& p : world) EXPECT_TRUE(AmongCorners(p, corners, 1e-2f)) << row.form;
      points += o->GetPointCount();
      quadrangles += o->GetQuadrangleCount();
      auto triangleArea = [&](int32_t a, int32_t b, int32_t c) {
        Vector u, v, n;
        VectorCross(n, VectorSub(u, world[b], world[a]), VectorSub(v, world[c], world[a]));
        return Vector::Length(n) / 2.0f;
      };
      for (int32_t i = 0; i < o->GetTriangleCount(); ++i) {
        const Triangle& t = o->GetTriangles()[i];
        area += triangleArea(t.a, t.b, t.c);
      }
      for (int32_t i = 0; i < o->GetQuadrangleCount(); ++i) {
        const Quadrangle& q = o->GetQuadrangles()[i];
        area += triangleArea(q.a, q.b, q.c) + triangleArea(q.a, q.c, q.d);
      }
    }
    EXPECT_NEAR(area, 6 * 200.0f * 200.0f, 1.0f) << row.form;
    EXPECT_EQ(quadrangles, row.quadrangles) << row.form;
    if (row.form == 2) {
      EXPECT_EQ(points, 8);
    }
  }
}

// Layer names ignore case and take fewer characters than object names: names
// that differ only in case or in a character the layer name maps keep layers
// of their own, numbered past every other object's own name, so a name that
// was unique ("box_0001") keeps its layer.
TEST_F(DxfWriterTest, EveryObjectKeepsALayerOfItsOwn) {
  const char* names[] = {"Box", "box", "box_0001", "A.B", "A_B", "A B"};
  for (int32_t i = 0; i < 6; ++i) {
    SceneObject* box = MakeBoxMesh(names[i], 10, 10, 10);
    box->SetPosition(float(100 * i), 0.0f, 0.0f);
    box->Update();
    testing::Place(&document, box, nullptr);
  }
  const std::string path = folder.Path("layers.dxf");
  ASSERT_EQ(Save(path, 2), 0);
  std::istringstream file(ReadFileText(path));
  std::vector<std::string> table;
  for (std::string code, value, previous; std::getline(file, code) && std::getline(file, value);) {
    if (previous == "LAYER" && code == "  2") table.push_back(value);
    if (code == "  0") previous = value;
  }
  EXPECT_EQ(table, (std::vector<std::string>{"Cube", "Box", "box_0002", "box_0001", "A_B", "A_B_0001", "A_B_0002"}));

  const test::PythonResult result = test::RunPythonScript(kReadScript, path + "\n");
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  std::string word, kind, layer, rest;
  int32_t errors = -1;
  lines >> word >> errors;
  EXPECT_EQ(errors, 0) << result.output;
  std::set<std::string> layers;
  while (lines >> kind >> layer && std::getline(lines, rest)) {
    for (char& c : layer) c = char(std::toupper(static_cast<unsigned char>(c)));
    layers.insert(layer);
  }
  EXPECT_EQ(layers.size(), 7u) << result.output;
}

// Once a trip has made the faces triangles, a drawing read back and written
// again is the same drawing: a face of three corners keeps the corner it
// starts at and its turn, also one with two corners all but at one place.
TEST_F(DxfWriterTest, ADrawingReadBackAndWrittenAgainIsTheSameDrawing) {
  SceneObject* pole = CreatePolygonObject("Pole", 5, 0, 2, 0);
  Vector* p = pole->GetPoints();
  p[0] = Vector(0, 0, 0), p[1] = Vector(0, 0, 1e-7f), p[2] = Vector(0, 30, 5);
  p[3] = Vector(40, 0, 0), p[4] = Vector(10, 50, 20);
  pole->GetTriangles()[0] = Triangle{0, 1, 2};
  pole->GetTriangles()[1] = Triangle{0, 3, 4};
  pole->Update();
  testing::Place(&document, pole, nullptr);
  SceneObject* torus = MakeTorusMesh("Ring", 30, 8, 12, 8);
  torus->SetRotation(0.4f, 0.7f, 0.2f);
  torus->Update();
  testing::Place(&document, torus, nullptr);
  settings.dxf.exportForm = 0;
  auto trip = [&](Document* from, Document* into, const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    EXPECT_EQ(SaveDxf(&context), 0);
    context.document = into;
    context.loadObjects = 1;
    EXPECT_EQ(LoadDxf(&context), 0);
    return ReadFileText(path);
  };
  // Layers read back in the reverse order: every other drawing is the same.
  Document once, twice, thrice, fourth;
  trip(&document, &once, folder.Path("first.dxf"));
  const std::string second = trip(&once, &twice, folder.Path("second.dxf"));
  trip(&twice, &thrice, folder.Path("third.dxf"));
  const std::string again = trip(&thrice, &fourth, folder.Path("fourth.dxf"));
  const size_t at = std::mismatch(second.begin(), second.begin() + std::min(second.size(), again.size()), again.begin()).first -
                    second.begin();
  EXPECT_TRUE(again == second) << "from byte " << at << ": " << second.substr(at > 80 ? at - 80 : 0, 160);
}

// A strip whose points lie far from its centre (some all but at 0 beside
// others thousands of units away) with numbers that need nine digits, under
// a turned holder: what our reader makes of our drawing writes the drawing
// again, trip after trip, and the drawing still holds the strip's points.
TEST_F(DxfWriterTest, FarPointsOfNineDigitsComeBackTheSameDrawing) {
  document.FreeContents();
  constexpr int32_t kPoints = 400;
  SceneObject* strip = CreatePolygonObject("Strip", kPoints, 0, kPoints - 2, 0);
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  for (int32_t i = 0; i < kPoints; ++i) {
    const float r = next();
    strip->GetPoints()[i] = Vector(4000.0f * r * r * r, -2.4575806f - 0.001f * next(), 18.7153473f + 0.01f * next() + float(i % 2));
  }
  for (int32_t i = 0; i + 2 < kPoints; ++i) strip->GetTriangles()[i] = Triangle{i, i + 1, i + 2};
  strip->Update();
  SceneObject* holder = testing::AddThing(&document, "Holder");
  holder->SetPosition(-1234.5678f, 0.125f, 987.65432f);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  holder->Update();
  testing::Place(&document, strip, holder);
  const std::vector<Vector> world = testing::WorldPoints(strip);
  for (int32_t form : {0, 2}) {
    settings.dxf.exportForm = form;
    std::vector<std::string> files;
    Document documents[4];
    Document* from = &document;
    for (Document& into : documents) {
      const std::string path = folder.Path("trip.dxf");
      FileContext context;
      StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
      context.document = from;
      context.settings = &settings;
      ASSERT_EQ(SaveDxf(&context), 0);
      files.push_back(ReadFileText(path));
      context.document = &into;
      context.loadObjects = 1;
      ASSERT_EQ(LoadDxf(&context), 0);
      from = &into;
    }
    // Every point of the drawing read back is one of the strip's.
    SceneObject* back = documents[0].GetFirstObject();
    ASSERT_NE(back, nullptr);
    ASSERT_GE(back->GetPointCount(), kPoints) << form;
    for (const Vector& p : testing::WorldPoints(back)) EXPECT_TRUE(AmongCorners(p, world, 1e-3f)) << form;
    // One layer, so no order to turn round: every file after the first is
    // the second.
    for (size_t k : {2, 3}) EXPECT_TRUE(files[k] == files[1]) << form << ": file " << k + 1;
  }
}

TEST_F(DxfWriterTest, AnEmptyDocumentGivesAValidDrawingWithoutEntities) {
  document.FreeContents();
  const std::string path = folder.Path("empty.dxf");
  ASSERT_EQ(Save(path, 2), 0);
  const test::PythonResult result = test::RunPythonScript(kReadScript, path + "\n");
  ASSERT_TRUE(result.ran) << result.problem;
  EXPECT_EQ(result.output, "errors 0\n");
}

TEST_F(DxfWriterTest, AWriteErrorAnswersMinusEightAndKeepsTheOldFile) {
  const std::string path = folder.Path("keep.dxf");
  std::ofstream(path, std::ios::binary) << "old content\n";
  // The file size limit makes the writes fail part way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileResult result = Save(path, 0);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, FILE_RESULT_WRITE);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content\n");
}

}  // namespace dxf_writer_test
}  // namespace
}  // namespace vorlan
