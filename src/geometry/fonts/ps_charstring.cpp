// The charstring interpreter: one character's outline from its charstring.
// Every stack access, subroutine index and code is checked; a broken
// charstring ends the character with 0.
#include <cmath>
#include <cstring>

#include "geometry/fonts/ps_outline.h"
#include "geometry/fonts/standard_encoding.h"
#include "platform/os/debug_trace.h"

namespace vorlan {
namespace {

// The format's limits.
constexpr int32_t kStackSize = 1024;
constexpr int32_t kOtherStackSize = 1024;
constexpr int32_t kMaxCallDepth = 10;
// Flex: the reference point and six curve points.
constexpr int32_t kFlexPoints = 7;

// Escaped operators reuse numbers of the plain ones: 1 alone is OP_HSTEM, but 12 followed by 1 is
// OP_VSTEM3. That is why Plain and Escaped switch on them separately.
enum Operator : int32_t {
  OP_HSTEM = 1,
  OP_VSTEM = 3,
  OP_VMOVETO = 4,
  OP_RLINETO = 5,
  OP_HLINETO = 6,
  OP_VLINETO = 7,
  OP_RRCURVETO = 8,
  OP_CLOSEPATH = 9,
  OP_CALLSUBR = 10,
  OP_RETURN = 11,
  OP_ESCAPE = 12,
  OP_HSBW = 13,
  OP_ENDCHAR = 14,
  OP_RMOVETO = 21,
  OP_HMOVETO = 22,
  OP_VHCURVETO = 30,
  OP_HVCURVETO = 31,
  // Escaped operators (after 12).
  OP_DOTSECTION = 0,
  OP_VSTEM3 = 1,
  OP_HSTEM3 = 2,
  OP_SEAC = 6,
  OP_SBW = 7,
  OP_DIV = 12,
  OP_CALLOTHERSUBR = 16,
  OP_POP = 17,
  OP_SETCURRENTPOINT = 33,
};

enum class Step { kGoOn, kDone, kBroken };

// One run makes one character's outline. Next pushes a number or hands an operator to Plain or
// Escaped; the drawing operators append to the font's arrays through counters owned by the caller.
// A run is good for one Run call, because Run resets neither the stacks nor the current point.
class CharStringRun {
 public:
  CharStringRun(PsOutline& font, PsGlyph* glyph, int32_t& points, int32_t& segments,
                int32_t& contours)
      : font_(font), glyph_(glyph), points_(points), segments_(segments), contours_(contours) {}

  bool Run() {
    at_ = glyph_->charString;
    end_ = at_ + glyph_->charStringLength;
    for (;;) {
      const Step step = Next();
      if (step == Step::kDone) return true;
      if (step == Step::kBroken) return false;
    }
  }

 private:
  enum class Seac { kNone, kBase, kAccent };
  struct Frame {
    const uint8_t* at;
    const uint8_t* end;
  };

  Step Next() {
    if (at_ >= end_) return Step::kBroken;  // no endchar or return
    const uint8_t v = *at_++;
    if (v >= 32) return Number(v) ? Step::kGoOn : Step::kBroken;
    if (v == OP_ESCAPE) {
      if (at_ >= end_) return Step::kBroken;
      return Escaped(*at_++);
    }
    return Plain(v);
  }

  // Decodes a number whose first byte is v, 32 or more. One byte covers -107 to 107 (139 gives 0).
  // Two bytes continue from there: 247 0 gives 108, 250 255 gives 1131, 251 0 gives -108 and 254
  // 255 gives -1131. 255 is followed by a 32-bit signed integer, high byte first.
  bool Number(uint8_t v) {
    double value;
    if (v <= 246) {
      value = int32_t(v) - 139;
    } else if (v <= 254) {
      if (at_ >= end_) return false;
      const int32_t w = *at_++;
      value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
    } else {
      if (end_ - at_ < 4) return false;
      value =
          int32_t(uint32_t(at_[0]) << 24 | uint32_t(at_[1]) << 16 | uint32_t(at_[2]) << 8 | at_[3]);
      at_ += 4;
    }
    return Push(value);
  }

  bool Push(double value) {
    if (depth_ >= kStackSize) {
      DebugTrace("CharString stack overflow!");
      return false;
    }
    stack_[depth_++] = value;
    return true;
  }

