/*
 * Answers the Text command's questions about a system font: height, baseline, character width and
 * glyph outline. The constructor makes the font handle that the queries use and the destructor
 * deletes it, so InitOutline and Free have nothing to do. GetOutline fetches the native records
 * into a temporary block, and ConvertNativeOutline checks them and writes points, segments and
 * contours. The counts with a trailing underscore grow during that work; contourCount is set only
 * on success, so a failed glyph reads as empty.
 */
#include "geometry/fonts/system_font.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr int32_t kOutlineBlockTag = 3305;
constexpr const char* kStandardFace = "VLX Standard Font";
// The text extent is taken over this many copies of a character.
constexpr int32_t kWidthCopies = 10;

// The header's start point keeps the integer part.
float IntegerPart(int32_t fixed) {
  // The shift rounds down, also below zero: 1.75 gives 1 and -0.25 gives -1.
  return float(fixed >> 16);
}

// A fraction up to one half (0x8000 included) rounds down, above it up.
float RoundFixed(int32_t fixed) {
  // 0x8000 + 0x7FFF = 0xFFFF gives 0, while 0x8001 gives 1. The sum is taken in 64 bits because it
  // could overflow near the largest int32_t.
  return float((int64_t(fixed) + 0x7FFF) >> 16);
}

}  // namespace

SystemFont::SystemFont() {
  LogFont description;
  GetDefaultGuiFont(&description);
  StrCopyBounded(description.faceName, kStandardFace, kFaceNameSize);
  font = CreateFontHandle(description);
  if (font) {
    // The height of a font description may be negative, hence abs: -16 gives size 64 and a line
    // height of 96.
    size = 4 * std::abs(description.height);
    StrCopyBounded(name, kStandardFace, kFontNameSize);
  }
}

SystemFont::~SystemFont() {
  DeleteFontHandle(font);
}

int32_t SystemFont::InitOutline() {
  return 1;
}

void SystemFont::Free() {}

int32_t SystemFont::Choose(DialogWindow* window) {
  return ChooseSystemFont(this, window);
}

int32_t SystemFont::GetHeight() {
  return size * 3 / 2;
}

int32_t SystemFont::GetBaseLine() {
  FontMetrics metrics;
  if (!GetFontMetrics(font, &metrics)) return 0;
  DebugTrace("BaseLine %li", long(metrics.ascent));
  return metrics.ascent * 12 / 2;
}

int32_t SystemFont::GetCharWide(int32_t character) {
  if (!font) return 0;
  char copies[kWidthCopies];
  std::memset(copies, char(character & 0xFF), sizeof copies);
  const int32_t extent = GetTextExtent(font, copies, kWidthCopies);
  DebugTrace("Char %c,%i", char(character & 0xFF), int(extent));
  // Ten copies halved make 5 record units per font unit, the scale of the outlines: a character 8
  // wide gives 80 / 2 = 40.
  return extent / 2;
}

const char* SystemFont::GetName() {
  return name;
}

int32_t SystemFont::GetOutline(int32_t character) {
  contourCount = 0;
  if (!font) return 0;
  const uint8_t code = uint8_t(character & 0xFF);
  // The call without a buffer only asks for the size; the second call must return that same size
  // or the block is not converted.
  const int32_t needed = GetGlyphOutlineNative(font, code, kNativeOutlineScale, nullptr, 0);
  if (needed <= 0) return 0;
  void* block = MemAlloc(needed, kOutlineBlockTag);
  if (!block) return 0;
  int32_t result = 0;
  if (GetGlyphOutlineNative(font, code, kNativeOutlineScale, block, needed) == needed) {
    result = ConvertNativeOutline(block, needed);
  }
  MemFree(block);
  return result;
}

bool SystemFont::HasRoom(int32_t morePoints, int32_t moreSegments, int32_t moreContours) const {
  if (pointCount_ + morePoints <= kOutlinePointLimit &&
      segmentCount_ + moreSegments <= kOutlineSegmentLimit &&
      contourCount_ + moreContours <= kOutlineContourLimit) {
    return true;
  }
  DebugTrace("FontPoly 1 burst (%ld, %ld, %ld)", long(pointCount_ + morePoints),
             long(segmentCount_ + moreSegments), long(contourCount_ + moreContours));
  return false;
}

int32_t SystemFont::ConvertNativeOutline(const void* data, int32_t size) {
  // The parameter size is the block's byte count and hides the font's own size, which GetHeight
  // still uses.
  pointCount_ = segmentCount_ = contourCount_ = 0;
  contourCount = 0;
  if (!data || size < 0) return 0;
  const uint8_t* at = static_cast<const uint8_t*>(data);
  const uint8_t* const end = at + size;
  while (end - at >= int32_t(sizeof(PolygonHeader))) {
    PolygonHeader polygon;
    std::memcpy(&polygon, at, sizeof polygon);
    // A polygon at least as long as its header moves the loop forward each time, and one no longer
    // than the rest keeps polygonEnd inside the block.
    if (polygon.type != kPolygonTypeTrueType || polygon.bytes < sizeof polygon ||
        polygon.bytes > uint32_t(end - at)) {
      return 0;
    }
    if (!HasRoom(1, 0, 1)) return 0;
    OutlineContour& contour = contours[contourCount_++];
    contour.first = segmentCount_;
    points[pointCount_++] = Vector(IntegerPart(polygon.start.x), IntegerPart(polygon.start.y), 0);

    const uint8_t* record = at + sizeof polygon;
    const uint8_t* const polygonEnd = at + polygon.bytes;
    while (polygonEnd - record >= int32_t(sizeof(CurveHeader))) {
      CurveHeader curve;
      std::memcpy(&curve, record, sizeof curve);
      record += sizeof curve;
      const int32_t bytes = int32_t(curve.count) * int32_t(sizeof(PointFx));
      if (bytes > polygonEnd - record) return 0;
      // An unknown curve type still takes a segment, but an empty one without points, and its
      // bytes are skipped.
      const int32_t kind = curve.type == kCurveLine              ? SEGMENT_POLYLINE
                           : curve.type == kCurveQuadraticSpline ? SEGMENT_QUADRATIC
                                                                 : SEGMENT_EMPTY;
      const int32_t added = kind == SEGMENT_EMPTY ? 0 : curve.count;
      if (!HasRoom(added, 1, 0)) return 0;
      OutlineSegment& segment = segments[segmentCount_++];
      // A segment starts at the point where the previous one ended: after start point 0, a line
      // record of 3 points gives first 0 and last 3, and the next segment begins at 3.
      segment.first = pointCount_ - 1;
      segment.kind = kind;
      for (int32_t i = 0; i < added; ++i) {
        PointFx p;
        std::memcpy(&p, record + i * sizeof(PointFx), sizeof p);
        points[pointCount_++] = Vector(RoundFixed(p.x), RoundFixed(p.y), 0);
      }
      segment.last = pointCount_ - 1;
      record += bytes;
    }
    // A polygon without curves ends with last one below first, so loops over its segments do not
    // run.
    contour.last = segmentCount_ - 1;
    at = polygonEnd;
  }
  // Halved and turned upright: 5 record units per font unit at em size.
  const float height = float(SystemFont::GetHeight());
  // With height 96, a native y of 40 becomes 96 - 20 = 76, and y 0 lands at 96, so y now grows
  // downwards.
  for (int32_t i = 0; i < pointCount_; ++i) {
    points[i].x = points[i].x * 0.5f;
    points[i].y = height - points[i].y * 0.5f;
  }
  contourCount = contourCount_;
  return 1;
}

}  // namespace vorlan
