#pragma once
// The script classes of particles: EmitterInfo and EmitterObject,
// DeflectorInfo and DeflectorObject, ModifyInfo, ModifyObject and the seven
// box modifiers' classes below it.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterParticleClasses(ScriptEngine* engine);

}  // namespace vorlan
