#pragma once
// The main window's command table: one entry per menu id. The dispatch of the
// main window looks an id up here; an id without an entry stays greyed.
#include <cstdint>

namespace vorlan {

class Document;
class DialogWindow;

// Runs a command on the active document; 1 when it did something.
using CommandHandler = int32_t (*)(Document* document, DialogWindow* parent);

inline constexpr int32_t kNeedsGroup = 2;

struct CommandEntry {
  int32_t id = 0;
  // The dispatch level the command runs at (the dispatch decides what the
  // levels mean); 0 until it does.
  int32_t level = 0;
  // 1: greyed and refused without an active object; kNeedsGroup: also
  // refused when the active object has no children.
  int32_t needsObject = 0;
  // The undo kind recorded around the command by the dispatch; 0 for none
  // (a command that records its own undo step keeps 0 here).
  int32_t undoKind = 0;
  CommandHandler handler = nullptr;
  // The event posted after a handler answered 1; 0 for none.
  int32_t event = 0;
  // 1: a create command; its new active object is moved into view afterwards.
  int32_t placeNewObject = 0;
};

// Adds or replaces the entry of entry.id.
void AddCommand(const CommandEntry& entry);
// The entry of id, or nullptr.
const CommandEntry* FindCommand(int32_t id);
// The entry of id, made (empty, level 0) when missing; null without memory.
CommandEntry* FindOrAddCommand(int32_t id);
// Removes every entry (tests, and a second start in one process).
void ClearCommands();

}  // namespace vorlan
