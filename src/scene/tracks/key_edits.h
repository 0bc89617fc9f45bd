#pragma once
// Keys are edited in place by tools, dialogs, managers and scripts. Every
// write to a key's time or value record counts here, on any thread, so that
// what is derived from keys can tell it is still true: with this count, the
// document's change serial and the list counts unmoved, no key changed.
#include <cstdint>

namespace vorlan {

uint64_t KeyEditCount();
void NoteKeyEdit();

}  // namespace vorlan
