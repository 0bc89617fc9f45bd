// Loading a Type 1 font: PFB to text, the clear-text dictionary, the eexec
// part, /Subrs and /CharStrings. Every length, index and code is checked
// against what the file holds; a broken font is refused.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "geometry/fonts/font_file.h"
#include "geometry/fonts/ps_outline.h"
#include "geometry/fonts/type1_crypt.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr int32_t kTextTag = 3300;
constexpr int32_t kPrivateTag = 3301;
constexpr int32_t kGlyphListTag = 3302;
// The file is converted in pieces of this size.
constexpr int32_t kReadPiece = 4096;
// The text takes up to four bytes per file byte.
constexpr int32_t kMaxFontFileSize = kMaxBlockSize / 4;
// The format's limit for one charstring or subroutine.
constexpr int32_t kMaxCharStringLength = 65535;
// lenIV: the leading bytes of every charstring are dropped after decryption.
constexpr int32_t kCharStringSkip = 4;
// After a charstring's length: a blank, "RD" or "-|", a blank.
constexpr int32_t kLengthSeparator = 4;
constexpr int32_t kTokenSize = 64;
constexpr uint8_t kPfbMark = 0x80;

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}
bool IsAlnum(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whitespace-separated tokens over [at, end); a token longer than the buffer
// is cut, which no token that matters here can be.
struct Scanner {
  const uint8_t* at;
  const uint8_t* end;

  void SkipBlanks() {
    while (at < end && IsBlank(*at)) ++at;
  }
  bool Next(char* token) {
    SkipBlanks();
    int32_t n = 0;
    while (at < end && !IsBlank(*at)) {
      if (n < kTokenSize - 1) token[n++] = char(*at);
      ++at;
    }
    token[n] = 0;
    return n > 0;
  }
  bool Is(const char* expected) {
    char token[kTokenSize];
    return Next(token) && std::strcmp(token, expected) == 0;
  }
  // A whole number; a real is cut at its point.
  bool Number(int32_t* value) {
    char token[kTokenSize];
    if (!Next(token)) return false;
    char* stop = nullptr;
    const double v = std::strtod(token, &stop);
    if (stop == token || !(v > -2147483648.0 && v < 2147483648.0)) return false;
    *value = int32_t(v);
    return true;
  }
  void SkipLine() {
    while (at < end && *at != '\n') ++at;
    if (at < end) ++at;
  }
  // Moves past the first occurrence of the text; false when there is none.
  bool Find(const char* wanted) {
    const int32_t n = int32_t(std::strlen(wanted));
    for (const uint8_t* p = at; end - p >= n; ++p) {
      if (std::memcmp(p, wanted, n) == 0) {
        at = p + n;
        return true;
      }
    }
    return false;
  }
};

// The file through a 4 KB buffer.
class PieceReader {
 public:
  PieceReader(FileHandle file, int32_t size) : file_(file), left_(size) {}
  int32_t Left() const { return left_ + (filled_ - used_); }
  bool Byte(uint8_t* out) {
    if (used_ == filled_) {
      if (left_ <= 0) return false;
      filled_ = FontFileRead(file_, buffer_, std::min(left_, kReadPiece));
      used_ = 0;
      if (filled_ <= 0) return false;
      left_ -= filled_;
    }
    *out = buffer_[used_++];
    return true;
  }

 private:
  FileHandle file_;
  int32_t left_;
  uint8_t buffer_[kReadPiece];
  int32_t filled_ = 0;
  int32_t used_ = 0;
};

// Appends to the text buffer without passing its end.
struct TextWriter {
  uint8_t* out;
  int32_t size;
  int32_t used = 0;
  bool Put(uint8_t c) {
    if (used >= size) return false;
    out[used++] = c;
    return true;
  }
};

bool ConvertSegment(PieceReader& reader, TextWriter& writer, int32_t type, int32_t length) {
  static const char kHex[] = "0123456789abcdef";
  for (int32_t i = 0; i < length; ++i) {
    uint8_t c;
    if (!reader.Byte(&c)) return false;
    if (type == 1) {
      if (!writer.Put(c == '\r' ? '\n' : c)) return false;
    } else {
      if (!writer.Put(kHex[c >> 4]) || !writer.Put(kHex[c & 15])) return false;
      if (i % 32 == 31 && !writer.Put('\n')) return false;
    }
  }
  return type == 1 || length % 32 == 0 || writer.Put('\n');
}

}  // namespace

