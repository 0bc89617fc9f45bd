// Checks against what we did not write: numpy computes Mirror, Transfer and
// Reset System from their formulas in double precision, and Pillow draws the
// Centre dialog's boxes for ImageMagick to compare with ours.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "geometry/boolean/boolean_test_support.h"
#include "geometry/functions/axis_system.h"
#include "geometry/functions/centre_preview.h"
#include "geometry/functions/functions_test_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/display.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "python_script.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace placement_outside_test {

// The tests run the program's own code, send the same inputs as text to a Python script and
// compare the answers, so a mistake in our formulas is not repeated in the expected values. The
// axis test writes one request line per case and keeps its own floats in a vector in the same
// order; the script answers line by line, and a line's position is the only link between the two.
// The preview test builds two image strips with one tile per mode combination and lets ImageMagick
// count the differing pixels. Both scripts exit with 3 when an import fails.
const char* kAxisScript = R"(import sys
try:
    import numpy as np
except ImportError as e:
    print(e, file=sys.stderr); sys.exit(3)

def matrix(v):
    m = np.identity(4)
    m[:3, 3] = v[0:3]; m[:3, 0] = v[3:6]; m[:3, 1] = v[6:9]; m[:3, 2] = v[9:12]
    return m

def out(m):
    print(*m[:3, 3], *m[:3, 0], *m[:3, 1], *m[:3, 2])

for line in sys.stdin.read().strip().split('\n'):
    w = line.split()
    kind, a, b = w[0], int(w[1]), int(w[2])
    v = [float(t) for t in w[3:]]
    if kind == 'mirror':
        L, P = matrix(v[0:12]), matrix(v[12:24])
        S = np.diag([[1, 1, -1], [-1, 1, 1], [1, -1, 1]][a] + [1])
        if b == 1:
            lengths = np.linalg.norm(L[:3, :3], axis=0)
            N = L.copy(); N[:3, :3] = L[:3, :3] / lengths
            R = N @ S
            R[:3, :3] = R[:3, :3] * lengths
        else:
            G = P @ L; G[:3, 3] = 0
            W = np.linalg.inv(P); W[:3, 3] = L[:3, 3]
            R = W @ S @ G
        out(R)
    elif kind == 'reset':
        M = matrix(v[0:12])
        x, y, z = M[:3, 0], M[:3, 1], M[:3, 2]
        before = [np.linalg.norm(x), np.linalg.norm(y), np.linalg.norm(z)]
        if a:
            x, y, z = x / before[0], y / before[1], z / before[2]
        if b:
            x = np.cross(y, z); y = np.cross(z, x); z = np.cross(x, y)
            if not a:
                x, y, z = [u / np.linalg.norm(u) * l for u, l in zip((x, y, z), before)]
        M[:3, 0], M[:3, 1], M[:3, 2] = x, y, z
        out(M)
    else:
        P, T = matrix(v[0:12]), matrix(v[12:24])
        R = np.linalg.inv(P) @ T
        z = R[:3, 2] / np.linalg.norm(R[:3, 2])
        print(*R[:3, 3], *np.linalg.norm(R[:3, :3], axis=0), *z)
)";

// Axes and offsets of moderate size, far enough from singular that float
// inversion stays within the tolerance; reflections and shears come by themselves.
Matrix RandomMatrix(std::mt19937& random) {
  std::uniform_real_distribution<float> axis(-1.5f, 1.5f), offset(-10.0f, 10.0f);
  // Whole matrices are drawn until one passes, so the number of random values used varies from
  // call to call, and changing a limit below shifts the later matrices of the run.
  for (;;) {
    Matrix m(Vector(offset(random), offset(random), offset(random)), Vector(axis(random), axis(random), axis(random)),
             Vector(axis(random), axis(random), axis(random)), Vector(axis(random), axis(random), axis(random)));
    Vector c;
    // The triple product of the axes is the signed volume they span. It nears 0 when they lie
    // almost in one plane, which would make the inverse inaccurate; fabs below lets reflected
    // systems with a negative volume through.
    const float det = VectorDot(m.v1, VectorCross(c, m.v2, m.v3));
    const float longest = std::max({Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3)});
    const float shortest = std::min({Vector::Length(m.v1), Vector::Length(m.v2), Vector::Length(m.v3)});
    // With components up to 1.5 an axis can be about 2.6 long, so the upper limit does turn some
    // draws away.
    if (std::fabs(det) > 0.4f && shortest > 0.3f && longest < 2.0f) return m;
  }
}

// Writes offset, v1, v2, v3, the order in which the script's matrix() reads its twelve numbers.
// The leading blank parts them from the word before.
void Put(std::ostream& out, const Matrix& m) {
  for (const Vector& v : {m.offset, m.v1, m.v2, m.v3}) out << " " << v.x << " " << v.y << " " << v.z;
}

