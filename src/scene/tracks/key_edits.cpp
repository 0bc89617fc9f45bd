/*
 * A process-wide counter whose relaxed atomic increments are never lost but order no other memory.
 */
#include "scene/tracks/key_edits.h"

#include <atomic>

namespace vorlan {

namespace {

std::atomic<uint64_t> keyEdits{0};

}  // namespace

uint64_t KeyEditCount() {
  return keyEdits.load(std::memory_order_relaxed);
}

void NoteKeyEdit() {
  keyEdits.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vorlan
