/*
 * Manages the life of a Type 1 font: opening, loading, lookup by glyph name and release. Load runs
 * the parsing steps in file order, each continuing from the cursor the previous one left, and any
 * failure frees everything. Subroutines and glyphs live in the pool and outlast loading, while the
 * text and decrypted buffers are dropped at its end. LoadFont uses the same path only to test a
 * file and keeps nothing.
 */
#include "geometry/fonts/ps_outline.h"

#include <cstdlib>
#include <cstring>

#include "geometry/fonts/font_file.h"
#include "geometry/fonts/standard_encoding.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/message_box.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr int32_t kMessageNoType1File = 6484;
// "All files (*.*)": font files come under many suffixes.
constexpr int32_t kFontFileFilter = 2000;

}  // namespace

PsOutline::PsOutline() {
  StrCopyBounded(name, "*.*", kFontNameSize);
  Reset();
}

PsOutline::~PsOutline() {
  Free();
}

// Clears pointers without releasing them, so Free must release what they own first. The name field
// is left alone, which lets InitOutline free the old font and then load by name.
void PsOutline::Reset() {
  fullName[0] = 0;
  file = 0;
  italicAngle = underlinePosition = underlineThickness = 0;
  std::memset(boundingBox, 0, sizeof boundingBox);
  standardEncoding = 0;
  subroutineCount = 0;
  glyphTree = nullptr;
  subroutines = nullptr;
  pool = nullptr;
  text = nullptr;
  textSize = 0;
  parseCursor = parseEnd = nullptr;
  privateData = nullptr;
  privateSize = 0;
  privateCursor = privateEnd = nullptr;
  for (int32_t code = 0; code < 256; ++code) {
    StrCopyBounded(encoding[code], kStandardEncoding[code], kPsNameSize);
  }
  contourCount = 0;
}

void PsOutline::ReleaseLoadBuffers() {
  MemFreePtr(&text);
  MemFreePtr(&privateData);
  textSize = privateSize = 0;
  parseCursor = parseEnd = privateCursor = privateEnd = nullptr;
  if (file) FontFileClose(file);
  file = 0;
}

void PsOutline::Free() {
  ReleaseLoadBuffers();
  PoolDestroy(&pool);
  Reset();
}

int32_t PsOutline::InitOutline() {
  Free();
  return Load(name, true);
}

int32_t PsOutline::LoadFont(const char* path) {
  Free();
  const int32_t loaded = Load(path, false);
  Free();
  return loaded;
}

int32_t PsOutline::Load(const char* path, bool wholeFont) {
  file = FontFileOpen(path);
  pool = file ? PoolCreate() : nullptr;
  // The order matters: each step reads what the one before it produced, and the first failure
  // skips the rest.
  int32_t ok = pool && ReadPfb() && ParseHeader() && DecryptPrivate();
  if (ok && wholeFont) ok = ReadSubroutines() && ReadCharStrings();
  if (!ok) {
    Free();
    return 0;
  }
  if (wholeFont) {
    for (int32_t code = 0; code < 256; ++code) {
      // Glyph names in the tree begin with "/", so "-" matches none and later lookups of this code
      // find nothing.
      if (!FindGlyph(encoding[code])) StrCopyBounded(encoding[code], "-", kPsNameSize);
    }
    DebugTrace("PsFont loaded");
  }
  ReleaseLoadBuffers();
  return 1;
}

const PsGlyph* PsOutline::FindGlyph(const char* glyphName) const {
  const PsGlyph* glyph = glyphTree;
  while (glyph) {
    // The order must be the strcmp order by which BuildGlyphTree sorted the names.
    const int order = std::strcmp(glyphName, glyph->name);
    if (order == 0) return glyph;
    glyph = order < 0 ? glyph->smaller : glyph->larger;
  }
  return nullptr;
}

int32_t PsOutline::Choose(DialogWindow* window) {
  const int32_t picked = window ? int32_t(window->FileRequester(name, kFontFileFilter, nullptr))
                                : SystemFileRequester(name, kFontFileFilter, nullptr, nullptr);
  if (picked && !LoadFont(name)) {
    MessageBoxId(kMessageNoType1File, PROMPT_OK | PROMPT_ICONEXCLAMATION, window);
    name[0] = 0;
  }
  return picked;
}

int32_t PsOutline::GetHeight() {
  return std::abs(boundingBox[3] - boundingBox[1]);
}

int32_t PsOutline::GetBaseLine() {
  return 0;
}

int32_t PsOutline::GetCharWide(int32_t character) {
  const uint8_t code = uint8_t(character & 0xFF);
  const PsGlyph* glyph = FindGlyph(encoding[code]);
  // The width is 0 until GetOutline has run the charstring, and also for a code without a glyph.
  const int32_t width = glyph ? glyph->width : 0;
  DebugTrace("PsOutline::GetCharWide(%c = '%s') = %ld", char(code), encoding[code], long(width));
  return width;
}

int32_t IsPsFontFile(const char* path) {
  PsOutline font;
  return font.LoadFont(path);
}

}  // namespace vorlan
