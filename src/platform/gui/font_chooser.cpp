/*
 * Lets the user pick a system font in Qt's own font dialog and turns the answer into a font handle
 * sized to the face's em square. ChooseSystemFont hides the unsuitable families, enters the owner
 * window on the modal stack and runs the dialog through a replaceable answerer. The record is
 * written only after the new font exists, so each earlier return leaves it as it was.
 */
#include "platform/gui/font_chooser.h"

#include <QAbstractItemModel>
#include <QFontDialog>
#include <QListView>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/gui/dialog_window.h"
#include "platform/gui/modal_stack.h"
#include "platform/os/hook.h"
#include "platform/os/qt_text.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

int32_t RunFontDialog(QFontDialog* dialog, void*) {
  return int32_t(ExecUnlessQuit(dialog) == QDialog::Accepted);
}

constinit UserHook<FontDialogAnswerer> fontAnswerer(&RunFontDialog);

// The chooser starts at this height.
constexpr int kChooserPointSize = 10;
// Faces that give no em square are read at this one.
constexpr int32_t kDefaultEm = 2048;

bool IsOutlineFamilyCached(const QString& family) {
  // Answers are kept for the life of the process because the hiding below asks for each row again
  // after every model reset. A family installed later keeps its first answer.
  static std::map<QString, bool> known;
  auto found = known.find(family);
  if (found != known.end()) return found->second;
  char name[kFontNameSize];
  TextFromQString(family, name, kFontNameSize);
  return known[family] = IsOutlineFamily(name);
}

// The dialog's family list is its first list view; rows of other families are
// hidden, again whenever the dialog fills the list anew.
void ShowOutlineFamiliesOnly(QFontDialog& dialog) {
  const QList<QListView*> lists = dialog.findChildren<QListView*>();
  if (lists.isEmpty() || !lists.first()->model()) return;
  QListView* families = lists.first();
  auto hide = [families] {
    QAbstractItemModel* model = families->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QString family = model->data(model->index(row, 0)).toString();
      families->setRowHidden(row, !IsOutlineFamilyCached(family));
    }
  };
  hide();
  // The list view is the context object, so the connection ends with it and the captured pointer
  // is not used afterwards.
  QObject::connect(families->model(), &QAbstractItemModel::modelReset, families, hide);
}

}  // namespace

FontDialogAnswerer SetFontDialogAnswerer(FontDialogAnswerer answerer, void* user) {
  return fontAnswerer.Set(answerer, user).function;
}

// Makes the font twice: the first handle only tells the em square, the second has that as its em
// height. With 2048 units per em the height becomes -2048, whatever height the caller gave.
FontHandle* CreateFontAtEmSize(const LogFont& description) {
  FontHandle* font = CreateFontHandle(description);
  FontMetrics metrics;
  if (!font || !GetFontMetrics(font, &metrics)) return font;
  LogFont atEm = description;
  atEm.height = -(metrics.unitsPerEm < 1 ? kDefaultEm : metrics.unitsPerEm);
  DeleteFontHandle(font);
  return CreateFontHandle(atEm);
}

int32_t ChooseSystemFont(SystemFontRecord* font, DialogWindow* window) {
  if (!font) return 0;
  QWidget* owner = window && window->IsOpen() ? window->GetHwnd() : GetActiveWindowHandle();
  QFontDialog dialog(QFont(QStringFromText(font->name), kChooserPointSize), owner);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setOption(QFontDialog::ScalableFonts);
  ShowOutlineFamiliesOnly(dialog);
  ModalStack& stack = GetModalStack();
  const bool pushed = stack.Push(owner);
  const int32_t accepted = fontAnswerer.Call(&dialog);
  // Pop only undoes a Push that succeeded, which keeps the stack balanced.
  if (pushed) stack.Pop();
  if (!accepted) return 0;

  const QFont chosen = dialog.currentFont();
  LogFont description;
  // This height is only provisional, since CreateFontAtEmSize replaces it.
  description.height = -kChooserPointSize;
  description.weight = chosen.weight();
  description.italic = chosen.italic() ? 1 : 0;
  TextFromQString(chosen.family(), description.faceName, kFaceNameSize);
  FontHandle* created = CreateFontAtEmSize(description);
  if (!created) return 0;
  DeleteFontHandle(font->font);
  font->font = created;
  // A face with 2048 units per em gives 4 * 2048 = 8192.
  font->size = 4 * std::abs(GetFontDescription(created)->height);
  TextFromQString(chosen.family(), font->name, kFontNameSize);
  return 1;
}

}  // namespace vorlan
