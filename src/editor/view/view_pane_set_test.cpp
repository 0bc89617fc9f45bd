/*
 * Checks how a document's four view panes are laid out, hit-tested, zoomed, fitted and drawn. Each
 * test builds a Views, which binds a document's view state to a recording port of a chosen size.
 * Tests that read rectangles after changing the layout or split call UpdateViews first, because
 * the panes are recomputed there. Geometry is read from the panes and their projections, drawing
 * from the port's log. The suites register the program types and install the pane hooks before
 * their first test.
 */
#include "editor/view/view_pane_set.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/triangulator_pane.h"
#include "editor/program_types.h"
#include "materials/standard_material.h"
#include "materials/texture_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/tags/texture_tag.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {
namespace view_pane_set_test {

using testing::RecordingPort;
using testing::ObjectPtr;
using testing::MakeMesh;

// The state and the pane set are borrowed from the document and are not deleted here, so neither
// may be used after this object is gone.
struct Views {
  Document document;
  RecordingPort port;
  EditorViewState* state;
  ViewPaneSet* set;

  // Resize binds through state, so state has to be fetched before it is called.
  explicit Views(int32_t w = 640, int32_t h = 480) {
    document.CreateDefaultCamera();
    state = document.GetViewState();
    set = ViewPaneSet::Of(state);
    Resize(w, h);
  }
  // The size goes into the port first, because Bind is handed the port and lays the panes out for
  // it.
  void Resize(int32_t w, int32_t h) {
    port.width = w;
    port.height = h;
    state->Bind(&document, nullptr, &port, nullptr, nullptr, 2, 0);
  }
  // Writes left, top, right and bottom in that order. Right and bottom are inclusive: a pane
  // across a 640 pixel window ends at 639.
  void Rect(int32_t pane, int32_t* out) {
    ViewDrawPane& p = set->GetPane(pane);
    out[0] = p.left, out[1] = p.top, out[2] = p.right, out[3] = p.bottom;
  }
};

class ViewPaneSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
  }
};

TEST_F(ViewPaneSetTest, AClosedDocumentsPaneIsNoLongerTheTriangulatorsView) {
  {
    // The inner scope destroys the document while its pane is still the shown one, which is the
    // case under test.
    Views views;
    SetShownPane(&views.set->GetPane(ViewPaneSet::kCameraPane));
  }
  // The document and its panes are gone: nothing points at them.
  EXPECT_EQ(GetShownPane(), nullptr);
  // Another set going away leaves the shown pane alone.
  Views shown;
  SetShownPane(&shown.set->GetPane(0));
  { Views other; }
  EXPECT_EQ(GetShownPane(), &shown.set->GetPane(0));
  // The shown pane is global, so it is cleared here and does not carry over into another test.
  SetShownPane(nullptr);
}

TEST_F(ViewPaneSetTest, NewDocumentShowsTheCameraPane) {
  Views views;
  Vector offset;
  views.state->GetViewOffset(offset);
  // Layouts 0 to 3 show that pane alone, and layout 4 shows all four.
  EXPECT_EQ(views.state->paneLayout, 3);
  EXPECT_EQ(views.state->GetZoom(), 1.0f);
  EXPECT_EQ(offset.x, 0.0f);
  ASSERT_NE(views.document.GetActiveCamera(), nullptr);
  // A single pane takes the whole window, wherever one points.
  int32_t r[4];
  views.Rect(3, r);
  EXPECT_EQ(r[2], 639);
  EXPECT_EQ(r[3], 479);
  EXPECT_EQ(views.set->GetPaneAt(5, 5), 3);
}

