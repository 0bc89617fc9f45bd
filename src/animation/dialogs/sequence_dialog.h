#pragma once
// The Sequence dialog (template 299): a sequence's span, repetitions and soft
// flag, for a new sequence or one being edited, with its total length and end
// shown while the user types.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/time.h"

namespace vorlan {

class Document;
class SceneObject;
class Sequence;
class Track;

inline constexpr int32_t kSequenceTemplate = 299;

struct SequenceDialogData {
  Time start;
  Time end;  // end of one pass
  int32_t loops = 0;
  int32_t fps = 0;
  int32_t soft = 0;
  Track* track = nullptr;  // for the overlap test
  Sequence* edited = nullptr;  // left out of the overlap test; null for a new one
  SceneObject* object = nullptr;
};

// 110 From, 111 To, 112 Loops, 1025 Soft; 1243 Length and 1244 End follow the
// fields. OK keeps the keys of an edited sequence inside its span and refuses
// a span that reaches into a neighbour (message 6164, the dialog stays open).
class SequenceDialog : public ValueDialog {
 public:
  SequenceDialog() : ValueDialog(kSequenceTemplate) {}
  ~SequenceDialog() override { Close(); }
  int32_t Bind(SequenceDialogData* data, const Document* document);
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

  // (end - start + one frame) x (loops + 1).
  static Time& TotalLength(Time& out, const Time& start, const Time& end, int32_t loops,
                           int32_t fps);
  // start + total length - one frame.
  static Time& TotalEnd(Time& out, const Time& start, const Time& end, int32_t loops,
                        int32_t fps);

 private:
  void ShowLength(const Time& start, const Time& end, int32_t loops);
  void ShowTypedLength();
  void CheckFields();

  SequenceDialogData* data_ = nullptr;
};

// Modal over parent; 1 on OK with start, end, loops and soft written back.
// edited is null for a new sequence.
int32_t RunSequenceDialog(Document* document, DialogWindow* parent, Track* track, Time* start,
                          Time* end, int32_t* loops, int32_t* soft, Sequence* edited,
                          SceneObject* object);

}  // namespace vorlan
