/*
 * Turns typed text into closed Hermite splines: a text object holds one empty polygon object per
 * line, and the contours of the characters hang below their line. CmdText runs the dialog, which
 * leaves text and font choice in the shared tool state, then opens the font and passes a copy of
 * the text to BuildText. From there the work goes down by line, character and contour, with a Pen
 * carrying the position in font units. A failure while building comes back up as 0 or null, and
 * what was made so far is deleted on the way.
 */
#include "geometry/spline/text_command.h"

#include <QPlainTextEdit>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/fonts/text_tool_state.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/triangulation/contour_nesting.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/qt_text.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_dialogs.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTextTemplate = 389;
using namespace dialog_ids::TextCommandDialog;
constexpr int32_t kEnterText = 6054;
constexpr int32_t kTextName = 4046, kLineName = 6292;
constexpr int32_t kMemoryTag = 324225;
// One line of text is this many units high.
constexpr float kLineUnits = 100.0f;
constexpr float kSamePoint = 0.0001f;

bool IsLineBreak(char c) {
  // Tabs and other control codes count as breaks too. So does the ending zero, which is why
  // callers test *at first. The cast keeps characters from 128 up from turning negative.
  return static_cast<unsigned char>(c) < 32;
}

// Where a character's contours go: the pen, the baseline and the scale.
struct Pen {
  float x = 0.0f;
  float baseline = 0.0f;
  float scale = 1.0f;
  // Stays in font units: with baseline 800 a point at y 200 lands at 600. FillContour applies
  // scale afterwards.
  Vector Map(const Vector& p) const { return Vector(x + p.x, baseline - p.y, 0.0f); }
};

Vector Half(const Vector& a, const Vector& b) {
  Vector v;
  VectorSub(v, a, b);
  v.Scale(0.5f);
  return v;
}

// The count starts at 1 for the closing point, since a segment's last point is left to its
// successor. A polyline over 4 points (span 3) adds 3 and a quadratic with two controls (span 3)
// adds 2, 6 in all. The 64-bit sum cannot overflow before the limit test; too many points give -1.
int32_t ContourPointCount(const SystemFont& font, const OutlineContour& contour) {
  int64_t count = 1;
  for (int32_t s = contour.first; s <= contour.last; ++s) {
    const OutlineSegment& segment = font.segments[s];
    const int32_t span = segment.last - segment.first;
    if (segment.kind == SEGMENT_QUADRATIC) count += span > 1 ? span - 1 : 0;
    if (segment.kind == SEGMENT_CUBIC) count += 1;
    if (segment.kind == SEGMENT_POLYLINE) count += span > 0 ? span : 0;
  }
  return count <= kOutlinePointLimit ? int32_t(count) : -1;
}

// Must run before the counting and filling loops, which index the font's arrays without checking
// these bounds. A cubic needs exactly 4 points because FillContour reads up to first + 3.
bool ContourInRange(const SystemFont& font, const OutlineContour& contour) {
  if (contour.first < 0 || contour.last < contour.first || contour.last >= kOutlineSegmentLimit) return false;
  for (int32_t s = contour.first; s <= contour.last; ++s) {
    const OutlineSegment& segment = font.segments[s];
    if (segment.first < 0 || segment.last < segment.first || segment.last >= kOutlinePointLimit) return false;
    if (segment.kind == SEGMENT_CUBIC && segment.last != segment.first + 3) return false;
  }
  return true;
}

