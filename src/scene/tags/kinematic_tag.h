#pragma once
// An inverse-kinematics joint's limits and damping (KinematicTagData). At most one
// per object.
#include "scene/tags/kinematic_tag_data.h"
#include "scene/tags/tag.h"

namespace vorlan {

class KinematicTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  // The Inverse Kinematics dialog (tag_dialogs.cpp).
  int32_t Edit(DialogWindow* window) override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  KinematicTagData data;
};

}  // namespace vorlan
