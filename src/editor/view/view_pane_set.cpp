/*
 * Keeps one set of four panes for each view state and lays out, frames and draws them. Installed
 * hooks route a view state's calls to its set. Bind stores the port and settings and prepares the
 * panes, then UpdateViews derives their rectangles and cameras from the state, the document and
 * its active camera. Picking, magnifying and fitting work on those projections, so the panes must
 * be up to date before they run. The static and edited passes skip the panes that the layout or
 * the state's switches leave out.
 */
#include "editor/view/view_pane_set.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "editor/draw/triangulator_pane.h"
#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/standard_material.h"
#include "materials/texture_binding.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/draw_area.h"
#include "platform/math/box.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/math/snap_to_step.h"
#include "platform/os/thread.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/frame_time.h"
#include "scene/settings/render_settings.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"

namespace vorlan {
namespace {

// Projection of the parallel panes 0 Front, 1 Side, 2 Top.
constexpr int32_t kParallelProjection[3] = {PROJECTION_FRONT, PROJECTION_RIGHT, PROJECTION_TOP};
// Every pane keeps this many pixels beside the split.
constexpr int32_t kMinPaneSpan = 40;
// A plain click magnifies by 1.25, or by 1 / 1.25 = 0.8 when zooming out.
constexpr float kClickStep = 1.25f;

// Guards the map only. A set is used after the lock is released, and it lives until the destroy
// hook erases its entry.
std::mutex g_setsLock;
std::unordered_map<EditorViewState*, std::unique_ptr<ViewPaneSet>> g_sets;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The split offset kept so that both panes beside it stay at least one pixel wide
// even in windows narrower than twice the usual margin.
int32_t ClampSplit(int32_t split, int32_t half) {
  // For a half of 200 the limit is 160, so a split of 180 becomes 160. For a half of 30 the limit
  // would be -10; raised to 0, it forces the split to the middle.
  int32_t limit = half - kMinPaneSpan;
  if (limit < 0) limit = 0;
  if (split > limit) return limit;
  if (split < -limit) return -limit;
  return split;
}

int32_t IsSpecial(SceneObject* object) {
  int32_t type = object->GetType();
  return type == OBJECT_LIGHT || type == OBJECT_CAMERA || type == OBJECT_FLOOR || type == OBJECT_SKY ||
         type == OBJECT_ENVIROMENT;
}

// Walks the chosen objects, adding each one's box corners (through map, which
// may project them) to min/max.
// What one object adds to a box: the box of its points when it has them, else
// that of its polygon form, else its own box and origin; the active object
// adds its origin too.
template <typename Map>
void AddObjectToBox(SceneObject* object, Vector& min, Vector& max, Map map) {
  Matrix m;
  object->GetGlobalMatrix(m);
  auto extend = [&](const Vector& v) {
    // Each corner is mapped before it widens the box, because under a perspective projection the
    // images of the two box extremes need not be the extremes on screen.
    const Vector p = map(v);
    BoxExtend(min, max, p.x, p.y, p.z);
  };
  auto corners = [&](SceneObject* of) {
    Vector c[8];
    of->GetBoxCorners(c, m, 0);
    for (const Vector& v : c) extend(v);
  };
  if (object->GetTag(TAG_POINT)) {
    corners(object);
  } else if (SceneObject* polygons = object->GetCacheOrSelf()->MakePolygonObject(object, 0, nullptr)) {
    // The polygon form is measured with the matrix of the object it was made from, and is deleted
    // here because it was made for this measurement alone.
    corners(polygons);
    polygons->Delete(1);
  } else {
    corners(object);
    extend(m.offset);
  }
  if (object->GetFlags() & NODE_ACTIVE_OBJECT) extend(m.offset);
}

// Covers the given object, its following siblings and everything below them. An object that is
// left out still has its children visited.
template <typename Map>
void CollectBox(SceneObject* object, int32_t includeSpecial, SceneObject* excluded, Vector& min, Vector& max,
                Map map) {
  for (; object; object = object->GetNext()) {
    if (object != excluded && (includeSpecial || !IsSpecial(object))) AddObjectToBox(object, min, max, map);
    CollectBox(object->GetDown(), includeSpecial, excluded, min, max, map);
  }
}

// Rotation matrix with the position as offset, without scale or second matrix.
Matrix Placement(const SceneObject* object) {
  Matrix m = object->GetRotationMatrix();
  m.offset = object->GetPosition();
  return m;
}

// A box that no point has reached is told by min lying above max. A single point makes both equal
// and counts as filled.
int32_t IsEmptyBox(const Vector& min, const Vector& max) { return min.x > max.x; }

}  // namespace

ViewPaneSet::~ViewPaneSet() {
  for (ViewDrawPane& pane : panes_) ForgetShownPane(&pane);
}

// The map holds pointers to the sets, so a set keeps its address when the map grows and callers
// may hold on to the result until the state is destroyed.
ViewPaneSet* ViewPaneSet::Of(EditorViewState* state) {
  std::lock_guard<std::mutex> lock(g_setsLock);
  auto& slot = g_sets[state];
  if (!slot) slot = std::make_unique<ViewPaneSet>(state);
  return slot.get();
}

void ViewPaneSet::InstallHooks() {
  EditorViewState::Hooks& hooks = EditorViewState::GetHooks();
  // A window that is not a DrawArea reaches Bind as null. The void pointers are cast without a
  // check, so the caller must pass exactly these types.
  hooks.bind.Set([](EditorViewState* state, DialogWindow* window, void* port, void* settings,
                    void* progress, int32_t mode, int32_t flag) {
    Of(state)->Bind(dynamic_cast<DrawArea*>(window), static_cast<Bitmap*>(port),
                    static_cast<const DisplaySettings*>(settings), static_cast<Thread*>(progress), mode, flag);
  });
  hooks.update.Set([](EditorViewState* state) { Of(state)->UpdateViews(); });
  hooks.fit.Set([](EditorViewState* state, int32_t what, int32_t allPanes) {
    Of(state)->FitView(what, allPanes);
  });
  // Without this, a later view state at the same address would inherit the old set. The set's
  // destructor runs while the lock is held, so it must not call Of, which would take the same lock
  // again.
  hooks.destroy.Set([](EditorViewState* state) {
    std::lock_guard<std::mutex> lock(g_setsLock);
    g_sets.erase(state);
  });
}

void ViewPaneSet::Bind(DrawArea* window, Bitmap* port, const DisplaySettings* settings, Thread* progress,
                       int32_t displayMode, int32_t clearBeforeEditedPass) {
  // The panes get the address of this copy, not of the caller's record. Null keeps the settings of
  // the previous binding.
  if (settings) settings_ = *settings;
  port_ = port;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t mode = displayMode;
    if (state_->paneLayout == kFourPanes && mode < 2) {
      // The document's display record says which panes shade in the four-pane layout.
      Document* document = state_->GetDocument();
      const DisplayInfo* d = document ? document->GetDisplayInfo() : nullptr;
      // Without a document or a display record every pane counts as shaded and keeps displayMode.
      int32_t shaded = d ? (i == 0 ? d->shading_front : i == 1 ? d->shading_side : i == 2 ? d->shading_top
                                                                                        : d->shading_3d)
                         : 1;
      if (!shaded) mode = 2;
    }
    panes_[i].Init(state_->GetDocument(), window, port, &settings_, progress, mode, i == kCameraPane ? 0 : 1,
                   clearBeforeEditedPass);
  }
  UpdateViews();
}

