#pragma once
// The material class and the channel value classes: Material with its list
// walk, name, preview and channel settings; ChannelInfo and one class per
// channel of a standard material.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Material, ChannelInfo and the twelve channel classes, in that order.
int32_t RegisterMaterialClasses(ScriptEngine* engine);

}  // namespace vorlan
