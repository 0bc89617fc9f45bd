// The DXF reader against files made and read by ezdxf, and the sample
// drawings of Debian's assimp-testmodels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/os/file_table.h"
#include "platform/os/text.h"
#include "python_script.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace dxf_outside_test {

// Reads a DXF file into the document: its objects, with materials its
// materials too. The reader's result.
FileResult ReadDxfInto(const std::string& path, Document* document, FilterSettings* settings, int32_t materials) {
  FileContext context;
  context.loadObjects = 1;
  context.loadMaterials = materials;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  // The settings are passed by pointer and belong to the caller, so each test sets its options
  // before calling.
  context.settings = settings;
  return LoadDxf(&context);
}

// The values the tests compare, copied out of a DxfLayer so that the reader's list can be freed.
struct LayerSeen {
  int32_t colour = 0;
  int32_t frozen = 0;
};

// Runs the group-code loop over a file and keeps the layer table it read.
std::map<std::string, LayerSeen> ReadLayers(const std::string& path, FileResult* result) {
  // The group-code loop is run directly, with just a buffer, a file and its size set up here,
  // because the layer list and the result are the only things looked at.
  DxfReader reader;
  char buffer[kDxfBufferSize];
  reader.buffer = buffer;
  const FileHandle handle = FileOpen(path.c_str(), FILE_READ, 0);
  std::map<std::string, LayerSeen> layers;
  // A file that cannot be opened gives an empty map and leaves *result untouched, so the caller
  // sees its own starting value.
  if (!handle) return layers;
  reader.size = FileSize(handle);
  DxfFile file{intptr_t(handle)};
  // Scale 1 leaves the drawing's units as they are.
  ReadDxfEntities(&reader, &file, 1.0f);
  FileClose(handle);
  *result = reader.result;
  // The list is taken apart from its head: the next layer is stored before the current one is
  // deleted. Layers without a name are freed but not reported.
  while (DxfLayer* layer = reader.layers) {
    reader.layers = layer->next;
    if (layer->name[0]) layers[layer->name] = {layer->colour, layer->frozen};
    delete layer;
  }
  return layers;
}

TEST(DxfOutside, LayerRecordsMatchWhatEzdxfReadsOfItsOwnFile) {
  testing::TempFolder folder;
  const std::string path = folder.Path("layers.dxf");
  // ezdxf writes an R12 drawing with three layers and an entity on each, then
  // reads its own file back and prints the layer table as it sees it.
  const std::string script = R"(
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(3)
path = sys.stdin.readline().strip()
doc = ezdxf.new('R12')
doc.layers.new('A', dxfattribs={'color': 1}).freeze()
doc.layers.new('B', dxfattribs={'color': 3})
msp = doc.modelspace()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)], dxfattribs={'layer': 'A'})
msp.add_line((0, 0, 0), (5, 5, 0), dxfattribs={'layer': 'B'})
msp.add_circle((0, 0), 2, dxfattribs={'layer': '0'})
doc.saveas(path)
back = ezdxf.readfile(path)
for layer in back.layers:
    print(layer.dxf.name.upper(), abs(layer.dxf.color), 1 if layer.is_frozen() else 0)
)";
  // The script reads the target path as one line from standard input, hence the line break.
  const test::PythonResult result = test::RunPythonScript(script, path + "\n");
  ASSERT_TRUE(result.ran) << result.problem;
  // A starting value that differs from the expected 0, so the check below fails if ReadLayers
  // never sets a result.
  FileResult read = -99;
  const std::map<std::string, LayerSeen> ours = ReadLayers(path, &read);
  EXPECT_EQ(read, 0);
  std::istringstream lines(result.output);
  std::string name;
  int32_t colour = 0, frozen = 0, compared = 0;
  while (lines >> name >> colour >> frozen) {
    // Checked in one direction: each layer ezdxf lists must be known to the reader, while further
    // layers in the reader's list are no failure. The script prints names in capitals, and they
    // are looked up in that form.
    auto found = ours.find(name);
    ASSERT_NE(found, ours.end()) << name;
    EXPECT_EQ(found->second.colour, colour) << name;
    EXPECT_EQ(found->second.frozen, frozen) << name;
    ++compared;
  }
  // Without this, empty script output would pass, as the loop would compare nothing. A, B and 0
  // make the three.
  EXPECT_GE(compared, 3);
}

