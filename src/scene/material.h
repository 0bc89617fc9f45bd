#pragma once
// Base of the material classes (standard 5703, shader 5705), created by type id;
// their registry entry's pointer is a MaterialAllocator. So far the base carries
// what creating a material needs; the records come with the materials.
#include <cstdint>

#include "scene/list_node.h"

namespace vorlan {

class Material;

using MaterialAllocator = Material* (*)();

class Material : public ListNode {
 public:
  Material() = default;
  ~Material() override = default;

  // Prepares a newly allocated material for use; 0 when it cannot be (the caller
  // then deletes it).
  virtual int32_t InitNew();
};

}  // namespace vorlan
