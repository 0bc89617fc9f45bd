/*
 * Starts programs detached and opens documents through the desktop, unless an installed opener
 * takes the desktop's place. Empty and null names are turned away before anything is started.
 */
#include "platform/os/programs.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "platform/os/hook.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/qt_text.h"

namespace vorlan {
namespace {

Hook<ShellOpener> shellOpener;

}  // namespace

int32_t RunProgram(const char* program, const char* argument) {
  if (!program || !program[0]) return 0;
  // The argument goes to the program as one list element: no shell sees it.
  QStringList arguments;
  if (argument && argument[0]) arguments << QStringFromText(argument);
  // Detached, so 1 reports that the program started and says nothing about how it ends.
  return QProcess::startDetached(QStringFromText(program), arguments) ? 1 : 0;
}

ShellOpener SetShellOpener(ShellOpener opener) { return shellOpener.Set(opener); }

void OpenWithShell(const char* file) {
  if (!file || !file[0]) return;
  if (const ShellOpener standIn = shellOpener.Get()) {
    standIn(file);
    return;
  }
  SetMouseCursor(MOUSE_BUSY);
  QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromText(file)));
  SetMouseCursor(MOUSE_ARROW);
}

}  // namespace vorlan
