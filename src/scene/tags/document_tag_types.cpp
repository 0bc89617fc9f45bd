/*
 * Lists the display and texture tags in one table that registering and binding share; the count of
 * 2 in both calls has to follow the table.
 */
#include "scene/tags/document_tag_types.h"

#include "scene/builtin_types.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/texture_tag.h"

namespace vorlan {

namespace {

const BuiltinBinding kDocumentTagTypes[] = {
    BindingOf<Tag, DisplayTag, TYPE_TAG, TAG_DISPLAY>(),
    BindingOf<Tag, TextureTag, TYPE_TAG, TAG_TEXTURE>(),
};

}  // namespace

int32_t RegisterDocumentTagTypes() {
  return RegisterBoundTypes(kDocumentTagTypes, 2);
}

int32_t BindDocumentTagTypes() {
  return BindBuiltinTypes(kDocumentTagTypes, 2);
}

}  // namespace vorlan
