#pragma once
// The fields every NURBS generator's dialog shares: name, the display switch
// and the three subdivision counts. Each type adds its own fields, which OK
// checks after the shared ones.
#include <cstdint>
#include <cstring>

#include "objects/object_type_kit.h"
#include "platform/gui/value_dialog.h"
#include "scene/documents/application.h"
#include "scene/scene_object.h"

namespace vorlan {

class Document;
struct NURBSInfo;

class NurbsDialog : public ValueDialog {
 public:
  // The counts are accepted from 2 to maxCount.
  NurbsDialog(int32_t templateId, char* name, NURBSInfo* info, int32_t maxCount);
  int32_t InitValues() override;
  // On OK: the check boxes, the name, the type's leading fields, sub_iso,
  // sub_shad, sub_ray, then the type's other fields; the first failure keeps
  // the dialog open with its field focused.
  int32_t OnCommand(int32_t id) override;

 protected:
  virtual void InitOwnValues() {}
  virtual void ReadOwnChecks() {}
  // 0 when a field failed.
  virtual int32_t CheckLeadingValues() { return 1; }
  virtual void CheckOwnValues() {}
  // Whole numbers from low to high, formulas as far as the long fields reach.
  int32_t CheckCount(int32_t field, int32_t* out, int32_t low, int32_t high);

 private:

  char* name_;
  NURBSInfo* info_;
  int32_t maxCount_;
};

// The dialog on the block in place with a backup that Cancel restores, shown
// whatever the open-dialog switch; 1 on OK.
int32_t RunNurbsDialog(NurbsDialog* dialog, void* block, int32_t size, Document* document, DialogWindow* parent);

// The dialog of a type with the shared fields only (counts up to a million).
template <class Block>
int32_t RunSharedNurbsDialog(int32_t templateId, Document* document, DialogWindow* parent, Block* block) {
  NurbsDialog dialog(templateId, block->name, &block->data.nurbs, 1000000);
  return RunNurbsDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

// A block of a name and a type's record (name, data), as the defaults records are.
template <class Block>
using NurbsDialogRunner = int32_t (*)(Document*, DialogWindow*, Block*);

// Edit: the dialog on a copy of the object's name and record, which OK hands
// back; no undo step. 0 when cancelled or in no document.
template <class Block, class Record>
int32_t EditNurbsObject(SceneObject* object, Record* record, DialogWindow* window, NurbsDialogRunner<Block> run) {
  Document* document = object->GetDocument();
  if (!document) return 0;
  Block block;
  std::memcpy(block.name, object->GetName(), sizeof block.name);
  block.data = *record;
  if (!run(document, window, &block)) return 0;
  *record = block.data;
  object->SetName(block.name);
  return 1;
}

// A create command: the dialog on the defaults record while the open-dialog
// switch is on (Cancel creates nothing), then the new generator inserted first
// on the top level, recorded for undo and made active.
template <class Block>
int32_t CreateNurbsObject(Document* document, DialogWindow* parent, int32_t type, Block* defaults,
                          NurbsDialogRunner<Block> run) {
  if (!document) return 0;
  if (OptionDialogsOn() && !run(document, parent, defaults)) return 0;
  return InsertNewObject(document, type, defaults->name, &defaults->data, int32_t(sizeof defaults->data)) ? 1 : 0;
}

}  // namespace vorlan
