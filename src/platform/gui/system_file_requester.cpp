#include "platform/gui/system_file_requester.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/modal_stack.h"
#include "platform/os/hook.h"
#include "platform/os/path.h"
#include "platform/os/qt_text.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

constexpr size_t kFilterTextMax = 250;

int32_t RunFileDialog(QFileDialog* dialog, void*) {
  return int32_t(ExecUnlessQuit(dialog) == QDialog::Accepted);
}

constinit UserHook<FileDialogAnswerer> dialogAnswerer(&RunFileDialog);

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string ResText(int32_t id) {
  char text[kResStringSize];
  LoadResString(id, text);
  return text;
}

}  // namespace

namespace {

// "**.iff" matches what "*.iff" matches and reads as a slip.
std::string PlainPattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    if (c == '*' && !out.empty() && out.back() == '*') continue;
    out += c;
  }
  return out;
}

// The description without a pattern list of its own in closing brackets:
// the filter's own list follows it.
std::string BareDescription(std::string description) {
  if (!description.empty() && description.back() == ')') {
    const size_t open = description.rfind('(');
    if (open != std::string::npos) description.erase(open);
  }
  while (!description.empty() && description.back() == ' ') description.pop_back();
  std::string out;
  for (char c : description) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace

std::vector<std::string> FileNameFilters(const char* list) {
  std::vector<std::string> filters;
  std::vector<std::string> everything;
  const std::vector<std::string> parts = SplitAt(list ? list : "", ',');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // "*.*" means every file; here names need no dot.
    const bool all = parts[i + 1] == "*.*";
    std::string patterns;
    for (const std::string& p : SplitAt(all ? "*" : parts[i + 1], ';')) {
      if (p.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += PlainPattern(p);
    }
    std::string description = BareDescription(parts[i]);
    if (description.empty()) description = parts[i + 1];
    (all ? everything : filters).push_back(description + " (" + patterns + ")");
  }
  // The command's own types come first and are chosen at the start.
  filters.insert(filters.end(), everything.begin(), everything.end());
  return filters;
}

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer, void* user) {
  return dialogAnswerer.Set(answerer, user).function;
}

int32_t SystemFileRequester(char* path, int32_t filterId, int32_t* filterIndex,
                            DialogWindow* owner) {
  if (!path) return 0;
  // Save ids 3001... name the open lists 2001...: 3008 is the save requester of 2008.
  const bool save = filterId > kSaveFilterBase;
  if (save) filterId -= kSaveFilterBase - kOpenFilterBase;
  const bool directory = filterId == kDirectoryFilter;
  const char* raw = FindResString(filterId);
  std::string list = raw ? std::string(raw).substr(0, kFilterTextMax) : "*.*,*.*";
  QStringList filters;
  for (const std::string& f : FileNameFilters(list.c_str())) filters << QStringFromText(f.c_str());

  QWidget* parent = owner && owner->GetHwnd() ? owner->GetHwnd() : GetActiveWindowHandle();
  QFileDialog dialog(parent);
  // Our own dialog, the same on every desktop, and one the tests can drive.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(filters);
  // The patterns read as a person writes them and match names in any case.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (path[0]) {
    char folder[kMaxPath], name[kMaxPath];
    SplitPath(path, folder, name);
    if (folder[0]) dialog.setDirectory(QStringFromText(folder));
    if (name[0]) dialog.selectFile(QStringFromText(name));
  }
  if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[*filterIndex - 1]);
  }
  if (directory) {
    // A folder chooser, for saving into a folder as for reading one.
    dialog.setWindowTitle(QStringFromText(ResText(save ? 6330 : 6328).c_str()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else if (save) {
    dialog.setWindowTitle(QStringFromText(ResText(6330).c_str()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Its callers ask through the prompt function, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setWindowTitle(QStringFromText(ResText(6329).c_str()));
    dialog.setFileMode(QFileDialog::ExistingFile);
  }

  ModalStack& stack = GetModalStack();
  const bool pushed = stack.Push(owner ? owner->GetHwnd() : nullptr);
  const int32_t accepted = dialogAnswerer.Call(&dialog);
  if (pushed) stack.Pop();
  const QStringList chosen = dialog.selectedFiles();
  if (!accepted || chosen.isEmpty()) return 0;
  if (filterIndex) {
    const qsizetype at = filters.indexOf(dialog.selectedNameFilter());
    *filterIndex = at >= 0 ? int32_t(at) + 1 : 1;
  }
  QString result = chosen.front();
  if (directory) {
    // A name typed in the chooser that is no folder stands for its folder;
    // callers take the folder part of the path, so it ends in a separator.
    if (!QFileInfo(result).isDir()) result = QFileInfo(result).absolutePath();
    if (!result.endsWith(QLatin1Char('/'))) result += QLatin1Char('/');
  }
  char whole[kMaxPath + 1];
  TextFromQString(result, whole, sizeof whole);
  if (!ChosenPathFits(owner, whole)) return 0;
  StrCopyBounded(path, whole, kSelectPathSize);
  return 1;
}

bool DialogWindow::FileRequester(char* path, int32_t filterId, int32_t* filterIndex) {
  return SystemFileRequester(path, filterId, filterIndex, this) != 0;
}

}  // namespace vorlan