int32_t PsOutline::ReadPfb() {
  const int32_t fileSize = FontFileSize(file);
  if (fileSize <= 0 || fileSize > kMaxFontFileSize) return 0;
  textSize = 4 * fileSize;
  text = static_cast<uint8_t*>(MemAlloc(textSize, kTextTag));
  if (!text) return 0;
  PieceReader reader(file, fileSize);
  TextWriter writer{text, textSize};
  for (;;) {
    uint8_t head[6];
    if (!reader.Byte(&head[0])) break;  // the end between segments
    if (head[0] != kPfbMark || !reader.Byte(&head[1])) return 0;
    if (head[1] == 3) break;
    for (int i = 2; i < 6; ++i) {
      if (!reader.Byte(&head[i])) return 0;
    }
    const uint32_t length =
        head[2] | uint32_t(head[3]) << 8 | uint32_t(head[4]) << 16 | uint32_t(head[5]) << 24;
    if ((head[1] != 1 && head[1] != 2) || length > uint32_t(reader.Left())) return 0;
    if (!ConvertSegment(reader, writer, head[1], int32_t(length))) return 0;
  }
  parseCursor = text;
  parseEnd = text + writer.used;
  return writer.used > 0;
}

int32_t PsOutline::ParseHeader() {
  Scanner scan{parseCursor, parseEnd};
  char token[kTokenSize];
  if (!scan.Next(token) || (std::strncmp(token, "%!FontType1-", 12) != 0 &&
                            std::strncmp(token, "%!PS-AdobeFont-1.0:", 19) != 0)) {
    return 0;
  }
  scan.SkipLine();
  while (scan.at < scan.end) {
    const uint8_t* line = scan.at;
    if (*line == 'c' && scan.Next(token) && std::strcmp(token, "currentfile") == 0 &&
        scan.Is("eexec")) {
      parseCursor = scan.at;
      return 1;
    }
    scan.at = line;
    if (*line != '/') {
      scan.SkipLine();
      continue;
    }
    // The key ends at a blank or at the bracket of its value.
    int32_t n = 0;
    ++scan.at;
    while (scan.at < scan.end && !IsBlank(*scan.at) && !std::strchr("([{/", *scan.at) &&
           n < kTokenSize - 1) {
      token[n++] = char(*scan.at++);
    }
    token[n] = 0;
    int32_t value = 0;
    if (std::strcmp(token, "FullName") == 0) {
      while (scan.at < scan.end && *scan.at != '(' && *scan.at != '\n') ++scan.at;
      int32_t length = 0;
      for (++scan.at; scan.at < scan.end && *scan.at != ')' && *scan.at != '\n'; ++scan.at) {
        if (length < kPsFullNameSize - 1) fullName[length++] = char(*scan.at);
      }
      fullName[length] = 0;
    } else if (std::strcmp(token, "FontType") == 0) {
      if (!scan.Number(&value) || value != 1) return 0;
    } else if (std::strcmp(token, "ItalicAngle") == 0) {
      if (scan.Number(&value)) italicAngle = value;
    } else if (std::strcmp(token, "UnderlinePosition") == 0) {
      if (scan.Number(&value)) underlinePosition = value;
    } else if (std::strcmp(token, "UnderlineThickness") == 0) {
      if (scan.Number(&value)) underlineThickness = value;
    } else if (std::strcmp(token, "FontBBox") == 0) {
      while (scan.at < scan.end && *scan.at != '{' && *scan.at != '[' && *scan.at != '\n') {
        ++scan.at;
      }
      if (scan.at >= scan.end || *scan.at == '\n') return 0;
      ++scan.at;
      for (int i = 0; i < 4; ++i) {
        // The closing bracket may touch the last number.
        scan.SkipBlanks();
        char number[kTokenSize];
        int32_t k = 0;
        while (scan.at < scan.end && !IsBlank(*scan.at) && *scan.at != '}' && *scan.at != ']' &&
               k < kTokenSize - 1) {
          number[k++] = char(*scan.at++);
        }
        number[k] = 0;
        char* stop = nullptr;
        const double v = std::strtod(number, &stop);
        if (k == 0 || stop == number || !(v > -1e9 && v < 1e9)) return 0;
        boundingBox[i] = int32_t(v);
      }
    } else if (std::strcmp(token, "Encoding") == 0) {
      parseCursor = scan.at;
      if (!ParseEncoding()) return 0;
      scan.at = parseCursor;
    }
    scan.SkipLine();
  }
  return 0;
}

