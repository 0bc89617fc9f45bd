#pragma once
// The circular primitives: discs, cylinder mantles and cone mantles, and the
// cylinder and cone made of a mantle with caps below it.
#include <cstdint>

namespace vorlan {

class Document;
class SceneObject;
struct ConeDefaults;
struct CylinderDefaults;

enum RoundPartKind : int32_t {
  ROUND_DISC,
  ROUND_MANTLE,
  ROUND_CONE,
};

// A part of n segments and radius r. Without a parent it is inserted first in
// the document with a unique name, else as the parent's first child. The
// orientation flag turns the disc's triangles up (+y) instead of down. Null when
// it cannot be made (nothing is left behind).
SceneObject* BuildRoundPart(Document* document, RoundPartKind kind, const char* name, int32_t n, float r,
                            float height, int32_t flag, SceneObject* parent);

// The mantle with "Cap 1" and "Cap 2" under it when the record asks for caps.
// Null when any part cannot be made; the document is then as it was.
SceneObject* BuildCylinder(Document* document, const CylinderDefaults& record);
// The cone mantle with its "Base" under it when asked; null as above.
SceneObject* BuildCone(Document* document, const ConeDefaults& record);

}  // namespace vorlan
