#pragma once
// Base of the material classes (standard 5703, shader 5705), created by type id;
// their registry entry's pointer is a MaterialAllocator. A material has a name, a
// stamp and the used mark (node flag 0x200) through which copies find the
// materials an object tree needs. The materials of a document, and of the
// clipboard, hang in a MaterialListHead.
#include <cstdint>

#include "scene/list_node.h"

namespace vorlan {

class ChannelRecord;
class DataStream;
class Document;
class Material;
class RemapTable;
class Time;

using MaterialAllocator = Material* (*)();

enum : int32_t {
  MATERIAL_STANDARD = 5703,
  MATERIAL_SHADER = 5705,
};

inline constexpr int32_t kMaterialNameLength = 32;

class Material : public ListNode {
 public:
  Material() = default;
  ~Material() override = default;

  // Prepares a newly allocated material for use (the name "New"); 0 when it cannot
  // be (the caller then deletes it).
  virtual int32_t InitNew();
  virtual int32_t GetType();
  // The document of the list the material hangs in, or null.
  virtual Document* GetDocument();
  // Copies the name and the class's own data; only between materials of one type.
  virtual void CopyData(Material* destination, RemapTable* table);
  // 1 when the other material is of the same type with equal content; the base
  // knows no content and answers 0.
  virtual int32_t IsEqual(Material* other);
  // The latest end of the material's animated textures; 0 for the base.
  virtual void GetTextureAnimationEnd(Time* out);
  // The material's own record in the stored form; the level goes into the chunk head.
  virtual void Write(DataStream* stream, RemapTable* table);
  virtual int32_t Read(DataStream* stream, int32_t level, RemapTable* table);
  virtual int32_t GetLevel();
  // The channels stored as chunks of their own after the record, by index; the
  // base has none.
  virtual int32_t GetChannelCount();
  virtual ChannelRecord* GetChannel(int32_t index);

  // A new material of the same type with all data copied; with keepStamp it takes
  // this material's stamp. Null when it cannot be made.
  Material* Clone(RemapTable* table, int32_t keepStamp);
  // Takes the material out of its document's list; that document's links to it
  // are dropped. The material stays alive for reinsertion.
  static void Remove(Material* material);

  const char* GetName() const { return name_; }
  // Cut to 31 characters.
  void SetName(const char* name);
  void SetUsedMark() { SetFlags(GetFlags() | NODE_MATERIAL_USED); }
  void ClearUsedMark() { SetFlags(GetFlags() & ~NODE_MATERIAL_USED); }
  int32_t IsUsed() const { return (GetFlags() & NODE_MATERIAL_USED) ? 1 : 0; }

  Material* GetNext() const { return static_cast<Material*>(ListNode::GetNext()); }

 private:
  char name_[kMaterialNameLength] = {};
};

class MaterialListHead : public Material {
 public:
  MaterialListHead() = default;
  // Deletes every material, then unlinks the head.
  ~MaterialListHead() override;

  int32_t IsHead() override;
  Document* GetDocument() override;

  void SetDocument(Document* document) { document_ = document; }
  // Deletes every material.
  void FreeAll();
  // Behind 'after' when given, else first. Nothing for null.
  void InsertMaterial(Material* material, Material* after);
  Material* GetFirst() const { return GetNext(); }

 private:
  Document* document_ = nullptr;
};

}  // namespace vorlan
