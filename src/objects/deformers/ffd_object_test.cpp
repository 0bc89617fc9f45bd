// The FFD lattice: its record, its deformation, its editing, dialog and drawing.
#include "objects/deformers/ffd_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_object.h"
#include "objects/object_defaults.h"
#include "objects/object_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track_test_support.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace ffd_object_test {

using testing::Bytes;

// Stands for a size that breaks comparisons: any ordered comparison with a NaN is false, so
// LatticeCoordinates has to ask whether a coordinate is inside the box rather than whether it is
// outside.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The eight corners of a cube of side 2 h about the origin, then its centre.
std::vector<Vector> CubePoints(float h) {
  std::vector<Vector> points;
  // Bits 0, 1 and 2 of n choose the signs of x, y and z, so n = 5 gives (h, -h, h).
  for (int32_t n = 0; n < 8; ++n) points.emplace_back(n & 1 ? h : -h, n & 2 ? h : -h, n & 4 ? h : -h);
  points.emplace_back(0.0f, 0.0f, 0.0f);
  return points;
}

// Gives each test a document with the polygon object "Owner" and, below it, the activated FFD
// "Lattice" holding the default record: 3 x 3 x 3 points over a box of side 300. Lattice point (i,
// j, k) has index i + 3 * (j + 3 * k), so 0 is the corner (-150, -150, -150) and 13 the centre.
// Tests edit these points directly and watch what Deformed makes of sample points.
class FfdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    FillAllCommandDefaults();
    // The deformed object: the FFD is its child, as the deformer list gathers them.
    owner = AllocObject(OBJECT_POLYGON);
    ASSERT_NE(owner, nullptr);
    owner->SetName("Owner");
    document.InsertObject(owner, nullptr, nullptr, 0);
    ffd = static_cast<FFDObject*>(AllocObject(OBJECT_FFD));
    ASSERT_NE(ffd, nullptr);
    ffd->SetName("Lattice");
    document.InsertObject(ffd, owner, nullptr, 0);
    // Allocating an FFD makes no lattice; its points exist once BuildGrid has made the point tag
    // from the record.
    ASSERT_EQ(ffd->BuildGrid(), 1);
    // The deformer list passes over an FFD that lacks this tag, so without it the deformation
    // tests would see unmoved points.
    ASSERT_NE(ffd->MakeTag(TAG_ACTIVATION, 0, nullptr), nullptr);
  }
  void TearDown() override { FreeApplication(); }

  // The points after the deformer list of the owner acted on them.
  std::vector<Vector> Deformed(std::vector<Vector> points) {
    DeformerList list;
    EXPECT_EQ(list.Init(nullptr), 1);
    list.CollectDeformers(owner);
    // The vector came in by value, so the caller's points stay as they were and can be compared
    // with the result.
    list.DeformPoints(points.data(), int32_t(points.size()), owner);
    return points;
  }

  // The tolerance is absolute and applies to each component; the text names the failing case,
  // since many callers loop over a table.
  static void ExpectNear(const Vector& a, const Vector& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
  }

  Application* application = nullptr;
  Document document;
  // Both pointers refer to objects inserted in the document; the fixture itself does not free
  // them.
  SceneObject* owner = nullptr;
  FFDObject* ffd = nullptr;
};

