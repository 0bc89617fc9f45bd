#include "scene/undo/undo_buffer.h"

#include <string>
#include <vector>

#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/files/data_stream.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_type_ids.h"
#include "scene/undo/undo_entry.h"
#include "scene/undo/undo_material_links.h"

namespace vorlan {

UndoBuffer::~UndoBuffer() {
  Clear();
}

void UndoBuffer::Clear() {
  ReleaseHeld();
  for (UndoEntry& entry : undo_) FreeUndoEntry(entry);
  for (UndoEntry& entry : redo_) FreeUndoEntry(entry);
  undoTop_ = -1;
  redoTop_ = -1;
  topStep_ = 0;
  recordedStep_ = 0;
  joinAsked_ = 0;
}

void UndoBuffer::ReleaseHeld() {
  if (!held_) return;
  FreeUndoEntry(heldOldest_);
  for (int32_t i = 0; i <= heldRedoTop_; ++i) FreeUndoEntry(heldRedo_[i]);
  heldRedoTop_ = -1;
  held_ = 0;
}

int32_t UndoBuffer::AddUndo(int32_t kind, NodeHeader* element) {
  return AddEntry(kind, element, 0, 1);
}

int32_t UndoBuffer::AddNewObjectUndo(SceneObject* object, SceneObject* active) {
  const Stamp stamp = active && !active->IsHead() ? active->GetStamp() : Stamp{};
  return AddEntry(UNDO_OBJECT_NEW, object, 0, 1, &stamp);
}

int32_t UndoBuffer::stepDepth_ = 0;
uint64_t UndoBuffer::stepNumber_ = 0;

void UndoBuffer::BeginStep() {
  if (stepDepth_++ == 0) ++stepNumber_;
}

void UndoBuffer::EndStep() {
  if (stepDepth_ > 0) --stepDepth_;
}

bool UndoBuffer::JoinsTop() const {
  return stepDepth_ > 0 && topStep_ == stepNumber_ && undoTop_ >= 0;
}

UndoEntry& UndoBuffer::Push(const UndoEntry& captured, int32_t toRedo, bool recorded) {
  UndoEntry* list = toRedo ? redo_ : undo_;
  int32_t& top = toRedo ? redoTop_ : undoTop_;
  if (++top >= depth_) {
    // The oldest entry makes room; a recorded step holds it until it is final.
    if (recorded) {
      heldOldest_ = list[0];
    } else {
      FreeUndoEntry(list[0]);
    }
    for (int32_t i = 1; i < depth_; ++i) list[i - 1] = list[i];
    top = depth_ - 1;
  }
  list[top] = captured;
  return list[top];
}

void UndoBuffer::Join(UndoEntry& captured) {
  UndoEntry& top = undo_[undoTop_];
  if (top.kind != kUndoStep) {
    auto* step = new UndoStepEntries;
    step->entries.push_back(top);
    UndoEntry joined;
    joined.kind = kUndoStep;
    joined.copy = step;
    joined.serialBefore = top.serialBefore;
    joined.serialAfter = top.serialAfter;
    top = joined;
  }
  if (document_) {
    captured.serialBefore = document_->GetChangeSerial();
    document_->SetChanged();
    captured.serialAfter = document_->GetChangeSerial();
  }
  top.serialAfter = captured.serialAfter;
  static_cast<UndoStepEntries*>(top.copy)->entries.push_back(captured);
}

int32_t UndoBuffer::AddEntry(int32_t kind, NodeHeader* element, int32_t toRedo, int32_t emptyRedo,
                             const Stamp* active) {
  if (!element) return 0;
  UndoEntry captured;
  if (!CaptureUndoEntry(document_, kind, element, captured, active)) {
    FreeUndoEntry(captured);
    return 0;
  }
  return Record(captured, toRedo, emptyRedo);
}

int32_t UndoBuffer::AddMaterialLinksUndo(const std::vector<Material*>& materials) {
  UndoEntry captured;
  if (!CaptureMaterialLinks(document_, materials, captured)) return 1;
  return Record(captured, 0, 1);
}

int32_t UndoBuffer::Record(UndoEntry& captured, int32_t toRedo, int32_t emptyRedo) {
  const bool recorded = !toRedo && emptyRedo;
  if (recorded && document_) {
    recordedStep_ = 1;
    recordedTime_ = document_->GetTime().Get();
  }
  if (recorded && JoinsTop()) {
    Join(captured);
    return 1;
  }
  // A new step has not asked to take the animation.
  if (recorded) joinAsked_ = 0;
  // The step before is final now: what it took away cannot come back.
  if (recorded) ReleaseHeld();
  UndoEntry& entry = Push(captured, toRedo, recorded);
  if (!toRedo) topStep_ = recorded && stepDepth_ > 0 ? stepNumber_ : 0;
  if (recorded) {
    held_ = 1;
    heldSerial_ = document_ ? document_->GetChangeSerial() : 0;
  }
  if (!toRedo && document_) {
    entry.serialBefore = document_->GetChangeSerial();
    document_->SetChanged();
    entry.serialAfter = document_->GetChangeSerial();
  }
  if (recorded) {
    // Held, not freed: a cancelled step gives the redo list back.
    for (int32_t i = 0; i <= redoTop_; ++i) heldRedo_[i] = redo_[i];
    heldRedoTop_ = redoTop_;
    for (int32_t i = 0; i <= redoTop_; ++i) redo_[i] = UndoEntry{};
    redoTop_ = -1;
  }
  return 1;
}

void UndoBuffer::EmptyRedo() {
  ReleaseHeld();
  for (int32_t i = 0; i <= redoTop_; ++i) FreeUndoEntry(redo_[i]);
  redoTop_ = -1;
}

int32_t UndoBuffer::CaptureCounterpart(const UndoEntry& entry, UndoEntry& counterpart, const Stamp* active) {
  if (entry.kind == kUndoMaterialLinks) return CaptureMaterialLinksCounterpart(document_, entry, counterpart);
  NodeHeader* live = FindUndoElement(document_, entry);
  NodeHeader* copy = entry.kind == kUndoView ? nullptr : static_cast<NodeHeader*>(entry.copy);
  int32_t kind = entry.kind;
  NodeHeader* element = live;
  if (kind <= UNDO_OBJECT_DATA_R) {
    if (!element) element = copy;
  } else if (kind >= UNDO_OBJECT_NEW && kind <= UNDO_MATERIAL_NEW) {
    kind += UNDO_OBJECT_KILL - UNDO_OBJECT_NEW;
  } else if (kind >= UNDO_OBJECT_KILL && kind <= UNDO_MATERIAL_KILL) {
    // The copy is about to return with the same stamp.
    kind -= UNDO_OBJECT_KILL - UNDO_OBJECT_NEW;
    element = copy;
  } else if (kind == kUndoView) {
    element = document_;
  } else if (kind == UNDO_OBJECT_ACTIVE) {
    element = document_ ? document_->GetActiveObject() : nullptr;
  }
  if (element && CaptureUndoEntry(document_, kind, element, counterpart, active)) return 1;
  FreeUndoEntry(counterpart);
  if (kind != UNDO_OBJECT_ACTIVE || !document_) return 0;
  // No object was active: the counterpart makes none active again.
  counterpart.kind = UNDO_OBJECT_ACTIVE;
  return 1;
}

void UndoBuffer::RecordCounterpart(const UndoEntry& entry, int32_t toRedo) {
  UndoEntry counterpart;
  if (!CaptureCounterpart(entry, counterpart)) return;
  // The counterpart stands for the same step of the history.
  counterpart.serialBefore = entry.serialBefore;
  counterpart.serialAfter = entry.serialAfter;
  Push(counterpart, toRedo, false);
}

void UndoBuffer::StepJoined(UndoEntry& entry, int32_t toRedo) {
  auto* step = static_cast<UndoStepEntries*>(entry.copy);
  auto* counterparts = new UndoStepEntries;
  // Newest first; each counterpart sees the document as its entry left it, so
  // applying the counterparts newest first again takes the same path back.
  KnownActive known;
  for (auto joined = step->entries.rbegin(); joined != step->entries.rend(); ++joined) {
    UndoEntry counterpart;
    if (CaptureCounterpart(*joined, counterpart, known.known ? &known.active : nullptr))
      counterparts->entries.push_back(counterpart);
    ApplyUndoEntry(document_, *joined, &known);
  }
  UndoEntry recorded;
  recorded.kind = kUndoStep;
  recorded.copy = counterparts;
  recorded.serialBefore = entry.serialBefore;
  recorded.serialAfter = entry.serialAfter;
  if (counterparts->entries.empty()) {
    FreeUndoEntry(recorded);
    return;
  }
  Push(recorded, toRedo, false);
}

void UndoBuffer::Step(UndoEntry* list, int32_t& top, int32_t toRedo) {
  ReleaseHeld();
  topStep_ = 0;
  recordedStep_ = 0;
  joinAsked_ = 0;
  if (top < 0) return;
  UndoEntry& entry = list[top];
  const uint64_t serial = toRedo ? entry.serialBefore : entry.serialAfter;
  // A change made since without an entry stays: the document then moves on to a
  // new state instead of back to a recorded one.
  const uint64_t expected = toRedo ? entry.serialAfter : entry.serialBefore;
  const bool inStep = document_ && document_->GetChangeSerial() == expected;
  if (entry.kind == kUndoStep) {
    StepJoined(entry, toRedo);
  } else if (entry.kind) {
    RecordCounterpart(entry, toRedo);
    ApplyUndoEntry(document_, entry);
  }
  FreeUndoEntry(entry);
  --top;
  if (!document_) return;
  if (inStep) {
    document_->SetChangeSerial(serial);
  } else {
    document_->SetChanged();
  }
}

int32_t UndoBuffer::Undo() {
  Step(undo_, undoTop_, 1);
  return 1;
}

int32_t UndoBuffer::Redo() {
  Step(redo_, redoTop_, 0);
  return 1;
}

namespace {

// Every track evaluates its keys before it writes: one without keys writes nothing.
bool HasKeys(Track* track) {
  for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
    if (sequence->GetFirstKey()) return true;
  }
  return false;
}

// The copy that keeps what animating can write of the object, 0 for none:
// tracks of position, scale and direction write only its base data,
// visibility tracks nothing; the others write its tags or its own data as
// well. An emitter writes its particle tag every time, keys or not (a pasted
// one gets its first there).
int32_t AnimatedKind(SceneObject* object) {
  if (object->GetType() == OBJECT_EMITTER) return UNDO_OBJECT_FULL;
  int32_t kind = 0;
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (!HasKeys(track)) continue;
    const int32_t type = track->GetType();
    if (type == TRACK_VISIBILITY) continue;
    if (type != TRACK_POSITION && type != TRACK_SCALE && type != TRACK_DIRECTION) return UNDO_OBJECT_FULL;
    kind = UNDO_OBJECT_DATA;
  }
  return kind;
}