// Must keep the order in which the script's out() prints, since the values are compared by index.
std::vector<float> Floats(const Matrix& m) {
  return {m.offset.x, m.offset.y, m.offset.z, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x, m.v3.y, m.v3.z};
}

class AxisModelTest : public testing::ActiveDocumentTest {};

TEST_F(AxisModelTest, NumpyAgreesOnMirrorTransferAndResetOf200RandomMatrices) {
  constexpr int32_t kCount = 200;
  // A fixed seed lets a failing line number be found again in the next run.
  std::mt19937 random(85);
  std::ostringstream input;
  // Nine significant digits are enough to restore any float exactly, so the script starts from the
  // very values our code used.
  input.precision(9);
  std::vector<std::vector<float>> ours;
  for (int32_t i = 0; i < kCount; ++i) {
    const Matrix l = RandomMatrix(random), p = RandomMatrix(random);
    // Six cases in turn cover each plane with each system: i = 4 gives plane 1 with system 1, i =
    // 6 starts again at 0 and 0.
    const int32_t plane = i % 3, system = (i / 3) % 2;
    input << "mirror " << plane << " " << system;
    Put(input, l);
    Put(input, p);
    input << "\n";
    ours.push_back(Floats(MirroredMatrix(l, p, plane, system)));
    // The two flags are never both 0, which would leave the axes as they are: even i gives 0 and
    // 1, i = 1 gives 1 and 0, i = 3 gives 1 and 1, and then it repeats.
    const ResetSystemSettings reset{i % 2, (i / 2) % 2 || i % 2 == 0, 0, 0};
    input << "reset " << reset.axisNormals << " " << reset.alignOrthogonally;
    Put(input, l);
    input << "\n";
    ours.push_back(Floats(ResetAxes(l, reset)));
  }
  // Transfer through the command: the active object inside a parent placed by
  // one matrix, the target at the first level placed by another.
  SceneObject* parent = Add(testing::MakeCube("Parent", 0, 0, 0));
  // Because the active object has a parent, the command must turn the target's world placement
  // into the parent's space, which the script does with inv(P) @ T.
  SceneObject* active = Add(testing::MakeCube("Active", 0, 0, 0), parent);
  SceneObject* target = Add(testing::MakeCube("Target", 0, 0, 0));
  transferSettings = TransferSettings{1, 1, 1, {}};
  StrCopyBounded(transferSettings.object, "Target", kModellingNameLength);
  for (int32_t i = 0; i < kCount; ++i) {
    parent->SetMl(RandomMatrix(random));
    target->SetMl(RandomMatrix(random));
    document.SetActiveObject(active);
    Matrix pg, tg;
    // The script reads two integers after the kind on every line; transfer has no use for them, so
    // zeros fill the places.
    input << "transfer 0 0";
    // The global matrices are read back from the objects, so the script gets the placement they
    // really hold.
    Put(input, parent->GetGlobalMatrix(pg));
    Put(input, target->GetGlobalMatrix(tg));
    input << "\n";
    // The handler is set before each call, as the command opens its dialog and returns only when
    // that is closed; 1 is OK.
    WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(1); });
    ASSERT_EQ(CmdTransfer(&document, nullptr), 1);
    const Vector& at = active->GetPosition();
    const Vector& size = active->GetScale();
    const Vector& z = active->GetRotationMatrix().v3;
    // Nine values instead of twelve: position, scale and the direction of the z axis, in the order
    // of the script's last branch.
    ours.push_back({at.x, at.y, at.z, size.x, size.y, size.z, z.x, z.y, z.z});
  }
  test::PythonResult py = test::RunPythonScript(kAxisScript, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  int32_t far = 0;
  for (size_t n = 0; n < ours.size(); ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << n;
    std::istringstream values(line);
    const bool transfer = n >= 2 * kCount;
    for (size_t k = 0; k < ours[n].size(); ++k) {
      double want = 0;
      ASSERT_TRUE(values >> want) << n;
      // The rotation goes through float angles and back, which costs a few more bits.
      const double tolerance = transfer && k >= 6 ? 5e-5 : 1e-5;
      // The tolerance is relative above 1 and absolute below: 1e-5 allows 1e-4 at a value of 10,
      // but still 1e-5 at 0.2. Only the first four misses are printed, while far goes on counting
      // them.
      if (std::fabs(ours[n][k] - want) > tolerance * std::max(1.0, std::fabs(want)) && ++far < 5) {
        ADD_FAILURE() << "line " << n << " value " << k << ": " << ours[n][k] << " against " << want;
      }
    }
  }
  EXPECT_EQ(far, 0);
}

// The boxes of the preview drawn by Pillow from the projection, every mode
// combination below the last, in float32 as ours computes.
const char* kPreviewScript = R"(import sys
try:
    import numpy as np
    from PIL import Image, ImageDraw
except ImportError as e:
    print(e, file=sys.stderr); sys.exit(3)
