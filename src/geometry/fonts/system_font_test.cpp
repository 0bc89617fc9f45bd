/*
 * Tests SystemFont along two paths. Tests of the first group drive it through real font handles
 * and compare sizes, widths and points with figures that fontTools and ftdump read from the DejaVu
 * Sans file. The second group bypasses the font handle and feeds ConvertNativeOutline blocks of
 * bytes assembled by NativeRecords, so that rounding, capacity limits and damaged input can be hit
 * exactly. Results are read from the font's own arrays, in which contours index segments and
 * segments index points.
 */
#include "geometry/fonts/system_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/fonts/font_test_support.h"
#include "platform/os/memory.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace system_font_test {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The system font re-created at its em size, as the chooser leaves it.
void UseFaceAtEm(SystemFont& font, const char* face) {
  LogFont description;
  std::strcpy(description.faceName, face);
  description.height = -10;
  FontHandle* created = CreateFontAtEmSize(description);
  // Checked before the old handle is deleted: on failure the assertion returns from this helper
  // and the font keeps the handle it had.
  ASSERT_NE(created, nullptr);
  DeleteFontHandle(font.font);
  font.font = created;
  // The size is four times the em height: a face created at height -2048 gives 8192, from which
  // GetHeight makes 8192 * 3 / 2 = 12288.
  font.size = 4 * -GetFontDescription(created)->height;
  std::strcpy(font.name, face);
}

// The stored points as integer pairs, in order and with repeats. Needs at least one contour, since
// the last one is looked up by contourCount - 1.
std::vector<std::pair<int, int>> RecordPoints(const SystemFont& font) {
  std::vector<std::pair<int, int>> out;
  // Two lookups: the last contour names its last segment, and that segment names the index of its
  // last point.
  const int32_t last = font.segments[font.contours[font.contourCount - 1].last].last;
  for (int32_t i = 0; i <= last; ++i)
    out.emplace_back(int(font.points[i].x), int(font.points[i].y));
  return out;
}

TEST(SystemFontTest, DefaultFontIsTheStandardFaceAtTheGuiHeight) {
  SystemFont font;
  ASSERT_NE(font.font, nullptr);
  EXPECT_STREQ(font.GetName(), "VLX Standard Font");
  LogFont gui;
  GetDefaultGuiFont(&gui);
  // A height of -12, for example, means size 48 and a GetHeight of 72.
  EXPECT_EQ(font.size, 4 * -gui.height);
  EXPECT_EQ(font.GetHeight(), font.size * 3 / 2);
  EXPECT_EQ(font.InitOutline(), 1);
  EXPECT_EQ(font.GetOutline('o'), 1);
  EXPECT_GT(font.GetCharWide('o'), 0);
}

TEST(SystemFontTest, DejaVuSansAtEmSize) {
  SystemFont font;
  UseFaceAtEm(font, "DejaVu Sans");
  EXPECT_EQ(font.GetHeight(), 12288);  // 2048 units per em

  // "o": outer and inner contour of splines; "d" mixes lines and splines.
  const struct {
    char character;
    std::set<int32_t> kinds;
  } kGlyphs[] = {{'o', {SEGMENT_QUADRATIC}}, {'d', {SEGMENT_QUADRATIC, SEGMENT_POLYLINE}}};
  for (const auto& g : kGlyphs) {
    ASSERT_EQ(font.GetOutline(g.character), 1) << g.character;
    EXPECT_EQ(font.contourCount, 2) << g.character;
    std::set<int32_t> kinds;
    // Segment indexes run on across contours, so the second contour's last index covers the
    // segments of both.
    for (int32_t s = 0; s <= font.contours[1].last; ++s) kinds.insert(font.segments[s].kind);
    EXPECT_EQ(kinds, g.kinds) << g.character;
    for (int32_t c = 0; c < font.contourCount; ++c) {
      // Each contour ends where it started.
      const Vector& start = font.points[font.segments[font.contours[c].first].first];
      const Vector& end = font.points[font.segments[font.contours[c].last].last];
      EXPECT_EQ(start.x, end.x);
      EXPECT_EQ(start.y, end.y);
    }
    const int32_t last = font.segments[font.contours[1].last].last;
    for (int32_t i = 0; i <= last; ++i) EXPECT_EQ(font.points[i].z, 0.0f);
  }

  // A blank has no outline but a width; a code without a glyph has neither.
  EXPECT_EQ(font.GetOutline(' '), 0);
  EXPECT_EQ(font.contourCount, 0);
  EXPECT_GT(font.GetCharWide(' '), 0);
  EXPECT_EQ(font.GetOutline(0x81), 0);
  // The 1252 code of the euro sign reaches the face's U+20AC.
  EXPECT_EQ(font.GetOutline(0x80), 1);
}

