#pragma once
// What the Time Line's drags carry: their kinds, the cursors the drop check
// answers, and the one record of a key or sequence drag.
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

class Key;
class Sequence;

enum TimeLineDragKind : int32_t {
  TIMELINE_DRAG_COLUMN = 103,  // border of the name column
  TIMELINE_DRAG_TIME = 106,  // current-time marker in the ruler
  TIMELINE_DRAG_KEY = 300,
  TIMELINE_DRAG_SEQUENCE = 301,
  TIMELINE_DRAG_START = 302,  // data: the sequence
  TIMELINE_DRAG_END = 303,  // data: the sequence
  TIMELINE_DRAG_TRACK = 304,  // data: the track
};

enum : int32_t {
  kTimeLineCursorCopy = 107,
  kTimeLineCursorMove = 108,
  kTimeLineCursorBorder = 109,
  kTimeLineCursorColumn = 114,
};

// The Time Line's context menu: a popup of the windows' context-menu resource.
inline constexpr int32_t kTimeLinePopup = 5;

// The data of key and sequence drags; one for the program, since one drag runs
// at a time.
struct TimeLineDragRecord {
  int32_t pressX = 0;  // time x
  int32_t pressY = 0;  // row y
  Key* key = nullptr;
  Sequence* sequence = nullptr;
  int32_t spare = 0;
  Time pressTime;
};

}  // namespace vorlan