// Without a document or an active camera nothing changes, not even in the parallel panes, which
// keep their last rectangles and projections.
void ViewPaneSet::UpdateViews() {
  Document* document = state_->GetDocument();
  if (!document) return;
  SceneObject* camera = document->GetActiveCamera();
  if (!camera) return;

  // Camera matrix: the ancestors' scales only move the parent's origin; they
  // neither distort the camera's axes nor stretch its offset.
  Matrix local = Placement(camera->GetDrawObject());
  Matrix cameraMatrix = local;
  if (SceneObject* parent = camera->GetUp()) {
    Matrix chain = Placement(parent);
    // Climbs from the parent to the root, putting each ancestor in front of the product so far.
    // The offset gathered on the way is replaced below by the parent's true global position.
    for (SceneObject* a = parent->GetUp(); a; a = a->GetUp()) {
      Matrix product;
      MatrixMul(product, Placement(a), chain);
      chain = product;
    }
    Matrix parentGlobal;
    chain.offset = parent->GetGlobalMatrix(parentGlobal).offset;
    MatrixMul(cameraMatrix, chain, local);
  }
  // The active camera may be an object of another type, whose data is no CameraInfo; the default
  // one then serves.
  CameraInfo defaultInfo;
  const CameraInfo* info = &defaultInfo;
  if (camera->GetType() == OBJECT_CAMERA) info = static_cast<CameraInfo*>(camera->GetData());

  int32_t w = port_ ? port_->width : kDefaultWidth;
  int32_t h = port_ ? port_->height : kDefaultHeight;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  const RenderSettings* render = document->GetRenderSettings();
  float filmW = render->filmFormat ? render->filmAspectX : static_cast<float>(render->width);
  float filmH = render->filmFormat ? render->filmAspectY : static_cast<float>(render->height);

  int32_t rects[4][4];
  if (state_->paneLayout != kFourPanes) {
    // Hidden panes get the whole window too, so each projection is ready whichever single pane is
    // shown.
    for (auto& r : rects) r[0] = 0, r[1] = 0, r[2] = w, r[3] = h;
  } else {
    int32_t hw = w / 2, hh = h / 2;
    int32_t sx = hw + ClampSplit(state_->split1, hw), sy = hh + ClampSplit(state_->split2, hh);
    // Each pane keeps at least one pixel even in a tiny window.
    int32_t leftEnd = sx - 1 > 1 ? sx - 1 : 1, rightStart = sx + 1 < w - 1 ? sx + 1 : w - 1;
    int32_t topEnd = sy - 1 > 1 ? sy - 1 : 1, bottomStart = sy + 1 < h - 1 ? sy + 1 : h - 1;
    // In pane order: Front lower right, Side lower left, Top upper right, camera upper left. A 400
    // by 300 window with both splits 0 gives the camera pane 0,0 to 199,149 and Front 201,151 to
    // 400,300.
    int32_t set[4][4] = {{rightStart, bottomStart, w, h},
                         {0, bottomStart, leftEnd, h},
                         {rightStart, 0, w, topEnd},
                         {0, 0, leftEnd, topEnd}};
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t k = 0; k < 4; ++k) rects[i][k] = set[i][k];
  }

  Vector offset;
  state_->GetViewOffset(offset);
  // The parallel panes share one offset and one zoom, passed as focal length, and differ only in
  // projection and rectangle. Moving or zooming one therefore affects all three.
  for (int32_t i = 0; i < 3; ++i) {
    CameraInfo parallel;
    parallel.SetProjection(kParallelProjection[i]);
    parallel.SetFocal(state_->GetZoom());
    Matrix m;
    m.offset = offset;
    panes_[i].SetCamera(&parallel, m, rects[i][0], rects[i][1], rects[i][2], rects[i][3], 1.0f, 1.0f,
                        settings_.pixelAspectX, settings_.pixelAspectY, 1.0f, 1.0f, 1);
  }
  panes_[kCameraPane].SetCamera(info, cameraMatrix, rects[3][0], rects[3][1], rects[3][2], rects[3][3], filmW,
                                filmH, settings_.pixelAspectX, settings_.pixelAspectY, render->pixelAspectX,
                                render->pixelAspectY, 0);
}