// Points and tangents of one contour in the text plane, still in font units.
// Every write stays below count: j only grows by the points counted for it.
void FillContour(const SystemFont& font, const OutlineContour& contour, const Pen& pen, Vector* p, Tangent* t,
                 int32_t count) {
  // j is the point under construction: a curve piece sets its right tangent and the left one of j
  // + 1, so j must stay below count - 1.
  int32_t j = 0;
  for (int32_t s = contour.first; s <= contour.last && j < count - 1; ++s) {
    const OutlineSegment& segment = font.segments[s];
    const int32_t first = segment.first, last = segment.last;
    if (segment.kind == SEGMENT_QUADRATIC) {
      Vector a = pen.Map(font.points[first]);
      // Points between first and last are controls. Two neighbouring controls meet at an implied
      // curve point halfway between them, so a four-point segment with two controls yields two
      // curves.
      for (int32_t k = first + 1; k <= last - 1 && j < count - 1; ++k) {
        const Vector q = pen.Map(font.points[k]);
        Vector e;
        if (k == last - 1) {
          e = pen.Map(font.points[last]);
        } else {
          Vector middle;
          VectorAdd(middle, font.points[k], font.points[k + 1]);
          middle.Scale(0.5f);
          e = pen.Map(middle);
        }
        p[j] = a;
        t[j].right = Half(q, a);
        t[j + 1].left = Half(q, e);
        a = e;
        ++j;
      }
    } else if (segment.kind == SEGMENT_CUBIC) {
      const Vector a = pen.Map(font.points[first]), q1 = pen.Map(font.points[first + 1]);
      const Vector q2 = pen.Map(font.points[first + 2]), e = pen.Map(font.points[first + 3]);
      p[j] = a;
      VectorSub(t[j].right, q1, a);
      // A quadratic written as a cubic has its handles 2/3 of the way to the control; times 0.75
      // that is 1/2, the factor Half uses, so both kinds share one tangent scale.
      t[j].right.Scale(0.75f);
      p[j + 1] = e;
      VectorSub(t[j + 1].left, q2, e);
      t[j + 1].left.Scale(0.75f);
      ++j;
    } else if (segment.kind == SEGMENT_POLYLINE) {
      // The last point is left to the next segment or to the closing point below.
      for (int32_t k = first; k < last && j < count - 1; ++k) p[j++] = pen.Map(font.points[k]);
    }
  }
  // The closing point; at the start point it becomes its copy, which the
  // duplicate removal then drops, and hands point 0 its left tangent.
  p[j] = pen.Map(font.points[font.segments[contour.last].last]);
  Vector gap;
  VectorSub(gap, p[j], p[0]);
  // Measured before scaling, so the limit is one font unit. A wider gap keeps the end as a point
  // of its own.
  if (j > 0 && Vector::Length(gap) < 1.0f) {
    p[j] = p[0];
    t[0].left = t[j].left;
  }
  for (int32_t i = 0; i < count; ++i) {
    p[i].Scale(pen.scale);
    t[i].left.Scale(pen.scale);
    t[i].right.Scale(pen.scale);
  }
}

// One closed Hermite spline of the contour, named after the character; null on
// failure.
SceneObject* ContourSpline(const SystemFont& font, const OutlineContour& contour, const Pen& pen, int32_t number,
                           int32_t character) {
  if (!ContourInRange(font, contour)) return nullptr;
  const int32_t count = ContourPointCount(font, contour);
  if (count < 1) return nullptr;
  char name[kObjectNameLength];
  std::snprintf(name, sizeof name, "%d (%c)", int(number), char(character));
  SplineObject* spline = CreateSplineObject(name, count);
  if (!spline) return nullptr;
  SplineData data = spline->data;
  data.type = SPL_HERMITE;
  data.closed = 1;
  // Becoming Hermite makes the tangent tag.
  const int32_t set = SetSplineData(spline, data);
  Tag* tangents = spline->GetTag(TAG_TANGENT);
  if (!set || !tangents || tangents->GetCount() != count) {
    spline->Delete(1);
    return nullptr;
  }
  FillContour(font, contour, pen, spline->GetPoints(), static_cast<Tangent*>(tangents->GetData()), count);
  if (!RemoveDuplicateSplinePoints(spline)) {
    spline->Delete(1);
    return nullptr;
  }
  return spline;
}