TEST(DxfOutside, TheSampleDrawingsReadToTheirEnd) {
  testing::RegisterKitTypes();
    RegisterSplineTypes();
  const std::filesystem::path samples = "/usr/share/assimp/models/DXF";
  int32_t read = 0;
  for (const char* name : {"wuson.dxf", "PinkEggFromLW.dxf", "lineTest.dxf", "issue_2229.dxf"}) {
    const std::filesystem::path path = samples / name;
    // A missing drawing is passed over here and shows up in the count after the loop, so the
    // others are still read.
    if (!std::filesystem::exists(path)) continue;
    Document document;
    FilterSettings settings;
    EXPECT_EQ(ReadDxfInto(path, &document, &settings, 1), 0) << name;
    EXPECT_NE(document.GetFirstObject(), nullptr) << name;
    ++read;
  }
  // All four have to be present; unlike the tests below, this one fails rather than skips when the
  // samples are not installed.
  EXPECT_EQ(read, 4) << "scripts/install-deps installs assimp-testmodels";
}

// Faces that survive cleaning, counted the way our loader cleans them:
// polyface indices by absolute value and clamped to the last point, 3DFACE
// corners merged by their coordinates within a layer and colour (a face whose
// first two corners coincide is the triangle of the other three),
// degenerate polygons dropped (a degenerate quadrangle keeps its sound halves)
// and polygons on the same points kept once.
constexpr const char* kSampleCountScript = R"(
import sys
try:
    import ezdxf
    import numpy as np
except ImportError:
    sys.exit(3)
f32 = np.float32
def scene(p):
    return (f32(f32(p[0]) * f32(10)), f32(f32(p[2]) * f32(10)), f32(f32(p[1]) * f32(10)))
def flat(pts, a, b, c):
    u = np.array(pts[b], dtype=np.float32) - np.array(pts[a], dtype=np.float32)
    v = np.array(pts[c], dtype=np.float32) - np.array(pts[a], dtype=np.float32)
    return not np.any(np.cross(v, u))
def degenerate(pts, f):
    if len(set(f)) < len(f): return True
    if len(f) == 3: return flat(pts, *f)
    return flat(pts, f[0], f[1], f[2]) or flat(pts, f[0], f[2], f[3])
def clean(pts, faces):
    tris, quads = set(), set()
    for f in faces:
        if not degenerate(pts, f):
            (tris if len(f) == 3 else quads).add(tuple(sorted(f)))
        elif len(f) == 4:
            for h in ((f[0], f[1], f[2]), (f[0], f[2], f[3])):
                if not degenerate(pts, h): tris.add(tuple(sorted(h)))
    return len(tris) + len(quads)
for line in sys.stdin:
    doc = ezdxf.readfile(line.strip())
    points = faces = 0
    groups = {}
    for block in doc.blocks:
        for e in block:
            kind = e.dxftype()
            if kind == 'POLYLINE' and e.dxf.flags & ~128 == 64:
                pts = [scene(v.dxf.location) for v in e.vertices if v.dxf.flags == 192]
                k = len(pts)
                if k == 0: continue
                fs = []
                for v in e.vertices:
                    if v.dxf.flags != 128: continue
                    idx = [v.dxf.get(n, 0) for n in ('vtx0', 'vtx1', 'vtx2', 'vtx3')]
                    if not (idx[0] and idx[1] and idx[2]): continue
                    fs.append([min(abs(i) - 1, k - 1) for i in (idx if idx[3] else idx[:3])])
                points += k
                faces += clean(pts, fs)
            elif kind == '3DFACE':
                c = [scene(p) for p in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)]
                if c[0] == c[1]: c = [c[0], c[2], c[3], c[3]]
                groups.setdefault((e.dxf.layer.upper(), e.dxf.color), []).append(c if c[3] != c[2] else c[:3])
    for corners in groups.values():
        index = {}
        fs = [[index.setdefault(p, len(index)) for p in f] for f in corners]
        pts = [None] * len(index)
        for p, i in index.items(): pts[i] = p
        faces += clean(pts, fs)
    # Merged 3DFACE corners depend on the last bit of each parsed real: no
    # point count then.
    print(points if not groups else -1, faces)
)";

// Totals over an object tree, used both for what was imported and for what a row expects. The rows
// further down fill it by position, so the order of the members matters. The world positions of
// the spline points are kept for the check against a circle.
struct Built {
  int32_t points = 0, triangles = 0, quadrangles = 0, splinePoints = 0;
  std::vector<Vector> splineWorld;
};