// In a single-pane layout the shown pane answers for every point, even one outside the window.
// With four panes, a point on the split between them gives -1.
int32_t ViewPaneSet::GetPaneAt(int32_t x, int32_t y) {
  if (state_->paneLayout != kFourPanes) return state_->paneLayout;
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  for (int32_t i = 0; i < 4; ++i)
    if (panes_[i].IsInsideView(&fx, &fy)) return i;
  return -1;
}

// Makes the rectangle fill the pane, or does the reverse for zoomOut. Parallel panes change the
// shared zoom and offset, while the camera pane turns the active camera and changes its focal
// length. The corners may come in any order.
void ViewPaneSet::MagnifyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t zoomOut, int32_t pane) {
  ViewDrawPane& p = GetPane(pane);
  int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  // Under 5 pixels in either direction counts as a click, which also keeps the divisions below
  // away from zero.
  int32_t click = dx < 5 || dy < 5;
  float spanX = static_cast<float>(p.right - p.left), spanY = static_cast<float>(p.bottom - p.top);
  float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
  if (p.GetViewType() != PROJECTION_CENTRAL) {
    // A 50 by 50 rectangle in a 200 by 150 pane gives 0.95 * min(4, 3) = 2.85, or about 0.35 for
    // zoomOut.
    float m = click ? kClickStep : 0.95f * std::fmin(spanX / dx, spanY / dy);
    if (zoomOut) m = 1.0f / m;
    m = Clamp(m, EditorViewState::kMinZoom, EditorViewState::kMaxZoom);
    if (!(click && zoomOut)) {
      Vector offset, camOffset, c, world;
      state_->GetViewOffset(offset);
      // The new centre takes its depth from the old offset, so the view slides only within the
      // pane's plane. A click that zooms out skips this and keeps the centre.
      p.WorldToCamera(&camOffset, offset.x, offset.y, offset.z);
      p.ScreenToCamera(&c, cx, cy, 0.0f);
      p.CameraToWorld(&world, c.x, c.y, camOffset.z);
      state_->SetViewOffset(world.x, world.y, world.z);
    }
    state_->SetZoom(state_->GetZoom() * m);
    return;
  }
  Document* document = state_->GetDocument();
  SceneObject* camera = document ? document->GetActiveCamera() : nullptr;
  if (!camera) return;
  // A protected camera keeps its placement and focal length.
  if (camera->IsProtected()) {
    UpdateViews();
    return;
  }
  float m = click ? kClickStep : Clamp(std::fmin(spanX / dx, spanY / dy), 0.1f, 10.0f);
  if (zoomOut) m = 1.0f / m;
  m = Clamp(m, EditorViewState::kMinZoom, EditorViewState::kMaxZoom);
  if (!(click && zoomOut)) {
    // The direction to the rectangle's centre becomes angles added to the camera's rotation. It is
    // read from the pane before the focal length changes, since the pane's projection still
    // matches what the user saw.
    Vector c, dir, hpb;
    p.ScreenToCamera(&c, cx, cy, 0.0f);
    Vector::Normalized(dir, Vector(c.x, c.y, 0.05f));
    VectorToHpb(hpb, dir.x, dir.y, dir.z);
    const Vector& r = camera->GetRotation();
    camera->SetRotation(r.x + hpb.x, r.y + hpb.y, r.z + hpb.z);
  }
  SetCameraFocalLength(camera, GetCameraFocalLength(camera) * m);
  UpdateViews();
}