TEST_F(FfdTest, TheRecordIsTwentyFourBytesAndTheEditedLatticeSurvivesSaving) {
  const Bytes bytes = testing::WrittenBytes([&](DataStream* s) { ffd->WriteData(s, nullptr); });
  // Big-endian: three counts of 3, then 300.0f three times, whose bits are 0x43960000. Six values
  // of four bytes make the 24.
  const Bytes expected = {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3, 0x43, 0x96, 0, 0, 0x43, 0x96, 0, 0, 0x43, 0x96, 0, 0};
  EXPECT_EQ(bytes, expected);
  ObjectInfo info;
  ffd->GetInfo(&info);
  EXPECT_EQ(info.worksThroughHierarchy, 1);
  char name[256] = {};
  ffd->GetTypeName(name);
  EXPECT_STREQ(name, "FFD Object");

  // Moves the centre point away from (0, 0, 0). A reader that merely rebuilt the even grid from
  // the counts would bring back 0 here, so the 3.0f checked after loading proves that the points
  // themselves were stored.
  ffd->GetPoints()[13] = Vector(1.0f, 2.0f, 3.0f);
  ASSERT_EQ(RegisterDocumentFileType(), 1);
  testing::TempFolder folder;
  // Writing and reading each get a fresh context on the same path, so the document read back can
  // owe nothing to state left over from the writer.
  auto run = [&](FileResult (*step)(FileContext*), Document* d) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    StrCopyBounded(context.path, folder.Path("ffd.vlx").c_str(), kFileContextPathLength);
    context.document = d;
    return step(&context);
  };
  ASSERT_EQ(run(&DocumentWriter, &document), FILE_RESULT_OK);
  Document loaded;
  ASSERT_EQ(run(&DocumentReader, &loaded), FILE_RESULT_OK);
  auto* read = static_cast<FFDObject*>(loaded.FindObject("Lattice"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetType(), OBJECT_FFD);
  EXPECT_EQ(read->info.x, 3);
  EXPECT_EQ(read->info.size.z, 300.0f);
  ASSERT_EQ(read->GetPointCount(), 27);
  EXPECT_EQ(read->GetPoints()[13].z, 3.0f);
  EXPECT_EQ(read->GetPoints()[0].x, -150.0f);
  EXPECT_NE(read->GetTag(TAG_ACTIVATION), nullptr);
}

// Evenly spaced control points make the Bezier volume the identity, whatever the counts. The owner
// and the FFD are moved and turned differently, so the points come back in place only if
// DeformPoints maps into the lattice and out again by matrices that undo each other.
TEST_F(FfdTest, AnUntouchedLatticeOfAnySizeLeavesPointsWhereTheyAre) {
  owner->SetPosition(10.0f, -20.0f, 5.0f);
  owner->SetRotation(0.3f, 0.2f, 0.1f);
  ffd->SetPosition(7.0f, 3.0f, -4.0f);
  ffd->SetRotation(-0.5f, 0.0f, 0.25f);
  // A corner of the cube that falls outside the turned and shifted box is skipped by DeformPoints,
  // so it too must come back unmoved.
  const std::vector<Vector> points = CubePoints(100.0f);
  for (const FFDInfo& shape : {FFDInfo{Vector(300, 300, 300), 3, 3, 3}, FFDInfo{Vector(300, 200, 400), 2, 5, 4},
                               FFDInfo{Vector(300, 300, 300), 20, 20, 20}}) {
    ffd->info = shape;
    // Has to follow the change of the record. With a point count that does not match it,
    // DeformPoints returns early and the comparison below would pass without testing anything.
    ASSERT_EQ(ffd->BuildGrid(), 1);
    const std::vector<Vector> out = Deformed(points);
    for (size_t n = 0; n < points.size(); ++n) ExpectNear(out[n], points[n], 1e-3f, std::to_string(shape.x));
  }
}