  Step Plain(uint8_t op) {
    switch (op) {
      case OP_HSTEM:
      case OP_VSTEM:
        break;
      case OP_RMOVETO:
        if (!Needs(2)) return Step::kBroken;
        MoveTo(stack_[0], stack_[1]);
        break;
      case OP_HMOVETO:
        if (!Needs(1)) return Step::kBroken;
        MoveTo(stack_[0], 0);
        break;
      case OP_VMOVETO:
        if (!Needs(1)) return Step::kBroken;
        MoveTo(0, stack_[0]);
        break;
      case OP_RLINETO:
        if (!Needs(2) || !LineTo(stack_[0], stack_[1])) return Step::kBroken;
        break;
      case OP_HLINETO:
        if (!Needs(1) || !LineTo(stack_[0], 0)) return Step::kBroken;
        break;
      case OP_VLINETO:
        if (!Needs(1) || !LineTo(0, stack_[0])) return Step::kBroken;
        break;
      case OP_RRCURVETO:
        if (!Needs(6) ||
            !CurveTo(stack_[0], stack_[1], stack_[2], stack_[3], stack_[4], stack_[5])) {
          return Step::kBroken;
        }
        break;
      case OP_VHCURVETO:
        if (!Needs(4) || !CurveTo(0, stack_[0], stack_[1], stack_[2], stack_[3], 0)) {
          return Step::kBroken;
        }
        break;
      case OP_HVCURVETO:
        if (!Needs(4) || !CurveTo(stack_[0], 0, stack_[1], stack_[2], 0, stack_[3])) {
          return Step::kBroken;
        }
        break;
      case OP_CLOSEPATH:
        CloseContour();
        break;
      case OP_HSBW:
        if (!Needs(2)) return Step::kBroken;
        SideBearing(stack_[0], 0, stack_[1]);
        break;
      case OP_CALLSUBR:
        return CallSubroutine() ? Step::kGoOn : Step::kBroken;
      case OP_RETURN:
        // A return outside a subroutine has no frame to go back to. The number stack is left as it
        // is, so a subroutine can leave results for its caller.
        if (calls_ == 0) return Step::kBroken;
        --calls_;
        at_ = frames_[calls_].at;
        end_ = frames_[calls_].end;
        return Step::kGoOn;
      case OP_ENDCHAR:
        return EndChar();
      default:
        break;  // an operator this format does not have
    }
    // Operators that leave the switch by break consume the whole stack, since they read their
    // arguments from its bottom. A leftover number would become the first argument of the next
    // operator.
    depth_ = 0;
    return Step::kGoOn;
  }

  Step Escaped(uint8_t op) {
    switch (op) {
      case OP_DOTSECTION:
      case OP_VSTEM3:
      case OP_HSTEM3:
        break;
      case OP_SBW:
        if (!Needs(4)) return Step::kBroken;
        SideBearing(stack_[0], stack_[1], stack_[2]);
        break;
      case OP_SEAC:
        return StartSeac() ? Step::kGoOn : Step::kBroken;
      case OP_DIV: {
        // Unlike the drawing operators, div works on the top two numbers and keeps those below: 10
        // 300 2 div leaves 10 150. Two slots are freed before the Push, so it cannot overflow.
        if (depth_ < 2 || stack_[depth_ - 1] == 0) return Step::kBroken;
        const double quotient = stack_[depth_ - 2] / stack_[depth_ - 1];
        depth_ -= 2;
        Push(quotient);
        return Step::kGoOn;
      }
      case OP_CALLOTHERSUBR:
        return CallOtherSubroutine() ? Step::kGoOn : Step::kBroken;
      case OP_POP:
        if (others_ == 0) return Step::kBroken;
        return Push(otherStack_[--others_]) ? Step::kGoOn : Step::kBroken;
      case OP_SETCURRENTPOINT:
        if (!Needs(2)) return Step::kBroken;
        // The point is absolute and the contour stays open. After a flex the two pops supply it, x
        // first.
        x_ = stack_[0];
        y_ = stack_[1];
        break;
      default:
        break;
    }
    depth_ = 0;
    return Step::kGoOn;
  }

  // More numbers than needed are accepted; the surplus at the top is ignored and cleared with the
  // rest.
  bool Needs(int32_t count) const { return depth_ >= count; }

  // An integer argument in [0, limit) from a number, or -1.
  static int32_t Index(double value, int32_t limit) {
    // The range test is negated so that a NaN, which fails both comparisons, is refused too.
    // Fractions are refused rather than rounded.
    if (!(value >= 0 && value < limit) || value != std::floor(value)) return -1;
    return int32_t(value);
  }

  // Sets the starting point of a charstring. Only the character's own hsbw or sbw stores the
  // metrics; those of a seac's base and accent do not overwrite them. With a base side bearing of
  // 50 and an accent offset of 120, the accent starts at x = 170, whatever its own side bearing
  // is.
  void SideBearing(double sbx, double sby, double width) {
    if (seac_ == Seac::kAccent) {
      x_ = accentX_;
      y_ = accentY_;
      return;
    }
    x_ = sbx;
    y_ = sby;
    if (seac_ == Seac::kBase) {
      accentX_ += sbx;
      return;
    }
    glyph_->sideBearing = int32_t(sbx);
    glyph_->width = int32_t(width);
  }

