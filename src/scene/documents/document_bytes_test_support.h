#pragma once
// For tests that compare whole states of a document: its object tree and
// materials as the document file holds them.
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/text.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "temp_folder.h"

namespace vorlan::testing {

// The bytes of the document's file without its render and editor settings;
// "(not saved)" when the writer fails.
inline std::string SavedDocumentBytes(Document* document) {
  static const test::TempFolder folder("document-bytes");
  const std::string path = folder.Path("document.vlx");
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  if (DocumentWriter(&context) != FILE_RESULT_OK) return "(not saved)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vorlan::testing