TEST_F(FfdTest, FacesCountAsInsideAndAMovedCornerMovesTheCornerPointAlone) {
  ffd->GetPoints()[0].x += 10.0f;  // the corner (-150, -150, -150)
  struct Case {
    Vector point, expected;
  };
  // With three points per axis the moved corner weighs (1-u)^2 (1-v)^2 (1-w)^2. That is 1 at the
  // corner itself, 0 at the opposite one, and 1/16 at the centre of the face, where 10 / 16 =
  // 0.625 gives -149.375.
  const Case cases[] = {
      {Vector(-150, -150, -150), Vector(-140, -150, -150)},
      {Vector(150, 150, 150), Vector(150, 150, 150)},
      // The centre of the face u = 0 takes (1/4)^2 of the corner's move.
      {Vector(-150, 0, 0), Vector(-149.375f, 0, 0)},
      // Just outside the box: untouched.
      {Vector(-150.01f, -150, -150), Vector(-150.01f, -150, -150)},
      {Vector(-150, -150, -150.01f), Vector(-150, -150, -150.01f)},
  };
  std::vector<Vector> points;
  for (const Case& c : cases) points.push_back(c.point);
  const std::vector<Vector> out = Deformed(points);
  for (size_t n = 0; n < points.size(); ++n) ExpectNear(out[n], cases[n].expected, 1e-3f, std::to_string(n));
  // A face point near the moved corner follows part of the way.
  const std::vector<Vector> face = Deformed({Vector(-150, -140, -150)});
  // Here u = w = 0 and v = 10 / 300, so the corner's weight is (29/30)^2, about 0.934, and x ends
  // near -140.66.
  EXPECT_GT(face[0].x, -150.0f);
  EXPECT_LT(face[0].x, -140.0f);
}

// BuildGrid and LatticeCoordinates use the same signed size, so both flip together: point 0 lies
// at x = -0.5 * -300 = 150, and a point there gets u = 150 / -300 + 0.5 = 0.
TEST_F(FfdTest, ANegativeSizeMirrorsTheLattice) {
  ffd->info.size = Vector(-300, 300, 300);
  ASSERT_EQ(ffd->BuildGrid(), 1);
  EXPECT_EQ(ffd->GetPoints()[0].x, 150.0f);
  ffd->GetPoints()[0].y += 10.0f;  // now the corner (150, -150, -150)
  const std::vector<Vector> out = Deformed({Vector(150, -150, -150), Vector(-150, -150, -150)});
  ExpectNear(out[0], Vector(150, -140, -150), 1e-3f, "mirrored corner");
  ExpectNear(out[1], Vector(-150, -150, -150), 1e-3f, "opposite corner");
}

