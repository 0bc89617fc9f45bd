// Drawing and hit testing of spline objects in an editor pane.
#include <cstdint>

#include "geometry/object_box.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/list_node.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kSamplesPerPoint = 20;
constexpr int32_t kSampleArrayTag = 5101;
constexpr int32_t kPickRadius = 5;
constexpr int32_t kToolModePoints = 5;
constexpr int32_t kToolModeMagnet = 9;

// The element colour of the preferences (the panes copy them at each draw).
Vector ElementColor(int32_t index) {
  // Without an application there are no preferences to read, and the built-in colours stand in.
  const Application* application = GetApplication();
  return application ? application->preferences.display.colors[index] : DisplaySettings::DefaultColor(index);
}

Vector Mapped(const Matrix& m, const Vector& p) {
  Vector out;
  return MatrixMulVector(out, m, p);
}

// The curve in object space: 20 samples per point of an interpolated spline,
// else the points with the first again when closed. Null when it cannot be had.
Vector* BuildPolyline(SceneObject* drawn, int32_t closed, int32_t* count) {
  const int32_t n = drawn->GetPointCount();
  const Vector* points = ReadPoints(drawn);
  if (GetSplineType(drawn) != SPL_LINEAR) {
    // 64-bit: a crafted point count must fail here, not wrap.
    const int64_t m = int64_t(kSamplesPerPoint) * n;
    // The limit is on bytes, not elements, so the narrowing of m to 32 bits below cannot lose
    // anything.
    if (m > INT32_MAX / int64_t(sizeof(Vector))) return nullptr;
    auto* samples = static_cast<Vector*>(MemAllocArray(int32_t(m), sizeof(Vector), kSampleArrayTag));
    if (!samples) return nullptr;
    // m samples span m - 1 steps: 6 points give 120 samples and a step of 1/119. The first sample
    // is at t = 0 and the last at t = 1, apart from the rounding gathered by the additions.
    const float step = 1.0f / float(m - 1);
    float t = 0.0f;
    for (int64_t i = 0; i < m; ++i, t += step) GetSplinePos(samples[i], drawn, t);
    *count = int32_t(m);
    return samples;
  }
  // Closing costs one more entry: 5 points give 6 entries and thus 5 drawn lines, the last back to
  // the first point.
  const int64_t m = int64_t(n) + (closed ? 1 : 0);
  if (m > INT32_MAX / int64_t(sizeof(Vector))) return nullptr;
  auto* line = static_cast<Vector*>(MemAllocArray(int32_t(m), sizeof(Vector), kSampleArrayTag));
  if (!line) return nullptr;
  for (int32_t i = 0; i < n; ++i) line[i] = points[i];
  if (closed) line[n] = points[0];
  *count = int32_t(m);
  return line;
}

void DrawTangent(ViewDraw* view, const Matrix& m, const Vector& p, const Vector& tangent) {
  // A zero tangent has its tip on the point itself, so there is no handle to show.
  if (!Vector::AnyDiffers(tangent, 0.0f)) return;
  Vector end;
  VectorAdd(end, p, tangent);
  const Vector tip = Mapped(m, end);
  view->DrawLine(Mapped(m, p), tip);
  view->DrawPoint(tip);
}

// Tangents of the selected points (Hermite), then unselected and selected markers.
void DrawHandles(ViewDraw* view, SceneObject* drawn, const IndexSelection& selected, const Matrix& m) {
  const int32_t n = drawn->GetPointCount();
  const Vector* points = ReadPoints(drawn);
  Tag* tangentTag = drawn->GetTag(TAG_TANGENT);
  // The arrays are indexed by point below, so a tag of another length is treated as no tangents.
  const auto* tangents = tangentTag && tangentTag->GetCount() == n
                             ? static_cast<const Tangent*>(tangentTag->GetData())
                             : nullptr;
  if (GetSplineType(drawn) == SPL_HERMITE && tangents) {
    view->SetColor(ElementColor(COLOR_TANGENTS));
    SelectionCursor cursor;
    for (int32_t i = 0; i < n; ++i) {
      // The cursor moves along with i, so StepNext has to be called once for each index, also for
      // points that draw nothing.
      if (!selected.StepNext(cursor)) continue;
      DrawTangent(view, m, points[i], tangents[i].left);
      DrawTangent(view, m, points[i], tangents[i].right);
    }
  }
  // The selected markers come in the second pass and so lie over unselected ones at the same
  // place. Each pass starts a fresh cursor, because the selection is walked again from index 0.
  for (int32_t pass = 0; pass < 2; ++pass) {
    view->SetColor(ElementColor(pass == 0 ? COLOR_UNSELECTED_POINTS : COLOR_SELECTED_POINTS));
    SelectionCursor cursor;
    for (int32_t i = 0; i < n; ++i) {
      const bool isSelected = selected.StepNext(cursor) != 0;
      if (isSelected == (pass == 1)) view->DrawPoint(Mapped(m, points[i]));
    }
  }
}

}  // namespace

int32_t SplineObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m, Material* material,
                           DeformerList*) {
  // Points, type and flags come from the object handed in, if there is one, while the closed flag,
  // document and selection below stay those of this spline.
  SceneObject* drawn = object ? object : this;
  const int32_t n = drawn->GetPointCount();
  // A spline without points still shows a white dot at its origin; this needs no document, hence
  // the place before that test.
  if (n <= 0) {
    view->SetColor(1.0f, 1.0f, 1.0f);
    view->DrawPoint(m.offset);
    return 1;
  }
  Document* document = GetDocument();
  if (!document || !ReadPoints(drawn)) return 0;
  view->SetColor(view->GetObjectColor(drawn, material));

  int32_t count = 0;
  Vector* line = BuildPolyline(drawn, data.closed, &count);
  if (!line) return 0;
  // The samples are mapped in place once, so each joint shared by two lines is transformed a
  // single time.
  for (int32_t i = 0; i < count; ++i) line[i] = Mapped(m, line[i]);
  // A single linear point gives count 1 and no line at all; this dot keeps it visible.
  view->DrawPoint(line[0]);
  for (int32_t i = 1; i < count; ++i) view->DrawLine(line[i - 1], line[i]);
  MemFree(line);

  const int32_t mode = document->GetToolMode();
  const ElementSelections* selections = GetElementSelections();
  if ((mode == kToolModePoints || mode == kToolModeMagnet) && (drawn->GetFlags() & NODE_ACTIVE_OBJECT) &&
      selections) {
    DrawHandles(view, drawn, selections->points, m);
  }
  return 1;
}

int32_t SplineObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  // The box is tried first, then a square around the start of the curve. With a radius of 5, a
  // start at x = 100 accepts clicks from 95 to 105.
  if (HitsProjectedBox(this, x, y, m, view)) return 1;
  const Vector start = Mapped(m, GetSplinePos(this, 0.0f));
  Vector s;
  view->WorldToScreen(&s, start.x, start.y, start.z);
  return s.x - kPickRadius <= x && x <= s.x + kPickRadius && s.y - kPickRadius <= y && y <= s.y + kPickRadius;
}

}  // namespace vorlan
