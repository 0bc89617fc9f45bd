#pragma once
// For tests that compare whole states of a document: its object tree and
// materials as the document file holds them.
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/text.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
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

// The bytes read into another document, as a file of them would be.
inline FileResult ReadDocumentBytes(const std::string& bytes, Document* into) {
  static const test::TempFolder folder("document-bytes-read");
  const std::string path = folder.Path("document.vlx");
  std::ofstream(path, std::ios::binary) << bytes;
  FileContext context;
  context.loadObjects = context.loadMaterials = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = into;
  return DocumentReader(&context);
}

// Open rows, active marks and the element selections (which come and go with
// the activity) cleared from the tree.
inline void ClearSelectionState(SceneObject* object) {
  for (; object; object = object->GetNext()) {
    object->ClearFlag(NODE_EXPANDED_MANAGER | NODE_EXPANDED_TIMELINE | NODE_ACTIVE_OBJECT);
    for (Tag* tag = object->GetFirstTag(); tag;) {
      Tag* next = tag->GetNext();
      const int32_t type = tag->GetType();
      if (type == TAG_POINT_SELECTION || type == TAG_SPLINE_ACTIVE_ELEMENT || type == TAG_ACTIVE_ELEMENT) {
        tag->Delete(1);
      } else {
        tag->SetFlags(tag->GetFlags() & ~NODE_ACTIVE_TAG);
      }
      tag = next;
    }
    ClearSelectionState(object->GetDown());
  }
}

// The document's bytes with the selection state left out.
inline std::string SavedSceneBytes(Document* document) {
  Document copy;
  if (ReadDocumentBytes(SavedDocumentBytes(document), &copy) != FILE_RESULT_OK) return "(not read)";
  ClearSelectionState(copy.GetFirstObject());
  for (Material* m = copy.GetFirstMaterial(); m; m = m->GetNext()) m->SetFlags(m->GetFlags() & ~NODE_ACTIVE_MATERIAL);
  return SavedDocumentBytes(&copy);
}

}  // namespace vorlan::testing
