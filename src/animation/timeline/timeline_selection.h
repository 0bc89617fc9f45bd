#pragma once
// The Time Line's one selection over the active document's objects, tracks,
// sequences and keys: flag 0x80 on the elements themselves, so it outlives the
// window. The Space Control and the script API read it here too.
#include <cstdint>

namespace vorlan {

class Document;
class Key;
class SceneObject;
class Sequence;
class Track;

// The event that tells the Time Control and the Space Control that the selected
// sequence changed.
inline constexpr int32_t kSelectedSequenceEvent = -1001;

// The selected element of the active document, or null. When several carry the
// flag, the one found last (objects in tree order, each object's own elements
// before its children) answers.
SceneObject* FindActiveAnimObject();
Track* FindActiveAnimTrack();
Sequence* FindActiveAnimSequence();
Key* FindActiveAnimKey();
// The selected object, else the object of the selected track, sequence or key.
SceneObject* FindActiveAnimOwner();

// The selected element of each kind in the document, found as the finders
// above find them; the Time Line's edits take it whole.
struct AnimSelection {
  SceneObject* object = nullptr;
  Track* track = nullptr;
  Sequence* sequence = nullptr;
  Key* key = nullptr;
};
AnimSelection FindAnimSelection(Document* document);

// Clears every selection of the active document, then selects the element;
// null does nothing. A key keeps the others when added (the windows pass
// whether Shift is held); a sequence tells the Time Control and the Space Control.
void SelectAnimObject(SceneObject* object);
void SelectAnimTrack(Track* track);
void SelectAnimSequence(Sequence* sequence);
void SelectAnimKey(Key* key, int32_t added = 0);
void DeselectAnimElements();
// Sends -1001 to the open Time Control and Space Control.
void TellSequenceWindows();

}  // namespace vorlan
