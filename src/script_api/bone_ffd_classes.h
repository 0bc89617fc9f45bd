#pragma once
// The script classes of bones and FFD lattices: the value classes BoneInfo and
// FFDInfo, BoneObject, and FFDObject with its lattice points and their selection.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterBoneClasses(ScriptEngine* engine);
int32_t RegisterFfdClasses(ScriptEngine* engine);

}  // namespace vorlan