// Goes along the siblings in the loop and down to the children by recursion, so one call with the
// first object covers the document. It only adds to built, which must therefore start at zero.
void Collect(SceneObject* object, Built* built) {
  for (; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_POLYGON) {
      built->points += object->GetPointCount();
      built->triangles += object->GetTriangleCount();
      built->quadrangles += object->GetQuadrangleCount();
    } else if (object->GetType() == OBJECT_SPLINE) {
      built->splinePoints += object->GetPointCount();
      Matrix global;
      // Points are stored relative to their object; the global matrix brings them into the world,
      // where they can be compared with the drawing's coordinates.
      object->GetGlobalMatrix(global);
      for (int32_t i = 0; i < object->GetPointCount(); ++i) {
        Vector p;
        built->splineWorld.push_back(Vector::MulMatrixTo(p, object->GetPoints()[i], global));
      }
    }
    Collect(object->GetDown(), built);
  }
}

TEST(DxfOutside, TheSampleDrawingsGiveThePolygonsEzdxfCounts) {
  testing::RegisterKitTypes();
  RegisterSplineTypes();
  const std::filesystem::path samples = "/usr/share/assimp/models/DXF";
  const char* names[] = {"wuson.dxf", "PinkEggFromLW.dxf", "lineTest.dxf", "issue_2229.dxf"};
  std::string input;
  // One path per line. The script answers with one line per path in the same order, which the loop
  // below relies on when it pairs results with names.
  for (const char* name : names) input += (samples / name).string() + "\n";
  // The first drawing stands for the whole set: if it is there, the script is expected to open the
  // others as well.
  if (!std::filesystem::exists(samples / names[0])) GTEST_SKIP() << "scripts/install-deps installs assimp-testmodels";
  const test::PythonResult result = test::RunPythonScript(kSampleCountScript, input);
  // If the script did not run, there are no numbers to compare with and the test ends here.
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream expected(result.output);
  for (const char* name : names) {
    int32_t wantPoints = 0, wantFaces = 0;
    // Failing to read a pair ends the test, because the following drawings would otherwise be
    // compared with the wrong numbers.
    ASSERT_TRUE(expected >> wantPoints >> wantFaces) << name;
    Document document;
    FilterSettings settings;
    // Switched off because the counting script has no counterpart to the alignment of normals.
    settings.dxf.alignNormals = 0;
    ASSERT_EQ(ReadDxfInto(samples / name, &document, &settings, 1), 0) << name;
    Built built;
    Collect(document.GetFirstObject(), &built);
    // The script prints triangles and quadrangles as one sum, so only their sum can be compared.
    EXPECT_EQ(built.triangles + built.quadrangles, wantFaces) << name;
    // The script gives -1 points for a drawing with 3DFACE entities, and then only the faces are
    // checked.
    if (wantPoints >= 0) {
      EXPECT_EQ(built.points, wantPoints) << name;
    }
  }
}

// LightWave writes each face's fourth corner before its third, and its
// triangles as faces whose first two corners coincide.
TEST(DxfOutside, TheLightWaveEggKeepsItsQuadranglesAndTriangles) {
  testing::RegisterKitTypes();
  const std::filesystem::path egg = "/usr/share/assimp/models/DXF/PinkEggFromLW.dxf";
  if (!std::filesystem::exists(egg)) GTEST_SKIP() << "scripts/install-deps installs assimp-testmodels";
  Document document;
  FilterSettings settings;
  settings.dxf.alignNormals = 0;
  ASSERT_EQ(ReadDxfInto(egg, &document, &settings, 0), 0);
  Built built;
  Collect(document.GetFirstObject(), &built);
  // Checked separately, since the sum of 288 alone would not show a quadrangle that was imported
  // as a triangle.
  EXPECT_EQ(built.quadrangles, 240);
  EXPECT_EQ(built.triangles, 48);
}