// A what of 0 fits the active object with its subtree, 1 the whole tree without lights, cameras
// and the other special types, and any other value the whole tree. With allPanes the hidden panes
// are fitted as well.
void ViewPaneSet::FitView(int32_t what, int32_t allPanes) {
  Document* document = state_->GetDocument();
  if (!document) return;
  int32_t layout = allPanes ? kFourPanes : state_->paneLayout;
  SceneObject* camera = document->GetActiveCamera();
  if (camera && (layout == kCameraPane || layout == kFourPanes)) {
    if (camera->IsProtected()) UpdateViews();
    else FitCameraPane(what, camera);
  }
  if (layout != kCameraPane) FitParallelPanes(what, layout);
}

namespace {

// With what 0 and no active object both results are null, so the box stays empty and the fit
// changes nothing.
SceneObject* FirstOfSelection(Document* document, int32_t what, SceneObject** only) {
  *only = nullptr;
  if (what != 0) return document->GetFirstObject();
  *only = document->GetActiveObject();
  return *only;
}

// Collects over the active object's subtree (what 0) or the whole tree.
template <typename Map>
void CollectSelection(Document* document, int32_t what, SceneObject* excluded, Vector& min, Vector& max, Map map) {
  BoxInit(min, max);
  SceneObject* only;
  SceneObject* first = FirstOfSelection(document, what, &only);
  if (!first) return;
  int32_t special = what != 1;
  if (only) {
    // The active object is added by itself, because CollectBox would go on to its siblings.
    if (only != excluded && (special || !IsSpecial(only))) AddObjectToBox(only, min, max, map);
    CollectBox(only->GetDown(), special, excluded, min, max, map);
    return;
  }
  CollectBox(first, special, excluded, min, max, map);
}

}  // namespace

