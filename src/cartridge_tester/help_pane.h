#pragma once

class QTextBrowser;

namespace krt {

struct HelpText;

// A help page's pane and the name of the section it shows.
struct HelpPane {
  QTextBrowser* window = nullptr;
  const char* name = nullptr;
};

// Streams a section into the pane. The same name object again does nothing;
// an empty name empties the pane; a name the text does not hold leaves it.
void ShowHelpPage(HelpPane& pane, const char* name, const HelpText& text);

}  // namespace krt
