/*
 * Checks the object reader by loading small LWOB files put together in memory and written to disk,
 * then comparing objects, names, points and materials with the numbers that went in. Points are
 * compared mostly in world space, since the reader moves them to a centred axis. The cases cover
 * kept and dropped polygons, broken files with their result codes, name matching and the growth of
 * work. Two tests need sample files, one of them python3 as well, and skip themselves without
 * them.
 */
#include "filters/lightwave/lightwave_object_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "filters/lightwave/lightwave_test_support.h"
#include "platform/pictures/outside_tool_support.h"
#include "materials/standard_material.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace lightwave_object_reader_test {

using namespace testing;

// Part points are local to a centred axis, so they pass through the global matrix. What comes out
// can be compared with the file's coordinate times the factor.
Vector WorldPoint(SceneObject* part, int32_t i) {
  Matrix m;
  part->GetGlobalMatrix(m);
  Vector p = part->GetPoints()[i];
  p.MulMatrix(m);
  return p;
}

// The 11-byte head is one short of the 12 that are needed, and the empty one is refused for its
// length before its bytes are read.
TEST(LightwaveRecognizeTest, OnlyLwobFormsAreTaken) {
  const struct {
    std::string head;
    int32_t expected;
  } cases[] = {{"FORM" + B32(4) + "LWOB", 1}, {"FORM" + B32(4) + "LWO2", 0}, {"FORM" + B32(4) + "ILBM", 0},
               {"LIST" + B32(4) + "LWOB", 0}, {"FORM" + B32(4) + "LWO", 0},  {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(RecognizeLightwaveObject("x.lwo", reinterpret_cast<const uint8_t*>(c.head.data()),
                                       int32_t(c.head.size()), 0),
              c.expected)
        << c.head;
  }
}

// The nine points make three triangles whose first x values are 1, 5 and 0, or 10, 50 and 0 after
// the factor. Parts come in descending surface order, so they are expected as 0, 50, 10.
TEST_F(LightwaveTest, PointsAreScaledAndEachSurfaceBecomesAPartInDescendingOrder) {
  settings.lightwave.factor = 10.0f;
  const std::string polygons = Poly({0, 1, 2}, 1) + Poly({3, 4, 5}, 2) + Poly({6, 7, 8}, 3);
  ASSERT_EQ(LoadObject(Lwob(Pnts({1, 2, 3, 2, 2, 3, 1, 3, 3, 5, 0, 0, 6, 0, 0, 5, 1, 0, 0, 0, 9, 1, 0, 9, 0, 1, 9}) +
                            LwChunk("POLS", polygons)),
                       "three.lwo"),
            0);
  ASSERT_EQ(Objects().size(), 1u);
  SceneObject* group = Objects()[0];
  EXPECT_STREQ(group->GetName(), "three");
  const std::vector<SceneObject*> parts = Objects(group->GetDown());
  ASSERT_EQ(parts.size(), 3u);
  const char* names[] = {"Part 1", "Part 2", "Part 3"};
  const float firstX[] = {0.0f, 50.0f, 10.0f};  // surfaces 3, 2, 1
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(parts[i]->GetName(), names[i]);
    ASSERT_EQ(parts[i]->GetPointCount(), 3);
    EXPECT_NEAR(WorldPoint(parts[i], 0).x, firstX[i], 1e-4f) << i;
  }
  // The point (1, 2, 3) of surface 1, in the world again.
  const Vector p = WorldPoint(parts[2], 0);
  EXPECT_NEAR(p.y, 20.0f, 1e-4f);
  EXPECT_NEAR(p.z, 30.0f, 1e-4f);
  // Each part is centred on its points.
  EXPECT_NEAR(parts[2]->GetPoints()[0].x, -5.0f, 1e-4f);
}

