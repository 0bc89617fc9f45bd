#pragma once
// Every document's history of changes. Before a tool, command or script changes an
// element it records an entry (AddUndo) holding a copy of the element or only its
// identity; undo applies the newest entry and records the counterpart of the
// current state for redo, and the other way round. Elements are found again by
// their stamps, never by pointer, so entries survive the deletion and re-creation
// of elements; texture tags and keys find their materials by stamp as well.
// Copies are whole: memory grows with the depth times the size of what changed.
#include <cstdint>
#include <vector>

#include "platform/os/type_registry.h"

namespace vorlan {

class Document;
class Material;
class NodeHeader;
class SceneObject;

// The kinds of entries, as scripts know them.
enum : int32_t {
  UNDO_OBJECT_FULL_R = 1,   // object with its children
  UNDO_OBJECT_FULL = 2,     // object without its children
  UNDO_OBJECT_DATA = 3,     // object's base data
  UNDO_OBJECT_DATA_R = 4,   // base data of the object and all descendants
  UNDO_MATERIAL_DATA = 5,
  UNDO_TAG_DATA = 6,
  UNDO_KEY_DATA = 7,
  UNDO_SEQUENCE_DATA = 8,
  UNDO_TRACK_DATA = 9,
  UNDO_OBJECT_NEW = 10,
  UNDO_TAG_NEW = 11,
  UNDO_KEY_NEW = 12,
  UNDO_SEQUENCE_NEW = 13,
  UNDO_TRACK_NEW = 14,
  UNDO_MATERIAL_NEW = 15,
  UNDO_OBJECT_KILL = 17,
  UNDO_TAG_KILL = 18,
  UNDO_KEY_KILL = 19,
  UNDO_SEQUENCE_KILL = 20,
  UNDO_TRACK_KILL = 21,
  UNDO_MATERIAL_KILL = 22,
  UNDO_OBJECT_ACTIVE = 23,
};

// A view step (zoom, pan and camera); scripts have no name for it.
inline constexpr int32_t kUndoView = 16;
// The entries of one command, undone and redone together; its copy holds them
// (UndoStepEntries). Scripts have no name for it.
inline constexpr int32_t kUndoStep = 24;
// The material links of texture tags and keys (UndoMaterialLinks), recorded
// before a command drops or moves them. Scripts have no name for it.
inline constexpr int32_t kUndoMaterialLinks = 25;

struct UndoEntry {
  int32_t kind = 0;  // 0: empty
  // Object tree, tag, key, sequence, track, material or ViewUndoData; owned by the
  // entry until it is put back into the scene.
  void* copy = nullptr;
  Stamp element;
  Stamp previous;  // predecessor in its list; 0 when it was first
  // Tags: how many tags that are no selection tags stand before it. Selection
  // tags are made anew whenever the object becomes active or stops being it,
  // and caches (a spline's coefficients) on every update, so the predecessor
  // may be gone while the place is not.
  int32_t steadyIndex = 0;
  Stamp parent;    // parent object, owner object, sequence of a key, track of a sequence
  Stamp active;    // the active object when recorded (objects)
  // The document's change serials before and after the change.
  uint64_t serialBefore = 0;
  uint64_t serialAfter = 0;
};

class UndoBuffer {
 public:
  static constexpr int32_t kMaxDepth = 100;
  static constexpr int32_t kDefaultDepth = 10;

  UndoBuffer() = default;
  ~UndoBuffer();
  UndoBuffer(const UndoBuffer&) = delete;
  UndoBuffer& operator=(const UndoBuffer&) = delete;

  void SetDocument(Document* document) { document_ = document; }

