/*
 * Asks for a cartridge password in a modal Qt dialog and hands it back as Windows-1252 bytes. The
 * constructor builds the widgets once; Run can then be called repeatedly, emptying the edit field
 * before and after each use. The two converters share one table for bytes 0x80 to 0x9F, where
 * Windows-1252 departs from Latin-1.
 */
#include "cartridge_tester/password_dialog.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace krt {

namespace {

// Code points of 0x80..0x9F in Windows-1252 (0 where the code is unused).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Works on UTF-16 units and gives one byte for each, so a character outside the basic plane
// becomes two question marks. The euro sign, U+20AC, is entry 0 and becomes 0x80.
std::string ToWindows1252(const QString& text) {
  std::string out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    char b = '?';
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      b = static_cast<char>(u);
    } else {
      for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u) b = static_cast<char>(0x80 + i);
    }
    out += b;
  }
  return out;
}

// Unused bytes such as 0x81 become a question mark, so converting back does not restore them.
QString FromWindows1252(const char* text, size_t length) {
  QString out;
  out.reserve(static_cast<qsizetype>(length));
  for (size_t i = 0; i < length; ++i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
    // the table range.
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const char16_t high = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : 0;
    out += QChar(high ? high : (b >= 0x80 && b < 0xA0 ? u'?' : char16_t{b}));
  }
  return out;
}

PasswordDialog::PasswordDialog(QWidget* parent) : dialog_(std::make_unique<QDialog>(parent)) {
  QDialog* d = dialog_.get();
  d->setWindowTitle("Please Enter Cartridge's Password");
  d->setModal(true);
  QFont font("Sans Serif");
  font.setPointSize(8);
  d->setFont(font);

  auto* text = new QLabel(
      "This cartridge has been protected by a password.  You must enter the cartridge's "
      "password, then press OK, before this cartridge can be used . . .",
      d);
  text->setWordWrap(true);
  edit_ = new QLineEdit(d);
  edit_->setObjectName("3");
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setMaxLength(kMaxPasswordLength);
  auto* ok = new QPushButton("OK", d);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", d);
  cancel->setObjectName("2");
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(text);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  edit_->setFocus();
}

PasswordDialog::~PasswordDialog() = default;

// The password is overwritten on Cancel too, so callers must go by the result: 1 for OK, 0
// otherwise. The text has to be read before the second clear, which keeps it from staying in the
// reused field.
int PasswordDialog::Run(std::string& password) {
  edit_->clear();
  edit_->setFocus();
  const int result = dialog_->exec() == QDialog::Accepted ? 1 : 0;
  password = ToWindows1252(edit_->text().left(kMaxPasswordLength));
  edit_->clear();
  return result;
}

}  // namespace krt
