#pragma once
// The built-in track, sequence and key types of the animation (all but the camera
// and light tracks, which the objects library binds), for the built-in type table.

namespace vorlan {

// Registers them alone (tests, tools); 1, or 0 when an id is held by another kind.
int RegisterAnimationTypes();
// Hands the same allocators to the built-in type table.
int BindAnimationTypes();

}  // namespace vorlan