// Works in two steps: the camera first backs away from the box's centre, then the box is measured
// on screen and the focal length is scaled to fill the pane. The camera is left out of its own
// box.
void ViewPaneSet::FitCameraPane(int32_t what, SceneObject* camera) {
  Document* document = state_->GetDocument();
  auto same = [](const Vector& v) { return v; };
  Vector min, max;
  CollectSelection(document, what, camera, min, max, same);
  if (IsEmptyBox(min, max)) return;
  Vector c, half;
  BoxToCenterSize(min, max, c, half);
  float length = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
  const Vector& pos = camera->GetPosition();
  // A box that is practically a point gives no size to fit, so the camera only turns towards it
  // and keeps its place and focal length.
  if (length <= 0.001f) {
    Vector hpb;
    VectorToHpb(hpb, c.x - pos.x, c.y - pos.y, c.z - pos.z);
    camera->SetRotation(hpb.x, hpb.y, hpb.z);
    UpdateViews();
    return;
  }
  // Small boxes are treated as length 10, which puts the camera 50 units away. A size of (3, 4,
  // 12) has length 13 and puts it 65 units away.
  if (length < 1.0f) length = 10.0f;
  Matrix g;
  camera->GetGlobalMatrix(g);
  camera->SetPosition(c.x - 5 * length * g.v3.x, c.y - 5 * length * g.v3.y, c.z - 5 * length * g.v3.z);
  // The pane must have the moved camera before the projection below can measure anything.
  UpdateViews();

  ViewDrawPane& pane = panes_[kCameraPane];
  auto project = [&pane](const Vector& v) {
    Vector s;
    pane.ViewProjection::WorldToScreen(&s, v.x, v.y, v.z);
    return s;
  };
  CollectSelection(document, what, camera, min, max, project);
  if (IsEmptyBox(min, max)) return;
  float cx = (pane.left + pane.right) * 0.5f, cy = (pane.top + pane.bottom) * 0.5f;
  // A focal change scales about the pane's centre, so the farther side counts double. In a pane
  // from 0 to 200, a box from 90 to 150 gives w = 2 * 50 = 100 and a ratio of 2.
  float w = 2 * std::fmax(std::fabs(max.x - cx), std::fabs(min.x - cx));
  float h = 2 * std::fmax(std::fabs(max.y - cy), std::fabs(min.y - cy));
  if (w == 0 && h == 0) return;
  if (w == 0) w = 0.0001f;
  if (h == 0) h = 0.0001f;
  float r = std::fmin((pane.right - pane.left) / w, (pane.bottom - pane.top) / h);
  float focal = GetCameraFocalLength(camera) * r * 0.95f;
  // An overflowing or undefined ratio leaves the focal length alone; the camera has already moved
  // by then.
  if (!std::isfinite(focal)) return;
  SnapToStep(focal, 0.001f);
  SetCameraFocalLength(camera, focal);
  UpdateViews();
}