  // Records the element's state before a change and empties the redo list; 1, or 0
  // for a null element or when the copy cannot be made. For a view step the
  // element may be the document.
  int32_t AddUndo(int32_t kind, NodeHeader* element);
  // AddUndo(UNDO_OBJECT_NEW, object) while the document's active object is known
  // to be the one given (null: none), so that a command putting in many objects
  // does not search the tree for it once per object.
  int32_t AddNewObjectUndo(SceneObject* object, SceneObject* active);
  // Records what every texture tag and texture key linking one of the materials
  // links, before the links are dropped or moved; 1 also when none links them.
  int32_t AddMaterialLinksUndo(const std::vector<Material*>& materials);
  // A given active stamp stands in for the document's active object (new objects).
  int32_t AddEntry(int32_t kind, NodeHeader* element, int32_t toRedo, int32_t emptyRedo,
                   const Stamp* active = nullptr);
  // Apply the newest entry; an element no longer in the document is skipped. 1.
  int32_t Undo();
  int32_t Redo();
  // The newest entry recorded; inside a joined step the newest of its entries.
  UndoEntry* GetLastEntry();
  // Drops the newest entry unapplied (a cancelled operation); the new undo top.
  // Right after AddUndo it takes the whole step back: the entry that made room,
  // the emptied redo list and the document's changed state return.
  int32_t DiscardLast();
  // Empties the redo list for good.
  void EmptyRedo();
  // Animates the document again at its time. What this moves joins the step
  // recorded last when that step asked for it (JoinAnimation) and the time did
  // not change since: the animation a change of keys asks for is part of the
  // change (a new time is not). Otherwise what it moves at that time is a step
  // of its own, so that undo passes a place set by hand before.
  void AnimateAgain();
  // The step recorded last asks that animating again joins it: an edit of
  // keys, sequences or tracks, or one that places animated objects. Nothing
  // when no step was recorded since the last undo, redo, discard or animating
  // again; the next step recorded has not asked.
  void JoinAnimation();
  // The objects AnimateAgain copied so far: the work the tests count.
  int64_t GetAnimateCopies() const { return animateCopies_; }
  int32_t CanUndo() const { return undoTop_ >= 0 ? 1 : 0; }
  int32_t CanRedo() const { return redoTop_ >= 0 ? 1 : 0; }
  int32_t GetDepth() const { return depth_; }
  // 1..100: both lists emptied, 1; otherwise 0 and nothing changes.
  int32_t SetDepth(int32_t depth);

  // While a step is open (steps nest), every entry recorded into a buffer joins
  // the one recorded before it in the same step, so that one undo takes back a
  // whole command however many elements it changed. An undo, a redo or a
  // discard of the whole entry inside the step starts a new entry.
  static void BeginStep();
  static void EndStep();

 private:
  // Stores a captured entry into a list as AddEntry does.
  int32_t Record(UndoEntry& captured, int32_t toRedo, int32_t emptyRedo);
  // Runs one entry of the list through its counterpart and application.
  void Step(UndoEntry* list, int32_t& top, int32_t toRedo);
  void RecordCounterpart(const UndoEntry& entry, int32_t toRedo);
  // The counterpart of one entry, taken from the document as it is now.
  int32_t CaptureCounterpart(const UndoEntry& entry, UndoEntry& counterpart, const Stamp* active = nullptr);
  // A joined step: each entry, newest first, through its counterpart and application.
  void StepJoined(UndoEntry& entry, int32_t toRedo);
  // Puts a captured entry on top of a list; the oldest makes room (held, for a recorded step).
  UndoEntry& Push(const UndoEntry& captured, int32_t toRedo, bool recorded);
  void Join(UndoEntry& captured);
  // Drops the newest entry of the joined step on top.
  void DiscardJoined();
  bool JoinsTop() const;
  void Clear();
  // Frees what the newest AddUndo holds for DiscardLast.
  void ReleaseHeld();

  int32_t depth_ = kDefaultDepth;
  Document* document_ = nullptr;
  UndoEntry undo_[kMaxDepth];
  UndoEntry redo_[kMaxDepth];
  int32_t undoTop_ = -1;
  int32_t redoTop_ = -1;
  // What the newest AddUndo took away, until another step makes it final.
  int32_t held_ = 0;
  UndoEntry heldOldest_;
  UndoEntry heldRedo_[kMaxDepth];
  int32_t heldRedoTop_ = -1;
  uint64_t heldSerial_ = 0;
  // Whether a step was recorded since the last undo, redo, discard or
  // animating again, and whether it asked to take what animating again moves;
  // the document's time (seconds) when a step was recorded last.
  int32_t recordedStep_ = 0;
  int32_t joinAsked_ = 0;
  float recordedTime_ = 0.0f;
  int64_t animateCopies_ = 0;
  // The step the newest undo entry was recorded in while it can take more; 0: none.
  uint64_t topStep_ = 0;
  static int32_t stepDepth_;
  static uint64_t stepNumber_;
};

// Asks the main window to animate the active document again at its time
// (event level with p1 = 2), what that moves joining the step the document
// recorded last.
void PostAnimationOfStep(Document* document, int32_t level);

// Keeps a step open for its lifetime.
class UndoStepScope {
 public:
  UndoStepScope() { UndoBuffer::BeginStep(); }
  ~UndoStepScope() { UndoBuffer::EndStep(); }
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;
};

}  // namespace vorlan
