// The rows of the Time Line's three columns.
#include "animation/timeline/timeline_painters.h"

#include <algorithm>
#include <cmath>

#include "animation/timeline/timeline_window.h"
#include "platform/gui/dialog_window.h"
#include "scene/tracks/key.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

enum : int32_t {
  kBlack = 1,
  kWhite = 2,
  kGrey192 = 3,
  kLightRed = 4,
  kGrey128 = 8,
  kRed = 9,
  kGrey100 = 13,
  kDarkRed = 14,
};
// The track names are cut here, before the column's separator.
constexpr int32_t kTrackNameRight = 57;
// Far enough to reach past the column's edge; the clip set by the window cuts the line.
constexpr int32_t kFarRight = 1000000;
constexpr int32_t kFarDown = 32000;

bool Has(const NodeHeader* node, int32_t flag) { return (node->GetFlags() & flag) != 0; }

// Drawing coordinates: beyond the window's range the platform clamps anyway.
int32_t Px(int64_t x) { return int32_t(std::clamp<int64_t>(x, -kFarRight * 1000LL, kFarRight * 1000LL)); }
// NaN becomes 0, and the clamp comes before the cast, because converting a double outside
// int32_t's range is undefined.
int32_t Px(double x) {
  if (!(x == x)) return 0;
  return int32_t(std::clamp(std::trunc(x), -1e9, 1e9));
}

// Centres the text in one row: a 12 pixel text in a 16 pixel row at y = 40 starts at 42.
int32_t TextTop(DialogWindow* window, int32_t y, int32_t rowHeight, const char* text) {
  int32_t width = 0, height = 0;
  window->TextExtent(text, &width, &height);
  return y + (rowHeight - height) / 2;
}

}  // namespace

int32_t CountTracks(SceneObject* object) {
  int32_t n = 0;
  for (Track* track = object ? object->GetFirstTrack() : nullptr; track; track = track->GetNext()) ++n;
  return n;
}

void PaintBlockSeparator(DialogWindow* window, int32_t y) {
  window->SetPenIndex(kBlack);
  window->Line(0, y, kFarRight, y);
}

int32_t TimeLinePainter::IsExpanded(SceneObject* object) { return Has(object, NODE_EXPANDED_TIMELINE) ? 1 : 0; }

// Must agree with the row steps in the PaintRow methods, or the three columns drift apart. At 16
// pixels a row, three tracks take 48, and an object without tracks still takes 16.
int32_t TimeLinePainter::RowHeight(SceneObject* object) {
  const int32_t tracks = CountTracks(object);
  return tracks > 0 ? rowHeight_ * tracks : rowHeight_;
}

void ObjectNamePainter::PaintRow(SceneObject* object, int32_t x, int32_t y) {
  if (!window_) return;
  window_->SetBackColorIndex(kGrey192);
  window_->SetTextColorIndex(Has(object, NODE_SELECTED) ? kRed : kBlack);
  // Centred in a single row, not in the whole block, so the name stands level with the object's
  // first track.
  window_->DrawText(x, TextTop(window_, y, rowHeight_, object->GetName()), object->GetName());
}

void TrackNamePainter::PaintRow(SceneObject* object, int32_t, int32_t y) {
  if (!window_) return;
  window_->SetBackColorIndex(kGrey192);
  const int32_t start = y;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (RowVisible(y)) {
      char name[256] = {};
      track->CopyName(name);
      window_->SetTextColorIndex(Has(object, NODE_SELECTED) || Has(track, NODE_SELECTED) ? kRed : kBlack);
      window_->DrawTextOpaque(name, 0, TextTop(window_, y, rowHeight_, name), kTrackNameRight);
    }
    // Moves on for rows out of view as well, since the separator's place below depends on the full
    // count.
    y += rowHeight_;
  }
  // The line takes the block's last pixel row. From y = 100 with 16 pixel rows, two tracks put it
  // at 131; with no tracks y has not moved and it goes to 115.
  PaintBlockSeparator(window_, y == start ? y + rowHeight_ - 1 : y - 1);
}