TEST_F(FfdTest, WithoutAnActivationTagTheLatticeIsDrawnButDeformsNothing) {
  ffd->KillTag(TAG_ACTIVATION, 0);
  // An FFD that still acted would pull the sample point to x = -140.
  ffd->GetPoints()[0].x += 10.0f;
  const std::vector<Vector> out = Deformed({Vector(-150, -150, -150)});
  // Compared exactly: a point that no deformer touches goes through no matrix and picks up no
  // rounding.
  EXPECT_EQ(out[0].x, -150.0f);
  testing::RecordingView view;
  EXPECT_EQ(ffd->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  // 3 x 3 lines of two segments along each of the three axes.
  EXPECT_EQ(view.lines.size(), 54u);
  EXPECT_EQ(view.colour.x, 0.5f);
}

TEST_F(FfdTest, BadCountsAndSizesAreRefusedOrDeformNothing) {
  // The edit makes any deformation visible: the corner sample would move by 10 in x and the centre
  // sample by 10 / 64.
  ffd->GetPoints()[0].x += 10.0f;
  const std::vector<Vector> corner = {Vector(-150, -150, -150), Vector(0, 0, 0)};
  struct Case {
    int32_t x, y, z;
    Vector size;
    const char* what;
  };
  const Case cases[] = {
      {0, 3, 3, Vector(300, 300, 300), "count 0"},
      {1, 3, 3, Vector(300, 300, 300), "count 1"},
      {3, -1, 3, Vector(300, 300, 300), "count -1"},
      {1 << 20, 3, 3, Vector(300, 300, 300), "count 2^20"},
      // 2^31 * 2^31 * 27 wraps to 27 in 32 bits and to 27 x 2^62 mod 2^64 in 64.
      {int32_t(1u << 31), int32_t(1u << 31), 27, Vector(300, 300, 300), "wrapping"},
      {65536, 65536, 27, Vector(300, 300, 300), "wrapping to the point count"},
      {3, 3, 3, Vector(0, 300, 300), "size 0"},
      {3, 3, 3, Vector(300, kNaN, 300), "size NaN"},
  };
  for (const Case& c : cases) {
    // Kept so that the next case starts from a valid record again.
    const FFDInfo good = ffd->info;
    // Through the record as a file holds it.
    Bytes bytes;
    // Counts first, then sizes, in the order ReadData takes them.
    for (int32_t v : {c.x, c.y, c.z}) testing::PutLong(bytes, uint32_t(v));
    for (float v : {c.size.x, c.size.y, c.size.z}) {
      uint32_t bits;
      // Copying the bits carries the NaN into the record unchanged, without converting it as a
      // number.
      std::memcpy(&bits, &v, 4);
      testing::PutLong(bytes, bits);
    }
    // ReadData accepts the values as they are and answers 1 even for bad ones; the refusal comes
    // later, in DeformPoints and BuildGrid.
    ASSERT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(ffd->ReadData(s, 0, nullptr), 1); }),
              FILE_RESULT_OK);
    // Bad counts make FfdLatticeCount 0, which ends DeformPoints at once. A size of 0 passes that
    // check, but then -150 / 0 is minus infinity and 0 / 0 a NaN, and LatticeCoordinates turns
    // both away point by point.
    const std::vector<Vector> out = Deformed(corner);
    for (size_t n = 0; n < out.size(); ++n) {
      EXPECT_TRUE(std::isfinite(out[n].x) && std::isfinite(out[n].y) && std::isfinite(out[n].z)) << c.what;
      EXPECT_EQ(out[n].x, corner[n].x) << c.what;
    }
    // The lattice cannot be rebuilt from counts below 2 or above the limit.
    const bool buildable = c.x >= 2 && c.y >= 2 && c.z >= 2 && int64_t(c.x) * c.y * c.z <= 1000000;
    // BuildGrid looks at the counts alone, so the cases with a size of 0 or NaN still expect 1.
    EXPECT_EQ(ffd->BuildGrid(), buildable ? 1 : 0) << c.what;
    if (!buildable) {
      // The counts are checked before the new point tag is made, so a refusal leaves the 27 old
      // points in place.
      EXPECT_EQ(ffd->GetPointCount(), 27) << c.what;
    }
    ffd->info = good;
    ASSERT_EQ(ffd->BuildGrid(), 1);
    // The rebuild has just undone the edit, so the corner is moved again for the next case.
    ffd->GetPoints()[0].x += 10.0f;
  }
  // A point tag that does not fit the record.
  ffd->MakeTag(TAG_POINT, 26, nullptr);
  // The record asks for 27 points and the tag holds 26; DeformPoints demands equality, since its
  // loops would otherwise read past the control points.
  EXPECT_EQ(Deformed(corner)[0].x, -150.0f);
  testing::RecordingView view;
  EXPECT_EQ(ffd->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.lines.empty());
}

