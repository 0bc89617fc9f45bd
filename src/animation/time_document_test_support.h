#pragma once
// Shared by the time windows' tests: the application with one active document,
// and objects, tracks, sequences and keys added at whole frames.
#include <gtest/gtest.h>

#include "animation/animation_types.h"
#include "platform/os/event_list.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

// A bare object that carries tracks.
class TimeTestObject : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_POLYGON; }
};

// Registers the animation types once, makes the application and an active
// document at fps frames per second with an empty event list; null when a
// step fails.
inline Document* OpenTimeTestDocument(int32_t fps) {
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(TRACK_POSITION, &entry, TYPE_TRACK) && RegisterAnimationTypes() != 1)
    return nullptr;
  if (!CreateApplication()) return nullptr;
  InstallDocumentOperations();
  auto* document = new (4713) Document();
  document->SetFps(fps);
  AddDocument(document);
  InitEventList();
  return ActiveDocument() == document ? document : nullptr;
}

// Puts the object after the last child of parent, or last at the top level.
template <class ObjectType>
ObjectType* AppendObject(Document* document, ObjectType* object, SceneObject* parent = nullptr) {
  SceneObject* first = parent ? parent->GetDown() : document->GetFirstObject();
  if (first) {
    document->InsertObject(object, nullptr, LastOfChain(first), 0);
  } else {
    document->InsertObject(object, parent, nullptr, 0);
  }
  return object;
}

inline Track* AppendTrack(SceneObject* object, int32_t type = TRACK_POSITION) {
  Track* track = AllocTrack(type);
  object->InsertTrack(track, 0);
  return track;
}

inline Sequence* AppendSequence(Track* track, int32_t from, int32_t to, int32_t fps,
                                int32_t loops = 0) {
  Sequence* sequence = AllocSequence(track);
  Time t;
  sequence->SetStart(t.Set(from, fps));
  sequence->SetEnd(t.Set(to, fps));
  sequence->SetLoops(loops);
  EXPECT_EQ(track->InsertSequence(sequence), 1);
  return sequence;
}

inline Key* AppendKey(Sequence* sequence, int32_t frame, int32_t fps) {
  Key* key = AllocKey(sequence->GetTrack());
  Time t;
  key->SetTime(t.Set(frame, fps));
  EXPECT_EQ(sequence->InsertKey(key), 1);
  return key;
}

}  // namespace vorlan::testing
