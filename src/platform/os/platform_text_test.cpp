#include "platform/os/platform_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/os/cp1252.h"
#include "platform/os/qt_text.h"

namespace vorlan {
namespace {
namespace platform_text_test {

TEST(PlatformText, MacRomanUmlautsAndUnderscores) {
  char text[] = "\x80\x85\x86\x8A\x9A\x9F\xA7\xC8" "a";
  EXPECT_EQ(TextFromPlatform(2, text), 2);
  EXPECT_STREQ(text, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF_a");
  for (int32_t kind : {1, 4, 5, 3}) {
    char same[] = "\x8A\xC8";
    TextFromPlatform(kind, same);
    EXPECT_STREQ(same, "\x8A\xC8") << kind;
  }
  // Only the first 256 characters are converted.
  std::string longText(300, '\xC8');
  TextFromPlatform(2, longText.data());
  EXPECT_EQ(longText.find('\xC8'), 256u);
  EXPECT_EQ(GetPlatformKind(), 1);
}

TEST(PlatformText, FileNamesKeepThePartAfterTheKindsSeparator) {
  struct Case {
    int32_t kind;
    const char* path;
    const char* name;
  } cases[] = {
      {2, "Disk:Scenes:Ball", "Ball"},
      {2, "Disk:B\x8A" "ll", "B\xE4ll"},
      {4, "scenes/ball.vlx", "ball.vlx"},
      {5, "a:b", "b"},
      {3, "a\\b.vlx", "b.vlx"},
      {1, "C:\\a\\b.vlx", "C:\\a\\b.vlx"},  // our own kind stays whole
      {4, "plain", "plain"},
  };
  for (const Case& c : cases) {
    char path[64];
    snprintf(path, sizeof path, "%s", c.path);
    FileNameFromPlatform(c.kind, path);
    EXPECT_STREQ(path, c.name) << c.kind << " " << c.path;
  }
}

TEST(PlatformText, QtEdgeUsesTheRealWindows1252Table) {
  // 0x80-0x9F differ from Latin-1: euro, quotes, S with caron.
  QString q = QStringFromText("\x80 \x93x\x94 \x8A \xE4");
  EXPECT_EQ(q, QString::fromUtf8("\u20AC \u201Cx\u201D \u0160 \u00E4"));
  char back[32];
  TextFromQString(q, back, sizeof back);
  EXPECT_STREQ(back, "\x80 \x93x\x94 \x8A \xE4");
  // Characters the set lacks become '?', and the output is bounded.
  TextFromQString(QString::fromUtf8("a\u4E2Db"), back, sizeof back);
  EXPECT_STREQ(back, "a?b");
  char small[3];
  TextFromQString(QStringLiteral("abcdef"), small, sizeof small);
  EXPECT_STREQ(small, "ab");
  // Every byte survives the round trip.
  for (int32_t b = 1; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<uint8_t>(b))), b);
}

}  // namespace platform_text_test
}  // namespace
}  // namespace vorlan