TEST_F(FfdTest, AnFfdWithoutLatticePointsDrawsNothingButLetsTheViewGoOn) {
  auto* bare = static_cast<FFDObject*>(AllocObject(OBJECT_FFD));
  document.InsertObject(bare, nullptr, nullptr, 0);
  testing::RecordingView view;
  EXPECT_EQ(bare->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(bare->Update(), 0);
  std::vector<Vector> points = {Vector(0, 0, 0)};
  // Called directly rather than through a deformer list, so it is DeformPoints itself that has to
  // notice the empty lattice.
  bare->DeformPoints(points.data(), 1, owner, nullptr);
  EXPECT_EQ(points[0].x, 0.0f);
  testing::ObjectPtr loose(AllocObject(OBJECT_FFD));
  // Never inserted in a document, unlike the bare one, and for that Draw answers 0 instead of 1.
  EXPECT_EQ(loose->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 0);
}

// Making the FFD active gives it a point selection tag and activating another object takes the tag
// away. Modes 5 and 9 draw the points, mode 0 leaves them out.
TEST_F(FfdTest, TheActiveFfdShowsItsPointsInElementModes) {
  document.SetActiveObject(ffd);
  ASSERT_NE(ffd->GetTag(TAG_POINT_SELECTION), nullptr);
  for (int32_t mode : {0, 5, 9}) {
    document.SetToolMode(mode);
    testing::RecordingView view;
    ASSERT_EQ(ffd->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), 1);
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "points"), mode ? 1 : 0) << mode;
    view.answer = 0;
    // With the view answering 0, Draw hands that on in the modes that draw points; in mode 0 it
    // still answers 1.
    EXPECT_EQ(ffd->Draw(&view, nullptr, nullptr, Matrix(), nullptr, nullptr), mode ? 0 : 1) << mode;
  }
  document.SetActiveObject(owner);
  EXPECT_EQ(ffd->GetTag(TAG_POINT_SELECTION), nullptr);
}

// Every other lattice point selected, the rectangle around one column of the
// front view adds points a layer apart: one by one each would move every run
// behind it.
TEST_F(FfdTest, RectangleAddsToAScatteredSelectionAtOnce) {
  document.SetActiveObject(ffd);
  auto* selections = static_cast<ElementSelections*>(ffd->GetTagData(TAG_POINT_SELECTION, 0));
  ASSERT_NE(selections, nullptr);
  ffd->info.x = ffd->info.y = ffd->info.z = 20;
  // 190 over the 19 gaps between 20 points spaces the lattice 10 apart, far more than the
  // rectangle's reach of 2 pixels.
  ffd->info.size = Vector(190, 190, 190);
  ASSERT_EQ(ffd->BuildGrid(), 1);
  const int32_t n = ffd->GetPointCount();
  ASSERT_EQ(n, 8000);
  // Selecting the even indices leaves 4000 separate runs of one point, the worst layout for
  // inserting more.
  for (int32_t i = 0; i < n; i += 2) selections->points.Select(i);
  testing::RecordingView view;
  // Index 4001 is i = 1, j = 0, k = 10. Its column holds the indices 1 + 400 * k, all odd, so none
  // of its 20 points is selected yet.
  const Vector column = ffd->GetPoints()[n / 2 + 1];
  int32_t x = 0, y = 0;
  view.ToWindow(column, &x, &y);
  const int64_t before = IndexRunWrites();
  EXPECT_EQ(ffd->SelectRect(&view, x - 2, y - 2, x + 2, y + 2, 1, 5), 1);
  // Inserting the 20 points singly, each shifting the runs behind it, would come to roughly 42000
  // writes; a single merge stays within the 8000 allowed here.
  EXPECT_LE(IndexRunWrites() - before, n);
  int32_t added = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Vector& p = ffd->GetPoints()[i];
    const bool inColumn = p.x == column.x && p.y == column.y;
    EXPECT_EQ(selections->points.IsSelected(i) != 0, i % 2 == 0 || inColumn) << i;
    added += inColumn && i % 2;
  }
  // The 4000 points selected before must survive, because the 1 passed to SelectRect adds to the
  // selection instead of replacing it.
  EXPECT_EQ(selections->points.GetCount(), n / 2 + added);
  EXPECT_GT(added, 5);
}

// Lives outside the test because the hook is a plain function and cannot capture a local; the test
// sets it before each double click that depends on it.
int32_t pointAnswer = 1;
// Answers for the Point dialog: 1 behaves like OK after moving the point by 10 in x, 0 like a
// cancel that leaves it alone.
int32_t MovePointDialog(Document*, DialogWindow*, Vector* point) {
  if (pointAnswer) point->x += 10.0f;
  return pointAnswer;
}