// fontTools reads the glyf and hmtx tables that ttx -t glyf -t hmtx shows.
TEST(SystemFontTest, PointsAndWidthsAgreeWithFontTools) {
  SystemFont font;
  UseFaceAtEm(font, "DejaVu Sans");
  // Takes the path and the glyph names from standard input and prints one line per glyph: the
  // advance width, then its points as "x,y".
  const char* script = R"(
import sys
try:
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit(3)
path, *names = sys.stdin.read().split()
f = TTFont(path)
for n in names:
    g = f['glyf'][n]
    print(f['hmtx'][n][0], ' '.join('%d,%d' % p for p in g.coordinates))
)";
  const test::PythonResult result =
      test::RunPythonScript(script, std::string(kDejaVuSans) + " o d a s");
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (char c : {'o', 'd', 'a', 's'}) {
    int advance = 0;
    lines >> advance;
    std::string rest;
    // The advance has been consumed, so the rest of the line holds just the points; getline also
    // takes the line end, which leaves the stream ready for the next glyph.
    std::getline(lines, rest);
    std::set<std::pair<int, int>> expected;
    std::istringstream points(rest);
    for (std::string p; points >> p;) {
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(p.c_str(), "%d,%d", &x, &y), 2);
      // Font units are scaled by 5, and y is turned to run downwards from GetHeight's 12288: the
      // point (100, 200) becomes (500, 11288).
      expected.emplace(5 * x, 12288 - 5 * y);
    }
    EXPECT_EQ(font.GetCharWide(c), 5 * advance) << c;
    ASSERT_EQ(font.GetOutline(c), 1) << c;
    const std::vector<std::pair<int, int>> ours = RecordPoints(font);
    // Every point of the glyph, and nothing else but the closing copies of
    // the contours' starts.
    const std::set<std::pair<int, int>> ourSet(ours.begin(), ours.end());
    EXPECT_EQ(ourSet, expected) << c;
    // The sets hide repeats, so the count has to be checked as well: a glyph of two contours may
    // store just two points more than it has distinct ones.
    EXPECT_EQ(ours.size(), expected.size() + size_t(font.contourCount)) << c;
  }
}

TEST(SystemFontTest, UnitsPerEmAndAscentAgreeWithFtdump) {
  FILE* pipe = popen((std::string("ftdump ") + kDejaVuSans + " 2>/dev/null").c_str(), "r");
  // This tells only that a shell could be started. When ftdump itself is missing the output is
  // empty, em stays 0 and the assertion after the loop reports it.
  ASSERT_NE(pipe, nullptr);
  int em = 0, ascender = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    // A line that doesn't match leaves the variable as it was, so both patterns can be tried on
    // each line.
    std::sscanf(line, " EM size: %d", &em);
    std::sscanf(line, " ascender: %d", &ascender);
  }
  pclose(pipe);
  ASSERT_GT(em, 0) << "ftdump (freetype2-demos) is missing; scripts/install-deps installs it";
  SystemFont font;
  UseFaceAtEm(font, "DejaVu Sans");
  FontMetrics metrics;
  ASSERT_TRUE(GetFontMetrics(font.font, &metrics));
  EXPECT_EQ(metrics.unitsPerEm, em);
  EXPECT_EQ(font.size, 4 * em);
  // Six units of base line for one font unit: an ascender of 1000 would give 6000.
  EXPECT_EQ(font.GetBaseLine(), ascender * 12 / 2);
}

TEST(SystemFontTest, WithoutAFontEveryOperationAnswersZero) {
  SystemFont font;
  DeleteFontHandle(font.font);
  // The handle has just been deleted, so the font must not go on pointing to it.
  font.font = nullptr;
  font.size = 0;
  EXPECT_EQ(font.GetOutline('o'), 0);
  EXPECT_EQ(font.GetCharWide('o'), 0);
  EXPECT_EQ(font.GetBaseLine(), 0);
  EXPECT_EQ(font.GetHeight(), 0);
}

