#pragma once
// Finding a document's elements again by their stamps: objects depth first through
// the tree, tags, tracks, sequences and keys through every object, materials in the
// material list. A zero stamp finds nothing.
#include <cstdint>
#include <unordered_map>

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

// The document's materials by stamp, learnt at the first lookup: finds what
// FindMaterialByStamp finds while the material list stays as it was.
class MaterialsByStamp {
 public:
  explicit MaterialsByStamp(Document* document) : document_(document) {}
  Material* Find(const Stamp& stamp);

 private:
  Document* document_;
  bool learnt_ = false;
  std::unordered_map<uint64_t, Material*> materials_;
};

// Objects are found through what earlier lookups learnt of the document; an
// object leaves that as it is destroyed, and a document's count of misses goes
// with the document.
void ForgetObjectStamp(const SceneObject* object);
void ForgetDocumentStamps(const Document* document);
// Objects and materials visited and looked up by stamp in this process, for
// the tests.
int64_t GetStampLookupWork();

}  // namespace vorlan
