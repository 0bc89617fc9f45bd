/*
 * Ties tag ids to the classes that implement them and enters them in the type registry. Each row
 * pairs an id with an instance of one allocator template, which fixes the class and the allocation
 * tag at compile time. Registration stops at the first refusal and answers 0, leaving the earlier
 * rows registered.
 */
#include "scene/data_tag_types.h"

#include "platform/os/type_registry.h"
#include "scene/internal_tags.h"
#include "scene/kinematic_tag.h"
#include "scene/marker_tags.h"
#include "scene/point_selection_tag.h"
#include "scene/point_tag.h"
#include "scene/smoothing_tag.h"
#include "scene/tangent_tag.h"
#include "scene/uv_tag.h"

namespace vorlan {

namespace {

// Each tag type's memory carries its own allocation tag, so leaks name the type.
template <class TagClass, int32_t MemoryTag>
Tag* AllocateTag() {
  // The pointer becomes a Tag* here, so each instance has the same function type and fits the
  // table's TagAllocator field.
  return new (MemoryTag) TagClass();
}

struct TagType {
  int32_t id;
  TagAllocator allocator;
};

// In the order of the built-in type table.
constexpr TagType kTagTypes[] = {
    {TAG_POINT, &AllocateTag<PointTag, 924001>},
    {TAG_ANCHOR, &AllocateTag<AnchorTag, 924006>},
    {TAG_5640, &AllocateTag<Tag5640, 924008>},
    {TAG_SURFACE_INDEX, &AllocateTag<SurfaceIndexTag, 924010>},
    {TAG_POINT_SELECTION, &AllocateTag<PointSelectionTag, 924012>},
    {TAG_SMOOTHING, &AllocateTag<SmoothingTag, 924013>},
    {TAG_KINEMATIC, &AllocateTag<KinematicTag, 924014>},
    {TAG_TANGENT, &AllocateTag<TangentTag, 924018>},
    {TAG_UV, &AllocateTag<UVTag, 924019>},
    {TAG_PROTECTION, &AllocateTag<ProtectionTag, 924022>},
    {TAG_UVW, &AllocateTag<UVWTag, 924026>},
    {TAG_ACTIVATION, &AllocateTag<ActivationTag, 924028>},
};

}  // namespace

int32_t RegisterDataTagTypes() {
  for (const TagType& type : kTagTypes) {
    if (!TypeRegistry::Register(type.id, TYPE_TAG, 0, reinterpret_cast<void*>(type.allocator))) return 0;
  }
  return 1;
}

}  // namespace vorlan
