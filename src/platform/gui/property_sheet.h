#pragma once
// A modal tabbed dialog whose pages are ordinary windows (as a rule value
// dialogs), each built from its own template. The sheet turns its page
// changes and buttons into the pages' calls: a page that is left gets
// kIdLeavePage, one that comes to the front InitValues and kIdEnterPage, Cancel
// gives kIdCancel to every page that was shown. A page whose result is 9999
// after its command (a field check failed) stays in front, and OK does not
// close the sheet. There is no Apply button.
#include <cstdint>

class QWidget;

namespace vorlan {

class DialogWindow;
class SheetDialog;

class PropertySheet {
 public:
  static constexpr int32_t kMaxPages = 20;

  PropertySheet();
  ~PropertySheet();
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  // Pages in tab order; the page objects stay the caller's. 0 without the
  // page table or when it is full.
  int32_t AddPage(int32_t titleId, DialogWindow* page);
  // Runs the sheet titled with a string-table text until OK or Cancel, then
  // asks every page CanClose in page order. 1 for OK, 0 for Cancel, while the
  // program quits, or without pages.
  int32_t Run(int32_t captionId, DialogWindow* parent);

  // What the tabs and buttons do, usable while the sheet runs.
  int32_t PageCount() const { return count_; }
  int32_t CurrentPage() const { return current_; }
  void SelectPage(int32_t index);
  void PressOk();
  void PressCancel();
  // The sheet's window while it runs, else null.
  QWidget* GetSheetWidget() const;

 private:
  struct PageRecord {
    int32_t titleId;
    DialogWindow* window;
    int32_t shown;
  };

  friend class SheetDialog;
  void PageChanged(int32_t index);
  void ActivatePage(int32_t index);
  void OpenPage(int32_t index);
  // The page's command as the sheet sends it; true when the page refuses.
  bool Notify(int32_t index, int32_t command);

  PageRecord* pages_ = nullptr;
  int32_t count_ = 0;
  SheetDialog* sheet_ = nullptr;
  int32_t current_ = -1;
  int32_t done_ = 0;
  int32_t result_ = 0;
  bool restoring_ = false;
};

}  // namespace vorlan
