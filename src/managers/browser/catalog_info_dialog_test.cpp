/*
 * Runs the information dialog on entries of different kinds and compares the displayed texts, then
 * checks what reaches the entry with and without OK. Since the dialog is modal, each test action
 * is handed over beforehand through WhenValueDialogShown and carried out while
 * RunCatalogInfoDialog is still running.
 */
#include "managers/browser/catalog_info_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace catalog_info_dialog_test {

using namespace dialog_ids::CatalogInfoDialog;

std::vector<std::string> Facts(ValueDialog* d) {
  std::vector<std::string> shown;
  for (int32_t item :
       {kPath, kDescription, kWidth, kHeight, kDepth, kMemory, kFileSize, kFileType}) {
    char text[kFieldTextSize];
    d->DialogWindow::GetText(item, text, sizeof text);
    shown.push_back(text);
  }
  return shown;
}

TEST(CatalogInfoDialogTest, ShowsTheFactsByKindAndKeepsOnlyTheDescription) {
  struct Case {
    int32_t kind;
    std::vector<std::string> shown;
  };
  // The entries differ only in kind. A scene shows dashes although its width, height and depth are
  // set, and an unknown kind leaves everything after the description empty.
  const Case cases[] = {
      {CATALOG_KIND_PICTURE, {"pics/a.tif", "old", "640", "480", "24", "900 kB", "2 kB", "Frame"}},
      {CATALOG_KIND_SCENE, {"pics/a.tif", "old", "--", "--", "--", "--", "2 kB", "Scene"}},
      {CATALOG_KIND_UNKNOWN, {"pics/a.tif", "old", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    CatalogEntry entry;
    entry.SetPath("pics/a.tif", 0, nullptr);
    std::strcpy(entry.description, "old");
    entry.width = 640;
    entry.height = 480;
    entry.depth = 24;
    entry.fileSize = 2048;
    entry.kind = c.kind;
    std::vector<std::string> shown;
    WhenValueDialogShown([&](ValueDialog* d) {
      shown = Facts(d);
      // 300 characters exceed the 256-byte buffer, so 255 and the terminator are expected in the
      // entry.
      d->SetString(kDescription, std::string(300, 'd').c_str());
      d->SendCommand(1);
    });
    EXPECT_EQ(RunCatalogInfoDialog(nullptr, nullptr, &entry), 1);
    EXPECT_EQ(shown, c.shown) << c.kind;
    EXPECT_EQ(std::string(entry.description), std::string(255, 'd'));
  }
  CatalogEntry entry;
  // Types a text but sends no OK, so the result is 0 and the description stays empty.
  WhenValueDialogShown([](ValueDialog* d) { d->SetString(kDescription, "typed"); });
  EXPECT_EQ(RunCatalogInfoDialog(nullptr, nullptr, &entry), 0);
  EXPECT_STREQ(entry.description, "");
  Settle();
}

}  // namespace catalog_info_dialog_test
}  // namespace
}  // namespace vorlan
