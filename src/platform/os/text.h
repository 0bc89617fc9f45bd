#pragma once
// Zero-terminated 8-bit Windows-1252 texts. The case-insensitive helpers know the
// German umlauts; nothing here depends on the C library's locale.
#include <cstdint>

namespace vorlan {

int32_t StrLen(const char* text);
// Copies with the terminator; the two may overlap. Returns length + 1.
int32_t StrCopy(char* dst, const char* src);
// Copies with the terminator into a buffer of dstSize bytes, cutting what does not fit.
int32_t StrCopyBounded(char* dst, const char* src, int32_t dstSize);
// At most count characters from src + start; a negative count gives "".
void StrMid(char* dst, const char* src, int32_t start, int32_t count);
void StrCat(char* dst, const char* src);
// -1, 0 or 1, comparing unsigned bytes.
int32_t StrCompare(const char* a, const char* b);
// StrCompare of the upper-cased texts (CharToUpper), any length.
int32_t StrCompareNoCase(const char* a, const char* b);
// 100000 for equal names, else 100 per agreeing leading position plus a same-case bonus.
int32_t StrMatchScore(const char* a, const char* b);

int32_t StrFindChar(const char* text, char ch);
int32_t StrFindLastChar(const char* text, char ch);
// Index counted from start of the first ch at or after start, or -1.
int32_t StrFindCharFrom(const char* text, int32_t start, char ch);
// Copies src into dst at the position and terminates there.
void StrCopyAt(int32_t position, const char* src, char* dst);

// The four-digit frame number at the end of a name, or -1.
int32_t StrGetNumber4(const char* text);
// Non-zero when the text ends in such a number; then cuts it off.
int32_t StrCutNumber4(char* text);
// Appends the number as at least four digits with leading zeros (7 -> "0007").
void StrAppendNumber4(char* text, int32_t number);

// a-z and ä ö ü to upper case; everything else (ß too) unchanged.
char CharToUpper(char ch);
void StrToUpper(char* text);

void StrInsert(char* text, int32_t position, const char* insert);
// A count below 1 does nothing; one beyond the end is cut to the end.
void StrDelete(char* text, int32_t position, int32_t count);
// Carriage return, line feed, terminator.
void StrNewLine(char* out);

// Formatted print; the buffer must hold the result (size-less form kept for callers
// of fixed buffers). Prefer the bounded form.
void FormatString(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatStringBounded(char* out, int32_t outSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The string-table entry as the format. Bounded to 256 bytes, the size of a message.
void FormatResString(char* out, int32_t stringId, ...);

void MemFill(void* buffer, int32_t size, uint8_t byte);
// Source first; overlap allowed. Returns size.
int32_t MemCopy(const void* source, void* destination, int32_t size);

}  // namespace vorlan
