/*
 * Holds the single TextToolState behind a file-local pointer; creating twice keeps the first one,
 * and destroying allows a new creation.
 */
#include "geometry/fonts/text_tool_state.h"

#include <new>

namespace vorlan {
namespace {

TextToolState* state = nullptr;

}  // namespace

TextToolState* GetTextToolState() {
  return state;
}

int32_t CreateTextToolState() {
  if (!state) state = new (std::nothrow) TextToolState;
  return state ? 1 : 0;
}

void DestroyTextToolState() {
  delete state;
  state = nullptr;
}

}  // namespace vorlan
