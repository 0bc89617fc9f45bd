#pragma once
// What the main-loop step needs of an open window. Every kind-1 entry of the
// TypeRegistry points at one of these; the dialog window class derives from it
// and registers static_cast<WindowEventTarget*>(this).
#include <cstdint>

namespace vorlan {

class WindowEventTarget {
 public:
  // The window's message translation: 1 when it handled the message. A busy
  // window puts the message aside with QueueMessage instead.
  virtual int32_t Translate(int32_t message, int32_t first, int32_t second) = 0;
  // Broadcast application events (levels 601-605 and private negative notices).
  virtual int32_t EventHook(int32_t level, int32_t p1, int32_t p2) = 0;

 protected:
  ~WindowEventTarget() = default;
};

// The window behind a registry entry, or null when the entry is not an open window.
struct TypeEntry;
WindowEventTarget* WindowOfEntry(const TypeEntry* entry);

}  // namespace vorlan