// Each entity variant that ezdxf writes imports with the counts the builders'
// rules give for its parameters, and curved ones lie on ezdxf's circle.
TEST(DxfOutside, EzdxfEntitiesImportWithTheirCounts) {
  testing::RegisterKitTypes();
  RegisterSplineTypes();
  testing::TempFolder folder;
  // The script lies in the source tree. It gets the temporary folder on standard input and writes
  // one drawing per entity variant there.
  std::ifstream script(VORLAN_SOURCE_DIR "/tests/fixtures/dxf/make_entities.py");
  const std::string text((std::istreambuf_iterator<char>(script)), {});
  // An unopened or empty script would give no drawings, so that is reported here at once.
  ASSERT_FALSE(text.empty());
  const test::PythonResult result = test::RunPythonScript(text, folder.Path("") + "\n");
  ASSERT_TRUE(result.ran) << result.problem;
  // Centre and radius by drawing name, read from the script's output, which has one line of name,
  // three coordinates and radius for each circle.
  std::map<std::string, std::pair<Vector, float>> circles;
  std::istringstream lines(result.output);
  std::string name;
  Vector centre;
  float radius = 0.0f;
  while (lines >> name >> centre.x >> centre.y >> centre.z >> radius) circles[name] = {centre, radius};

  // Each row names a drawing and its totals. A filled outline of n points has n - 2 triangles, so
  // the circle's 72 points give 70. The thick circle has a wall of 2 * 72 points and 72
  // quadrangles plus two such caps: 288 points, 140 triangles. An open arc of 19 points has 18
  // wall quadrangles.
  struct Row {
    const char* name;
    Built want;
  };
  // Points, triangles, quadrangles, spline points.
  const Row rows[] = {
      {"circle", {72, 70, 0, 72, {}}},
      {"arc", {0, 0, 0, 19, {}}},
      {"arc_across_zero", {0, 0, 0, 5, {}}},
      {"thick_circle", {144 + 2 * 72, 2 * 70, 72, 0, {}}},
      {"thick_arc", {2 * 19, 0, 18, 0, {}}},
      {"thick_point", {0, 0, 0, 2, {}}},
      {"line", {0, 0, 0, 2, {}}},
      {"thick_line", {4, 0, 1, 0, {}}},
      {"face", {4, 0, 1, 0, {}}},
      {"face_triangle", {3, 1, 0, 0, {}}},
      {"solid", {3, 1, 0, 0, {}}},
      {"thick_solid", {6, 2, 3, 0, {}}},
      {"trace", {4, 0, 1, 0, {}}},
      {"bulge", {0, 0, 0, 37, {}}},
      {"negative_bulge", {0, 0, 0, 0, {}}},
      {"closed", {4, 2, 0, 0, {}}},
      {"wide", {4, 2, 0, 0, {}}},
      {"closed_wide_thick", {16 + 2 * 10, 2 * 8, 8, 0, {}}},
      {"polyline3d", {0, 0, 0, 3, {}}},
      {"mesh_open", {12, 0, 6, 0, {}}},
      {"mesh_closed", {12, 0, 12, 0, {}}},
      {"polyface", {8, 0, 6, 0, {}}},
  };
  for (const Row& row : rows) {
    // A new document for each row, so that the totals cover this drawing alone.
    Document document;
    FilterSettings settings;
    // Mode 0 keeps AddDxfObjectToLayer from merging, so each built object is placed by itself.
    settings.dxf.connectMode = 0;
    settings.dxf.elements2D = 1;
    settings.dxf.alignNormals = 0;
    // Factor 1 keeps the drawing's size, so centres and radii from the script can be compared
    // directly.
    settings.dxf.factor = 1.0f;
    ASSERT_EQ(ReadDxfInto(folder.Path(std::string(row.name) + ".dxf"), &document, &settings, 0), 0) << row.name;
    Built built;
    Collect(document.GetFirstObject(), &built);
    // The negative bulge is worked out here instead of in its row. Its arc is 4 * atan(0.5) =
    // 1.8546 and one step is 6.2831855 / 72 = 0.08727, which makes 21.25 steps; less 0.05 and cut
    // to a whole number that is 21. With the 1 before and the 1 after it, 23 points are expected.
    const int32_t wantSpline = std::string(row.name) == "negative_bulge"
                                   ? 1 + int32_t(std::fabs(4.0f * std::atan(-0.5f)) / (6.2831855f / 72) - 0.05f) + 1
                                   : row.want.splinePoints;
    EXPECT_EQ(built.points, row.want.points) << row.name;
    EXPECT_EQ(built.triangles, row.want.triangles) << row.name;
    EXPECT_EQ(built.quadrangles, row.want.quadrangles) << row.name;
    EXPECT_EQ(built.splinePoints, wantSpline) << row.name;
    auto circle = circles.find(row.name);
    // Drawings for which the script printed no circle are done once their counts match.
    if (circle == circles.end()) continue;
    const Vector c = circle->second.first;
    // Only spline points are tested against the circle; a drawing that built polygons alone leaves
    // this loop empty.
    for (const Vector& p : built.splineWorld) {
      // World (x, y, z) is the drawing's (x, z, y).
      EXPECT_NEAR(std::hypot(p.x - c.x, p.z - c.y), circle->second.second, 1e-4f) << row.name;
      // The height of the circle is the third drawing coordinate, which is y in the world.
      EXPECT_NEAR(p.y, c.z, 1e-4f) << row.name;
    }
  }
}

}  // namespace dxf_outside_test
}  // namespace
}  // namespace vorlan
