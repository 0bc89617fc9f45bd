#pragma once
// Shared by the time windows' tests: the application with one active document,
// and objects, tracks, sequences and keys added at whole frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
#include "scene/undo/undo_buffer.h"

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

// An undo history of renames of one object (each a step), to show that an
// operation left both lists alone: Make gives the same history again, Trace
// walks it (every name redo and then undo passes through) and spends it.
class RenameHistory {
 public:
  RenameHistory(Document* document, SceneObject* object) : document_(document), object_(object) {}

  // steps renames, the newest undone ones undone; more steps than the depth
  // fill the list.
  void Make(int32_t steps, int32_t undone) {
    UndoBuffer* undo = document_->GetUndoBuffer();
    undo->SetDepth(UndoBuffer::kDefaultDepth);  // empties both lists
    object_->SetName("start");
    for (int32_t i = 0; i < steps; ++i) {
      undo->AddUndo(UNDO_OBJECT_DATA, object_);
      object_->SetName(("step " + std::to_string(i)).c_str());
    }
    for (int32_t i = 0; i < undone; ++i) undo->Undo();
  }

  std::vector<std::string> Trace() {
    UndoBuffer* undo = document_->GetUndoBuffer();
    std::vector<std::string> names;
    while (undo->CanRedo()) {
      undo->Redo();
      names.push_back(object_->GetName());
    }
    names.push_back("|");
    while (undo->CanUndo()) {
      undo->Undo();
      names.push_back(object_->GetName());
    }
    return names;
  }

  // Runs the cancelled operation on a made history (once a full list, once
  // with steps to redo): it must answer 0 and leave the change serial and the
  // history as they were. same tells whether the scene is unchanged too.
  template <class Cancelled, class Same>
  void ExpectUntouched(Cancelled cancelled, Same same) {
    for (int32_t undone : {2, 0}) {
      SCOPED_TRACE("undone " + std::to_string(undone));
      Make(12, undone);
      const uint64_t serial = document_->GetChangeSerial();
      EXPECT_EQ(cancelled(), 0);
      EXPECT_EQ(document_->GetChangeSerial(), serial);
      EXPECT_TRUE(same());
      const std::vector<std::string> after = Trace();
      Make(12, undone);
      EXPECT_EQ(after, Trace());
    }
  }

 private:
  Document* document_;
  SceneObject* object_;
};

}  // namespace vorlan::testing
