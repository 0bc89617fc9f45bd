/*
 * Empties the chain by deleting whatever document follows the head until none is left, which
 * relies on each deletion taking that document out of the chain.
 */
#include "scene/documents/document_list.h"

namespace vorlan {

DocumentList::~DocumentList() {
  FreeAll();
}

int32_t DocumentList::IsHead() {
  return 1;
}

void DocumentList::FreeAll() {
  while (Document* document = GetFirst()) document->Delete(1);
}

void DocumentList::InsertFirst(Document* document) {
  if (document) document->InsertAfter(this);
}

void DocumentList::Append(Document* document) {
  if (document) document->InsertAfter(LastOfChain<ListNode>(this));
}

}  // namespace vorlan
