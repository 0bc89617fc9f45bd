// The FFD's dialog (324), its editing and its create command.
#include <cstring>

#include "objects/deformers/ffd_object.h"
#include "objects/object_type_kit.h"
#include "platform/gui/value_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kFfdTemplate = 324;
using namespace dialog_ids::FfdDialog;
constexpr int32_t kCountFields[3] = {1047, 1048, 1049};
constexpr int32_t kSizeFields[3] = {1050, 1051, 1052};
using enum RangeCheck;
constexpr double kMaxFfdSize = 10000000.0;

// The dialog works directly on the caller's block. InitValues shows its fields, and on OK the
// checks write each accepted value back through the pointers. The first refused field ends the
// pass, with the fields before it already stored, so callers hand in a block that may be changed.
class FfdDialog : public ValueDialog {
 public:
  explicit FfdDialog(FfdDefaults* block) : ValueDialog(kFfdTemplate), block_(block) {}
  int32_t InitValues() override {
    SetString(kNameField, block_->name);
    int32_t* counts[3] = {&block_->info.x, &block_->info.y, &block_->info.z};
    float* sizes[3] = {&block_->info.size.x, &block_->info.size.y, &block_->info.size.z};
    for (int32_t a = 0; a < 3; ++a) {
      SetLongText(kCountFields[a], *counts[a]);
      SetReal(kSizeFields[a], *sizes[a]);
    }
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    if (id != kIdOk) return 1;
    if (!CheckString(kNameField, block_->name, kCommandNameLength)) return 1;
    int32_t* counts[3] = {&block_->info.x, &block_->info.y, &block_->info.z};
    float* sizes[3] = {&block_->info.size.x, &block_->info.size.y, &block_->info.size.z};
    for (int32_t a = 0; a < 3; ++a) {
      // Two points are the least that span an axis, and 20 on each of the three give at most 8000
      // lattice points.
      if (!CheckLong(kCountFields[a], counts[a], kWithin, 2, 20)) return 1;
    }
    for (int32_t a = 0; a < 3; ++a) {
      if (!CheckMeter(kSizeFields[a], sizes[a], kWithin, -kMaxFfdSize, kMaxFfdSize)) return 1;
      // The range check lets negative sizes through, and zero with them, so a second check
      // excludes zero: -50 passes both, 0 only the first.
      if (!CheckMeter(kSizeFields[a], sizes[a], kDiffers, 0.0, 0.0)) return 1;
    }
    return 1;
  }

 private:
  FfdDefaults* block_;
};

// Decides whether Edit must rebuild the lattice; a mere rename compares equal and leaves the
// points alone.
bool SameShape(const FFDInfo& a, const FFDInfo& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.size.x == b.size.x && a.size.y == b.size.y &&
         a.size.z == b.size.z;
}

}  // namespace

int32_t RunFfdDialog(Document* document, DialogWindow* parent, FfdDefaults* block) {
  FfdDialog dialog(block);
  return RunObjectDialog(&dialog, block, int32_t(sizeof *block), document, parent);
}

int32_t FFDObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  if (!OptionDialogsOn()) return 1;
  FfdDefaults block;
  // The dialog gets a copy, so the object stays as it is until OK. The whole fixed-size name array
  // is copied, not just the text up to its terminator.
  std::memcpy(block.name, GetName(), sizeof block.name);
  block.info = info;
  if (!RunFfdDialog(document, window, &block)) return 0;
  if (!SameShape(block.info, info)) {
    const FFDInfo old = info;
    info = block.info;
    // If the grid can't be built, the old record returns, because the counts in it must go on
    // describing the lattice the object still has.
    if (!BuildGrid()) info = old;
  }
  SetName(block.name);
  return 1;
}

int32_t CmdFfdObject(Document* document, DialogWindow* parent) {
  // The dialog edits the shared defaults themselves, so what is confirmed here is also the
  // starting point for the next FFD.
  if (!document || !RunFfdDialog(document, parent, &ffdDefaults)) return 0;
  SceneObject* object = AllocObject(OBJECT_FFD);
  if (!object) return 0;
  auto* ffd = static_cast<FFDObject*>(object);
  ffd->info = ffdDefaults.info;
  // It deforms its children from the start.
  if (!ffd->BuildGrid() || !ffd->MakeTag(TAG_ACTIVATION, 0, nullptr)) {
    // Until it is inserted, the object belongs to this function, which must delete it on failure.
    ffd->Delete(1);
    return 0;
  }
  ffd->SetName(ffdDefaults.name);
  return InsertCreatedObject(document, ffd, 0);
}

}  // namespace vorlan
