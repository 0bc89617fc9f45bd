#pragma once
// Save Project: the document and copies of the textures its materials name,
// together in one folder, so that the folder can move to another machine and
// still render (textures are looked for in the document's "tex" folder).
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

struct ProjectResult {
  int32_t copied = 0;   // textures copied into the folder's "tex"
  int32_t missing = 0;  // named but not found, or not copied
};

// Saves the document into folder under its own name and copies every texture
// it names, found from where the document was, into folder/tex. 1 when the
// document was written (the document lives in the folder from then on).
int32_t SaveProject(Document* document, DialogWindow* window, const char* folder, ProjectResult* result);
// The menu command: asks for the folder, saves, and says when textures are missing.
int32_t CmdSaveProject(Document* document, DialogWindow* window);

}  // namespace vorlan
