#pragma once
#include <cstddef>
#include <memory>
#include <string>

class QDialog;
class QLineEdit;
class QString;
class QWidget;

namespace krt {

// Windows-1252 bytes of a text; characters it cannot hold become '?'.
std::string ToWindows1252(const QString& text);
QString FromWindows1252(const char* text, size_t length);

// The cartridge password dialog: static text, a hidden-character edit
// (identifier 3) of at most 31 characters, OK (1) and Cancel (2).
class PasswordDialog {
 public:
  explicit PasswordDialog(QWidget* parent);
  ~PasswordDialog();
  // 1 for OK, 0 for Cancel; both give what was typed.
  int Run(std::string& password);

  QDialog* Dialog() const { return dialog_.get(); }
  QLineEdit* Edit() const { return edit_; }

  static constexpr int kMaxPasswordLength = 31;

 private:
  std::unique_ptr<QDialog> dialog_;
  QLineEdit* edit_ = nullptr;
};

}  // namespace krt