  void MoveTo(double dx, double dy) {
    // In flex mode the moves only place the next flex point.
    if (!flex_) CloseContour();
    x_ += dx;
    y_ += dy;
  }

  // A contour is opened by its first line or curve, not by the move before it, so moves in a row
  // leave no empty contours. While a contour is open this does nothing.
  bool StartContour(double x, double y) {
    if (!contourPending_) return true;
    if (!font_.HasRoom(1, 0, 1)) return false;
    font_.contours[contours_].first = segments_;
    font_.points[points_++] = Vector(float(x), float(y), 0);
    contourPending_ = false;
    return true;
  }

  // Safe to call repeatedly: without an open contour it does nothing. It only records the last
  // segment and adds no line back to the start.
  void CloseContour() {
    if (contourPending_) return;
    font_.contours[contours_++].last = segments_ - 1;
    contourPending_ = true;
  }

  void AddSegment(int32_t kind, const double* xy, int32_t count) {
    OutlineSegment& segment = font_.segments[segments_++];
    // A segment begins at the point where the previous one ended, so that point is shared: after a
    // line over points 0 to 1, a curve takes 1 to 4. Callers must have run StartContour and
    // checked the room first.
    segment.first = points_ - 1;
    segment.kind = kind;
    for (int32_t i = 0; i < count; ++i) {
      font_.points[points_++] = Vector(float(xy[2 * i]), float(xy[2 * i + 1]), 0);
    }
    segment.last = points_ - 1;
  }

  bool LineTo(double dx, double dy) {
    if (!StartContour(x_, y_) || !font_.HasRoom(1, 1, 0)) return false;
    x_ += dx;
    y_ += dy;
    const double xy[2] = {x_, y_};
    AddSegment(SEGMENT_POLYLINE, xy, 1);
    return true;
  }

  // Each pair is relative to the point before it, not to the start. From (100, 0), the arguments
  // 10 20 30 40 50 60 give (110, 20), (140, 60) and (190, 120).
  bool CurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
    if (!StartContour(x_, y_) || !font_.HasRoom(3, 1, 0)) return false;
    double xy[6];
    xy[0] = x_ + dx1;
    xy[1] = y_ + dy1;
    xy[2] = xy[0] + dx2;
    xy[3] = xy[1] + dy2;
    xy[4] = xy[2] + dx3;
    xy[5] = xy[3] + dy3;
    x_ = xy[4];
    y_ = xy[5];
    AddSegment(SEGMENT_CUBIC, xy, 3);
    return true;
  }

  bool CallSubroutine() {
    if (depth_ < 1) return false;
    const int32_t index = Index(stack_[--depth_], font_.subroutineCount);
    // The depth limit also ends a subroutine that calls itself, and keeps frames_ within its
    // bounds.
    if (index < 0 || !font_.subroutines[index].data || calls_ >= kMaxCallDepth) return false;
    frames_[calls_++] = {at_, end_};
    at_ = font_.subroutines[index].data;
    end_ = at_ + font_.subroutines[index].length;
    return true;
  }

  bool CallOtherSubroutine() {
    if (depth_ < 2) return false;
    const double number = stack_[depth_ - 1];
    // The stack holds the arguments, their count and the routine's number on top. The limit of
    // depth_ - 1 keeps the count within the numbers below those two: with a depth of 5 it can be
    // at most 3.
    const int32_t count = Index(stack_[depth_ - 2], depth_ - 1);
    if (count < 0) return false;
    depth_ -= 2;
    const double* args = stack_ + depth_ - count;
    depth_ -= count;
    if (number == 1) {
      flex_ = true;
      flexCount_ = 0;
      flexStartX_ = x_;
      flexStartY_ = y_;
      return true;
    }
    if (number == 2) {
      // The move before this call has already shifted the current point, so that point is
      // recorded. An eighth would pass the end of flexXY_.
      if (!flex_ || flexCount_ >= kFlexPoints) return false;
      flexXY_[2 * flexCount_] = x_;
      flexXY_[2 * flexCount_ + 1] = y_;
      ++flexCount_;
      return true;
    }
    if (number == 0) {
      if (!flex_ || flexCount_ != kFlexPoints || count < 2) return false;
      return EndFlex(args[count - 2], args[count - 1]);
    }
    // Hint replacement and unknown ones: pop gives the arguments in order.
    if (others_ + count > kOtherStackSize) {
      DebugTrace("OtherSubroutines stack overflow!");
      return false;
    }
    // Pushed last to first, so that the first argument is popped first. In 4 1 3 callothersubr pop
    // callsubr, the pop returns 4 and subroutine 4 is called.
    for (int32_t i = count - 1; i >= 0; --i) otherStack_[others_++] = args[i];
    return true;
  }