// The character's contours nested under the line after the cursor; 1, also
// for a character without outline.
int32_t AddCharacter(Document* document, SystemFont& font, int32_t character, const Pen& pen, int32_t number,
                     SceneObject* line, SceneObject** cursor) {
  // A glyph that does not load is passed over like one without contours, and BuildLines still
  // advances the pen.
  if (!font.LoadGlyph(character) || font.contourCount <= 0) return 1;
  const int32_t count = font.contourCount < kOutlineContourLimit ? font.contourCount : kOutlineContourLimit;
  SceneObject* splines[kOutlineContourLimit];
  int32_t made = 0;
  for (; made < count; ++made) {
    splines[made] = ContourSpline(font, font.contours[made], pen, number, character);
    if (!splines[made]) break;
  }
  // Once nested, the splines belong to the tree under line; until then only this array knows them,
  // so a failure has to delete them here.
  if (made == count && NestSplineContours(document, splines, count, line, cursor)) return 1;
  for (int32_t k = 0; k < made; ++k) splines[k]->Delete(1);
  return 0;
}

// The lines of the text under the text object; 0 on any failure.
int32_t BuildLines(Document* document, SystemFont& font, const char* text, SceneObject* textObject, float scale) {
  Pen pen;
  pen.scale = scale;
  pen.baseline = float(font.GetAscent());
  const float lineHeight = float(font.GetLineHeight());
  SceneObject* previousLine = nullptr;
  int32_t number = 1;
  // Each pass skips the breaks in front of its line, so CR LF acts as one break and blank lines
  // vanish: "A\r\n\r\nB" gives two lines. A trailing break makes an empty line object that
  // FinishLines deletes.
  for (const char* at = text; *at; ++number) {
    char name[kResStringSize];
    FormatResString(name, kLineName, long(number));
    name[kObjectNameLength - 1] = 0;
    SceneObject* line = CreatePolygonObject(name, 0, 0, 0, 0);
    if (!line) return 0;
    // Inserted before it is filled, so deleting the text object on failure also covers a
    // half-built line.
    document->InsertObject(line, textObject, previousLine, 0);
    previousLine = line;
    while (*at && IsLineBreak(*at)) ++at;
    pen.x = 0.0f;
    SceneObject* cursor = nullptr;
    for (int32_t n = 1; *at && !IsLineBreak(*at); ++at, ++n) {
      const int32_t character = static_cast<unsigned char>(*at);
      if (!AddCharacter(document, font, character, pen, n, line, &cursor)) return 0;
      pen.x += float(font.GetAdvance(character));
    }
    // With ascent 800 and line height 1000 the baselines run 800, -200, -1200.
    pen.baseline -= lineHeight;
  }
  return 1;
}

// Centres the block on the text object's origin and drops the lines that
// hold no outline.
void FinishLines(SceneObject* textObject) {
  Matrix box;
  // The box is taken once, before any line moves, so the lines all shift by the same offset.
  textObject->GetBoxMatrix(1, box);
  SceneObject* next = nullptr;
  for (SceneObject* line = textObject->GetDown(); line; line = next) {
    next = line->GetNext();
    if (!line->GetDown()) {
      line->Delete(1);
      continue;
    }
    const Vector& at = line->GetPosition();
    line->SetPosition(at.x - box.offset.x, at.y - box.offset.y, at.z - box.offset.z);
  }
}

// The text object with its lines, inserted in the document; 0 with nothing
// made on failure.
int32_t BuildText(Document* document, SystemFont& font, const char* text) {
  const int32_t lineHeight = font.GetLineHeight();
  // Guards the division that makes the scale; a line height of 2000 gives 0.05.
  if (lineHeight == 0) return 0;
  char name[kResStringSize];
  LoadResString(kTextName, name);
  name[kObjectNameLength - 1] = 0;
  SceneObject* textObject = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!textObject) return 0;
  if (!BuildLines(document, font, text, textObject, kLineUnits / float(lineHeight))) {
    textObject->Delete(1);
    return 0;
  }
  TransformObjectTree(textObject, Matrix(), 0);
  document->InsertObject(textObject, nullptr, nullptr, 1);
  FinishLines(textObject);
  return InsertCreatedObject(document, textObject, 1);
}

