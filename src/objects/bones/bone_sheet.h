#pragma once
// The Bone Object sheet: two pages over one block of name and record.
#include <cstdint>

#include "objects/bones/bone_info.h"
#include "scene/scene_object.h"

namespace vorlan {

class DialogWindow;
class PropertySheet;
class ValueDialog;

struct BoneSheetBlock {
  char name[kObjectNameLength] = {};
  BoneInfo info;
};

// 1 for OK (the block changed in place), 0 for Cancel (the block as it was).
int32_t RunBoneSheet(DialogWindow* parent, BoneSheetBlock* block);

// Called with the sheet's two pages once the sheet runs; tests drive it so.
using BoneSheetObserver = void (*)(PropertySheet* sheet, ValueDialog* bonePage, ValueDialog* fixingPage, void* user);
void SetBoneSheetObserver(BoneSheetObserver observer, void* user);

}  // namespace vorlan