// Every object the tracks can write, as it is before they do.
void CaptureAnimated(Document* document, SceneObject* object, std::vector<UndoEntry>& out) {
  for (; object; object = object->GetNext()) {
    UndoEntry entry;
    const int32_t kind = AnimatedKind(object);
    if (kind && CaptureUndoEntry(document, kind, object, entry)) {
      out.push_back(entry);
    } else {
      FreeUndoEntry(entry);
    }
    CaptureAnimated(document, object->GetDown(), out);
  }
}

bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Collects what an object's record would write, for a comparison only.
class RecordBytes : public DataStream {
 public:
  std::string bytes;

 protected:
  int32_t PutChar(char value) override { return Put(&value, 1); }
  int32_t PutBool(int32_t value) override { return Put(&value, sizeof value); }
  int32_t PutWord(int16_t value) override { return Put(&value, sizeof value); }
  int32_t PutLong(int32_t value) override { return Put(&value, sizeof value); }
  int32_t PutReal(float value) override { return Put(&value, sizeof value); }
  int32_t PutVector(float x, float y, float z) override {
    const float v[3] = {x, y, z};
    return Put(v, sizeof v);
  }
  int32_t PutTime(float numerator, float denominator) override {
    const float v[2] = {numerator, denominator};
    return Put(v, sizeof v);
  }
  int32_t PutString(const char* text, int32_t length) override {
    Put(&length, sizeof length);
    return Put(text, length);
  }
  int32_t PutSkip(int32_t count) override {
    bytes.append(size_t(count > 0 ? count : 0), '\0');
    return 1;
  }
  int32_t PutBlock(char kind, const void* data, int32_t count) override {
    Put(&kind, 1);
    return Put(data, count);
  }
  int32_t PutBytes(const void* data, int32_t count) override { return Put(data, count); }
  // Sizes follow from the content compared.
  int32_t PutPatch(int32_t, int32_t) override { return 1; }

