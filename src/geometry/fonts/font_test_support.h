#pragma once
// Shared by the font tests: a private folder for font files, the outline
// record as text lines, and fontTools' view of the same glyphs.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/fonts/system_font.h"
#include "temp_folder.h"

namespace vorlan::test {

class FontFolder : public TempFolder {
 public:
  FontFolder() : TempFolder("fonts") {}

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

inline std::string Fixture(const std::string& name) {
  return std::string(VORLAN_FIXTURES_DIR) + "/fonts/" + name;
}

// One line per contour: "kind:x,y x,y ...|kind:..." with the first point of
// each segment left out (it is the previous segment's last point) except for
// the contour's start.
inline std::string OutlineText(const SystemFont& font) {
  std::ostringstream out;
  for (int32_t c = 0; c < font.contourCount; ++c) {
    const OutlineContour& contour = font.contours[c];
    for (int32_t s = contour.first; s <= contour.last; ++s) {
      const OutlineSegment& segment = font.segments[s];
      if (s == contour.first) {
        const Vector& p = font.points[segment.first];
        out << "M" << p.x + 0.0f << "," << p.y + 0.0f;
      }
      out << "|" << segment.kind << ":";
      for (int32_t i = segment.first + 1; i <= segment.last; ++i) {
        // + 0 prints a negated zero as 0.
        out << font.points[i].x + 0.0f << "," << font.points[i].y + 0.0f
            << (i < segment.last ? " " : "");
      }
    }
    out << "\n";
  }
  return out.str();
}

// fontTools' outlines of Type 1 glyphs (components resolved) in the form of
// OutlineText, y negated; one block per glyph name, ended by "===".
inline const char* kType1OutlineScript = R"(
import sys
try:
    from fontTools.t1Lib import T1Font
    from fontTools.pens.recordingPen import DecomposingRecordingPen
except ImportError:
    sys.exit(3)
lines = sys.stdin.read().split()
glyphs = T1Font(lines[0]).getGlyphSet()
def p(x, y):
    return '%g,%g' % (x, -y + 0.0)
for name in lines[1:]:
    pen = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(pen)
    out = ''
    for op, args in pen.value:
        if op == 'moveTo':
            out += 'M' + p(*args[0])
        elif op == 'lineTo':
            out += '|2:' + p(*args[0])
        elif op == 'curveTo':
            out += '|3:' + ' '.join(p(*a) for a in args)
        elif op == 'closePath':
            out += '\n'
    print(out + '===')
)";

}  // namespace vorlan::test