TEST_F(ViewPaneSetTest, FourPanesAroundTheSplit) {
  Views views;
  views.state->paneLayout = 4;
  views.state->UpdateViews();
  // Pane 0 is lower right, 1 lower left, 2 upper right and 3 upper left. With the split in the
  // middle of 640 x 480, columns 319 and 320 and rows 239 and 240 belong to the separators, so the
  // panes end at 318 and 238 and begin again at 321 and 241.
  const int32_t expected[4][4] = {{321, 241, 639, 479}, {0, 241, 318, 479}, {321, 0, 639, 238}, {0, 0, 318, 238}};
  for (int32_t i = 0; i < 4; ++i) {
    int32_t r[4];
    views.Rect(i, r);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(r[k], expected[i][k]) << "pane " << i;
  }
  // Columns 319 and 320 are separator, which answers -1. Column 321 is the first of the right-hand
  // panes, and row 100 lies above the split, hence pane 2.
  EXPECT_EQ(views.set->GetPaneAt(319, 100), -1);
  EXPECT_EQ(views.set->GetPaneAt(320, 100), -1);
  EXPECT_EQ(views.set->GetPaneAt(321, 100), 2);
  EXPECT_EQ(views.set->GetPaneAt(100, 300), 1);

  // A far split is laid out as if at 40 pixels from the edge; the stored one stays.
  views.state->split1 = 1000;
  views.state->UpdateViews();
  int32_t r[4];
  views.Rect(3, r);
  // The limit is 640 - 40 = 600, and the left pane ends two pixels before it, just as it ends at
  // 318 for a split at 320.
  EXPECT_EQ(r[2], 598);
  EXPECT_EQ(views.state->split1, 1000);
}

TEST_F(ViewPaneSetTest, SeparatorCross) {
  Views views;
  views.state->paneLayout = 4;
  // Pane drawing is switched off so that lines from pane contents do not mix with those of the
  // cross.
  views.state->drawParallelPanes = 0;
  views.state->drawCameraPane = 0;
  views.state->UpdateViews();
  // Drops whatever was recorded during setup, so the count below covers this pass alone.
  views.port.log.clear();
  EXPECT_EQ(views.set->DrawStaticPass(), 1);
  auto lines = views.port.Only("line");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "line 0 239 639 239");
  EXPECT_EQ(lines[1], "line 319 0 319 479");
  EXPECT_EQ(lines[2], "line 0 240 639 240");
  EXPECT_EQ(lines[3], "line 320 0 320 479");
}

TEST_F(ViewPaneSetTest, MagnifyClickInAParallelPane) {
  Views views;
  views.state->paneLayout = 4;
  views.state->UpdateViews();
  ViewDrawPane& top = views.set->GetPane(2);
  // The world point under the click moves to the centre and the zoom grows.
  Vector before;
  // Taken before the magnify, which changes the projection. The point 400.5, 100.5 is the middle
  // of the one-pixel rectangle passed next, which is small enough to count as a click.
  top.ViewProjection::ScreenToWorld(&before, 400.5f, 100.5f, 0.0f);
  views.set->MagnifyRect(400, 100, 401, 101, 0, 2);
  EXPECT_FLOAT_EQ(views.state->GetZoom(), 1.25f);
  Vector offset;
  views.state->GetViewOffset(offset);
  // Only x and z are compared, because the Top pane looks along y.
  EXPECT_NEAR(offset.x, before.x, 0.5f);
  EXPECT_NEAR(offset.z, before.z, 0.5f);
  // Zooming out by a click keeps the view where it is.
  views.set->MagnifyRect(10, 10, 10, 10, 1, 2);
  Vector after;
  views.state->GetViewOffset(after);
  // One click in and one click out cancel: 1 * 1.25 / 1.25 = 1.
  EXPECT_FLOAT_EQ(views.state->GetZoom(), 1.0f);
  EXPECT_EQ(after.x, offset.x);
  EXPECT_EQ(after.z, offset.z);
}

TEST_F(ViewPaneSetTest, MagnifyRectangleInTheCameraPaneScalesTheFocalLength) {
  // A quarter of the pane each way, dragged either way round.
  const int32_t drags[2][4] = {{100, 100, 260, 220}, {260, 220, 100, 100}};
  for (const auto& d : drags) {
    // A new document for each drag, so the second does not start from the focal length the first
    // one changed.
    Views views;
    SceneObject* camera = views.document.GetActiveCamera();
    float before = GetCameraFocalLength(camera);
    // The two ratios are 639 / 160 = 3.994 and 479 / 120 = 3.992. The smaller one is expected,
    // since it keeps the whole rectangle in view.
    views.set->MagnifyRect(d[0], d[1], d[2], d[3], 0, 3);
    // The inclusive pane spans 639 x 479 over a drag of 160 x 120: about 4.
    EXPECT_NEAR(GetCameraFocalLength(camera), before * std::fmin(639.0f / 160.0f, 479.0f / 120.0f), 0.01f);
  }
}

