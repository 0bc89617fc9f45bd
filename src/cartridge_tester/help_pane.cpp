/*
 * Fills a help pane with one section composed from the marked text.
 */
#include "cartridge_tester/help_pane.h"

#include <QTextBrowser>
#include <string>

#include "cartridge_tester/help_text.h"
#include "cartridge_tester/password_dialog.h"

namespace krt {

void ShowHelpPage(HelpPane& pane, const char* name, const HelpText& text) {
  // Compares addresses, not characters, so equal text in another buffer composes the page again.
  if (pane.name == name) return;
  pane.name = name;
  if (!name || !*name) {
    pane.window->setHtml(QString());
    return;
  }
  std::string page;
  if (!ComposeHelpPage(text, name, page)) return;
  pane.window->setHtml(FromWindows1252(page.data(), page.size()));
  pane.window->viewport()->update();
}

}  // namespace krt
