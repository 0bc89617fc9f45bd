#pragma once
// Binds the track, sequence and key types built so far to their ids in the type
// registry, so that the element factories can create them. Called once at start-up.

namespace vorlan {

// 1 when every type was registered (0 when an id was already taken).
int RegisterAnimationTypes();
// Hands the same allocators to the built-in type table.
int BindAnimationTypes();

}  // namespace vorlan
