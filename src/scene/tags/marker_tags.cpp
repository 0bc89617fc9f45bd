/*
 * Implements tags that say all they have to say by being there. The base class gives them one info
 * and an empty stored form, and each derived class adds its type, name and icon.
 */
#include "scene/tags/marker_tags.h"

#include "scene/documents/application.h"
#include "platform/os/res_string.h"

namespace vorlan {

namespace {
constexpr int32_t kAnchorName = 6343;
constexpr int32_t kProtectionName = 6365;
constexpr int32_t kActivationName = 6473;
}  // namespace

// The third value, multipleAllowed, is 0, so an object holds at most one of each type.
TagInfo* MarkerTag::GetInfo(TagInfo* info) {
  *info = TagInfo{1, 1, 0, 0};
  return info;
}

void MarkerTag::Write(DataStream*, RemapTable*) {}

// Write stores no bytes, so the stream must stay where it is; 1 still reports success.
int32_t MarkerTag::Read(DataStream*, int32_t, RemapTable*) {
  return 1;
}

int32_t AnchorTag::GetType() {
  return TAG_ANCHOR;
}

void AnchorTag::GetIconName(char* buffer) {
  LoadResString(kAnchorName, buffer);
}

void AnchorTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 23, 0); }

int32_t ProtectionTag::GetType() {
  return TAG_PROTECTION;
}

void ProtectionTag::GetIconName(char* buffer) {
  LoadResString(kProtectionName, buffer);
}

void ProtectionTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 644, 0); }

int32_t ActivationTag::GetType() {
  return TAG_ACTIVATION;
}

void ActivationTag::GetIconName(char* buffer) {
  LoadResString(kActivationName, buffer);
}

void ActivationTag::DrawIcon(DialogWindow* window, int32_t x, int32_t y) { DrawIconCell(window, x, y, 299, 23); }

}  // namespace vorlan