TEST_F(FfdTest, LatticePointsArePickedSelectedAndEditedWithOneUndoStep) {
  document.SetActiveObject(ffd);
  auto* selections = static_cast<ElementSelections*>(ffd->GetTagData(TAG_POINT_SELECTION, 0));
  ASSERT_NE(selections, nullptr);
  testing::RecordingView view;
  // The test view's window is 100 + 10 x, 100 - 10 y: the points near the origin.
  ffd->info.size = Vector(6, 6, 6);
  ASSERT_EQ(ffd->BuildGrid(), 1);
  int32_t x = 0, y = 0;
  view.ToWindow(ffd->GetPoints()[4], &x, &y);  // (0, 0, -3)
  int32_t mode = 5;
  ASSERT_EQ(ffd->MouseDown(&view, x, y, 0, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 1);
  // The points 4, 13 and 22 differ only in z and share one pixel of this view, so any of them is a
  // valid pick.
  const int32_t picked = selections->points.IsSelected(4) ? 4 : selections->points.IsSelected(13) ? 13 : 22;
  ASSERT_TRUE(selections->points.IsSelected(picked));
  view.ToWindow(ffd->GetPoints()[0], &x, &y);
  // With 1 as the fourth argument a click toggles: the first adds the point, the same click again
  // removes it. With 0 a click selects the hit point alone.
  ASSERT_EQ(ffd->MouseDown(&view, x, y, 1, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 2);
  ASSERT_EQ(ffd->MouseDown(&view, x, y, 1, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 1);
  ASSERT_EQ(ffd->MouseDown(&view, x, y, 0, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 1);
  mode = 0;
  // Mode 0 is no element mode, so the click is left unhandled.
  EXPECT_EQ(ffd->MouseDown(&view, x, y, 0, &mode), 0);

  // The rectangle around x >= 0, y >= 0 (window y grows downwards).
  EXPECT_EQ(ffd->SelectRect(&view, 95, 65, 135, 105, 0, 5), 1);
  int32_t inside = 0;
  for (int32_t i = 0; i < 27; ++i) {
    const Vector& p = ffd->GetPoints()[i];
    const bool in = p.x >= 0 && p.y >= 0;
    EXPECT_EQ(selections->points.IsSelected(i) != 0, in) << i;
    inside += in;
  }
  // The lattice has x and y of -3, 0 and 3, and window positions 100 and 130 across and 100 and 70
  // down fall in the rectangle. That makes 2 x 2 columns of 3 layers.
  EXPECT_EQ(inside, 12);
  ffd->DeselectAll(5);
  EXPECT_EQ(selections->points.GetCount(), 0);
  ffd->SelectAll(5);
  EXPECT_EQ(selections->points.GetCount(), 27);

  // A double click on a selected point edits it through the Point dialog.
  const PointDialogHook old = SetPointDialogHook(&MovePointDialog);
  selections->points.SelectOnly(26, 26);
  view.ToWindow(ffd->GetPoints()[26], &x, &y);
  document.SetToolMode(5);
  pointAnswer = 0;
  EXPECT_EQ(ffd->DoubleClick(nullptr, &view, x, y, 5), 0);
  // A cancelled dialog must leave no undo step behind, or the user would undo a change that was
  // never made.
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  pointAnswer = 1;
  // 40 pixels are 4 units beside the point, so the click misses and no dialog result is applied
  // although the answer is now 1.
  EXPECT_EQ(ffd->DoubleClick(nullptr, &view, x + 40, y, 5), 0);
  ASSERT_EQ(ffd->DoubleClick(nullptr, &view, x, y, 5), 1);
  SetPointDialogHook(old);
  // 3 + 10, moved once: neither the cancel nor the miss had an effect.
  EXPECT_EQ(ffd->GetPoints()[26].x, 13.0f);
  ASSERT_EQ(document.GetUndoBuffer()->CanUndo(), 1);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL);
  Vector centre;
  ffd->GetBoxCenter(centre);
  EXPECT_EQ(centre.x, 5.0f);  // the box follows: -3 .. 13
}

TEST_F(FfdTest, TheDialogRebuildsOnlyForANewShapeAndRefusesBadValues) {
  ffd->GetPoints()[0].x += 10.0f;
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(dialog_ids::FfdDialog::kNameField, "Renamed");
    d->SendCommand(1);
  });
  ASSERT_EQ(ffd->Edit(nullptr), 1);
  EXPECT_STREQ(ffd->GetName(), "Renamed");
  // The name changed but the shape did not, so the lattice is not rebuilt and the moved corner
  // survives.
  EXPECT_EQ(ffd->GetPoints()[0].x, -140.0f);

  PromptRecorder prompts;
  WhenValueDialogShown([](ValueDialog* d) {
    // The counts just beyond both ends of the accepted range 2 to 20; after each the dialog has to
    // stay open for another try.
    for (const char* bad : {"1", "21"}) {
      d->SetString(1047, bad);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad;
    }
    d->SetString(1047, "4");
    d->SetString(1052, "0");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    d->SetString(1052, "500");
    d->SendCommand(1);
  });
  ASSERT_EQ(ffd->Edit(nullptr), 1);
  // One prompt each for the counts 1 and 21 and for the size 0.
  EXPECT_EQ(prompts.shown.size(), 3u);
  EXPECT_EQ(ffd->info.x, 4);
  EXPECT_EQ(ffd->info.size.z, 500.0f);
  ASSERT_EQ(ffd->GetPointCount(), 36);
  // The new shape rebuilt the grid as 4 x 3 x 3 points, which discards the earlier edit of the
  // corner.
  EXPECT_EQ(ffd->GetPoints()[0].x, -150.0f);

  // With the switch off nothing changes.
  application->optionDialogs = 0;
  ffd->GetPoints()[0].x = 1.0f;
  // Edit answers 1 without opening the dialog, and the lattice is not rebuilt either.
  EXPECT_EQ(ffd->Edit(nullptr), 1);
  EXPECT_EQ(ffd->GetPoints()[0].x, 1.0f);
  EXPECT_STREQ(ffd->GetName(), "Renamed");
}

TEST_F(FfdTest, TheCreateCommandMakesAnActivatedLatticeFromItsDefaults) {
  application->optionDialogs = 0;
  ffdDefaults.info.x = 4;
  ASSERT_EQ(CmdFfdObject(&document, nullptr), 1);
  SceneObject* made = document.GetActiveObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), OBJECT_FFD);
  EXPECT_STREQ(made->GetName(), "FFD Object");
  EXPECT_EQ(made->GetPointCount(), 36);
  EXPECT_NE(made->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  // A count of 1 cannot form a lattice, so the command fails and the previously made FFD stays the
  // active object.
  ffdDefaults.info.x = 1;
  EXPECT_EQ(CmdFfdObject(&document, nullptr), 0);
  EXPECT_EQ(document.GetActiveObject(), made);
}

