/*
 * Turns names into identifiers and makes them unique among the records of a table. Uniqueness
 * comes from stepping a name through a counting series until no other record holds it. Each step
 * works in place and within the field's capacity, giving up characters of the stem when the suffix
 * needs them.
 */
#include "filters/kit/export_identifiers.h"

#include <cstring>

#include "filters/kit/grow_array.h"
#include "platform/os/text.h"

namespace vorlan {

namespace {

// Words the VRML readers take as keywords wherever an identifier stands.
constexpr const char* kKeywords[] = {"DEF",  "USE",   "PROTO", "EXTERNPROTO", "IS",       "TO",       "ROUTE",
                                     "TRUE", "FALSE", "NULL",  "eventIn",     "eventOut", "field", "exposedField"};

char IdentifierChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return char(c);
  switch (c) {
    case 196: return 'A';
    case 214: return 'O';
    case 220: return 'U';
    case 228: return 'a';
    case 246: return 'o';
    case 252: return 'u';
    case 223: return 's';
    default: return '_';
  }
}

// Puts the suffix behind the stem, cutting the stem so both fit capacity bytes.
void Compose(char* name, int32_t stemLength, const char* suffix, int32_t capacity) {
  // In 256 bytes, a 255-character stem with "_1" is cut to 255 - 2 = 253 characters.
  const int32_t suffixLength = StrLen(suffix);
  if (stemLength + suffixLength > capacity - 1) stemLength = capacity - 1 - suffixLength;
  if (stemLength < 0) stemLength = 0;
  std::memmove(name + stemLength, suffix, size_t(suffixLength) + 1);
}

}  // namespace

void NextEntryName(char* name, int32_t capacity) {
  const int32_t n = StrLen(name);
  int32_t at = n - 1;
  while (at > 0 && name[at] >= '0' && name[at] <= '9') --at;
  // A '_' at the very start is not taken as a number's separator, so "_1" becomes "_1_1" and keeps
  // a stem.
  if (n < 2 || at < 1 || name[at] != '_') {
    Compose(name, n, "_1", capacity);
    return;
  }
  char suffix[kExportEntryNameBytes + 2];
  StrCopyBounded(suffix, name + at, int32_t(sizeof suffix));
  int32_t length = n - at;  // the '_' and its digits
  if (length == 1) {
    Compose(name, at, "_0", capacity);
    return;
  }
  // Counting is done on the text, so no integer can overflow. For "_199" both nines turn to 0 and
  // the 1 to 2, giving "_200"; for "_9" digit reaches 0, the position of the '_'.
  int32_t digit = length - 1;
  while (digit > 0 && suffix[digit] == '9') suffix[digit--] = '0';
  if (digit > 0) {
    ++suffix[digit];
  } else {
    // A carry into the '_': 9 becomes 10, 199 becomes 200.
    std::memmove(suffix + 2, suffix + 1, size_t(length));
    suffix[1] = '1';
  }
  Compose(name, at, suffix, capacity);
}

namespace {

bool NameTaken(const GrowArray* table, const void* record, const char* name, int32_t capacity) {
  for (int32_t i = 0; i < table->GetCount(); ++i) {
    const auto* other = static_cast<const char*>(table->Get(i));
    // The record is skipped by address, so it never clashes with itself whether or not it is in
    // the table yet.
    if (other != record && std::strncmp(other + kEntryNameOffset, name, size_t(capacity)) == 0) return true;
  }
  return false;
}

}  // namespace

void MakeIdentifier(char* text, int32_t size) {
  if (!text || size < 2) return;
  int32_t length = int32_t(strnlen(text, size_t(size - 1)));
  text[length] = 0;
  if (length == 0) {
    StrCopy(text, "_");
    return;
  }
  if (text[0] >= '0' && text[0] <= '9') text[0] = '_';
  for (int32_t i = 0; i < length; ++i) text[i] = IdentifierChar(static_cast<unsigned char>(text[i]));
  // Keywords are compared after the rewriting, on the text that will be written, and case counts:
  // "true" stays.
  for (const char* keyword : kKeywords) {
    if (std::strcmp(text, keyword) != 0) continue;
    // Without a spare byte the last character gives way: "TRUE" in 5 bytes becomes "TRU_".
    if (length + 1 < size) ++length;
    text[length - 1] = '_';
    text[length] = 0;
    return;
  }
}

void MakeEntryNameUnique(const GrowArray* table, void* record) {
  if (!table || !record) return;
  int32_t capacity = table->GetElementSize() - kEntryNameOffset;
  // Records may hold other fields behind the name, so the element size alone could let a suffix
  // run into them.
  if (capacity > kExportEntryNameBytes) capacity = kExportEntryNameBytes;
  // Room for a character and the longest suffix a count of records needs.
  if (capacity < 16) return;
  char* name = static_cast<char*>(record) + kEntryNameOffset;
  // The name must end within its field before NextEntryName measures it.
  name[strnlen(name, size_t(capacity - 1))] = 0;
  while (NameTaken(table, record, name, capacity)) NextEntryName(name, capacity);
}

}  // namespace vorlan
