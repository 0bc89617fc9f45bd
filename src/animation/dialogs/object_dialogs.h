#pragma once
// The two small dialogs the editor's name- and point-driven commands share
// with the keys: an existing object's name (template 236, or 248 for the
// morph source) and a point to turn towards (template 239).
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "platform/math/vector.h"

namespace vorlan {

class Document;

inline constexpr int32_t kObjectNameTemplate = 236;
inline constexpr int32_t kAlignToPointTemplate = 239;
inline constexpr int32_t kMorphKeyTemplate = 248;

// Binds the block with the document's frame rate and the application's units,
// keeping a backup that Cancel restores, and runs the dialog modally over the
// parent. 1 on OK; 0 when the backup cannot be made.
int32_t RunBlockDialog(ValueDialog* dialog, void* block, int32_t size, const Document* document,
                       DialogWindow* parent);

// 1146 the text searched for; 1006 shows the active document's object that
// matches it best. OK keeps that object's full name; without one the dialog
// says so and stays open.
class ObjectNameDialog : public ValueDialog {
 public:
  explicit ObjectNameDialog(int32_t templateId = kObjectNameTemplate) : ValueDialog(templateId) {}
  ~ObjectNameDialog() override { Close(); }
  // name: 32 bytes, edited in place (Cancel restores it).
  void Bind(char* name) { name_ = name; }
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  void ShowMatch(const char* text);
  char* name_ = nullptr;
};

// The morph source: the same fields on its own template.
class MorphKeyDialog : public ObjectNameDialog {
 public:
  MorphKeyDialog() : ObjectNameDialog(kMorphKeyTemplate) {}
};

// X, Y, Z (1029, 106, 1134) shown as lengths, each within -10,000,000..10,000,000.
class AlignToPointDialog : public ValueDialog {
 public:
  AlignToPointDialog() : ValueDialog(kAlignToPointTemplate) {}
  ~AlignToPointDialog() override { Close(); }
  void Bind(Vector* point) { point_ = point; }
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  Vector* point_ = nullptr;
};

// Modal over parent; 1 on OK, with the name (32 bytes) or point changed.
int32_t RunObjectNameDialog(Document* document, DialogWindow* parent, char* name);
int32_t RunMorphKeyDialog(Document* document, DialogWindow* parent, char* name);
int32_t RunAlignToPointDialog(Document* document, DialogWindow* parent, Vector* point);

}  // namespace vorlan
