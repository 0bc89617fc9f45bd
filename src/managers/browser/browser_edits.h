#pragma once
// The Browser's one edit of the document, apart from the window: the window
// finds the entry under the pointer and its file type, and shows the busy
// cursor.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
struct FileTypeHook;

// The first material of the scene file at path (read through its scene hook
// into a temporary document; window is the reader's parent) goes first into the
// document's list, with event 604 (p1 = 2). 1 when a material was inserted.
int32_t InsertFirstMaterialOfFile(Document* document, const char* path, FileTypeHook* hook, DialogWindow* window);

}  // namespace vorlan
