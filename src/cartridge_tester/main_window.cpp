#include "cartridge_tester/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "cartridge_tester/password_dialog.h"
#include "cartridge_tester/tester_prompt.h"
#include "cartridge_tester/tester_state.h"
#include "cartridge_tester/tester_texts.h"

namespace krt {

// Refuses to close while a test runs.
class MainWindow::Window : public QWidget {
 public:
  explicit Window(TesterState& state) : state_(state) {}
  bool closeEnabled = true;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (!closeEnabled || state_.test.testState >= 2)
      event->ignore();
    else
      event->accept();
  }

 private:
  TesterState& state_;
};

MainWindow::MainWindow(TesterState& state)
    : state_(state), window_(std::make_unique<Window>(state)) {
  window_->setWindowTitle("Cartridge Tester");
  window_->resize(467, 337);
  status_ = new QLabel(window_.get());
  status_->setAlignment(Qt::AlignCenter);
  status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  button_ = new QPushButton(window_.get());
  button_->setObjectName("0xFE02");
  progress_ = new QLabel(window_.get());
  sound_ = new QCheckBox("Sound", window_.get());
  results_ = new QLabel(window_.get());
  results_->setWordWrap(true);
  auto* layout = new QVBoxLayout(window_.get());
  layout->addWidget(status_);
  layout->addWidget(button_);
  layout->addWidget(progress_);
  layout->addWidget(sound_);
  layout->addWidget(results_);
  layout->addStretch();
  QObject::connect(button_, &QPushButton::clicked, [this] {
    if (action_) action_();
  });
  SetButtonCaption(ButtonCaption::Idle);
  EnableButton(false);
  ShowResults(state_.resultsSection);
  RepaintPanel(true);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::Widget() const {
  return window_.get();
}

void MainWindow::SetStartStopAction(std::function<void()> action) {
  action_ = std::move(action);
}

void MainWindow::Show() {
  window_->show();
}

void MainWindow::Tick() {
  if (state_.blinkCount <= 0) return;
  --state_.blinkCount;
  // Odd counts light grey, even ones black, as the button frame blinks.
  button_->setStyleSheet(state_.blinkCount == 0    ? QString()
                         : (state_.blinkCount & 1) ? "QPushButton { border: 2px solid #c0c0c0; }"
                                                   : "QPushButton { border: 2px solid black; }");
}

void MainWindow::SetButtonCaption(ButtonCaption caption) {
  button_->setText(QString::fromLatin1(ButtonCaptionText(caption)));
}

void MainWindow::EnableButton(bool enabled) {
  button_->setEnabled(enabled);
}

bool MainWindow::ButtonEnabled() const {
  return button_->isEnabled();
}

void MainWindow::FocusButton() {
  button_->setFocus();
}

void MainWindow::ShowResults(const char* section) {
  results_->setText(QString("Results: [%1]").arg(QString::fromLatin1(section)));
}

void MainWindow::SetCovered(bool covered) {
  status_->setVisible(!covered);
}

void MainWindow::RepaintPanel(bool) {
  const bool drives = state_.driveTable.count > 0;
  QString caption = QString::fromLatin1(DriveStateName(state_.driveState, drives));
  if (state_.testedVolume[0]) caption += QString(" (%1)").arg(state_.testedVolume.data());
  status_->setText(caption);
}

void MainWindow::PumpMessages() {
  QCoreApplication::processEvents();
}

void MainWindow::RefreshPanel() {
  const TestRecord& t = state_.test;
  static const char* const kPhases[] = {
      "", "", "starting", "reading", "writing the pattern", "verifying", "writing the data back"};
  const int phase = t.testState >= 0 && t.testState <= 6 ? t.testState : 0;
  progress_->setText(QString("%1  %2%  sector %3  soft %4  firm %5  hard %6")
                         .arg(kPhases[phase])
                         .arg(static_cast<int>((static_cast<uint64_t>(t.progress) * 100) >> 32))
                         .arg(t.retrySector ? t.retrySector : t.position)
                         .arg(t.softErrors)
                         .arg(t.firmErrors)
                         .arg(t.hardErrors));
  PumpMessages();
}

void MainWindow::EnableClose(bool enabled) {
  window_->closeEnabled = enabled;
}

bool MainWindow::SoundEnabled() const {
  return sound_->isChecked();
}

void MainWindow::Beep() {
  QApplication::beep();
}

bool MainWindow::ShiftHeld() const {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void InstallInteractivePrompt(QWidget* parent) {
  SetTesterPromptHandler([parent](PromptKind kind, const std::string& text, std::string& input) {
    if (kind == PromptKind::Password) {
      PasswordDialog dialog(parent);
      return dialog.Run(input);
    }
    const QString message = QString::fromStdString(text);
    if (kind == PromptKind::WriteProtected)
      QMessageBox::information(parent, "Write-Protected Cartridge", message);
    else
      QMessageBox::warning(parent,
                           kind == PromptKind::VolumeInUse
                               ? QString::fromStdString(input + " in use")
                               : QString("Cartridge Tester"),
                           message);
    return 1;
  });
}

}  // namespace krt
