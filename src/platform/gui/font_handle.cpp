/*
 * Turns a font description into an open FreeType face and answers questions about its metrics,
 * glyph outlines and text width. Fontconfig ranks the candidates, the first one that opens as glyf
 * TrueType is kept, and the handle owns that face until DeleteFontHandle. Glyphs and advances are
 * read in unscaled font units and brought to the handle's em height by arithmetic here, not by
 * FreeType. All faces share one library object whose lock covers opening and closing them. Glyph
 * loading uses the face's own slot without that lock, so a handle must not be used by two threads
 * at once.
 */
#include "platform/gui/font_handle.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <QByteArray>
#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/os/cp1252.h"
#include "platform/os/qt_text.h"
#include "platform/os/text.h"

namespace vorlan {

// Owns the face. The description keeps the height as it was requested, while emHeight is the
// resolved pixel value, at least 1 once CreateFontHandle has returned.
struct FontHandle {
  FT_Face face = nullptr;
  LogFont description;
  int32_t emHeight = 0;
};

namespace {

// Windows' default GUI font is 8 points at 96 dots per inch.
constexpr int32_t kFallbackGuiHeight = 11;

// FreeType needs calls that create or destroy faces of one library to be serialized, hence the
// lock. A null library means that initialization failed, and OpenOutlineFace then opens nothing.
struct FreeTypeLibrary {
  FT_Library library = nullptr;
  std::mutex lock;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

FreeTypeLibrary& Library() {
  static FreeTypeLibrary instance;
  return instance;
}

// With a null buffer and a zero length FreeType only reports the size of the table. The test turns
// away OpenType fonts with CFF outlines, whose cubic curves NativeWriter has no record for.
bool HasGlyfTable(FT_Face face) {
  FT_ULong length = 0;
  return FT_IS_SFNT(face) && FT_IS_SCALABLE(face) &&
         FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length) == 0 && length > 0;
}

// A face of the file when it is glyf TrueType, else null.
FT_Face OpenOutlineFace(const char* file, int index) {
  FreeTypeLibrary& lib = Library();
  std::lock_guard<std::mutex> guard(lib.lock);
  if (!lib.library) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib.library, file, index, &face) != 0) return nullptr;
  // The Unicode map is required because character codes are translated from Windows-1252 to
  // Unicode before the glyph lookup.
  if (!HasGlyfTable(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    // CloseFace would deadlock here: the lock is already held and std::mutex is not recursive.
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

void CloseFace(FT_Face face) {
  FreeTypeLibrary& lib = Library();
  std::lock_guard<std::mutex> guard(lib.lock);
  FT_Done_Face(face);
}

// Judges by fontconfig's properties alone, without opening the file. FindFace still checks the
// glyf table afterwards; IsOutlineFamily relies on this test only.
bool IsTrueTypeFormat(FcPattern* font) {
  FcChar8* format = nullptr;
  FcBool outline = FcFalse;
  return FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 &&
         FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

FcPattern* PatternFor(const LogFont& description) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  const QByteArray family = QStringFromText(description.faceName).toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  // Fontconfig has its own weight scale, on which 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(description.weight));
  FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // The configured substitutions and then the defaults must be in the pattern before it is sorted.
  // The caller destroys the returned pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The best glyf TrueType face for the description in fontconfig's order.
FT_Face FindFace(const LogFont& description) {
  if (!FcInit()) return nullptr;
  FcPattern* pattern = PatternFor(description);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  // The sorted list also holds substitutes for a family that is not installed. A candidate that
  // has the wrong format or fails to open just passes the turn to the next one.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FT_Face face = nullptr;
  for (int i = 0; fonts && i < fonts->nfont && !face; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!IsTrueTypeFormat(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
      continue;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    face = OpenOutlineFace(reinterpret_cast<const char*>(file), index);
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  return face;
}

// Keeps the divisor of the scaling above zero. GetFontMetrics reports the raw value instead, so
// its callers can see that a face gave none.
int32_t UnitsPerEm(FT_Face face) {
  return face->units_per_EM > 0 ? face->units_per_EM : 2048;
}

int32_t WindowsAscentUnits(FT_Face face) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF) return os2->usWinAscent;
  return face->ascender;
}

int32_t WindowsDescentUnits(FT_Face face) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) return os2->usWinDescent;
  // FreeType's descender is normally negative below the baseline, so it is negated to match the
  // positive usWinDescent and to add up with the ascent.
  return -face->descender;
}

// Font units to pixels at the em height, rounded.
int32_t ToPixels(int64_t units, int32_t emHeight, int32_t unitsPerEm) {
  // For example, 1434 units at em height 16 and 2048 units per em are 11.2, so 11 pixels.
  return int32_t(std::llround(double(units) * emHeight / unitsPerEm));
}

// The glyph of a 1252 code without scaling or hinting; false when there is none.
bool LoadGlyph(FT_Face face, uint8_t code) {
  // Index 0 is the missing-glyph shape and counts as no glyph. On success the outline stays in the
  // face's glyph slot only until the next load.
  const FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(code));
  return index != 0 &&
         FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ==
             0 &&
         face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// Writes the native records of one loaded outline, or only counts their bytes
// when out is null.
class NativeWriter {
 public:
  // The quotient numerator / denominator takes font units to 16.16 values. The byte count advances
  // the same way with and without a buffer, so a counting pass gives the exact size for the
  // writing pass.
  NativeWriter(uint8_t* out, int64_t numerator, int64_t denominator)
      : out_(out), numerator_(numerator), denominator_(denominator) {}

  int32_t Bytes() const { return bytes_; }

  void Contour(const FT_Vector* points, const char* tags, int count) {
    if (count < 2) return;
    // Start at an on-curve point, or at the midpoint of the last and first
    // control points when the contour has none.
    int first = 0;
    while (first < count && !IsOn(tags[first])) ++first;
    const bool allOff = first == count;
    const PointFx start =
        allOff ? Mid(Fixed(points[count - 1]), Fixed(points[0])) : Fixed(points[first]);
    // With -1 the loop below visits points 0 to count - 1, all of them. Otherwise the start point
    // is left out: with 4 points and first = 1 it visits 2, 3 and 0.
    if (allOff) first = -1;
    const int32_t headerAt = bytes_;
    // The size is still unknown and goes in as 0. It is filled in at the end through headerAt,
    // which works because bytes is the first field of the header.
    PolygonHeader header{0, kPolygonTypeTrueType, start};
    Put(&header, sizeof header);
    // Once round, back to the start point.
    const int steps = allOff ? count : count - 1;
    for (int n = 1; n <= steps; ++n) {
      const int i = (first + n) % count;
      Append(Fixed(points[i]), !IsOn(tags[i]));
    }
    // The on-curve start point ends an open spline or adds the closing line. A square of four
    // on-curve points thus takes 16 + 4 + 4 * 8 = 52 bytes.
    Append(start, false);
    Flush();
    const uint32_t size = uint32_t(bytes_ - headerAt);
    if (out_) std::memcpy(out_ + headerAt, &size, sizeof size);
  }

 private:
  // 16.16 holds integer parts up to 32767; larger values are held at the edge.
  int32_t Fixed(FT_Pos v) const {
    // Multiplying before dividing keeps the precision. At scale 10 with em height and units per em
    // both 2048, 100 units become exactly 1000.0, while 3277 units would be 32770 and are clamped.
    return int32_t(
        std::clamp<int64_t>(int64_t(v) * numerator_ / denominator_, INT32_MIN, INT32_MAX));
  }
  PointFx Fixed(const FT_Vector& v) const { return {Fixed(v.x), Fixed(v.y)}; }
  static PointFx Mid(PointFx a, PointFx b) {
    // The sum is formed in 64 bits because two large 32-bit coordinates could overflow.
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
  }

  static bool IsOn(char tag) { return FT_CURVE_TAG(tag) == FT_CURVE_TAG_ON; }

  // Control points go into a spline record, which the next on-curve point
  // ends; on-curve points after on-curve points make line records.
  void Append(PointFx p, bool controlPoint) {
    // After the start point, the sequence off, on, on gives a spline record with two points,
    // closed by its on-curve point, and then a line record with one.
    const uint16_t type =
        controlPoint || openType_ == kCurveQuadraticSpline ? kCurveQuadraticSpline : kCurveLine;
    if (type != openType_) Flush();
    if (!openType_) {
      openType_ = type;
      openAt_ = bytes_;
      openCount_ = 0;
      // The count of 0 holds the place until Flush knows how many points followed.
      CurveHeader header{type, 0};
      Put(&header, sizeof header);
    }
    Put(&p, sizeof p);
    ++openCount_;
    if (type == kCurveQuadraticSpline && !controlPoint) Flush();
  }

  void Flush() {
    if (!openType_) return;
    if (out_) {
      CurveHeader header{openType_, uint16_t(openCount_)};
      std::memcpy(out_ + openAt_, &header, sizeof header);
    }
    // Zero is no valid curve type and stands for no open record, which makes a second Flush
    // harmless.
    openType_ = 0;
  }

  // There is no bounds check here; GetGlyphOutlineNative compares the buffer size with the counted
  // size before it writes.
  void Put(const void* data, size_t size) {
    if (out_) std::memcpy(out_ + bytes_, data, size);
    bytes_ += int32_t(size);
  }

  uint8_t* out_;
  int64_t numerator_;
  int64_t denominator_;
  int32_t bytes_ = 0;
  uint16_t openType_ = 0;
  int32_t openAt_ = 0;
  int32_t openCount_ = 0;
};

int32_t WriteOutline(const FT_Outline& outline, uint8_t* out, int64_t numerator,
                     int64_t denominator) {
  NativeWriter writer(out, numerator, denominator);
  int start = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    // FreeType stores the index of each contour's last point. An index out of order or range ends
    // the loop, and it does so at the same contour in the counting and the writing pass.
    const int end = outline.contours[c];
    if (end < start || end >= outline.n_points) break;
    writer.Contour(outline.points + start, outline.tags + start, end - start + 1);
    start = end + 1;
  }
  return writer.Bytes();
}

}  // namespace

