#include "scene/material.h"

namespace vorlan {

int32_t Material::InitNew() {
  return 1;
}

}  // namespace vorlan