// Undoes the CR LF that OnCommand stores, since the editor works with plain LF.
QString EditText(const char* text) {
  return QStringFromText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

TextCommandDialog::TextCommandDialog(TextToolState* state) : ValueDialog(kTextTemplate), state_(state) {}

TextCommandDialog::~TextCommandDialog() {
  Close();
}

int32_t TextCommandDialog::InitValues() {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetControl(kTextField))) {
    edit->setPlainText(EditText(state_->text));
  }
  return 1;
}

int32_t TextCommandDialog::OnCommand(int32_t id) {
  if (id == kTrueTypeButton) {
    // The choice goes to the shared state at once, without waiting for OK; CmdText reads fontKind
    // to pick between the two fonts.
    state_->systemFont.ChooseFont(this);
    state_->fontKind = 0;
  } else if (id == kType1Button) {
    state_->psOutline.ChooseFont(this);
    state_->fontKind = 1;
  } else if (id == kIdOk) {
    auto* edit = qobject_cast<QPlainTextEdit*>(GetControl(kTextField));
    QString typed = edit ? edit->toPlainText() : QString();
    if (typed.isEmpty()) {
      ShowMessage(this, kEnterText);
      FocusItem(kTextField);
      FailCheck();
      return 1;
    }
    // The lines come back as typed on the system: separated by CR LF.
    typed.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    TextFromQString(typed, state_->text, kTextToolTextSize);
  }
  return 1;
}

int32_t RunTextDialog(Document* document, DialogWindow* parent) {
  TextToolState* state = GetTextToolState();
  if (!state) return 0;
  TextCommandDialog dialog(state);
  return RunTagDialog(&dialog, &state->fontKind, int32_t(sizeof state->fontKind), document, parent);
}

int32_t CmdText(Document* document, DialogWindow* window) {
  TextToolState* state = GetTextToolState();
  if (!document || !state || !RunTextDialog(document, window)) return 0;
  char text[kTextToolTextSize];
  std::memcpy(text, state->text, sizeof text);
  text[kTextToolTextSize - 1] = 0;
  SetMouseCursor(MOUSE_BUSY);
  SystemFont& font = state->fontKind ? static_cast<SystemFont&>(state->psOutline) : state->systemFont;
  int32_t result = 0;
  // BuildText reads metrics and glyphs, so it runs between Begin and End; End follows only a Begin
  // that succeeded.
  if (font.Begin()) {
    result = BuildText(document, font, text);
    font.End();
  }
  SetMouseCursor(MOUSE_ARROW);
  return result;
}

// Builds an old-to-new index table, with -1 for a dropped point, and applies it to the points and
// then to the other tags. A point goes when its successor matches within 0.0001 on each axis, so
// the last of a run survives. The comparison wraps round: A, A, B, A gives -1, 0, 1, -1, which
// keeps the second A and B.
int32_t RemoveDuplicateSplinePoints(SceneObject* spline) {
  Tag* pointTag = spline ? spline->GetTag(TAG_POINT) : nullptr;
  if (!pointTag) return 0;
  const int32_t n = spline->GetPointCount();
  const Vector* p = spline->GetPoints();
  if (n <= 1 || !p) {
    spline->Update();
    return 1;
  }
  auto* table = static_cast<int32_t*>(MemAllocArray(n, int32_t(sizeof(int32_t)), kMemoryTag));
  if (!table) return 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Vector& next = p[(i + 1) % n];
    const bool same = std::fabs(p[i].x - next.x) < kSamePoint && std::fabs(p[i].y - next.y) < kSamePoint &&
                      std::fabs(p[i].z - next.z) < kSamePoint;
    table[i] = same ? -1 : kept++;
  }
  // Points that all coincide keep one of them.
  if (kept == 0) table[n - 1] = kept++;
  // Nothing is resized when all points stay. Otherwise the tags are translated only after the
  // resize worked, and p must not be used from here on, as the points may have moved.
  const int32_t result = kept == n || (pointTag->Resize(kept, n, table) && spline->TranslateTags(kept, n, table));
  MemFree(table);
  if (!result) return 0;
  spline->Update();
  return 1;
}

}  // namespace vorlan