// Native records made by hand.
class NativeRecords {
 public:
  // Starts a polygon and remembers where its header lies. It has to come before the polygon's
  // first Curve, because Append writes the length at that place.
  void Polygon(int32_t x, int32_t y) {
    at_ = bytes_.size();
    PolygonHeader header{sizeof(PolygonHeader), kPolygonTypeTrueType, {x, y}};
    Append(&header, sizeof header);
  }
  void Curve(uint16_t type, const std::vector<PointFx>& points) {
    CurveHeader header{type, uint16_t(points.size())};
    Append(&header, sizeof header);
    for (const PointFx& p : points) Append(&p, sizeof p);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void Append(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    // The header's leading length field is rewritten after each append, so the block is valid at
    // any moment. An offset is kept instead of a pointer because insert may move the bytes.
    const uint32_t length = uint32_t(bytes_.size() - at_);
    std::memcpy(bytes_.data() + at_, &length, sizeof length);
  }
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// 1.0 in the 16.16 fixed-point format of the native coordinates.
constexpr int32_t kOne = 65536;

// A font record with a guard behind it, so that writing past the record shows.
struct GuardedFont : SystemFont {
  uint32_t guard = 0x5A5A5A5A;
};

TEST(NativeOutlineTest, ValuesRoundAndRecordsBecomeSegments) {
  GuardedFont font;
  font.size = 0;  // GetHeight 0: y becomes -y / 2
  NativeRecords r;
  // Start (10.9, -3.5) keeps integer parts: 10, -4.
  r.Polygon(10 * kOne + 0xE666, -3 * kOne - 0x8000);
  // Curve points are rounded to the nearest integer with an exact half going down, unlike the
  // start point, which is floored.
  const PointFx half = {3 * kOne + 0x8000, 3 * kOne + 0x8001};  // 3.5 -> 3, 3.50002 -> 4
  r.Curve(kCurveLine, {half, {-3 * kOne - 0x8000, 0}});         // -3.5 -> -4
  r.Curve(3, {{kOne, kOne}});                                   // unknown: empty kind 0
  r.Curve(kCurveQuadraticSpline, {{8 * kOne, 8 * kOne}, {10 * kOne, 0}});
  r.Polygon(0, 0);
  r.Curve(kCurveLine, {{2 * kOne, 0}, {0, 0}});
  ASSERT_EQ(font.ConvertNativeOutline(r.Bytes().data(), int32_t(r.Bytes().size())), 1);
  EXPECT_EQ(font.contourCount, 2);
  // The rounded values are halved and y is negated: the start 10, -4 becomes 5, 2 and the line
  // point 3, 4 becomes 1.5, -2.
  EXPECT_EQ(test::OutlineText(font), "M5,2|2:1.5,-2 -2,0|0:|1:4,-4 5,0\nM0,0|2:1,0 0,0\n");
  // The unknown record still takes a segment, but its point is dropped, so the segment begins and
  // ends at the same index.
  EXPECT_EQ(font.segments[1].first, font.segments[1].last);
  EXPECT_EQ(font.guard, 0x5A5A5A5Au);
}

TEST(NativeOutlineTest, OutlinesBeyondTheRecordAnswerZero) {
  // Each row passes one limit and stays below the others. A polygon's start counts as a point, so
  // 999 curve points make 1000; 501 segments need 502 points, and 201 contours need 402 points and
  // 201 segments.
  const struct {
    const char* what;
    int polygons, curvesPerPolygon, pointsPerCurve;
    bool fits;
  } kCases[] = {
      {"1000 points", 1, 1, 999, true},  {"1001 points", 1, 1, 1000, false},
      {"500 segments", 1, 500, 1, true}, {"501 segments", 1, 501, 1, false},
      {"200 contours", 200, 1, 1, true}, {"201 contours", 201, 1, 1, false},
  };
  for (const auto& c : kCases) {
    NativeRecords r;
    for (int p = 0; p < c.polygons; ++p) {
      r.Polygon(0, 0);
      for (int k = 0; k < c.curvesPerPolygon; ++k) {
        r.Curve(kCurveLine, std::vector<PointFx>(size_t(c.pointsPerCurve), PointFx{kOne, kOne}));
      }
    }
    GuardedFont font;
    EXPECT_EQ(font.ConvertNativeOutline(r.Bytes().data(), int32_t(r.Bytes().size())),
              c.fits ? 1 : 0)
        << c.what;
    // A refused outline leaves no contours behind, not even those converted before the limit was
    // reached.
    EXPECT_EQ(font.contourCount, c.fits ? c.polygons : 0) << c.what;
    EXPECT_EQ(font.guard, 0x5A5A5A5Au) << c.what;
  }
}

TEST(NativeOutlineTest, DamagedBlocksAnswerZero) {
  NativeRecords r;
  r.Polygon(0, 0);
  r.Curve(kCurveLine, {{kOne, kOne}, {2 * kOne, 0}});
  std::vector<uint8_t> bytes = r.Bytes();
  SystemFont font;
  // A record claiming more points than its polygon holds.
  std::vector<uint8_t> tooMany = bytes;
  // The low byte of the curve's point count, which follows the 16-bit type; it claims 9 points
  // where 2 are present.
  tooMany[sizeof(PolygonHeader) + 2] = 9;
  EXPECT_EQ(font.ConvertNativeOutline(tooMany.data(), int32_t(tooMany.size())), 0);
  // A polygon longer than the block, and one of another type.
  EXPECT_EQ(font.ConvertNativeOutline(bytes.data(), int32_t(bytes.size()) - 1), 0);
  std::vector<uint8_t> otherType = bytes;
  otherType[4] = 25;
  EXPECT_EQ(font.ConvertNativeOutline(otherType.data(), int32_t(otherType.size())), 0);
  // The same font converts the intact block after three refusals, so a failure leaves nothing
  // behind that disturbs the next call.
  EXPECT_EQ(font.ConvertNativeOutline(bytes.data(), int32_t(bytes.size())), 1);
}

}  // namespace system_font_test
}  // namespace
}  // namespace vorlan
