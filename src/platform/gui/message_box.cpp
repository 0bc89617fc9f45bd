/*
 * Turns a text or a string-table id into a prompt request and, once the interactive answerer is
 * installed, answers such requests with a Qt message box. A call runs from MessageBoxText through
 * Prompt to InteractiveAnswer, which reaches ShowBox directly on the GUI thread or through
 * WaitOnGuiThread from another one. The style carries the button set in its low four bits and the
 * icon in the next four. Paths here that end without a clicked button fall back on CautiousAnswer.
 */
#include "platform/gui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstring>
#include <string>

#include "platform/gui/dialog_window.h"
#include "platform/gui/modal_stack.h"
#include "platform/os/gui_call.h"
#include "platform/os/prompt.h"
#include "platform/os/qt_text.h"
#include "platform/os/res_string.h"

namespace vorlan {
namespace {

constexpr size_t kCaptionMax = 79;

// False while no application object exists, so that MessageBoxText then leaves the modal stack
// alone.
bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QMessageBox::StandardButtons ButtonsOf(int32_t style) {
  switch (style & 0xF) {
    case PROMPT_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case PROMPT_ABORTRETRYIGNORE: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case PROMPT_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PROMPT_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case PROMPT_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    // Sets not listed above get a single OK button.
    default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(int32_t style) {
  switch (style & 0xF0) {
    case PROMPT_ICONSTOP: return QMessageBox::Critical;
    case PROMPT_ICONQUESTION: return QMessageBox::Question;
    case PROMPT_ICONEXCLAMATION: return QMessageBox::Warning;
    case PROMPT_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int32_t AnswerOf(int button, int32_t style) {
  switch (button) {
    case QMessageBox::Ok: return ANSWER_OK;
    case QMessageBox::Cancel: return ANSWER_CANCEL;
    case QMessageBox::Abort: return ANSWER_ABORT;
    case QMessageBox::Retry: return ANSWER_RETRY;
    case QMessageBox::Ignore: return ANSWER_IGNORE;
    case QMessageBox::Yes: return ANSWER_YES;
    case QMessageBox::No: return ANSWER_NO;
    default: return CautiousAnswer(style);  // closed without a button
  }
}

int32_t ShowBox(const PromptRequest& request) {
  // A quit answers as a box closed without a button would: the cautious answer.
  if (Quitting()) return CautiousAnswer(request.style);
  QString text = QStringFromText(request.text);
  // MessageBoxText marks line breaks with '\r', the box wants '\n': "A|B" arrives as "A\rB" and is
  // shown as "A\nB".
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(IconOf(request.style), QStringFromText(request.title), text,
                  ButtonsOf(request.style), GetActiveWindowHandle());
  // On a quit ExecUnlessQuit gives QDialog::Rejected, which is 0 and no button's value, so
  // AnswerOf takes its default branch.
  return AnswerOf(ExecUnlessQuit(&box), request.style);
}

int32_t InteractiveAnswer(const PromptRequest& request, void*) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The cast also gives null for an application without widgets, which cannot show a box.
  if (!app) return CautiousAnswer(request.style);
  if (OnGuiThread()) return ShowBox(request);
  // Windows belong to the GUI thread: it shows the box while this thread waits.
  int32_t answer = CautiousAnswer(request.style);
  // The lambda holds references to this frame and so relies on the wait; should it not run, the
  // answer keeps its cautious value.
  WaitOnGuiThread([&] { answer = ShowBox(request); });
  return answer;
}

}  // namespace

int32_t MessageBoxText(const char* text, int32_t flags, DialogWindow* window) {
  // A copy: the caller's text may be a literal.
  std::string shown = text ? text : "";
  for (char& c : shown) {
    if (c == '|') c = '\r';
  }
  char caption[kResStringSize];
  LoadResString(1, caption);
  // The smaller index keeps the write inside the buffer: a caption of 19 bytes gets its own
  // terminator again, one of 100 is cut to 79.
  caption[std::min(std::strlen(caption), kCaptionMax)] = 0;
  PromptRequest request;
  request.title = caption;
  // The request only borrows shown and caption, so both must outlive the Prompt call.
  request.text = shown.c_str();
  request.style = flags & 0xFF;
  // Modal for the run, on the GUI thread, whose stack it is.
  const bool modal = OnGuiThread() && GetModalStack().Push(window ? window->GetHwnd() : nullptr);
  const int32_t answer = Prompt(request);
  // Only a call that pushed may pop; a worker's call pushed nothing and must not remove an entry
  // of the GUI thread.
  if (modal) GetModalStack().Pop();
  return answer;
}

int32_t MessageBoxId(int32_t stringId, int32_t flags, DialogWindow* window) {
  char text[kResStringSize];
  LoadResString(stringId, text);
  return MessageBoxText(text, flags, window);
}

void InstallInteractivePrompt() { SetPromptAnswerer(InteractiveAnswer, nullptr); }

int32_t DialogWindow::MessageBoxId(int32_t stringId, int32_t flags) {
  // The qualified name reaches the free function; the bare name would find this member.
  return vorlan::MessageBoxId(stringId, flags, this);
}

int32_t DialogWindow::MessageBoxText(const char* text, int32_t flags) {
  return vorlan::MessageBoxText(text, flags, this);
}

}  // namespace vorlan
