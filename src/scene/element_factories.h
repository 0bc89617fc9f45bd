#pragma once
// Every scene element is created by type id: the registry entry of the type holds
// its allocator, and the new element keeps the entry, so that it can clone itself
// through the same allocator and tell which registered type it is. An id that is
// not registered under the element's kind, or a failed allocation, gives null
// (the former with a developer text) and leaves nothing behind.
#include <cstdint>

namespace vorlan {

class Key;
class Material;
class SceneObject;
class Sequence;
class Tag;
class Track;

SceneObject* AllocObject(int32_t type);
// A tag with count zeroed elements (none for a count of 0 or below).
Tag* AllocTag(int32_t type, int32_t count);
Track* AllocTrack(int32_t type);
// A sequence of the track's sequence type; a plug-in track's sequence learns the
// plug-in's id.
Sequence* AllocSequence(Track* track);
// A key of the track's key type; a plug-in track's key learns the plug-in's id.
Key* AllocKey(Track* track);
// A new material, initialised for use.
Material* AllocMaterial(int32_t type);

}  // namespace vorlan
