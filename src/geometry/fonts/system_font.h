#pragma once
// The outline fonts of the Text command. SystemFont takes glyph outlines from
// a TrueType font of the system; PsOutline (ps_outline.h) fills the same
// record from a PostScript Type 1 file. One character's outline at a time.
#include <cstdint>

#include "platform/gui/font_chooser.h"
#include "platform/math/vector.h"

namespace vorlan {

class DialogWindow;

// The record's room; a glyph that needs more gives no outline.
inline constexpr int32_t kOutlinePointLimit = 1000;
inline constexpr int32_t kOutlineSegmentLimit = 500;
inline constexpr int32_t kOutlineContourLimit = 200;

// Segment kinds.
enum : int32_t {
  SEGMENT_EMPTY = 0,
  SEGMENT_QUADRATIC = 1,  // quadratic B-spline: on-curve first and last, control points between
  SEGMENT_POLYLINE = 2,   // every point on the line
  SEGMENT_CUBIC = 3,      // Bezier: first, two control points, last = first + 3
};

struct OutlineSegment {
  int32_t first;
  int32_t last;
  int32_t kind;
};

// One closed contour: its first and last segment.
struct OutlineContour {
  int32_t first;
  int32_t last;
};

// The matrix scale of the native outlines: 10 x 0.5 gives 5 record units per
// font unit at em size.
inline constexpr int32_t kNativeOutlineScale = 10;

class SystemFont : public SystemFontRecord {
 public:
  // The default GUI font's description with the face "VLX Standard Font"
  // (the system substitutes for it); without a font every operation answers 0.
  SystemFont();
  virtual ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  virtual int32_t InitOutline();
  // The outline of the character's low byte: 1, or 0 without an outline.
  virtual int32_t GetOutline(int32_t character);
  virtual void Free();
  virtual int32_t Choose(DialogWindow* window);
  virtual int32_t GetHeight();
  virtual int32_t GetBaseLine();
  virtual int32_t GetCharWide(int32_t character);
  virtual const char* GetName();

  // The Text command's names for the same operations.
  int32_t Begin() { return InitOutline(); }
  int32_t LoadGlyph(int32_t character) { return GetOutline(character); }
  void End() { Free(); }
  int32_t ChooseFont(DialogWindow* window) { return Choose(window); }
  int32_t GetLineHeight() { return GetHeight(); }
  int32_t GetAscent() { return GetBaseLine(); }
  int32_t GetAdvance(int32_t character) { return GetCharWide(character); }

  // Native outline records (font_handle.h) into the record, points halved and
  // turned upright: 1, or 0 for a damaged block or one that needs more room.
  int32_t ConvertNativeOutline(const void* data, int32_t size);

  // True when the outline being built has room for that many more; else the
  // developer text and false.
  bool HasRoom(int32_t morePoints, int32_t moreSegments, int32_t moreContours) const;

  Vector points[kOutlinePointLimit];
  OutlineSegment segments[kOutlineSegmentLimit];
  OutlineContour contours[kOutlineContourLimit];
  int32_t contourCount = 0;

 protected:
  // Counts of the outline being built.
  int32_t pointCount_ = 0;
  int32_t segmentCount_ = 0;
  int32_t contourCount_ = 0;
};

}  // namespace vorlan
