/*
 * Gives each new node a fresh stamp and routes its memory through the tagged allocator.
 */
#include "scene/node_header.h"

#include "platform/os/memory.h"
#include "scene/live_elements.h"

namespace vorlan {

NodeHeader::NodeHeader() : stamp_(NewStamp()) {}

NodeHeader::~NodeHeader() {
  // Otherwise the table would keep a pointer to a destroyed node.
  if (liveEntered_) LeaveLiveElement(this);
}

void* NodeHeader::operator new(size_t size, int32_t tag) noexcept {
  return MemAlloc(int32_t(size), tag);
}

void NodeHeader::operator delete(void* block) noexcept {
  MemFree(block);
}

// Matches new (tag), for a constructor that throws.
void NodeHeader::operator delete(void* block, int32_t) noexcept {
  MemFree(block);
}

void NodeHeader::Delete(int32_t flags) {
  if (flags & 1) {
    delete this;
  } else {
    this->~NodeHeader();
  }
}

int32_t NodeHeader::IsHead() {
  return 0;
}

}  // namespace vorlan
