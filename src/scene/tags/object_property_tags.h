/*
 * Declares three tags that each own a plain record as a public member, so callers reach it
 * directly or through GetData. The records start with usable defaults and keep everything inline,
 * which lets a tag be copied by assigning its record.
 */
#pragma once
// Tags that hold one small render property record of their object: motion blur
// strength, shadow casting and receiving, and a web address. At most one of each
// per object.
#include <cstdint>

#include "scene/tags/tag.h"

namespace vorlan {

// Size of each text array with its terminator, so 255 characters are the longest text.
inline constexpr int32_t kURLTextBytes = 256;

struct MotionblurTagData {
  float strength = 1.0f;  // 1.0 = 100 %
};
// The size checks stop the build when a record's layout changes; GetData hands these records out
// as untyped memory, so code that uses them relies on the layout.
static_assert(sizeof(MotionblurTagData) == 4);

// Both flags start at 1: a new tag changes nothing until one of them is cleared.
struct ShadowTagData {
  int32_t cast = 1;
  int32_t receive = 1;
};
static_assert(sizeof(ShadowTagData) == 8);

// Two arrays of 256 bytes make the 512 checked below. Set is the way to change them, as it cuts a
// long text to fit and accepts null.
struct URLTagData {
  URLTagData();
  // Each text keeps at most 255 characters.
  void Set(const char* newUrl, const char* newInfo);
  char url[kURLTextBytes];
  char info[kURLTextBytes];
};
static_assert(sizeof(URLTagData) == 512);

class MotionblurTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t GetType() override;
  int32_t Edit(DialogWindow* window) override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  MotionblurTagData data;
};

class ShadowTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t GetType() override;
  int32_t Edit(DialogWindow* window) override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  ShadowTagData data;
};

class URLTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override;
  void GetIconName(char* buffer) override;
  void DrawIcon(DialogWindow* window, int32_t x, int32_t y) override;
  int32_t GetType() override;
  int32_t Edit(DialogWindow* window) override;
  void* GetData() override;
  void CopyData(Tag* destination, RemapTable* table) override;
  void Write(DataStream* stream, RemapTable* table) override;
  int32_t Read(DataStream* stream, int32_t level, RemapTable* table) override;

  URLTagData data;
};

}  // namespace vorlan