void ViewPaneSet::FitParallelPanes(int32_t what, int32_t layout) {
  Document* document = state_->GetDocument();
  Vector min, max;
  // The active camera counts here, unlike in the camera pane's box.
  CollectSelection(document, what, nullptr, min, max, [](const Vector& v) { return v; });
  if (IsEmptyBox(min, max)) return;
  Vector c, half;
  BoxToCenterSize(min, max, c, half);
  // Top shows x and z and Side shows y and z, so together they measure all three axes and Front
  // would add nothing. A single layout measures its own pane, and -1 marks the unused place.
  int32_t measured[2] = {layout == kFourPanes ? 2 : layout, layout == kFourPanes ? 1 : -1};
  float best = 0.0f;
  int32_t any = 0, first = 1;
  for (int32_t index : measured) {
    if (index < 0) continue;
    ViewDrawPane& pane = panes_[index];
    Vector s1, s2;
    pane.ViewProjection::WorldToScreen(&s1, min.x, min.y, min.z);
    pane.ViewProjection::WorldToScreen(&s2, max.x, max.y, max.z);
    float dx = s2.x - s1.x, dy = s2.y - s1.y;
    if (dx != 0 || dy != 0) any = 1;
    if (dx == 0) dx = 0.0001f;
    if (dy == 0) dy = 0.0001f;
    float r = std::fmin((pane.right - pane.left) / std::fabs(dx), (pane.bottom - pane.top) / std::fabs(dy));
    // The smallest ratio wins so that the box fits every measured pane. With ratios 1.5 and 0.8
    // and a zoom of 2, the new zoom is 2 * 0.8 * 0.95 = 1.52.
    if (first || r < best) best = r;
    first = 0;
  }
  // A box without extent on screen keeps the zoom; just the offset moves to it.
  if (any) {
    float zoom = state_->GetZoom() * best * 0.95f;
    SnapToStep(zoom, 0.0001f);
    state_->SetZoom(zoom);
  }
  Vector offset;
  state_->GetViewOffset(offset);
  // A single pane moves only the two coordinates it shows and keeps the depth the other panes use.
  switch (layout) {
    case 0: offset.x = c.x, offset.y = c.y; break;
    case 1: offset.z = c.z, offset.y = c.y; break;
    case 2: offset.x = c.x, offset.z = c.z; break;
    default: offset = c; break;
  }
  state_->SetViewOffset(offset.x, offset.y, offset.z);
}

void ViewPaneSet::ResetView() {
  Document* document = state_->GetDocument();
  SceneObject* camera = document ? document->GetActiveCamera() : nullptr;
  // A protected camera stays as it is, while the zoom and offset of the parallel panes are still
  // reset.
  if (camera && !camera->IsProtected()) {
    SetCameraFocalLength(camera, 50.0f);
    camera->SetPosition(600.0001f, 400.0f, -600.0f);
    camera->SetRotation(0.7853982f, -0.4363323f, 0.0f);
  }
  state_->SetZoom(1.0f);
  state_->SetViewOffset(0.0f, 0.0f, 0.0f);
  UpdateViews();
}

void ViewPaneSet::DrawPaneSeparators() {
  if (!port_) return;
  const ViewDrawPane& cam = panes_[kCameraPane];
  int32_t r = cam.right, b = cam.bottom, wr = panes_[0].right, wb = panes_[0].bottom;
  port_->BeginPrimitive(1);
  port_->SetPen(255, 255, 255);
  port_->Line(0, b + 1, wr, b + 1);
  port_->Line(r + 1, 0, r + 1, wb);
  port_->SetPen(0, 0, 0);
  port_->Line(0, b + 2, wr, b + 2);
  port_->Line(r + 2, 0, r + 2, wb);
  port_->SetPen(255, 255, 255);
  // The vertical black line has cut through the horizontal white one, so the two by two pixels of
  // the crossing are painted white last.
  port_->Line(r + 1, b + 1, r + 2, b + 1);
  port_->Line(r + 1, b + 2, r + 2, b + 2);
  port_->EndPrimitive();
}