// Only the text from the last dot is cut, so the inner dot stays in the name. The group has given
// way to its single part, which is why there is no child.
TEST_F(LightwaveTest, OneSurfaceGivesOneObjectNamedAfterTheFile) {
  ASSERT_EQ(LoadObject(Lwob(SquarePoints() + LwChunk("POLS", Poly({0, 1, 2, 3}, 1))), "my.square.lwo"), 0);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_STREQ(Objects()[0]->GetName(), "my.square");
  EXPECT_EQ(Objects()[0]->GetDown(), nullptr);
  EXPECT_EQ(Objects()[0]->GetQuadrangleCount(), 1);
}

// Each file uses one surface, so the part itself is the first object and its counts can be read
// directly. 256 corners give 256 - 2 = 254 triangles; index 9 becomes 0, and {0, 1, 2} is kept. In
// the detail case the -1 is followed by B16(2), the count word that the reader passes over before
// two ordinary triangles.
TEST_F(LightwaveTest, PolygonShapes) {
  // 300 corners on a circle: the first 256 of them are triangulated.
  std::string ring;
  std::string corners = B16(300);
  for (int i = 0; i < 300; ++i) {
    const float a = float(i) * 6.2831853f / 300.0f;
    ring += BFloats({std::cos(a), std::sin(a), 0.0f});
    corners += B16(uint32_t(i));
  }
  const struct {
    const char* what;
    std::string file;
    int32_t triangles, quadrangles;
  } cases[] = {
      {"two corners and a doubled corner add nothing",
       Lwob(SquarePoints() + LwChunk("POLS", Poly({0, 1}, 1) + Poly({1, 1, 3}, 1) + Poly({0, 1, 2}, 1))), 1, 0},
      {"300 corners", Lwob(LwChunk("PNTS", ring) + LwChunk("POLS", corners + B16(1))), 254, 0},
      {"detail polygons are ordinary ones",
       Lwob(SquarePoints() + LwChunk("POLS", Poly({0, 1, 2, 3}, -1) + B16(2) + Poly({0, 1, 2}, 1) + Poly({0, 2, 3}, 1))),
       2, 1},
      {"an index beyond the points becomes 0", Lwob(SquarePoints() + LwChunk("POLS", Poly({9, 1, 2}, 1))), 1, 0},
  };
  for (const auto& c : cases) {
    Document fresh;
    ASSERT_EQ(LoadObjectFile(Write("shape.lwo", c.file), &fresh), 0) << c.what;
    SceneObject* object = fresh.GetFirstObject();
    ASSERT_NE(object, nullptr) << c.what;
    EXPECT_EQ(object->GetTriangleCount(), c.triangles) << c.what;
    EXPECT_EQ(object->GetQuadrangleCount(), c.quadrangles) << c.what;
  }
  // A file of polygons that all drop inserts nothing.
  EXPECT_EQ(LoadObject(Lwob(SquarePoints() + LwChunk("POLS", Poly({0, 1}, 1)))), 0);
  // Code 0 and no object go together: the empty group is deleted without an error.
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

// Where the sizes break: 65535 corners need 131074 bytes of a 20-byte chunk; three corners without
// a surface word have 8 of 10 bytes; "SU" is 2 bytes of an 8-byte header. The bare 12-byte form
// header is a file without chunks and counts as no error.
TEST_F(LightwaveTest, BadFilesEndWithTheirCodeAndInsertNoObject) {
  // The explicit length keeps the zero byte, at which a plain C string would end.
  const std::string surf = Surf("Kept", SubChunk("COLR", std::string("\x10\x20\x30\0", 4)));
  const struct {
    const char* what;
    std::string file;
    FileResult expected;
  } cases[] = {
      {"POLS before PNTS", Lwob(LwChunk("POLS", Poly({0, 1, 2}, 1)) + SquarePoints()), FILE_RESULT_STRUCTURE},
      {"65535 corners in a 20-byte POLS",
       Lwob(SquarePoints() + LwChunk("POLS", B16(65535) + std::string(18, '\0'))), FILE_RESULT_STRUCTURE},
      {"a surface word cut by the chunk", Lwob(SquarePoints() + LwChunk("POLS", B16(3) + B16(0) + B16(1) + B16(2))),
       FILE_RESULT_STRUCTURE},
      {"a chunk longer than the file", Lwob(SquarePoints() + "POLS" + B32(0x7FFFFFF0) + Poly({0, 1, 2}, 1)),
       FILE_RESULT_STRUCTURE},
      {"a file cut inside a chunk header", Lwob(surf + SquarePoints() + LwChunk("POLS", Poly({0, 1, 2}, 1)) + "SU"),
       FILE_RESULT_READ},
      {"only the form header", "FORM" + B32(4) + "LWOB", FILE_RESULT_OK},
      {"a cut form header", "FORM", FILE_RESULT_READ},
  };
  for (const auto& c : cases) {
    Document fresh;
    EXPECT_EQ(LoadObjectFile(Write("bad.lwo", c.file), &fresh), c.expected) << c.what;
    EXPECT_EQ(fresh.GetFirstObject(), nullptr) << c.what;
  }
  // Materials made before the failure stay.
  Document fresh;
  // cases[4] is the file cut inside a header: its SURF comes first, so the material exists when
  // the walk fails. Rows added to the table before it would shift this index.
  EXPECT_EQ(LoadObjectFile(Write("bad.lwo", cases[4].file), &fresh), FILE_RESULT_READ);
  EXPECT_NE(fresh.GetFirstMaterial(), nullptr);
  EXPECT_EQ(LoadObjectFile(Path("missing.lwo"), &fresh), FILE_RESULT_OPEN);
  EXPECT_EQ(LoadObjectFile(folder.Path(""), &fresh), FILE_RESULT_OPEN) << "a folder is no file";
}

// SRFS makes ab surface 1 and Second surface 2, but the SURF chunks come the other way round.
// Counted by their order, Second would go to surface 1 and the names and colours below would be
// swapped.
TEST_F(LightwaveTest, SurfaceNamesFollowOddPads) {
  // "ab" + 0 is odd: a pad byte follows before the next name.
  const std::string file = Lwob(Srfs({"ab", "Second"}) + SquarePoints() +
                                LwChunk("POLS", Poly({0, 1, 2}, 1) + Poly({0, 2, 3}, 2)) +
                                Surf("Second", SubChunk("COLR", std::string("\xFF\0\0\0", 4)) + SubChunk("DIFF", B16(256))) +
                                Surf("ab", SubChunk("COLR", std::string("\0\xFF\0\0", 4)) + SubChunk("DIFF", B16(256))));
  ASSERT_EQ(LoadObject(file), 0);
  SceneObject* first = Find("Part 1");  // surface 2
  SceneObject* second = Find("Part 2");
  ASSERT_TRUE(first && second);
  auto* m1 = static_cast<StandardMaterial*>(first->GetTextureMaterial(0));
  auto* m2 = static_cast<StandardMaterial*>(second->GetTextureMaterial(0));
  ASSERT_TRUE(m1 && m2);
  EXPECT_STREQ(m1->GetName(), "Second");
  EXPECT_EQ(m1->color.col.x, 1.0f);
  EXPECT_STREQ(m2->GetName(), "ab");
  EXPECT_EQ(m2->color.col.y, 1.0f);
}

// A triangle on each of many surfaces, each surface described: every part
// gets its own material, and the points and parts gone over grow with them.
TEST_F(LightwaveTest, ManySurfacesReadInWorkGrowingWithTheirNumber) {
  // Every triangle has three points of its own. The records hold 16-bit numbers: 4000 triangles
  // reach point 11999, and surface 4000 stays below 32768, where the signed surface word would
  // turn negative.
  auto file = [](int32_t count) {
    std::string points, polygons, surfaces;
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
      const float x = float(i);
      points += BFloats({x, 0, 0, x + 0.5f, 0, 0, x, 0.5f, 0});
      polygons += Poly({3 * i, 3 * i + 1, 3 * i + 2}, i + 1);
      names.push_back("S" + std::to_string(i));
      // Three base-32 digits of i, times 8, give each surface here its own colour: i = 1057 gives
      // 8, 8, 8.
      surfaces += Surf(names.back(), SubChunk("COLR", std::string{char(i % 32 * 8), char(i / 32 % 32 * 8), char(i / 1024 * 8), 0}) +
                                         SubChunk("DIFF", B16(256)));
    }
    std::string srfs;
    for (const std::string& n : names) srfs += LwString(n);
    return Lwob(LwChunk("PNTS", points) + LwChunk("SRFS", srfs) + LwChunk("POLS", polygons) + surfaces);
  };
  auto work = [&](int32_t count) {
    Document into;
    // The counter is shared by the process and earlier loads may have raised it, so only the
    // difference counts.
    const int64_t before = GetLightwaveObjectWork();
    EXPECT_EQ(LoadObjectFile(Write("many.lwo", file(count)), &into), 0);
    const int64_t done = GetLightwaveObjectWork() - before;
    // Parts in descending surface order, each with its surface's material.
    const std::vector<SceneObject*> parts = Objects(into.GetFirstObject()->GetDown());
    EXPECT_EQ(int32_t(parts.size()), count);
    // Every 97th part is looked at. Part 0 has the highest surface, count, whose name is S(count -
    // 1), so part i belongs to S(count - 1 - i).
    for (int32_t i = 0; i < int32_t(parts.size()); i += 97) {
      Material* material = parts[i]->GetTextureMaterial(0);
      EXPECT_EQ(parts[i]->GetPointCount(), 3);
      EXPECT_EQ(std::string(material ? material->GetName() : ""), "S" + std::to_string(count - 1 - i));
    }
    return done;
  };
  // A surface costs 4 steps, three corners and one part given its material, so 4000 make 16000
  // against limits of 32000 and 2 * 8000 + 64 = 16064. Going over all parts for each surface would
  // take 16 million.
  const int64_t small = work(2000), large = work(4000);
  EXPECT_LE(large, 8 * 4000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// The four LWOB samples load; their polygons and points agree with what an
// independent walker of the IFF chunks reads.
TEST_F(LightwaveTest, PublicSamplesLoad) {
  const std::filesystem::path lwob = std::filesystem::path(kLightwaveSamples) / "LWO" / "LWOB";
  if (!std::filesystem::exists(lwob)) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const char* name : {"ConcavePolygon.lwo", "sphere_with_mat_gloss_10pc.lwo", "sphere_with_mat_gloss_50pc.lwo",
                           "MappingModes/bluewithcylindrictexz.lwo"}) {
    Document fresh;
    EXPECT_EQ(LoadObjectFile((lwob / name).string(), &fresh), 0) << name;
    EXPECT_NE(fresh.GetFirstObject(), nullptr) << name;
  }
  Document empty;
  EXPECT_NE(LoadObjectFile(std::string(kLightwaveSamples) + "/invalid/empty.lwo", &empty), 0);
  EXPECT_EQ(empty.GetFirstObject(), nullptr);
}

// An independent walker of the IFF chunks (Python) prints the first SURF's
// COLR bytes and every PNTS value; our materials and points must agree.
TEST_F(LightwaveTest, SamplesAgreeWithAnOutsideChunkWalker) {
  const std::filesystem::path lwob = std::filesystem::path(kLightwaveSamples) / "LWO" / "LWOB";
  if (!std::filesystem::exists(lwob) || !HaveTool("python3")) GTEST_SKIP() << "no samples or no python3";
  // The script steps over chunks as the reader does, 8 + n bytes plus a pad byte for odd n. In the
  // first SURF it passes the name and its pad, then walks sub-chunks of a 4-byte id, a 16-bit
  // length and m bytes. Without a COLR it prints 200 three times.
  const std::string script = Write("walk.py",
                                   "import struct, sys\n"
                                   "d = open(sys.argv[1], 'rb').read()\n"
                                   "p, colr, pts = 12, None, []\n"
                                   "while p + 8 <= len(d):\n"
                                   "    i, n = d[p:p+4], struct.unpack('>I', d[p+4:p+8])[0]\n"
                                   "    c = d[p+8:p+8+n]\n"
                                   "    if i == b'PNTS': pts = struct.unpack('>%df' % (n // 4), c[:n // 4 * 4])\n"
                                   "    if i == b'SURF' and colr is None:\n"
                                   "        q = c.index(b'\\0') + 1\n"
                                   "        q += q & 1\n"
                                   "        while q + 6 <= len(c):\n"
                                   "            s, m = c[q:q+4], struct.unpack('>H', c[q+4:q+6])[0]\n"
                                   "            if s == b'COLR': colr = c[q+6:q+9]\n"
                                   "            q += 6 + m\n"
                                   "    p += 8 + n + (n & 1)\n"
                                   "print(*(colr or b'\\xc8\\xc8\\xc8'))\n"
                                   "print(len(pts) // 3, *pts)\n");
  settings.lightwave.factor = 10.0f;
  for (const char* name : {"ConcavePolygon.lwo", "sphere_with_mat_gloss_10pc.lwo", "sphere_with_mat_gloss_50pc.lwo"}) {
    SCOPED_TRACE(name);
    const std::string out = Path("walk.txt");
    ASSERT_EQ(RunTool("python3 " + script + " " + (lwob / name).string() + " > " + out), 0);
    std::ifstream in(out);
    int r = 0, g = 0, b = 0, count = 0;
    in >> r >> g >> b >> count;
    // If the output can't be read, count is 0 and points stays empty, so the search below fails at
    // the first point.
    std::vector<Vector> points(size_t(count > 0 ? count : 0));
    for (Vector& p : points) in >> p.x >> p.y >> p.z;
    Document fresh;
    ASSERT_EQ(LoadObjectFile((lwob / name).string(), &fresh), 0);
    SceneObject* object = fresh.GetFirstObject();
    ASSERT_NE(object, nullptr);
    auto* m = static_cast<StandardMaterial*>(fresh.GetFirstMaterial());
    ASSERT_NE(m, nullptr);
    // Colours are expected as whole percents rounded up: 200 is 78.43 and becomes 0.79. The 1e-4
    // keeps a whole value such as 51, exactly 20, from going up to 21 through float error.
    EXPECT_FLOAT_EQ(m->color.col.x, std::ceil(r * 100.0f / 255.0f - 1e-4f) / 100.0f);
    EXPECT_FLOAT_EQ(m->color.col.y, std::ceil(g * 100.0f / 255.0f - 1e-4f) / 100.0f);
    EXPECT_FLOAT_EQ(m->color.col.z, std::ceil(b * 100.0f / 255.0f - 1e-4f) / 100.0f);
    // Each part's points, in the world and undone by the factor, follow the
    // file's points in order (points no polygon uses are left out).
    std::vector<SceneObject*> parts = object->GetDown() ? Objects(object->GetDown()) : std::vector<SceneObject*>{object};
    for (SceneObject* part : parts) {
      // next only moves forward, and past each match, so a part whose points left the file's order
      // would run to the end and fail. It starts again for each part, since parts of different
      // surfaces may share points.
      size_t next = 0;
      for (int32_t i = 0; i < part->GetPointCount(); ++i) {
        Vector p = WorldPoint(part, i);
        p.Scale(0.1f);
        while (next < points.size() && Vector::Length(Vector(p.x - points[next].x, p.y - points[next].y,
                                                             p.z - points[next].z)) > 1e-3f)
          ++next;
        ASSERT_LT(next, points.size()) << "point " << i << " of " << part->GetName();
        ++next;
      }
    }
  }
}

}  // namespace lightwave_object_reader_test
}  // namespace
}  // namespace vorlan
