#pragma once
// A VRML DirectionalLight lights every object of its group from its direction,
// wherever the object lies, and does not fade. Our parallel light lights only
// what lies in front of the plane through its position, and fades with the
// distance from that plane while its falloff is on. So the parallel lights a
// VRML file makes stand behind everything in the scene, without falloff. Our
// own files keep their lights where they were written: there the light lights
// what it lit before the save.
#include <unordered_set>

namespace vorlan {

class Document;
class SceneObject;

class VrmlDirectionalLights {
 public:
  // Notes the lights the document holds before the load (a merge keeps them as
  // they are).
  explicit VrmlDirectionalLights(Document* document);

  // Every parallel light made since: falloff off, moved along its own direction
  // until the plane through it lies behind the box of every object of the
  // document other than lights and cameras.
  void Place();

 private:
  Document* document_;
  std::unordered_set<const SceneObject*> before_;
};

}  // namespace vorlan
