/*
 * Finds a message by binary search in the generated table and copies it into a buffer, where the
 * bars are turned into carriage returns; the table itself is never changed.
 */
#include "platform/os/res_string.h"

#include <algorithm>

#include "platform/os/resource_data.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
const char kNotFound[] = "String not found";

void BreakLines(char* text) {
  for (; *text; ++text)
    if (*text == '|') *text = '\r';
}
}  // namespace

const char* FindResString(int32_t id) {
  const StringTableEntry* end = kStringTable + kStringTableCount;
  // Needs the table sorted by id; the result is the first entry not below id, so equality must
  // still be tested.
  const StringTableEntry* it = std::lower_bound(
      kStringTable, end, id, [](const StringTableEntry& e, int32_t key) { return e.id < key; });
  return it != end && it->id == id ? it->text : nullptr;
}

int32_t LoadResString(int32_t id, char* buffer) {
  const char* text = FindResString(id);
  if (!text) {
    StrCopy(buffer, kNotFound);
    return 0;
  }
  StrCopyBounded(buffer, text, kResStringSize);
  BreakLines(buffer);
  return 1;
}

const char* GetResString(int32_t id) {
  static char buffer[kResStringSize];
  LoadResString(id, buffer);
  return buffer;
}

const char* GetDegreeSign() { return "\xB0"; }
const char* GetPercentSign() { return "%"; }

}  // namespace vorlan