  // Two curves through the recorded points, the reference point left out,
  // taken as drawn; the end point is left for pop pop setcurrentpoint.
  bool EndFlex(double endX, double endY) {
    flex_ = false;
    if (!StartContour(flexStartX_, flexStartY_) || !font_.HasRoom(6, 2, 0)) return false;
    // Point 0 is the reference point, so the first curve takes points 1 to 3 from offset 2 and the
    // second takes points 4 to 6 from offset 8.
    AddSegment(SEGMENT_CUBIC, flexXY_ + 2, 3);
    AddSegment(SEGMENT_CUBIC, flexXY_ + 8, 3);
    x_ = flexXY_[12];
    y_ = flexXY_[13];
    if (others_ + 2 > kOtherStackSize) {
      DebugTrace("OtherSubroutines stack overflow!");
      return false;
    }
    // y goes below x, so the first pop gives x and setcurrentpoint finds the pair in its own
    // order.
    otherStack_[others_++] = endY;
    otherStack_[others_++] = endX;
    return true;
  }

  bool StartSeac() {
    // A base or accent that is itself a seac is refused, which also rules out endless nesting.
    if (!Needs(5) || seac_ != Seac::kNone) return false;
    const int32_t base = Index(stack_[3], 256);
    const int32_t accent = Index(stack_[4], 256);
    if (base < 0 || accent < 0) return false;
    const PsGlyph* baseGlyph = font_.FindGlyph(kStandardEncoding[base]);
    accent_ = font_.FindGlyph(kStandardEncoding[accent]);
    if (!baseGlyph || !accent_ || !baseGlyph->charString || !accent_->charString) return false;
    CloseContour();
    // The base's side bearing is added when its hsbw runs.
    accentX_ = stack_[1];
    accentY_ = stack_[2];
    seac_ = Seac::kBase;
    depth_ = 0;
    // The composite is not resumed after its parts, so its return frames are dropped.
    calls_ = 0;
    at_ = baseGlyph->charString;
    end_ = at_ + baseGlyph->charStringLength;
    return true;
  }

  // Ends the character, or, when the base of a seac has finished, goes on with the accent. Both
  // parts add to the same outline.
  Step EndChar() {
    CloseContour();
    depth_ = 0;
    if (seac_ != Seac::kBase) return Step::kDone;
    seac_ = Seac::kAccent;
    calls_ = 0;
    at_ = accent_->charString;
    end_ = at_ + accent_->charStringLength;
    return Step::kGoOn;
  }

  PsOutline& font_;
  PsGlyph* glyph_;
  int32_t& points_;
  int32_t& segments_;
  int32_t& contours_;

  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
  double stack_[kStackSize];
  int32_t depth_ = 0;
  double otherStack_[kOtherStackSize];
  int32_t others_ = 0;
  Frame frames_[kMaxCallDepth];
  int32_t calls_ = 0;
  double x_ = 0;
  double y_ = 0;
  // True while no contour is open, which is also the state at the start.
  bool contourPending_ = true;
  bool flex_ = false;
  double flexXY_[2 * kFlexPoints];
  int32_t flexCount_ = 0;
  double flexStartX_ = 0;
  double flexStartY_ = 0;
  Seac seac_ = Seac::kNone;
  const PsGlyph* accent_ = nullptr;
  // The accent's offset from seac; SideBearing adds the base's side bearing to x.
  double accentX_ = 0;
  double accentY_ = 0;
};

}  // namespace

int32_t PsOutline::GetOutline(int32_t character) {
  const uint8_t code = uint8_t(character & 0xFF);
  pointCount_ = segmentCount_ = contourCount_ = 0;
  // Stays 0 unless the run succeeds, so a partial outline does not show as contours.
  contourCount = 0;
  // The cast is needed because the run writes the side bearing and width into the glyph.
  PsGlyph* glyph = const_cast<PsGlyph*>(FindGlyph(encoding[code]));
  if (!glyph || !glyph->charString) return 0;
  CharStringRun run(*this, glyph, pointCount_, segmentCount_, contourCount_);
  if (!run.Run()) return 0;
  // Upright in the record's orientation.
  for (int32_t i = 0; i < pointCount_; ++i) points[i].y = -points[i].y;
  contourCount = contourCount_;
  DebugTrace("PsOutline::GetOutline(%c) -> '%s'", char(code), encoding[code]);
  return 1;
}

}  // namespace vorlan
