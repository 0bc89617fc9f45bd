#pragma once
// Tags without data that mark an object: the anchor, the protection that locks
// the object's placement, and the activation tag. Nothing is stored for them.
#include "scene/tags/tag.h"

namespace vorlan {

class MarkerTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;
};

class AnchorTag : public MarkerTag {
 public:
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
};

class ProtectionTag : public MarkerTag {
 public:
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
};

class ActivationTag : public MarkerTag {
 public:
  int32_t GetType() override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
};

}  // namespace vorlan
