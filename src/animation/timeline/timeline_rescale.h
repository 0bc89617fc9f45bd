#pragma once
// Rescaling the time of animation: every key time t becomes (t - o) x f + o,
// rounded down to a frame, and a sequence's start and end follow. The factor is
// taken at millisecond resolution, so the arithmetic stays exact in Time.
// Tracks, objects and whole trees scale about time 0.
#include <cstdint>

namespace vorlan {

class SceneObject;
class Sequence;
class Time;
class Track;

// Keys that land on the time of their predecessor are freed (the earlier stays).
void RescaleSequence(Sequence* sequence, float factor, const Time& origin);
void RescaleTrack(Track* track, float factor);
void RescaleObject(SceneObject* object, float factor);
// Every object of the tree from first on, its siblings and all descendants.
void RescaleObjectTree(SceneObject* first, float factor);

// 1 when rescaling would put two neighbouring keys on one frame at fps.
int32_t RescaleMergesKeys(Sequence* sequence, float factor, const Time& origin, int32_t fps);
int32_t RescaleMergesKeysInTrack(Track* track, float factor, int32_t fps);
int32_t RescaleMergesKeysInObject(SceneObject* object, float factor, int32_t fps);
int32_t RescaleMergesKeysInTree(SceneObject* first, float factor, int32_t fps);

}  // namespace vorlan
