#pragma once
// The Qt edge: our texts are Windows-1252, Qt's are Unicode.
#include <cstdint>

class QString;

namespace vorlan {

QString QStringFromText(const char* text);
// Writes at most outSize - 1 bytes and a terminator; characters 1252 lacks become '?'.
void TextFromQString(const QString& text, char* out, int32_t outSize);

}  // namespace vorlan
