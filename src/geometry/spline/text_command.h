#pragma once
// The Text command: every closed contour of every character of a text becomes
// a closed Hermite spline, grouped by line under one "Text" object, holes
// nested under the outline around them.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SceneObject;
struct TextToolState;

// The text and the font of the text-tool state; its data block is the font
// kind, which Cancel restores (a font chosen stays chosen).
class TextCommandDialog : public ValueDialog {
 public:
  explicit TextCommandDialog(TextToolState* state);
  ~TextCommandDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  TextToolState* state_;
};

// Shown whatever the option-dialog switch says; 1 when confirmed.
int32_t RunTextDialog(Document* document, DialogWindow* parent);

// The dialog, then the text object as the document's first object, recorded
// for undo and made active: 1. Nothing is created on any failure.
int32_t CmdText(Document* document, DialogWindow* window);

// Drops every point that lies within 0.0001 in each coordinate of its cyclic
// successor, with every point-following tag (points that all coincide keep
// one); 1, or 0 when memory runs out.
int32_t RemoveDuplicateSplinePoints(SceneObject* spline);

}  // namespace vorlan
