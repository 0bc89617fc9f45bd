/*
 * Moves the parallel lights that a load added to a document behind the scene's bounding box and
 * turns their falloff off. The constructor has to run before the load, because it records the
 * lights present then; Place runs afterwards and treats parallel, non-spot lights missing from
 * that record as new. One world box, older objects included, serves all of them.
 */
#include "vrml/vrml_directional_lights.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/light_data.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Visits a parent before its children, so Place positions a light nested under another new light
// after the outer one has moved.
template <typename Visit>
void Walk(SceneObject* first, const Visit& visit) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    visit(object);
    Walk(object->GetDown(), visit);
  }
}

bool IsLight(SceneObject* object) { return object->GetType() == OBJECT_LIGHT; }

// The world box of everything a light can fall on; false when there is nothing.
bool SceneBox(Document* document, Vector* low, Vector* high) {
  bool any = false;
  Walk(document->GetFirstObject(), [&](SceneObject* object) {
    const int32_t type = object->GetType();
    if (type == OBJECT_LIGHT || type == OBJECT_CAMERA) return;
    Matrix global;
    Vector corners[8];
    object->GetBoxCorners(corners, object->GetGlobalMatrix(global), 0);
    for (const Vector& c : corners) {
      // The first corner seeds both ends; otherwise the callers' zero vectors would pull the
      // origin into the box.
      if (!any) *low = *high = c;
      any = true;
      *low = Vector(std::min(low->x, c.x), std::min(low->y, c.y), std::min(low->z, c.z));
      *high = Vector(std::max(high->x, c.x), std::max(high->y, c.y), std::max(high->z, c.z));
    }
  });
  return any;
}

}  // namespace

VrmlDirectionalLights::VrmlDirectionalLights(Document* document) : document_(document) {
  if (!document_) return;
  Walk(document_->GetFirstObject(), [&](SceneObject* object) {
    if (IsLight(object)) before_.insert(object);
  });
}

void VrmlDirectionalLights::Place() {
  if (!document_) return;
  std::vector<SceneObject*> made;
  Walk(document_->GetFirstObject(), [&](SceneObject* object) {
    const auto* data = IsLight(object) ? static_cast<const LightData*>(object->GetData()) : nullptr;
    if (data && data->parallel && !data->spot && !before_.count(object)) made.push_back(object);
  });
  if (made.empty()) return;
  Vector low, high;
  if (!SceneBox(document_, &low, &high)) low = high = Vector();
  const Vector centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
  // Half the diagonal: a 200-unit cube gives about 173, so back is about 347, outside the box
  // whichever way the light points.
  const float radius = 0.5f * std::hypot(high.x - low.x, high.y - low.y, high.z - low.z);
  // One radius behind the box's sphere (and a unit, for a scene of one point):
  // objects that animation moves within the scene's size stay lit too.
  const float back = 2.0f * radius + 1.0f;
  for (SceneObject* light : made) {
    static_cast<LightData*>(light->GetData())->decrease = 0;
    Matrix global;
    light->GetGlobalMatrix(global);
    Vector direction;
    // A zero axis gives no direction to move along; the light keeps its place, with its falloff
    // already off.
    if (Vector::Length(global.v3) <= 0.0f) continue;
    Vector::Normalized(direction, global.v3);
    const Vector wanted(centre.x - back * direction.x, centre.y - back * direction.y, centre.z - back * direction.z);
    Matrix local;
    light->GetLocalMatrix(local);
    global.offset = wanted;
    light->SetMg(global);
    // A flat holder has no inverse: the light stays where the file put it.
    Matrix placed;
    light->GetGlobalMatrix(placed);
    const Vector moved(placed.offset.x - wanted.x, placed.offset.y - wanted.y, placed.offset.z - wanted.z);
    // Negated so that a NaN distance also restores the saved local matrix. The tolerance scales
    // with the distances, as float rounding does.
    if (!(Vector::Length(moved) <= 1e-3f * (back + Vector::Length(centre)))) light->SetMl(local);
  }
}

}  // namespace vorlan