FontHandle* CreateFontHandle(const LogFont& description) {
  FT_Face face = FindFace(description);
  if (!face) return nullptr;
  FontHandle* font = new (std::nothrow) FontHandle;
  if (!font) {
    CloseFace(face);
    return nullptr;
  }
  font->face = face;
  font->description = description;
  const int32_t unitsPerEm = UnitsPerEm(face);
  if (description.height <= 0) {
    font->emHeight = description.height == 0 ? kFallbackGuiHeight : -description.height;
  } else {
    // A cell height holds the ascent and the descent.
    const int64_t cell = WindowsAscentUnits(face) + WindowsDescentUnits(face);
    // With 2048 units per em, ascent 1854 and descent 434, a cell height of 20 gives 20 * 2048 /
    // 2288 = 17.9, so an em height of 18.
    font->emHeight = cell > 0 ? ToPixels(int64_t(description.height) * unitsPerEm, 1, int32_t(cell))
                              : description.height;
  }
  if (font->emHeight < 1) font->emHeight = 1;
  return font;
}

void DeleteFontHandle(FontHandle* font) {
  if (!font) return;
  CloseFace(font->face);
  delete font;
}

// The pointer leads into the handle and is valid only until the handle is deleted.
const LogFont* GetFontDescription(const FontHandle* font) {
  return font ? &font->description : nullptr;
}

