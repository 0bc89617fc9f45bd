#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "geometry/primitives/fractal.h"
#include "geometry/primitives/primitive_commands.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/primitives/relief_map.h"
#include "platform/os/mouse_cursor.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace fractal_relief_test {

using testing::Counts;
using testing::CreateCommandTest;
using testing::ObjectPtr;

// Heights in point order, row by row, so that two meshes can be compared as plain vectors.
std::vector<float> Heights(const SceneObject* mesh) {
  std::vector<float> y;
  for (int32_t i = 0; i < mesh->GetPointCount(); ++i) y.push_back(mesh->GetPoints()[i].y);
  return y;
}

TEST_F(CreateCommandTest, FractalIsAGridOfHeightsWithinItsRange) {
  fractalDefaults.subdivisions = 1;
  // Starts from a cursor that is neither busy nor the arrow, so the arrow found afterwards must
  // have been set by the command.
  SetMouseCursor(MOUSE_CROSS);
  ASSERT_EQ(CmdFractal(&document, nullptr), 1);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
  SceneObject* small = document.GetFirstObject();
  // Points, edges, triangles and quadrangles of a 2 x 2 grid: 3 * 3, 2 * 2 * 3, none, and 2 * 2.
  EXPECT_EQ(Counts(small), (std::vector<int32_t>{9, 12, 0, 4}));
  ASSERT_NE(small->GetTag(TAG_UV), nullptr);
  EXPECT_EQ(small->GetTag(TAG_UV)->GetCount(), 9);
  const Quadrangle& q = small->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({q.a, q.b, q.c, q.d}), std::vector<int32_t>({0, 3, 4, 1}));
  EXPECT_EQ(small->GetPoints()[8].x, 300.0f);
  EXPECT_EQ(small->GetPoints()[8].z, 300.0f);

  // The same starting value gives the same landscape, another one another.
  ObjectPtr a(MakeFractalMesh("A", 5, 600, 100, 0.25f));
  ObjectPtr b(MakeFractalMesh("B", 5, 600, 100, 0.25f));
  ObjectPtr c(MakeFractalMesh("C", 5, 600, 100, 0.75f));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Counts(a.get()), (std::vector<int32_t>{33 * 33, 2 * 32 * 33, 0, 32 * 32}));
  EXPECT_EQ(Heights(a.get()), Heights(b.get()));
  EXPECT_NE(Heights(a.get()), Heights(c.get()));
  // Heights run from -H/2 (clamped ground) to exactly H/2 at the highest point.
  const std::vector<float> y = Heights(a.get());
  EXPECT_EQ(*std::max_element(y.begin(), y.end()), 50.0f);
  EXPECT_EQ(*std::min_element(y.begin(), y.end()), -50.0f);
  // A landscape wholly below ground is flat at -H/2.
  ObjectPtr flat(MakeFractalMesh("Flat", 1, 600, 100, 0.07f));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(Heights(flat.get()), std::vector<float>(9, -50.0f));
  // Built edges agree with the grid's own.
  std::vector<std::pair<int32_t, int32_t>> own = testing::EdgeList(a.get());
  // Only the mesh's original list is sorted, so the comparison also requires BuildEdges to deliver
  // its pairs in ascending order.
  std::sort(own.begin(), own.end());
  ASSERT_EQ(BuildEdges(a.get()), 1);
  EXPECT_EQ(own, testing::EdgeList(a.get()));
}

// A picture of given pixels, counting its releases.
class FakePicture : public ReliefTexture {
 public:
  FakePicture(int32_t w, int32_t h, std::vector<float> grey) : w_(w), h_(h), grey_(std::move(grey)) {}
  ~FakePicture() override { ++released; }
  int32_t GetPictureSize(int32_t* width, int32_t* height) override {
    *width = w_;
    *height = h_;
    return 1;
  }
  Vector Sample(float u, float v) override {
    cursorWhileSampling = GetMouseCursorKind();
    // The limit matters at the far border: with a width of 2, u = 1 would give column 2, one past
    // the last.
    const int32_t x = std::min(int32_t(u * w_), w_ - 1), y = std::min(int32_t(v * h_), h_ - 1);
    const float g = grey_[y * w_ + x];
    return Vector(g, g, g);
  }
  // Static, since both values are read after the picture itself has been destroyed.
  static int32_t released;
  static int32_t cursorWhileSampling;

 private:
  int32_t w_, h_;
  std::vector<float> grey_;
};
int32_t FakePicture::released = 0;
int32_t FakePicture::cursorWhileSampling = 0;

FakePicture* nextPicture = nullptr;
// A nonzero answer makes FakeBind fail with that code and leave the output pointer alone; 0 hands
// over nextPicture, which the command then has to release.
int32_t bindAnswer = 0;
std::vector<int32_t> errorsShown;

int32_t FakeBind(const char*, const char* path, ReliefTexture** out) {
  EXPECT_STREQ(path, "hills.bmp");
  if (bindAnswer) return bindAnswer;
  *out = nextPicture;
  return 0;
}
void FakeError(int32_t code, DialogWindow*) {
  errorsShown.push_back(code);
}