// An independent computation of the Bezier volume with Python's math.comb.
TEST_F(FfdTest, DeformationAgreesWithAPythonBezierVolume) {
  testing::TempFolder folder;
  // A fixed seed repeats the same lattice and points on each run, so a failure can be reproduced.
  std::mt19937 random(90);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // Three different counts and sizes would expose swapped axes; 20 per axis is the largest lattice
  // that takes its coefficients from the binomial table.
  for (const FFDInfo& shape : {FFDInfo{Vector(300, 200, 400), 4, 3, 5}, FFDInfo{Vector(300, 300, 300), 20, 20, 20}}) {
    ffd->info = shape;
    ASSERT_EQ(ffd->BuildGrid(), 1);
    const int32_t count = ffd->GetPointCount();
    if (shape.x == 4) {
      for (int32_t i = 0; i < count; ++i) {
        ffd->GetPoints()[i].Add(Vector(20 * unit(random), 20 * unit(random), 20 * unit(random)));
      }
    }
    std::vector<Vector> points;
    for (int32_t n = 0; n < 200; ++n) {
      // 0.49 of the size keeps the points inside the box, whose faces lie at 0.5. DeformPoints
      // leaves outside points alone, while the script would extrapolate them.
      points.emplace_back(0.49f * shape.size.x * unit(random), 0.49f * shape.size.y * unit(random),
                          0.49f * shape.size.z * unit(random));
    }
    const std::string input = folder.Path("lattice.txt");
    FILE* out = std::fopen(input.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // Nine significant digits bring a float back exactly, so both sides compute from the same
    // numbers.
    std::fprintf(out, "%d %d %d %.9g %.9g %.9g\n", shape.x, shape.y, shape.z, shape.size.x, shape.size.y,
                 shape.size.z);
    for (int32_t i = 0; i < count; ++i) {
      const Vector& p = ffd->GetPoints()[i];
      std::fprintf(out, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    }
    for (const Vector& p : points) std::fprintf(out, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    // Closing flushes the data; the script must find the whole file when it starts.
    std::fclose(out);
    // Takes the first X * Y * Z points after the header as the lattice, with x running fastest as
    // in BuildGrid, and the rest as samples. It evaluates the Bernstein sums directly from
    // math.comb and powers, sharing none of the C++ shortcuts.
    const std::string script =
        "import math,sys,operator\n"
        "v=open(sys.argv[1]).read().split()\n"
        "X,Y,Z=int(v[0]),int(v[1]),int(v[2]);S=[float(t) for t in v[3:6]];f=[float(t) for t in v[6:]]\n"
        "n=X*Y*Z;Q=[f[3*i:3*i+3] for i in range(n,len(f)//3)]\n"
        "R=[[[f[3*(i+X*(j+Y*k))+a] for i in range(X)] for k in range(Z) for j in range(Y)] for a in range(3)]\n"
        "B=lambda i,m,t:math.comb(m,i)*t**i*(1-t)**(m-i)\n"
        "for q in Q:\n"
        " u=[q[a]/S[a]+0.5 for a in range(3)]\n"
        " bx=[B(i,X-1,u[0]) for i in range(X)];by=[B(j,Y-1,u[1]) for j in range(Y)];bz=[B(k,Z-1,u[2]) for k in range(Z)]\n"
        " w=[by[j]*bz[k] for k in range(Z) for j in range(Y)]\n"
        " r=[sum(wr*sum(map(operator.mul,bx,row)) for wr,row in zip(w,R[a])) for a in range(3)]\n"
        " print('%.6f %.6f %.6f'%tuple(r))\n";
    const std::string scriptPath = folder.Path("bezier.py");
    FILE* py = std::fopen(scriptPath.c_str(), "w");
    ASSERT_NE(py, nullptr);
    std::fputs(script.c_str(), py);
    std::fclose(py);
    FILE* pipe = popen(("python3 " + scriptPath + " " + input).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The script knows no matrices; the comparison holds because neither the owner nor the FFD is
    // moved here.
    const std::vector<Vector> deformed = Deformed(points);
    for (size_t n = 0; n < points.size(); ++n) {
      double x = 0, y = 0, z = 0;
      // Waits for the script's next line; if Python fails to run, fewer than three numbers arrive
      // and the test stops here.
      ASSERT_EQ(std::fscanf(pipe, "%lf %lf %lf", &x, &y, &z), 3) << n;
      ExpectNear(deformed[n], Vector(float(x), float(y), float(z)), 1e-3f, std::to_string(shape.x));
    }
    pclose(pipe);
  }
}

}  // namespace ffd_object_test
}  // namespace
}  // namespace vorlan