TEST_F(ViewPaneSetTest, FitAndResetLeaveACameraOnlySceneAlone) {
  Views views;
  SceneObject* camera = views.document.GetActiveCamera();
  Vector position = camera->GetPosition();
  views.set->FitView(1, 1);
  EXPECT_EQ(views.state->GetZoom(), 1.0f);
  EXPECT_EQ(camera->GetPosition().x, position.x);
  // Moves the zoom off 1 first; otherwise the check after ResetView would pass without any reset.
  views.state->SetZoom(7.0f);
  views.set->ResetView();
  EXPECT_EQ(views.state->GetZoom(), 1.0f);
  EXPECT_FLOAT_EQ(camera->GetPosition().x, 600.0001f);
}

TEST_F(ViewPaneSetTest, FourPaneFitGoesThroughTheTopPaneForAFlatScene) {
  Views views;
  views.state->paneLayout = 4;
  views.state->UpdateViews();
  // A square at y = 0 from (0, 0) to (200, 200) in x and z: the Side pane sees
  // no height at all.
  ObjectPtr square = MakeMesh({{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}}, {}, {{0, 1, 2, 3}});
  ASSERT_TRUE(square);
  // release() gives the object up to the document, so the smart pointer no longer frees it.
  views.document.InsertObject(square.release(), nullptr, nullptr, 0);
  views.set->FitView(1, 1);
  Vector offset;
  views.state->GetViewOffset(offset);
  EXPECT_NEAR(offset.x, 100.0f, 0.01f);
  EXPECT_NEAR(offset.y, 0.0f, 0.01f);
  EXPECT_NEAR(offset.z, 100.0f, 0.01f);
  // A zoom worked out from the Side pane's zero height would be a division by zero, which this
  // catches.
  EXPECT_TRUE(std::isfinite(views.state->GetZoom()));
  EXPECT_NE(views.state->GetZoom(), 1.0f);
  // The Top pane shows the whole square, with a small margin.
  ViewDrawPane& top = views.set->GetPane(2);
  for (Vector corner : {Vector(0, 0, 0), Vector(200, 0, 200)}) {
    Vector s;
    top.ViewProjection::WorldToScreen(&s, corner.x, corner.y, corner.z);
    EXPECT_GE(s.x, top.left);
    EXPECT_LE(s.x, top.right);
    EXPECT_GE(s.y, top.top);
    EXPECT_LE(s.y, top.bottom);
  }
  Vector a, b;
  top.ViewProjection::WorldToScreen(&a, 0, 0, 0);
  top.ViewProjection::WorldToScreen(&b, 200, 0, 0);
  // The pane is 318 wide and 238 high, so its height limits the square. The side must cover more
  // than 0.8 * 238, about 190 pixels.
  EXPECT_GT(std::fabs(b.x - a.x), 0.8f * (top.bottom - top.top));
}

TEST_F(ViewPaneSetTest, AMeshFitsByItsPointsItsActiveOriginCountsToo) {
  Views views;
  views.state->paneLayout = 4;
  views.state->UpdateViews();
  // Points from 1000 to 1200 in x and z, the origin far away at 0.
  ObjectPtr square =
      MakeMesh({{1000, 0, 1000}, {1200, 0, 1000}, {1200, 0, 1200}, {1000, 0, 1200}}, {}, {{0, 1, 2, 3}});
  ASSERT_TRUE(square);
  SceneObject* mesh = square.release();
  views.document.InsertObject(mesh, nullptr, nullptr, 0);
  views.set->FitView(1, 1);
  Vector offset;
  views.state->GetViewOffset(offset);
  // The middle of the points alone: (1000 + 1200) / 2 = 1100. The origin at 0 does not count yet.
  EXPECT_NEAR(offset.x, 1100.0f, 0.01f);
  EXPECT_NEAR(offset.z, 1100.0f, 0.01f);
  views.document.SetActiveObject(mesh);
  views.set->FitView(1, 1);
  views.state->GetViewOffset(offset);
  // Now the origin widens the range to 0..1200, whose middle is 600.
  EXPECT_NEAR(offset.x, 600.0f, 0.01f);
}

