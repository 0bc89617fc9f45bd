#pragma once
// A new, independent hierarchy of polygon objects built from an object and
// everything below it, taking what each object shows (its generated or deformed
// geometry) under the bones and deformers that act on it.
#include <cstdint>

namespace vorlan {

class Document;
class SceneObject;

// The converted copy of the object with its converted children, not inserted
// anywhere, or null when any conversion or clone failed (nothing is left over).
// Objects that have no polygon form are cloned as they are; bones and FFD objects
// become empty polygon objects under their own name. With dropTracks no copy keeps
// its tracks.
SceneObject* ConvertObjectTree(Document* document, SceneObject* object, int32_t subdivisions, int32_t dropTracks);

}  // namespace vorlan
