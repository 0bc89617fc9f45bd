// "Text..." from the main window: the dialog, the text object as the new
// active object with its undo step, and the document-changed event.
#include "editor/commands/text_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/main_window_fixture.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace text_commands_test {

class TextCommandRun : public MainWindowRun {};

// The main window stops its drawing first, which lets timers run: each look
// for the dialog that finds none starts the next one.
void AnswerTextDialog(const char* text, int32_t triesLeft) {
  QTimer::singleShot(10, [text, triesLeft] {
    if (ValueDialog* dialog = OpenCommandDialog()) {
      dialog->SetText(dialog_ids::TextCommandDialog::kTextField, text);
      dialog->SendCommand(1);
      return;
    }
    if (triesLeft > 0) AnswerTextDialog(text, triesLeft - 1);
  });
}

TEST_F(TextCommandRun, TheMenuCommandInsertsTheActiveTextObject) {
  std::string name;
  bool active = false, hasLine = false;
  int32_t undoKind = 0;
  std::vector<int32_t> events;
  Run("", [&] {
    Document* document = ActiveDocument();
    AnswerTextDialog("Hi", 200);
    InitEventList();
    MainWindow()->Command(command_ids::kText);
    for (int32_t n = 0; n < GetEventList().Count(); ++n) events.push_back(GetEventList().Pending(n).level);
    InitEventList();
    SceneObject* text = document->GetFirstObject();
    if (!text) return;
    name = text->GetName();
    active = document->GetActiveObject() == text;
    hasLine = text->GetDown() && text->GetDown()->GetDown();
    undoKind = document->GetUndoBuffer()->GetLastEntry()->kind;
  });
  EXPECT_EQ(name, "Text");
  EXPECT_TRUE(active);
  EXPECT_TRUE(hasLine);
  EXPECT_EQ(undoKind, UNDO_OBJECT_NEW);
  EXPECT_EQ(events, std::vector<int32_t>{DOCUMENT_CHANGED});
}

}  // namespace text_commands_test
}  // namespace
}  // namespace vorlan
