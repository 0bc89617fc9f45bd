/*
 * Assembles a font from the inside out: the Cs helpers encode numbers and operators, PrivateText
 * encrypts each charstring and wraps it in PostScript, and Pfb encrypts that text again and packs
 * it between two clear segments. A test fills subrs and glyphs and calls Pfb, or passes altered
 * private text to PfbFromPrivate.
 */
#pragma once
// Builds small Type 1 fonts (PFB bytes) from plain charstrings, for the tests
// and the fuzz target: the charstrings and the private part are encrypted
// here exactly as a font maker does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/fonts/type1_crypt.h"

namespace vorlan::test {

// Charstring pieces.
inline std::string CsNumber(int32_t v) {
  // Small values take one byte, middling ones two and the rest five. 100 becomes 239; 500 leaves
  // 392 after subtracting 108 and becomes 248, 136; -500 becomes 252, 136.
  std::string out;
  if (v >= -107 && v <= 107) {
    out += char(v + 139);
  } else if (v >= 108 && v <= 1131) {
    out += char((v - 108) / 256 + 247);
    out += char((v - 108) % 256);
  } else if (v <= -108 && v >= -1131) {
    out += char((-v - 108) / 256 + 251);
    out += char((-v - 108) % 256);
  } else {
    out += char(255);
    // The marker 255 is followed by the value with its high byte first.
    for (int shift = 24; shift >= 0; shift -= 8) out += char(uint32_t(v) >> shift);
  }
  return out;
}
inline std::string CsOp(int32_t op) {
  return std::string(1, char(op));
}
inline std::string CsEscape(int32_t op) {
  return std::string(1, char(12)) + char(op);
}
// Operands come before their operator, in the order in which the interpreter pushes them.
inline std::string Cs(std::initializer_list<int32_t> numbers, int32_t op) {
  std::string out;
  for (int32_t n : numbers) out += CsNumber(n);
  return out + CsOp(op);
}

inline std::string EncryptCharString(const std::string& plain) {
  Type1Decryptor crypt(kCharStringKey);
  std::string out;
  // Four lead bytes run through the cipher first, and a reader discards them after decrypting. The
  // result is therefore four bytes longer than the plain string.
  for (char c : std::string(4, '\0') + plain) out += char(crypt.Encrypt(uint8_t(c)));
  return out;
}

struct Type1TestFont {
  std::string clearText =
      "%!FontType1-1.0: Test 001\n/FontType 1 def\n/FontBBox {0 -200 1000 800} readonly def\n"
      "/Encoding StandardEncoding def\ncurrentfile eexec\n";
  std::vector<std::string> subrs;                           // plain
  std::vector<std::pair<std::string, std::string>> glyphs;  // name without "/", plain

  std::string PrivateText() const {
    std::string out =
        "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}def\n";
    out += "/Subrs " + std::to_string(subrs.size()) + " array\n";
    for (size_t i = 0; i < subrs.size(); ++i) {
      // The length written is that of the encrypted data: a plain string of 10 bytes is announced
      // as 14. Exactly one space may stand between RD and the data, since the bytes after it are
      // taken as they are.
      const std::string data = EncryptCharString(subrs[i]);
      out +=
          "dup " + std::to_string(i) + " " + std::to_string(data.size()) + " RD " + data + " NP\n";
    }
    out += "ND\n2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
    for (const auto& [name, plain] : glyphs) {
      const std::string data = EncryptCharString(plain);
      out += "/" + name + " " + std::to_string(data.size()) + " RD " + data + " ND\n";
    }
    return out + "end\nend\nreadonly put\nnoaccess put\nmark currentfile closefile\n";
  }

  std::string Pfb() const { return PfbFromPrivate(PrivateText()); }

  static std::string EexecBinary(const std::string& privateText) {
    Type1Decryptor eexec(kEexecKey);
    std::string binary;
    for (char c : std::string(4, '\0') + privateText) binary += char(eexec.Encrypt(uint8_t(c)));
    return binary;
  }

  // The clear text, the private text encrypted, and the usual trailer.
  std::string PfbFromPrivate(const std::string& privateText) const {
    const std::string binary = EexecBinary(privateText);
    std::string trailer;
    for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
    trailer += "cleartomark\n";
    return Segment(1, clearText) + Segment(2, binary) + Segment(1, trailer) + "\x80\x03";
  }

  static std::string Segment(int type, const std::string& data) {
    std::string out = "\x80";
    out += char(type);
    // The segment length is stored low byte first, the reverse of the charstring numbers: 300
    // bytes give 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out += char(uint32_t(data.size()) >> shift);
    return out + data;
  }
};

}  // namespace vorlan::test
