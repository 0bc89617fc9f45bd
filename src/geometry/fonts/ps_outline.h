#pragma once
// The outline font over a PostScript Type 1 file (PFB). Loading converts the
// file to text, reads the clear-text dictionary, decrypts the eexec part and
// keeps every subroutine and charstring in one pool; an outline is made by
// running the character's charstring.
#include <cstdint>

#include "geometry/fonts/system_font.h"
#include "platform/os/file_table.h"

namespace vorlan {

class MemoryPool;

// Glyph names with their leading "/" and terminator.
inline constexpr int32_t kPsNameSize = 48;
inline constexpr int32_t kPsFullNameSize = 40;

struct PsGlyph {
  char name[kPsNameSize];
  int32_t charStringLength;
  uint8_t* charString;
  int32_t sideBearing;
  int32_t width;
  PsGlyph* smaller;
  PsGlyph* larger;
};

struct PsSubroutine {
  int32_t length;
  uint8_t* data;
};

class PsOutline : public SystemFont {
 public:
  // Name "*.*", every table empty.
  PsOutline();
  ~PsOutline() override;

  // Loads the font file that the name field names: 1, or 0 when refused.
  int32_t InitOutline() override;
  int32_t GetOutline(int32_t character) override;
  // Closes the file and frees the font data.
  void Free() override;
  // The file requester on the name field; a file that does not load as a
  // Type 1 font gives message 6484 and empties the name. Answers the
  // requester's result.
  int32_t Choose(DialogWindow* window) override;
  // The font bounding box's height.
  int32_t GetHeight() override;
  int32_t GetBaseLine() override;
  // The width from the character's charstring, known once its outline was made.
  int32_t GetCharWide(int32_t character) override;

  // Whether the file loads as far as its eexec part; frees everything after.
  int32_t LoadFont(const char* path);
  // Empties every table; the encoding becomes the standard one.
  void Reset();

  const PsGlyph* FindGlyph(const char* glyphName) const;

  char fullName[kPsFullNameSize] = {};
  FileHandle file = 0;
  int32_t italicAngle = 0;
  int32_t underlinePosition = 0;
  int32_t underlineThickness = 0;
  int32_t boundingBox[4] = {};  // llx, lly, urx, ury
  int32_t standardEncoding = 0;
  int32_t subroutineCount = 0;
  PsGlyph* glyphTree = nullptr;
  PsSubroutine* subroutines = nullptr;
  MemoryPool* pool = nullptr;
  uint8_t* text = nullptr;
  int32_t textSize = 0;
  const uint8_t* parseCursor = nullptr;
  const uint8_t* parseEnd = nullptr;
  uint8_t* privateData = nullptr;
  int32_t privateSize = 0;
  const uint8_t* privateCursor = nullptr;
  const uint8_t* privateEnd = nullptr;
  // This font's own names per code ("-" for none).
  char encoding[256][kPsNameSize] = {};

 private:
  // Steps up to the eexec part, or the whole font; refusal frees everything.
  int32_t Load(const char* path, bool wholeFont);
  int32_t ReadPfb();
  int32_t ParseHeader();
  int32_t ParseEncoding();
  int32_t DecryptPrivate();
  int32_t ReadSubroutines();
  int32_t ReadCharStrings();
  // Reads length, the separator and the encrypted bytes at the private cursor
  // into the pool, without the leading bytes: null when broken.
  uint8_t* ReadCharStringData(int32_t* length);
  void BuildGlyphTree(PsGlyph** glyphs, int32_t count);
  void ReleaseLoadBuffers();
};

// A PsOutline on the stack tries to load the file.
int32_t IsPsFontFile(const char* path);

}  // namespace vorlan