bool GetFontMetrics(const FontHandle* font, FontMetrics* metrics) {
  if (!font || !metrics) return false;
  metrics->unitsPerEm = font->face->units_per_EM;
  metrics->emHeight = font->emHeight;
  metrics->ascent =
      ToPixels(WindowsAscentUnits(font->face), font->emHeight, UnitsPerEm(font->face));
  return true;
}

void GetDefaultGuiFont(LogFont* description) {
  *description = LogFont{};
  // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11. This height stays, with an empty face
  // name, when there is no GUI application to ask.
  description->height = -kFallbackGuiHeight;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const QFont font = QGuiApplication::font();
  const QFontInfo info(font);
  // QFontInfo gives a pixel size even for a font that was set in points, where QFont itself
  // answers -1.
  if (info.pixelSize() > 0) description->height = -info.pixelSize();
  description->weight = font.weight();
  description->italic = font.italic() ? 1 : 0;
  TextFromQString(font.family(), description->faceName, kFaceNameSize);
}

int32_t GetGlyphOutlineNative(const FontHandle* font, uint8_t code, int32_t scale, void* buffer,
                              int32_t size) {
  if (!font || scale <= 0) return 0;
  FT_Face face = font->face;
  if (!LoadGlyph(face, code) || face->glyph->outline.n_contours <= 0) return 0;
  // 16.16 values of the font units at scale x the em height.
  const int64_t numerator = int64_t(scale) * font->emHeight * 65536;
  const int64_t denominator = UnitsPerEm(face);
  // Both passes walk the same loaded outline with the same factors, so the size counted here is
  // exactly what the second one writes.
  const int32_t needed = WriteOutline(face->glyph->outline, nullptr, numerator, denominator);
  if (!buffer) return needed;
  if (size < needed || needed <= 0) return 0;
  return WriteOutline(face->glyph->outline, static_cast<uint8_t*>(buffer), numerator, denominator);
}

int32_t GetTextExtent(const FontHandle* font, const char* text, int32_t count) {
  if (!font || !text) return 0;
  FT_Face face = font->face;
  int64_t width = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The cast keeps codes above 127 from turning negative where char is signed. A code without a
    // glyph is measured as glyph 0.
    const FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(uint8_t(text[i])));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) continue;
    // Rounding each glyph adds up: ten advances of 1130 units at em height 16 and 2048 units per
    // em give 10 * 9 = 90, not 88.
    width += ToPixels(advance, font->emHeight, UnitsPerEm(face));
  }
  return int32_t(width);
}

bool IsOutlineFamily(const char* family) {
  if (!family || !FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  const QByteArray name = QStringFromText(family).toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FONTFORMAT, FC_OUTLINE, nullptr);
  // Listing, unlike the sorting in FindFace, does not substitute, so an unknown family yields an
  // empty set and false.
  FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  bool found = false;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i)
    found = IsTrueTypeFormat(fonts->fonts[i]);
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace vorlan