int32_t ViewPaneSet::IsPaneDrawn(int32_t index) const {
  if (state_->paneLayout != kFourPanes) return index == state_->paneLayout;
  // With four panes the view type picks the switch: one for the camera pane, one shared by the
  // parallel panes.
  return panes_[index].GetViewType() == PROJECTION_CENTRAL ? state_->drawCameraPane : state_->drawParallelPanes;
}

namespace {

// The back picture of the views: the Color channel texture of the standard
// material on the first Background object's first texture tag, bound for the
// document's time while the static pass draws. A channel another user had
// bound already is shown but not released here.
class BackgroundPicture {
 public:
  explicit BackgroundPicture(Document* document) {
    const DisplayInfo* display = document->GetDisplayInfo();
    SceneObject* background = display && display->back_picture ? document->FindObjectByType(OBJECT_BACKGROUND) : nullptr;
    auto* tag = background ? static_cast<TextureTag*>(background->GetTag(TAG_TEXTURE)) : nullptr;
    Material* material = tag ? tag->data.material : nullptr;
    if (!material || material->GetType() != MATERIAL_STANDARD) return;
    auto* standard = static_cast<StandardMaterial*>(material);
    MaterialChannel* channel = standard->used[CHANNEL_COLOR] ? standard->channels[CHANNEL_COLOR] : nullptr;
    if (!channel) return;
    if (!channel->resource) {
      FrameTime time{document->GetTime(), document->GetFps()};
      if (channel->InitTexture(document->GetDirectory(), &time) != TEXTURE_BOUND || !channel->resource) return;
      // Set only after the texture was bound here, so the destructor never frees a channel that
      // was already in use.
      bound_ = channel;
    }
    if (channel->resource->GetType() == RESOURCE_BITMAP) {
      picture_ = &static_cast<BitmapResource*>(channel->resource)->bitmap;
    } else if (bound_) {
      bound_->FreeTexture();
      bound_ = nullptr;
    }
  }
  ~BackgroundPicture() {
    if (bound_) bound_->FreeTexture();
  }
  // A copy would free the same texture a second time.
  BackgroundPicture(const BackgroundPicture&) = delete;
  BackgroundPicture& operator=(const BackgroundPicture&) = delete;

  Bitmap* Get() const { return picture_; }

 private:
  MaterialChannel* bound_ = nullptr;
  Bitmap* picture_ = nullptr;
};

}  // namespace

int32_t ViewPaneSet::DrawStaticPass() {
  Document* document = state_->GetDocument();
  if (!document) return 0;
  // Must outlive the loop, because the panes draw from a bitmap that belongs to the bound channel.
  BackgroundPicture background(document);
  if (state_->paneLayout == kFourPanes) DrawPaneSeparators();
  for (int32_t i = 0; i < 4; ++i)
    if (IsPaneDrawn(i) && !panes_[i].DrawStaticObjects(background.Get())) return 0;
  return 1;
}

// Draws neither separators nor background picture, which belong to the static pass. Like that
// pass, it stops with 0 at the first pane that fails, leaving the later ones undrawn.
int32_t ViewPaneSet::DrawEditedPass() {
  if (!state_->GetDocument()) return 0;
  for (int32_t i = 0; i < 4; ++i)
    if (IsPaneDrawn(i) && !panes_[i].DrawEditedObjects()) return 0;
  return 1;
}

// Hidden panes are marked too, so the marks do not depend on the layout.
void ViewPaneSet::MarkEditedObjects() {
  for (ViewDrawPane& pane : panes_) pane.MarkEditedObjects();
}

void ViewPaneSet::ClearEditedMarks() {
  for (ViewDrawPane& pane : panes_) pane.ClearEditedMarks();
}

void ViewPaneSet::SetPort(Bitmap* port) {
  port_ = port;
  for (ViewDrawPane& pane : panes_) pane.port = port;
}

}  // namespace vorlan
