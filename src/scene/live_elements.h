#pragma once
// Scene elements that script instances name. An instance may outlive its
// element (a tag killed through another instance, undo, a closed document), so
// the wrappers enter the element here and every method asks again before it
// touches the pointer; a node leaves the table when it is destroyed. The stamp
// tells a new element at a reused address from the one that was entered.
#include <cstdint>

namespace vorlan {

class NodeHeader;

// 0 only when memory runs out.
int32_t EnterLiveElement(NodeHeader* node);
// The node at the address while it is entered and alive, else null; the
// address is not dereferenced. Callers compare the node's stamp with the one
// they saw, since a new node may take a freed node's address.
NodeHeader* FindLiveElement(const void* address);
// Called by the node's destructor.
void LeaveLiveElement(NodeHeader* node);

}  // namespace vorlan
