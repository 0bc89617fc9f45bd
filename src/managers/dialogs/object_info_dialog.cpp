/*
 * Adds up elements, memory and objects over a scene subtree and shows the totals as read-only
 * text. Count starts an InfoCounts, Add takes in one object's tags, and AddTree walks the
 * descendants. InitValues then has ShowInfoCounts format the totals and write them into the
 * fields. The dialog is bound to the address of the object pointer, so that pointer has to outlive
 * it.
 */
#include "managers/dialogs/object_info_dialog.h"

#include <cstdio>

#include "managers/dialogs/dialog_data.h"
#include "platform/os/res_string.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 123;
constexpr int32_t kNameField = 1006, kTypeField = 1089, kMemoryField = 1090, kPointsField = 1008,
                  kEdgesField = 1007, kTrianglesField = 1093, kQuadranglesField = 1094,
                  kObjectsField = 1095;
constexpr int32_t kNoneString = 4592, kKilobytesString = 4593;
// What every tag costs beside its elements.
constexpr int64_t kTagOverhead = 36;

// Asks for a single tag of the type and gives 0 when the object has none.
int32_t FirstCount(SceneObject* object, int32_t type) {
  Tag* tag = object->GetTag(type);
  return tag ? tag->GetCount() : 0;
}

}  // namespace

void InfoCounts::Add(SceneObject* object) {
  points += FirstCount(object, TAG_POINT);
  edges += FirstCount(object, TAG_EDGE);
  triangles += FirstCount(object, TAG_TRIANGLE);
  quadrangles += FirstCount(object, TAG_QUADRANGLE);
  // Memory covers the whole tag list, not just the four kinds counted above. A tag with 100
  // elements of 12 bytes adds 100 * 12 + 36 = 1236.
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    memory += int64_t(tag->GetCount()) * tag->GetElementSize() + kTagOverhead;
  }
  ++objects;
}

// Siblings are handled by the loop and children by recursion, so the call depth follows the
// nesting of the tree and not the number of objects. A null first adds nothing.
void InfoCounts::AddTree(SceneObject* first) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    Add(o);
    AddTree(o->GetDown());
  }
}

void InfoCountText(int64_t count, char* text) {
  // Negative counts come here too, such as the -1 that Count returns for a null object.
  if (count < 1) {
    std::snprintf(text, 32, "%s", GetResString(kNoneString));
  } else {
    std::snprintf(text, 32, "%lld", static_cast<long long>(count));
  }
}

void InfoMemoryText(int64_t bytes, char* text) {
  // Whole kilobytes, rounded down but never below 1: 500 bytes show as 1, 3000 as 2.
  const int64_t kilobytes = bytes / 1024 < 1 ? 1 : bytes / 1024;
  std::snprintf(text, 64, GetResString(kKilobytesString), static_cast<long>(kilobytes));
}

void ShowInfoCounts(ValueDialog* dialog, const InfoCounts& counts) {
  // Sized for the memory text, the larger of the two; InfoCountText needs just 32 of these bytes.
  char text[64];
  InfoMemoryText(counts.memory, text);
  dialog->SetString(kMemoryField, text);
  const struct {
    int32_t item;
    int64_t count;
  } shown[] = {{kPointsField, counts.points},
               {kEdgesField, counts.edges},
               {kTrianglesField, counts.triangles},
               {kQuadranglesField, counts.quadrangles},
               {kObjectsField, counts.objects}};
  for (const auto& s : shown) {
    InfoCountText(s.count, text);
    dialog->SetString(s.item, text);
  }
}

ObjectInfoDialog::ObjectInfoDialog() : ValueDialog(kTemplate) {}

ObjectInfoDialog::~ObjectInfoDialog() {
  Close();
}

int32_t ObjectInfoDialog::Bind(SceneObject** object, const Document* document) {
  object_ = object;
  return BindDialogData(this, object, int32_t(sizeof *object), document);
}

InfoCounts ObjectInfoDialog::Count(SceneObject* object) {
  InfoCounts counts;
  // Starting at -1 cancels the 1 that Add counts for the object itself: an object with two
  // descendants ends at -1 + 1 + 2 = 2.
  counts.objects = -1;
  if (!object) return counts;
  counts.Add(object);
  // Starts at the first child, because AddTree on the object itself would also walk its following
  // siblings.
  counts.AddTree(object->GetDown());
  return counts;
}

int32_t ObjectInfoDialog::InitValues() {
  SceneObject* object = *object_;
  // Without an object the fields are left as they are, and the dialog still opens.
  if (!object) return 1;
  SetString(kNameField, object->GetName());
  char type[256] = {};
  object->GetTypeName(type);
  SetString(kTypeField, type);
  ShowInfoCounts(this, Count(object));
  return 1;
}

// Nothing to read back: every command may close it.
int32_t ObjectInfoDialog::OnCommand(int32_t) {
  return 1;
}

int32_t RunObjectInfoDialog(Document* document, SceneObject* object, DialogWindow* parent) {
  if (!object) return 0;
  ObjectInfoDialog dialog;
  if (!dialog.Bind(&object, document)) return 0;
  dialog.OpenModal(parent);
  // No IsOk test here: nothing is edited, so the way the dialog was closed makes no difference.
  return 1;
}

}  // namespace vorlan