// Runs the relief map command with fake services. They are reached through a shared object, so
// TearDown must put the former ones back or later tests would still call the fakes.
class ReliefMapTest : public CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    ReliefMapServices& services = GetReliefMapServices();
    // Set returns the function it replaces, which is what TearDown restores.
    oldBind_ = services.bindTexture.Set(&FakeBind);
    oldDialog_ = services.runDialog.Set(nullptr);
    oldError_ = services.showFileError.Set(&FakeError);
    std::strcpy(reliefMapDefaults.picturePath, "hills.bmp");
    FakePicture::released = 0;
    errorsShown.clear();
    bindAnswer = 0;
  }
  void TearDown() override {
    ReliefMapServices& services = GetReliefMapServices();
    services.bindTexture.Set(oldBind_);
    services.runDialog.Set(oldDialog_);
    services.showFileError.Set(oldError_);
    CreateCommandTest::TearDown();
  }
  // The services before the test's own.
  decltype(ReliefMapServices::bindTexture)::Function oldBind_ = nullptr;
  decltype(ReliefMapServices::runDialog)::Function oldDialog_ = nullptr;
  decltype(ReliefMapServices::showFileError)::Function oldError_ = nullptr;
};

TEST_F(ReliefMapTest, SmallPictureUsesBlocksOfOnePixel) {
  // Four pixels become four points. Black to white spans a height of 50, so grey 0.5 ends at 0.5 *
  // 50 - 25 = 0.
  nextPicture = new FakePicture(2, 2, {0, 1, 1, 0.5f});
  ASSERT_EQ(CmdReliefMap(&document, nullptr), 1);
  EXPECT_EQ(FakePicture::released, 1);
  EXPECT_EQ(FakePicture::cursorWhileSampling, MOUSE_BUSY);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);
  SceneObject* relief = document.GetFirstObject();
  EXPECT_STREQ(relief->GetName(), "Relief Map");
  EXPECT_EQ(Counts(relief), (std::vector<int32_t>{4, 4, 0, 1}));
  const Quadrangle& q = relief->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({q.a, q.b, q.c, q.d}), std::vector<int32_t>({0, 1, 3, 2}));
  EXPECT_EQ(testing::EdgeList(relief), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 3}, {0, 2}, {1, 3}}));
  // Darkest at -H/2, brightest at +H/2; width 600 across.
  EXPECT_EQ(Heights(relief), (std::vector<float>{-25, 25, 25, 0}));
  EXPECT_EQ(relief->GetPoints()[0].x, -300.0f);
  EXPECT_EQ(relief->GetPoints()[1].x, 300.0f);
  // The first picture row lies at the far end of the z range and the last row at z = 0.
  EXPECT_EQ(relief->GetPoints()[0].z, 600.0f);
  EXPECT_EQ(relief->GetPoints()[2].z, 0.0f);
  EXPECT_EQ(document.GetActiveObject(), relief);
}

TEST_F(ReliefMapTest, BlocksAverageThePixelsTheyCover) {
  // 4 x 4 with factor 2: four cells of four pixels each.
  nextPicture = new FakePicture(4, 4, {1, 1, 0, 0,  //
                                       1, 1, 0, 0,  //
                                       0, 0, 0, 1,  //
                                       0, 0, 0, 1});
  reliefMapDefaults.factor = 2;
  ASSERT_EQ(CmdReliefMap(&document, nullptr), 1);
  // The last block covers the pixels 0, 1, 0, 1, whose mean of 0.5 lies midway between the darkest
  // and brightest blocks and so gives height 0.
  EXPECT_EQ(Heights(document.GetFirstObject()), (std::vector<float>{25, -25, -25, 0}));
  // A factor far beyond the picture falls back to halves of it.
  nextPicture = new FakePicture(4, 4, std::vector<float>(16, 0.5f));
  reliefMapDefaults.factor = 10000;
  ASSERT_EQ(CmdReliefMap(&document, nullptr), 1);
  EXPECT_EQ(Counts(document.GetFirstObject()), (std::vector<int32_t>{4, 4, 0, 1}));
  // A picture of one grey has no span between darkest and brightest. Its points all lie at the
  // bottom, not at 0 as grey 0.5 did above, so heights follow the picture's own range.
  EXPECT_EQ(Heights(document.GetFirstObject()), (std::vector<float>{-25, -25, -25, -25}));
}

TEST_F(ReliefMapTest, BadPicturesCreateNothing) {
  bindAnswer = -101;
  EXPECT_EQ(CmdReliefMap(&document, nullptr), 0);
  EXPECT_EQ(errorsShown, std::vector<int32_t>{-101});
  bindAnswer = 0;
  // One pixel in either direction cannot form a cell. Both shapes hold five pixels, so the same
  // grey list serves for each.
  for (auto size : {std::pair{1, 5}, std::pair{5, 1}}) {
    nextPicture = new FakePicture(size.first, size.second, std::vector<float>(5, 1.0f));
    EXPECT_EQ(CmdReliefMap(&document, nullptr), 0);
  }
  // One release for each of the two narrow pictures; the failed bind never handed one over.
  EXPECT_EQ(FakePicture::released, 2);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  EXPECT_EQ(GetMouseCursorKind(), MOUSE_ARROW);

  // Running out of memory at any step releases the picture and creates nothing.
  int32_t releasedBefore = 0;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] {
        nextPicture = new FakePicture(3, 3, std::vector<float>(9, 1.0f));
        // Taken afresh before each run, so the check below can demand exactly one release per run,
        // whether it fails or succeeds.
        releasedBefore = FakePicture::released;
      },
      [&] { return CmdReliefMap(&document, nullptr); },
      [&](int32_t n, int32_t made) {
        EXPECT_EQ(FakePicture::released, releasedBefore + 1) << n;
        // A finished relief is the success case; all other runs must have left the document and
        // the undo buffer empty.
        if (made == 1) return true;
        EXPECT_EQ(made, 0) << n;
        EXPECT_EQ(document.GetFirstObject(), nullptr) << n;
        EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // At least two failed runs are required, which shows that failures at more than one step were
  // really reached.
  EXPECT_GE(runs.failed, 2);
}

}  // namespace fractal_relief_test
}  // namespace
}  // namespace vorlan