int32_t PsOutline::ParseEncoding() {
  Scanner scan{parseCursor, parseEnd};
  char token[kTokenSize];
  if (!scan.Next(token)) return 0;
  if (std::strcmp(token, "StandardEncoding") == 0) {
    standardEncoding = 1;
    parseCursor = scan.at;
    return 1;
  }
  int32_t count = 0;
  char* stop = nullptr;
  count = int32_t(std::strtol(token, &stop, 10));
  if (*stop || count != 256) return 0;
  // Up to the first entry; an array without entries ends at its "def".
  for (;;) {
    if (!scan.Next(token)) return 0;
    if (std::strcmp(token, "dup") == 0) break;
    if (std::strcmp(token, "def") == 0) {
      parseCursor = scan.at;
      return 1;
    }
  }
  // Entries "dup code /name put" while the token after a "put" is "dup".
  do {
    int32_t code = 0;
    if (!scan.Number(&code) || code < 0 || code > 255 || !scan.Next(token) || token[0] != '/' ||
        std::strlen(token) >= size_t(kPsNameSize) || !scan.Is("put")) {
      return 0;
    }
    StrCopyBounded(encoding[code], token, kPsNameSize);
  } while (scan.Is("dup"));
  parseCursor = scan.at;
  return 1;
}

int32_t PsOutline::DecryptPrivate() {
  const int32_t remaining = int32_t(parseEnd - parseCursor);
  privateSize = remaining / 2 + 1;
  privateData = static_cast<uint8_t*>(MemAlloc(privateSize, kPrivateTag));
  if (!privateData) return 0;
  Type1Decryptor eexec(kEexecKey);
  int32_t n = 0;
  const uint8_t* at = parseCursor;
  auto nextAlnum = [&]() -> int {
    while (at < parseEnd && !IsAlnum(*at)) ++at;
    return at < parseEnd ? *at : -1;
  };
  bool ended = false;
  for (;;) {
    const int high = nextAlnum();
    if (high < 0 || HexValue(uint8_t(high)) < 0) {
      ended = high >= 0;
      break;
    }
    ++at;
    const int low = nextAlnum();
    if (low < 0 || HexValue(uint8_t(low)) < 0) {
      ended = low >= 0;
      break;
    }
    ++at;
    if (n >= privateSize) return 0;
    privateData[n++] =
        eexec.Decrypt(uint8_t(HexValue(uint8_t(high)) << 4 | HexValue(uint8_t(low))));
  }
  privateCursor = privateData;
  privateEnd = privateData + n;
  // Multiple-master and hires fonts are not of this kind.
  Scanner scan{privateCursor, privateEnd};
  if (scan.Find("hires")) return 0;
  // A part that runs to the end of the text is whole only when it reaches
  // its closefile: binary files made from fonts with a binary eexec part
  // carry their trailer inside the binary segment.
  scan.at = privateCursor;
  return ended || scan.Find("closefile");
}

uint8_t* PsOutline::ReadCharStringData(int32_t* length) {
  Scanner scan{privateCursor, privateEnd};
  int32_t encrypted = 0;
  if (!scan.Number(&encrypted) || encrypted < kCharStringSkip || encrypted > kMaxCharStringLength ||
      privateEnd - scan.at < kLengthSeparator + encrypted) {
    return nullptr;
  }
  const uint8_t* source = scan.at + kLengthSeparator;
  *length = encrypted - kCharStringSkip;
  uint8_t* data = static_cast<uint8_t*>(PoolAlloc(pool, std::max(*length, 1), false));
  if (!data) return nullptr;
  Type1Decryptor charString(kCharStringKey);
  for (int32_t i = 0; i < encrypted; ++i) {
    const uint8_t plain = charString.Decrypt(source[i]);
    if (i >= kCharStringSkip) data[i - kCharStringSkip] = plain;
  }
  scan.at = source + encrypted;
  scan.SkipLine();
  privateCursor = scan.at;
  return data;
}

