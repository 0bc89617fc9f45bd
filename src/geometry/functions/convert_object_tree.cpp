#include "geometry/functions/convert_object_tree.h"

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/deformer_list.h"
#include "scene/documents/document.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {


// The list works as a stack: what an object added is dropped again on the way back.
class DeformerMark {
 public:
  explicit DeformerMark(DeformerList* list)
      : list_(list), deformers_(list->GetDeformerCount()), bones_(list->GetBoneCount()) {}
  void Restore() {
    list_->SetDeformerCount(deformers_);
    list_->SetBoneCount(bones_);
  }

 private:
  DeformerList* list_;
  int32_t deformers_;
  int32_t bones_;
};

void Collect(DeformerList* list, SceneObject* object) {
  list->CollectBones(object);
  list->CollectDeformers(object);
}

// Leaves the bones and deformers that are children of the target or of one of its
// ancestors; 1 when the target was found among these siblings or below them.
int32_t GatherDeformersFor(DeformerList* list, SceneObject* first, SceneObject* target) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    DeformerMark mark(list);
    Collect(list, object);
    if (object == target || GatherDeformersFor(list, object->GetDown(), target)) return 1;
    mark.Restore();
  }
  return 0;
}

// The polygon form of one object, or a clone of what it shows without children.
SceneObject* ConvertOne(SceneObject* object, int32_t subdivisions, DeformerList* list, int32_t placeholder) {
  SceneObject* shown = object->GetCacheOrSelf();
  if (SceneObject* converted = object->MakePolygonObject(shown, subdivisions, list)) return converted;
  const int32_t type = object->GetType();
  if (placeholder && (type == OBJECT_BONE || type == OBJECT_FFD)) {
    PolygonObject* empty = CreatePolygonObject(object->GetName(), 0, 0, 0, 0);
    if (empty && !object->CopyTo(empty, nullptr, COPY_SHOWN_TAGS_ONLY)) {
      empty->Delete(1);
      return nullptr;
    }
    return empty;
  }
  return shown->Clone(0, nullptr, 0);
}

int32_t ConvertChildren(SceneObject* source, SceneObject* converted, int32_t subdivisions, int32_t dropTracks,
                        DeformerList* list) {
  SceneObject* previous = nullptr;
  for (SceneObject* child = source->GetDown(); child; child = child->GetNext()) {
    DeformerMark mark(list);
    Collect(list, child);
    SceneObject* copy = ConvertOne(child, subdivisions, list, 1);
    if (!copy) return 0;
    if (dropTracks) copy->KillAllTracks();
    if (previous) {
      copy->InsertAfter(previous);
    } else {
      copy->InsertUnder(converted);
    }
    previous = copy;
    if (!ConvertChildren(child, copy, subdivisions, dropTracks, list)) return 0;
    mark.Restore();
  }
  return 1;
}

}  // namespace

SceneObject* ConvertObjectTree(Document* document, SceneObject* object, int32_t subdivisions, int32_t dropTracks) {
  if (!object) return nullptr;
  DeformerList list;
  if (!list.Init(nullptr)) return nullptr;
  if (document) GatherDeformersFor(&list, document->GetFirstObject(), object);
  SceneObject* converted = ConvertOne(object, subdivisions, &list, 0);
  if (!converted) return nullptr;
  // A clone of the active object carries its active bit and selection; the copy
  // would then be found as the active object before the source.
  if (converted->GetFlags() & NODE_ACTIVE_OBJECT) converted->ClearFlag(NODE_ACTIVE_OBJECT);
  if (dropTracks) converted->KillAllTracks();
  if (!ConvertChildren(object, converted, subdivisions, dropTracks, &list)) {
    converted->Delete(1);
    return nullptr;
  }
  converted->Update();
  return converted;
}

}  // namespace vorlan