 private:
  int32_t Put(const void* data, int32_t count) {
    if (count > 0 && data) bytes.append(static_cast<const char*>(data), size_t(count));
    return 1;
  }
};

// An object's record as the file would hold it, its material links by number.
std::string ObjectRecord(SceneObject* object, RemapTable* materials) {
  RecordBytes stream;
  ObjectChunk chunk;
  chunk.Bind(&stream, materials);
  chunk.object = object;
  chunk.WriteChunk();
  return stream.bytes;
}

// Links to materials compare as the materials' numbers in the document.
void NumberMaterials(Document* document, RemapTable* materials) {
  intptr_t number = 1;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    materials->Add(m, reinterpret_cast<void*>(number++));
  }
}

// Tracks beyond position, scale and direction write tags (a texture key's
// material) or the object's own data: the whole records tell.
bool ChangedBeyondPlace(SceneObject* stored, SceneObject* live, RemapTable* materials) {
  return ObjectRecord(stored, materials) != ObjectRecord(live, materials);
}

bool Moved(const SceneObject* stored, const SceneObject* live) {
  return !SameVector(stored->GetPosition(), live->GetPosition()) ||
         !SameVector(stored->GetRotation(), live->GetRotation()) || !SameVector(stored->GetScale(), live->GetScale());
}

}  // namespace

void UndoBuffer::JoinAnimation() {
  if (!document_ || !recordedStep_ || undoTop_ < 0) return;
  joinAsked_ = 1;
}

