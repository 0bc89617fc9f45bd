#pragma once
// The head of the open documents: a complete Document itself whose IsHead answers
// 1, without owner. The application keeps it for the whole run.
#include "scene/documents/document.h"

namespace vorlan {

class DocumentList : public Document {
 public:
  DocumentList() = default;
  // FreeAll, then the document part.
  ~DocumentList() override;

  int32_t IsHead() override;
  // Destroys and frees every document behind the head.
  void FreeAll();
  // Directly behind the head / behind the last; null is ignored.
  void InsertFirst(Document* document);
  void Append(Document* document);
  Document* GetFirst() const { return GetNext(); }
};

}  // namespace vorlan