void SequenceRowPainter::PaintRow(SceneObject* object, int32_t, int32_t y) {
  if (!window_ || !timeLine_) return;
  const int32_t start = y;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    // A marked track leaves its row empty but keeps its height, so the rows below stay level with
    // their names.
    if (RowVisible(y) && !Has(track, NODE_TIMELINE_MARK)) {
      PaintTrack(track, y + rowHeight_ / 2, Has(object, NODE_SELECTED));
    }
    y += rowHeight_;
  }
  PaintBlockSeparator(window_, y == start ? y + rowHeight_ - 1 : y - 1);
}

// Selection is handed downwards: a selected object, track or sequence colours everything beneath
// it, and no lower level switches it off again.
void SequenceRowPainter::PaintTrack(Track* track, int32_t yMid, int32_t selected) {
  if (Has(track, NODE_SELECTED)) selected = 1;
  for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
    if (!Has(sequence, NODE_TIMELINE_MARK)) PaintSequence(sequence, yMid, selected, 0);
  }
}

// dx shifts the picture only, which lets the drag feedback reuse this method; normal painting
// passes 0.
void SequenceRowPainter::PaintSequence(Sequence* sequence, int32_t yMid, int32_t selected, int32_t dx) {
  if (!window_ || !timeLine_) return;
  const double p = timeLine_->PixelsPerFrame();
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd, int32_t(timeLine_->GetFps()));
  const int32_t x1 = Px(timeLine_->TimeToX(sequence->GetStart()) + dx);
  // The end frame counts as part of the bar: an end at x 200 with 10 pixels per frame gives 208.
  const int32_t x2 = Px(double(timeLine_->TimeToX(sequence->GetEnd())) + p - 2.0 + dx);
  const int32_t x3 = Px(double(timeLine_->TimeToX(totalEnd)) + p - 2.0 + dx);
  if (Has(sequence, NODE_SELECTED)) {
    window_->SetPenIndex(kRed);
    // Guide lines at start, end and total end run from the top of the rows through all blocks, not
    // only this track's.
    for (int32_t x : {x1, x2, x3}) window_->Line(x, 0, x, kFarDown);
    selected = 1;
  }
  // Sequences with time keys get their own pair of colours, so they can be told apart whether
  // selected or not.
  if (sequence->GetFirstTimeKey()) {
    window_->SetPenIndex(selected ? kLightRed : kDarkRed);
  } else {
    window_->SetPenIndex(selected ? kRed : kGrey128);
  }
  window_->Rectangle(x1, yMid - 2, x2, yMid + 3);
  // The stretch from the end to the total end is drawn in grey, and only when it has any width.
  if (x3 > x2) {
    window_->SetPenIndex(kGrey100);
    window_->Rectangle(x2, yMid - 2, x3, yMid + 3);
  }
  // Keys come after the bar so that they lie on top of it.
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    if (!Has(key, NODE_TIMELINE_MARK)) PaintKey(key, yMid, selected, dx);
  }
}

void SequenceRowPainter::PaintKey(Key* key, int32_t yMid, int32_t selected, int32_t dx) {
  if (!window_ || !timeLine_) return;
  const int64_t x64 = timeLine_->TimeToX(key->GetTime()) + dx;
  const int32_t x = Px(x64);
  // Three quarters of a frame, leaving a gap before a key on the next frame: at 20 pixels per
  // frame a key at 100 ends at 115 and its neighbour starts at 120. At 2 pixels per frame only 1
  // is left, and the key is dropped together with its guide lines.
  const int32_t xr = Px(double(x64) + 0.75 * timeLine_->PixelsPerFrame());
  const int32_t top = yMid - 6, bottom = yMid + 6;
  // At small zoom keys would only smear the bar.
  if (xr - x < 2) return;
  if (Has(key, NODE_SELECTED)) {
    window_->SetPenIndex(kRed);
    window_->Line(x, 0, x, kFarDown);
    window_->Line(xr, 0, xr, kFarDown);
    selected = 1;
  }
  window_->SetPenIndex(selected ? kRed : kGrey192);
  window_->Rectangle(x + 1, top + 1, xr, bottom);
  // White top and left edges and black bottom and right ones make the key look raised.
  window_->SetPenIndex(kWhite);
  window_->Line(x, top, xr, top);
  window_->Line(x, top, x, bottom);
  window_->SetPenIndex(kBlack);
  window_->Line(xr, bottom, xr, top);
  window_->Line(xr, bottom, x, bottom);
}

}  // namespace vorlan
