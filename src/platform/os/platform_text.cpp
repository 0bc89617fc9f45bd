#include "platform/os/platform_text.h"

#include "platform/os/text.h"

namespace vorlan {
namespace {
char Separator(int32_t kind) {
  switch (kind) {
    case 2:
    case 5:
      return ':';
    case 4:
      return '/';
    default:
      return '\\';
  }
}

// Mac OS Roman letters that have a 1252 counterpart we keep; all else above 127 is '_'.
uint8_t FromMacRoman(uint8_t c) {
  switch (c) {
    case 128: return 196;  // Ä
    case 133: return 214;  // Ö
    case 134: return 220;  // Ü
    case 138: return 228;  // ä
    case 154: return 246;  // ö
    case 159: return 252;  // ü
    case 167: return 223;  // ß
    default: return c < 128 ? c : '_';
  }
}
}  // namespace

int32_t GetPlatformKind() { return 1; }

int32_t TextFromPlatform(int32_t kind, char* text) {
  if (kind != 2) return kind;
  for (int32_t i = 0; i < 256 && text[i]; ++i)
    text[i] = static_cast<char>(FromMacRoman(static_cast<uint8_t>(text[i])));
  return kind;
}

void FileNameFromPlatform(int32_t kind, char* path) {
  if (kind == 1) return;
  int32_t last = StrFindLastChar(path, Separator(kind));
  if (last >= 0) StrCopy(path, path + last + 1);
  TextFromPlatform(kind, path);
}

void StringToStored(char*) {}
void StringFromStored(char*) {}

}  // namespace vorlan