TEST_F(ViewPaneSetTest, FilmBarsOnlyInTheCameraPane) {
  Views views(400, 400);
  RenderSettings* render = views.document.GetRenderSettings();
  // A 16:9 frame across 400 pixels is 225 high, which leaves roughly 87 rows of bar above and
  // below it.
  render->filmFormat = 1;
  render->filmAspectX = 16.0f;
  render->filmAspectY = 9.0f;
  views.state->paneLayout = 3;
  views.state->UpdateViews();
  int32_t l, t, r, b;
  views.set->GetPane(3).GetFrame(&l, &t, &r, &b);
  EXPECT_GT(t, 0);
  EXPECT_LT(b, 399);
  views.set->GetPane(0).GetFrame(&l, &t, &r, &b);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(b, 399);
}

TEST_F(ViewPaneSetTest, BadSizesSplitsAndZoomsStayFinite) {
  // All are too small to keep 40 pixels on both sides of a split: 79 is one short of 80.
  const int32_t sizes[] = {0, 10, 79};
  const int32_t splits[] = {-1000000, 0, 1000000};
  const float zooms[] = {NAN, 0.0f, -5.0f};
  for (int32_t size : sizes)
    for (int32_t split : splits)
      for (float zoom : zooms) {
        Views views(size, size);
        views.state->paneLayout = 4;
        views.state->split1 = split;
        views.state->split2 = -split;
        views.state->SetZoom(zoom);
        // This also rejects NaN, since a comparison with NaN is false.
        EXPECT_GE(views.state->GetZoom(), EditorViewState::kMinZoom);
        for (int32_t i = 0; i < 4; ++i) {
          Vector s;
          views.set->GetPane(i).ViewProjection::WorldToScreen(&s, 10.0f, 20.0f, 30.0f);
          EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << size << " " << split << " pane " << i;
        }
        views.set->DrawStaticPass();
      }
}

class BackPictureTest : public TextureFileTest {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
  }
};

TEST_F(BackPictureTest, TheBackgroundsColourTextureFillsThePanesWhileBackPictureIsOn) {
  Views views;
  Document& document = views.document;
  SavePicture("back.bmp", 4, 4, 10, 20, 30);
  // The texture is named without a folder, so the document's directory has to be the one the
  // picture was saved in.
  std::strcpy(document.GetDirectory(), P("").c_str());
  SceneObject* background = AllocObject(OBJECT_BACKGROUND);
  ASSERT_NE(background, nullptr);
  document.InsertObject(background, nullptr, nullptr, 1);
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  ASSERT_NE(material, nullptr);
  ASSERT_EQ(material->InitNew(), 1);
  document.InsertMaterial(material, nullptr, 1);
  material->used[CHANNEL_COLOR] = 1;
  std::strcpy(material->channels[CHANNEL_COLOR]->tex, "back.bmp");
  auto* tag = static_cast<TextureTag*>(background->MakeTag(TAG_TEXTURE, 0, nullptr));
  ASSERT_NE(tag, nullptr);
  // Links the material to the background. Together with the used flag and the file name above,
  // this completes the path from object to picture.
  tag->data.material = material;

  // Draws one pass on an emptied log and counts the fills that carry a picture, so each call
  // stands alone.
  auto pictureFills = [&] {
    views.port.log.clear();
    EXPECT_EQ(views.set->DrawStaticPass(), 1);
    int32_t n = 0;
    for (const std::string& line : views.port.Only("fill")) n += line.find(" picture") != std::string::npos;
    return n;
  };
  EXPECT_EQ(pictureFills(), 0) << "off in the display record";
  document.GetDisplayInfo()->back_picture = 1;
  EXPECT_GT(pictureFills(), 0);
  // The binding ends with the pass.
  EXPECT_EQ(material->channels[CHANNEL_COLOR]->resource, nullptr);
  // Without a readable picture the panes fill plainly.
  std::strcpy(material->channels[CHANNEL_COLOR]->tex, "missing.bmp");
  EXPECT_EQ(pictureFills(), 0);
  // The file name is made good again below, so the zero that follows comes from the switched-off
  // channel and not from a missing file.
  material->used[CHANNEL_COLOR] = 0;
  std::strcpy(material->channels[CHANNEL_COLOR]->tex, "back.bmp");
  EXPECT_EQ(pictureFills(), 0);
}

}  // namespace view_pane_set_test
}  // namespace
}  // namespace vorlan
