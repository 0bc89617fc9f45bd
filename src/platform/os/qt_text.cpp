/*
 * Converts between Windows-1252 bytes and Qt strings one character at a time through the cp1252
 * functions.
 */
#include "platform/os/qt_text.h"

#include <QList>
#include <QString>

#include "platform/os/cp1252.h"

namespace vorlan {

QString QStringFromText(const char* text) {
  QString result;
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
    char32_t code = Cp1252ToUnicode(*p);
    result.append(QChar(static_cast<char16_t>(code)));
  }
  return result;
}

void TextFromQString(const QString& text, char* out, int32_t outSize) {
  if (outSize <= 0) return;
  int32_t n = 0;
  // Going by code points turns a character beyond U+FFFF, which takes two units in a QString, into
  // one '?' instead of two.
  const QList<uint> codes = text.toUcs4();
  for (uint code : codes) {
    if (n >= outSize - 1) break;
    int32_t byte = UnicodeToCp1252(code);
    if (byte == 0) break;
    out[n++] = static_cast<char>(byte < 0 ? '?' : byte);
  }
  out[n] = 0;
}

}  // namespace vorlan
