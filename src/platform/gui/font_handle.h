#pragma once
// System fonts: fontconfig finds the face, FreeType reads it. Only TrueType
// faces with a glyf table are used, so outlines hold lines and quadratic
// splines only. A face name that no such face has gets the best substitute.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kFaceNameSize = 32;

// The description a font is created from. A negative height is the em height
// in pixels, a positive one the cell height (ascent plus descent).
struct LogFont {
  int32_t height = 0;
  int32_t weight = 400;  // 100 .. 900
  uint8_t italic = 0;
  char faceName[kFaceNameSize] = {};  // Windows-1252
};

struct FontHandle;

struct FontMetrics {
  int32_t unitsPerEm = 0;
  int32_t emHeight = 0;  // pixels
  int32_t ascent = 0;    // pixels: OS/2 Windows ascent, else the hhea ascender
};

// Null when no outline face can be found or opened.
FontHandle* CreateFontHandle(const LogFont& description);
void DeleteFontHandle(FontHandle* font);  // null is ignored
const LogFont* GetFontDescription(const FontHandle* font);
bool GetFontMetrics(const FontHandle* font, FontMetrics* metrics);

// The window system's default GUI font (face and pixel height).
void GetDefaultGuiFont(LogFont* description);

// Native glyph outlines: per contour a polygon header followed by curve
// records, all values 16.16 fixed point, y up. Records lie in memory in the
// machine's order; they never reach a file.
inline constexpr uint32_t kPolygonTypeTrueType = 24;
inline constexpr uint16_t kCurveLine = 1;
inline constexpr uint16_t kCurveQuadraticSpline = 2;

struct PointFx {
  int32_t x;
  int32_t y;
};
struct PolygonHeader {
  uint32_t bytes;  // the header and its records
  uint32_t type;
  PointFx start;
};
struct CurveHeader {
  uint16_t type;
  uint16_t count;  // followed by count PointFx
};
static_assert(sizeof(PolygonHeader) == 16 && sizeof(CurveHeader) == 4);

// The outline of the Windows-1252 character at scale x em height / units per
// em (exact with scale 10 at em size), unhinted. Without a buffer: the size
// needed. With one: the bytes written, or 0 when size is too small. 0 for a
// code without a glyph or a glyph without contours.
int32_t GetGlyphOutlineNative(const FontHandle* font, uint8_t code, int32_t scale, void* buffer,
                              int32_t size);

// Width in pixels of the Windows-1252 text: each glyph's advance rounded to
// whole pixels, without kerning.
int32_t GetTextExtent(const FontHandle* font, const char* text, int32_t count);

// True when the family has a TrueType face with a glyf table.
bool IsOutlineFamily(const char* family);

}  // namespace vorlan
