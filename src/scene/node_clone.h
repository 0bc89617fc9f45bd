#pragma once
// How keys, sequences and tracks clone themselves: a new element through the
// allocator of the source's registry entry (the clone keeps the entry), else
// through the factory fallback; with keepStamp the clone takes the source's
// stamp; a failed copy discards the clone.
#include <cstdint>

#include "platform/os/type_registry.h"

namespace vorlan {

template <class Element, class Allocate, class Copy>
Element* CloneNode(Element* source, int32_t keepStamp, Allocate fallback, Copy copyTo) {
  Element* clone = nullptr;
  const TypeEntry* entry = source->GetTypeEntry();
  if (entry && entry->pointer) {
    clone = reinterpret_cast<Element* (*)()>(entry->pointer)();
    if (clone) clone->SetTypeEntry(entry);
  } else {
    clone = fallback();
  }
  if (!clone) return nullptr;
  if (keepStamp) clone->SetStamp(source->GetStamp());
  if (!copyTo(clone)) {
    clone->Delete(1);
    return nullptr;
  }
  return clone;
}

}  // namespace vorlan
