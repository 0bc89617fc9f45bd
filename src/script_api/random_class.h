#pragma once
// The script class Random: a seeded generator of its own (member ran) with
// uniform and gaussian values, so a script's sequence repeats run after run.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

inline constexpr int32_t kRandomMemoryTag = 1124;

int32_t RegisterRandomClass(ScriptEngine* engine);

}  // namespace vorlan
