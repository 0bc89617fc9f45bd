#pragma once
// Getting a frame's document copy ready for the conversion: every object learns
// its visibility at the frame time, and every particle emitter's particles
// become real objects under it for this frame.
#include <cstdint>

namespace vorlan {

class Document;
class SceneObject;
class Time;

// The seed of the particle draws, per emitter, so a frame always gives the same particles.
inline constexpr int32_t kParticleSeed = 465346;

// Walks the sibling list from object and the subtrees. 1 ok, 0 when an emitter
// lacks its particles or record, or a particle object cannot be made.
int32_t PrepareSceneForFrame(Document* document, SceneObject* object, float inherited);
// A visibility track's value at the time replaces *visibility; then it is
// rounded to thousandths.
void EvaluateVisibility(SceneObject* object, const Time& time, float* visibility);
// The previous-frame matrix of the object and its subtree becomes all zero.
void ClearPreviousMatrices(SceneObject* object);

}  // namespace vorlan
