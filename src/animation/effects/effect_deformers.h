#pragma once
// The effects that the effect tracks run on their objects. None changes an
// object's own data: each object it changes gets CloneCurrentState as its new
// cache, and the copy is changed. An object whose copy cannot be made is left
// alone with its subtree. Explosion, shatter and melt draw from a generator of
// their own, seeded from the key's values, so every frame and every thread sees
// the same fragments; vibration draws from one program-wide generator.
#include <cstdint>

#include "animation/effect_key_records.h"

namespace vorlan {

class Document;
class SceneObject;
class Time;

// Fragment effects over the owner and its subtree; t is the sequence fraction.
int32_t ApplyExplosion(Document* document, SceneObject* owner, float t, const ExplosionInfo* info);
int32_t ApplyShatter(Document* document, SceneObject* owner, float t, const ShatterInfo* info);

// Transform effects on the cache copy the track made.
int32_t ApplyPulsate(Document* document, SceneObject* copy, Time elapsed, const PulsateInfo* info);
int32_t ApplyVibrate(Document* document, SceneObject* copy, float t, const VibrateInfo* info);

// Point effects over the owner and its subtree.
int32_t ApplyWind(Document* document, SceneObject* owner, Time elapsed, const WindInfo* info);
int32_t ApplyMelt(Document* document, SceneObject* owner, float t, const MeltInfo* info);
// 0 when the owner's subtree has no points.
int32_t ApplyTaper(Document* document, SceneObject* owner, float strength, float curvature);
int32_t ApplyTwist(Document* document, SceneObject* owner, float twist);
// 0 when the owner itself has no points.
int32_t ApplyBend(Document* document, SceneObject* owner, float bend);
// Blends the owner's subtree from the shapes of the objects the names give (the
// previous and next fall back to the current); 0 when no object bears the
// current name.
int32_t ApplyMorph(Document* document, SceneObject* owner, float f, const char* previousName,
                   const char* currentName, const char* nextName);

}  // namespace vorlan