path, w, h, r, g, b = sys.stdin.read().split()
w, h = int(w), int(h)
f = np.float32
W, H = f(w), f(h)
image = Image.new('RGB', (w, h * 64), (int(r), int(g), int(b)))
draw = ImageDraw.Draw(image)
modes = {0: (f(0), f(1)), 1: (f(0.8), f(0)), 2: (f(0), f(0)), 3: (f(-0.8), f(0))}
def point(p, top):
    x = W / f(2) + (p[0] + f(0.433) * p[2]) * W / f(4)
    y = H / f(2) - (p[1] + f(0.5) * p[2]) * H / f(4)
    return (int(np.floor(x + f(0.5))), int(np.floor(y + f(0.5))) + top)
def box(c, half, top):
    def corner(sx, sy, sz):
        return (c[0] + f(sx) * half, c[1] + f(sy) * half, c[2] + f(sz) * half)
    near = corner(-1, -1, 1)
    for other in (corner(1, -1, 1), corner(-1, 1, 1), corner(-1, -1, -1)):
        draw.line([point(near, top), point(other, top)], fill=(100, 100, 100))
    for sx in (-1, 1):
        for sy in (-1, 1):
            for sz in (1, -1):
                isnear = sx == -1 and sy == -1 and sz == 1
                here = point(corner(sx, sy, sz), top)
                if sx == -1 and not isnear: draw.line([here, point(corner(1, sy, sz), top)], fill=(0, 0, 0))
                if sy == -1 and not isnear: draw.line([here, point(corner(sx, 1, sz), top)], fill=(0, 0, 0))
                if sz == 1 and not isnear: draw.line([here, point(corner(sx, sy, -1), top)], fill=(0, 0, 0))
n = 0
for mx in range(4):
    for my in range(4):
        for mz in range(4):
            (bx, px), (by, py), (bz, pz) = modes[mx], modes[my], modes[mz]
            top = n * h
            for c in ((bx + f(0.2) * px, by - f(0.1) * py, bz - f(0.8) * pz),
                      (bx + f(0.5) * px, by - f(0.3) * py, bz + f(0.15) * pz),
                      (bx - f(0.7) * px, by + f(0.6) * py, bz + f(0.4) * pz)):
                box(c, f(0.2), top)
            box((f(0), f(0), f(0)), f(1), top)
            n += 1
image.save(path)
)";

TEST(CentrePreviewOutsideTest, PillowDrawsTheSameBoxesForEveryModeCombination) {
  if (!HaveTool("compare")) GTEST_SKIP() << "ImageMagick missing";
  // Four boxes of 12 edges each are drawn per tile: three small ones and the large one around the
  // origin. In a tile of 160 by 120 the script puts the large box's corner (1, 1, 1) at x = 80 +
  // 1.433 * 40, rounded to 137, and y = 60 - 1.5 * 30 = 15.
  constexpr int32_t kWidth = 160, kHeight = 120, kLines = 4 * 12;
  const test::TempFolder folder("centre");
  const std::string& dir = folder.Root();
  Ppm ours;
  ours.width = kWidth;
  ours.height = kHeight * 64;
  Bitmap picture;
  ASSERT_EQ(picture.Init(kWidth, kHeight, 24), 1);
  for (int32_t mode = 0; mode < 64; ++mode) {
    // Splits the number into base 4 digits, x first, to match the script's nested loops: 27 is 1,
    // 2, 3 and lands in tile 27 there too. The bitmap is reused, so each call has to paint over
    // the drawing before it.
    ASSERT_EQ(DrawCentrePreview(&picture, CentreSettings{mode / 16, (mode / 4) % 4, mode % 4}), 1);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        int16_t r, g, b;
        picture.GetRgb(x, y, &r, &g, &b);
        ours.rgb.insert(ours.rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
      }
    }
  }
  WritePpm(dir + "/ours.ppm", ours);
  int32_t r = 0, g = 0, b = 0;
  // The script fills its image with this colour, so that the background adds no differing pixels.
  GetDefaultGrey(&r, &g, &b);
  std::ostringstream input;
  input << dir << "/pillow.ppm " << kWidth << " " << kHeight << " " << r << " " << g << " " << b;
  test::PythonResult py = test::RunPythonScript(kPreviewScript, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  // compare writes the count to its error stream, hence the redirection. It also reports a failure
  // status for images that merely differ, so the count decides and not the status.
  RunTool("compare -metric AE '" + dir + "/ours.ppm' '" + dir + "/pillow.ppm' null: 2> '" + dir + "/ae.txt'");
  const std::string differing = ReadFileText(dir + "/ae.txt");
  // An empty file means that compare gave no count, and stod would throw on it.
  ASSERT_FALSE(differing.empty());
  // A line end may fall on the neighbouring pixel; nothing more.
  EXPECT_LE(std::stod(differing), 2.0 * kLines * 64) << differing;
}

}  // namespace placement_outside_test
}  // namespace
}  // namespace vorlan
