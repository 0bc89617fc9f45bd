#pragma once
// Binds the built-in track, sequence and key types of the animation (all but the
// camera and light tracks, which the objects library binds) to their ids in the
// type registry, so that the element factories can create them. Called once at
// start-up until the built-in type table takes the allocators over.

namespace vorlan {

// 1 when every type was registered (0 when an id was already taken).
int RegisterAnimationTypes();

}  // namespace vorlan
