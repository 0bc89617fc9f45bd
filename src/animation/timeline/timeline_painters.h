#pragma once
// The Time Line's three row painters over one object tree: object names with
// connector lines, track names, and the sequence bars with their keys.
#include <cstdint>

#include "animation/timeline/hierarchy_tree_painter.h"

namespace vorlan {

class Key;
class Sequence;
class TimeLineWindow;
class Track;

// A block is one row per track (one for an object without tracks); flag
// 0x1000 shows the children.
class TimeLinePainter : public HierarchyTreePainter {
 public:
  int32_t IsExpanded(SceneObject* object) override;
  int32_t RowHeight(SceneObject* object) override;
};

class ObjectNamePainter : public TimeLinePainter {
 public:
  void PaintRow(SceneObject* object, int32_t x, int32_t y) override;
};

class TrackNamePainter : public TimeLinePainter {
 public:
  void PaintRow(SceneObject* object, int32_t x, int32_t y) override;
};

class SequenceRowPainter : public TimeLinePainter {
 public:
  void SetTimeLine(TimeLineWindow* timeLine) { timeLine_ = timeLine; }
  void PaintRow(SceneObject* object, int32_t x, int32_t y) override;
  void PaintTrack(Track* track, int32_t yMid, int32_t selected);
  void PaintSequence(Sequence* sequence, int32_t yMid, int32_t selected, int32_t dx);
  void PaintKey(Key* key, int32_t yMid, int32_t selected, int32_t dx);

 private:
  TimeLineWindow* timeLine_ = nullptr;
};

// Tracks of the object.
int32_t CountTracks(SceneObject* object);
// The black line under a block, across the whole column.
void PaintBlockSeparator(DialogWindow* window, int32_t y);

}  // namespace vorlan