void PostAnimationOfStep(Document* document, int32_t level) {
  if (document) document->GetUndoBuffer()->JoinAnimation();
  PostEvent(level, 2, 0);
}

void UndoBuffer::AnimateAgain() {
  if (!document_) return;
  std::vector<UndoEntry> before;
  // Commands mark the document changed after recording as well: the serial
  // cannot tell whether the step was the last change.
  const bool atRecorded = document_->GetTime().Get() == recordedTime_;
  const bool joins = joinAsked_ && undoTop_ >= 0 && atRecorded;
  if (atRecorded) CaptureAnimated(document_, document_->GetFirstObject(), before);
  animateCopies_ += int64_t(before.size());
  recordedStep_ = 0;
  joinAsked_ = 0;
  document_->SetTime(document_->GetTime(), 1, 0, 0, 0);
  // Animating again that no step asked for (Redraw, Preferences, a switch of
  // documents) may still move an object placed by hand at this time: what it
  // moves is a step of its own, which undo passes through like any edit. A
  // new time is no edit.
  bool own = false;
  // Numbered once, when the first whole-object copy needs it.
  RemapTable materials;
  bool numbered = false;
  auto changedBeyondPlace = [&](SceneObject* stored, SceneObject* live) {
    if (!numbered) NumberMaterials(document_, &materials);
    numbered = true;
    return ChangedBeyondPlace(stored, live, &materials);
  };
  for (UndoEntry& entry : before) {
    auto* stored = static_cast<SceneObject*>(static_cast<NodeHeader*>(entry.copy));
    auto* live = static_cast<SceneObject*>(FindUndoElement(document_, entry));
    if (live && joins && (entry.kind == UNDO_OBJECT_FULL || Moved(stored, live))) {
      Join(entry);
    } else if (live && !joins &&
               (Moved(stored, live) ||
                (entry.kind == UNDO_OBJECT_FULL && changedBeyondPlace(stored, live)))) {
      if (!own) BeginStep();
      own = true;
      Record(entry, 0, 1);
    } else {
      FreeUndoEntry(entry);
    }
  }
  if (own) {
    EndStep();
    recordedStep_ = 0;
  }
}

UndoEntry* UndoBuffer::GetLastEntry() {
  if (undoTop_ < 0) return nullptr;
  UndoEntry& top = undo_[undoTop_];
  if (top.kind == kUndoStep) return &static_cast<UndoStepEntries*>(top.copy)->entries.back();
  return &top;
}

int32_t UndoBuffer::DiscardLast() {
  recordedStep_ = 0;
  joinAsked_ = 0;
  if (undoTop_ < 0) return undoTop_;
  if (undo_[undoTop_].kind == kUndoStep) {
    DiscardJoined();
    return undoTop_;
  }
  topStep_ = 0;
  const uint64_t recordedSerial = undo_[undoTop_].serialAfter;
  FreeUndoEntry(undo_[undoTop_--]);
  if (!held_) return undoTop_;
  // The step never happened: the entry it pushed out, the redo list it
  // emptied and, when nothing was changed since, the document's state return.
  if (heldOldest_.kind) {
    for (int32_t i = undoTop_; i >= 0; --i) undo_[i + 1] = undo_[i];
    undo_[0] = heldOldest_;
    heldOldest_ = UndoEntry{};
    ++undoTop_;
  }
  for (int32_t i = 0; i <= redoTop_; ++i) FreeUndoEntry(redo_[i]);
  for (int32_t i = 0; i <= heldRedoTop_; ++i) {
    redo_[i] = heldRedo_[i];
    heldRedo_[i] = UndoEntry{};
  }
  redoTop_ = heldRedoTop_;
  heldRedoTop_ = -1;
  held_ = 0;
  if (document_ && document_->GetChangeSerial() == recordedSerial) document_->SetChangeSerial(heldSerial_);
  return undoTop_;
}

void UndoBuffer::DiscardJoined() {
  UndoEntry& top = undo_[undoTop_];
  auto* step = static_cast<UndoStepEntries*>(top.copy);
  UndoEntry& newest = step->entries.back();
  if (document_ && document_->GetChangeSerial() == newest.serialAfter) {
    document_->SetChangeSerial(newest.serialBefore);
  }
  top.serialAfter = newest.serialBefore;
  FreeUndoEntry(newest);
  step->entries.pop_back();
  if (step->entries.size() > 1) return;
  // One entry left: it stands alone again.
  UndoEntry alone = step->entries.front();
  delete step;
  top = alone;
}

int32_t UndoBuffer::SetDepth(int32_t depth) {
  if (depth < 1 || depth > kMaxDepth) return 0;
  Clear();
  depth_ = depth;
  return 1;
}

}  // namespace vorlan