int32_t PsOutline::ReadSubroutines() {
  Scanner scan{privateCursor, privateEnd};
  if (!scan.Find("/Subrs")) return 1;  // a font without subroutines
  int32_t count = 0;
  // Every entry takes more than a byte, so the count cannot pass the part's size.
  if (!scan.Number(&count) || count < 0 || count > privateEnd - scan.at) return 0;
  subroutineCount = count;
  if (count == 0) return 1;
  subroutines =
      static_cast<PsSubroutine*>(PoolAlloc(pool, count * int32_t(sizeof(PsSubroutine)), true));
  if (!subroutines) return 0;
  scan.SkipLine();
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    if (!scan.Is("dup") || !scan.Number(&index) || index < 0 || index >= count) return 0;
    privateCursor = scan.at;
    int32_t length = 0;
    uint8_t* data = ReadCharStringData(&length);
    if (!data) return 0;
    subroutines[index] = {length, data};
    scan.at = privateCursor;
  }
  privateCursor = scan.at;
  return 1;
}

int32_t PsOutline::ReadCharStrings() {
  Scanner scan{privateCursor, privateEnd};
  if (!scan.Find("/CharStrings") || !scan.Find("/")) return 0;
  --scan.at;
  // Glyphs are chained through `larger` until the tree is built.
  PsGlyph* chain = nullptr;
  int32_t count = 0;
  char token[kTokenSize];
  for (;;) {
    if (!scan.Next(token)) return 0;  // the part ended before "end"
    if (std::strcmp(token, "end") == 0) break;
    if (token[0] != '/' || std::strlen(token) >= size_t(kPsNameSize)) return 0;
    PsGlyph* glyph = static_cast<PsGlyph*>(PoolAlloc(pool, int32_t(sizeof(PsGlyph)), true));
    if (!glyph) return 0;
    StrCopyBounded(glyph->name, token, kPsNameSize);
    privateCursor = scan.at;
    glyph->charString = ReadCharStringData(&glyph->charStringLength);
    if (!glyph->charString) return 0;
    scan.at = privateCursor;
    glyph->larger = chain;
    chain = glyph;
    ++count;
  }
  privateCursor = scan.at;
  PsGlyph** glyphs =
      static_cast<PsGlyph**>(MemAllocArray(std::max(count, 1), sizeof(PsGlyph*), kGlyphListTag));
  if (!glyphs) return 0;
  for (int32_t i = count - 1; i >= 0; --i, chain = chain->larger) glyphs[i] = chain;
  BuildGlyphTree(glyphs, count);
  MemFree(glyphs);
  return 1;
}

namespace {

PsGlyph* BalancedTree(PsGlyph** sorted, int32_t count) {
  if (count <= 0) return nullptr;
  const int32_t middle = count / 2;
  PsGlyph* root = sorted[middle];
  root->smaller = BalancedTree(sorted, middle);
  root->larger = BalancedTree(sorted + middle + 1, count - middle - 1);
  return root;
}

}  // namespace

// A balanced tree by name, so that fonts with their glyphs in name order do
// not make a list of it. Of glyphs with equal names the first one counts.
void PsOutline::BuildGlyphTree(PsGlyph** glyphs, int32_t count) {
  std::stable_sort(glyphs, glyphs + count, [](const PsGlyph* a, const PsGlyph* b) {
    return std::strcmp(a->name, b->name) < 0;
  });
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (kept == 0 || std::strcmp(glyphs[kept - 1]->name, glyphs[i]->name) != 0) {
      glyphs[kept++] = glyphs[i];
    }
  }
  glyphTree = BalancedTree(glyphs, kept);
}

}  // namespace vorlan
