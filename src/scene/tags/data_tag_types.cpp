/*
 * Ties the tag classes of the scene to their type numbers in one table and hands that table to the
 * shared code for built-in types. Registering and binding both go through the same rows, so the
 * two steps cannot cover different sets of tags.
 */
#include "scene/tags/data_tag_types.h"

#include "scene/builtin_types.h"
#include "scene/tags/internal_tags.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tags/marker_tags.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/point_selection_tag.h"
#include "scene/tags/point_tag.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

// Fixes the base class and the type group, so a row names only its class and its number.
template <class TagClass, int32_t Id>
BuiltinBinding TagBinding() {
  return BindingOf<Tag, TagClass, TYPE_TAG, Id>();
}

// A class belongs here with its own number; pairing it with another would tie that number to the
// wrong class.
const BuiltinBinding kTagTypes[] = {
    TagBinding<PointTag, TAG_POINT>(),
    TagBinding<AnchorTag, TAG_ANCHOR>(),
    TagBinding<Tag5640, TAG_5640>(),
    TagBinding<SurfaceIndexTag, TAG_SURFACE_INDEX>(),
    TagBinding<PointSelectionTag, TAG_POINT_SELECTION>(),
    TagBinding<SmoothingTag, TAG_SMOOTHING>(),
    TagBinding<KinematicTag, TAG_KINEMATIC>(),
    TagBinding<TangentTag, TAG_TANGENT>(),
    TagBinding<UVTag, TAG_UV>(),
    TagBinding<ProtectionTag, TAG_PROTECTION>(),
    TagBinding<UVWTag, TAG_UVW>(),
    TagBinding<ActivationTag, TAG_ACTIVATION>(),
    TagBinding<MotionblurTag, TAG_MOTIONBLUR>(),
    TagBinding<ShadowTag, TAG_SHADOW>(),
    TagBinding<URLTag, TAG_URL>(),
};
// Derived from the table, so an added row is counted without further changes.
constexpr int32_t kTagTypeCount = int32_t(sizeof kTagTypes / sizeof kTagTypes[0]);

}  // namespace

int32_t RegisterDataTagTypes() {
  return RegisterBoundTypes(kTagTypes, kTagTypeCount);
}

int32_t BindDataTagTypes() {
  return BindBuiltinTypes(kTagTypes, kTagTypeCount);
}

}  // namespace vorlan
