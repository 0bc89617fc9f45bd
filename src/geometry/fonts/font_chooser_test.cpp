// The system font chooser as the Text command's system font runs it.
#include <gtest/gtest.h>

#include <QFontDialog>
#include <QListView>
#include <string>
#include <vector>

#include "geometry/fonts/system_font.h"
#include "platform/gui/font_chooser.h"

namespace vorlan {
namespace {
namespace font_chooser_test {

// family and accept go into the dialog, the other fields come back from it. Both lists grow with
// each run and are not cleared in between.
struct ChooserAnswers {
  QString family;
  int32_t accept = 1;
  QString startFamily;
  std::vector<QString> shownFamilies;
  std::vector<QString> hiddenFamilies;
};

// The answerer stands in for the user: it notes the starting family and the shown and hidden rows,
// picks a family and returns accept. It reads answers through the user pointer on each run, so a
// test can change them between two ChooseFont calls.
class FontChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old = SetFontDialogAnswerer(
        [](QFontDialog* dialog, void* user) {
          auto* a = static_cast<ChooserAnswers*>(user);
          // Read before setCurrentFont below, which would replace it.
          a->startFamily = dialog->currentFont().family();
          QListView* families = dialog->findChildren<QListView*>().first();
          for (int row = 0; row < families->model()->rowCount(); ++row) {
            const QString family = families->model()->index(row, 0).data().toString();
            (families->isRowHidden(row) ? a->hiddenFamilies : a->shownFamilies).push_back(family);
          }
          if (!a->family.isEmpty()) dialog->setCurrentFont(QFont(a->family, 10));
          return a->accept;
        },
        &answers);
  }
  // The installed callback points into this fixture's answers, so it must not outlive the fixture.
  void TearDown() override { SetFontDialogAnswerer(old, nullptr); }
  ChooserAnswers answers;
  FontDialogAnswerer old = nullptr;
};

TEST_F(FontChooserTest, ChosenFaceIsCreatedAtItsEmSize) {
  SystemFont font;
  const FontHandle* before = font.font;
  answers.family = "DejaVu Sans Mono";
  ASSERT_EQ(font.ChooseFont(nullptr), 1);
  EXPECT_NE(font.font, before);
  EXPECT_STREQ(font.GetName(), "DejaVu Sans Mono");
  FontMetrics metrics;
  ASSERT_TRUE(GetFontMetrics(font.font, &metrics));
  EXPECT_EQ(metrics.unitsPerEm, 2048);
  // With 2048 units per em, the size is 8192 and the line height 12288.
  EXPECT_EQ(font.size, 4 * metrics.unitsPerEm);
  EXPECT_EQ(font.GetLineHeight(), 6 * 2048);
  // Every character of a monospaced face is as wide: 5 units per font unit.
  EXPECT_EQ(font.GetAdvance('i'), font.GetAdvance('W'));
  // 1233 font units wide, so 6165.
  EXPECT_EQ(font.GetAdvance('i'), 5 * 1233);

  // Only faces with glyf outlines are offered.
  EXPECT_FALSE(answers.shownFamilies.empty());
  for (const QString& family : answers.shownFamilies) {
    EXPECT_TRUE(IsOutlineFamily(family.toUtf8().constData())) << family.toStdString();
  }
  // Together with the loop above this checks the filter both ways; it also passes when no family
  // is hidden.
  for (const QString& family : answers.hiddenFamilies) {
    EXPECT_FALSE(IsOutlineFamily(family.toUtf8().constData())) << family.toStdString();
  }

  // Cancel changes nothing; the chooser starts at the current face.
  answers.accept = 0;
  // Another family is still selected in the dialog before it is cancelled, so the checks below
  // would catch a ChooseFont that ignored the answer.
  answers.family = "DejaVu Sans";
  const FontHandle* chosen = font.font;
  EXPECT_EQ(font.ChooseFont(nullptr), 0);
  EXPECT_EQ(answers.startFamily, "DejaVu Sans Mono");
  EXPECT_EQ(font.font, chosen);
  EXPECT_STREQ(font.GetName(), "DejaVu Sans Mono");
  EXPECT_EQ(font.size, 4 * 2048);
}

}  // namespace font_chooser_test
}  // namespace
}  // namespace vorlan
