#pragma once
// Finding a document's elements again by their stamps: objects depth first through
// the tree, tags, tracks, sequences and keys through every object, materials in the
// material list. A zero stamp finds nothing.
#include "platform/os/type_registry.h"

namespace vorlan {

class Document;
class Key;
class Material;
class SceneObject;
class Sequence;
class Tag;
class Track;

SceneObject* FindObjectByStamp(Document* document, const Stamp& stamp);
Tag* FindTagByStamp(Document* document, const Stamp& stamp);
Track* FindTrackByStamp(Document* document, const Stamp& stamp);
Sequence* FindSequenceByStamp(Document* document, const Stamp& stamp);
Key* FindKeyByStamp(Document* document, const Stamp& stamp);
Material* FindMaterialByStamp(Document* document, const Stamp& stamp);

}  // namespace vorlan
