// The Appearance gives a built object a texture tag with a new material, into
// which the Material and the texture node write their part.
#include <algorithm>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/material_routines.h"
#include "materials/standard_material.h"
#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "vrml/vrml2/vrml2_inline.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml_material_values.h"
#include "vrml/vrml_own_files.h"

namespace vorlan {

namespace {

constexpr int32_t kMaterialName = 6470;

// Null covers a missing tag, a tag without a material and a material of another type; the callers
// below then leave the tag untouched.
StandardMaterial* StandardOf(TextureTagData* tag) {
  if (!tag || !tag->material || tag->material->GetType() != MATERIAL_STANDARD) return nullptr;
  return static_cast<StandardMaterial*>(tag->material);
}

Vector ColorOf(const Vrml2SFColor& value, Vrml2Parser* parser) {
  const float* c = static_cast<const Vrml2SFColor*>(ResolveField(&value, parser))->v;
  return Vector(c[0], c[1], c[2]);
}

}  // namespace

// Vrml2Shape calls this after BuildGeometry, whose result may be null. A null return means no tag
// was attached; if only the material allocation fails, the tag comes back without a material.
TextureTagData* Vrml2Appearance::ApplyAppearance(Vrml2Parser* parser, SceneObject* object) {
  if (!object) return nullptr;
  // Our writer names every material's Appearance; one without a name stands
  // for an object without a material.
  if (parser->ownFile && !defName) return nullptr;
  TextureTagData* tag = object->AddTextureTag();
  if (!tag) return nullptr;
  // The UV tag must already be on the object here, or the projection falls back to spherical.
  tag->projection = object->GetTag(TAG_UV) ? PROJECTION_UV : PROJECTION_SPHERICAL;
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material) return tag;
  tag->material = material;
  if (defName) {
    // Our writer puts "MAT_" before material names.
    material->SetName(parser->ownFile ? StripOwnMaterialPrefix(defName) : defName);
  } else {
    char name[kResStringSize] = {};
    LoadResString(kMaterialName, name);
    material->SetName(name);
  }
  FitTextureToObject(object, tag);
  // The order matters: Material sets the colour strength to 1 and the texture node then sets it to
  // 0, so a picture wins over diffuseColor. The member needs this-> because the local material
  // hides it.
  if (this->material.node) this->material.node->ApplyToTextureTag(parser, tag);
  if (texture.node) texture.node->ApplyToTextureTag(parser, tag);
  if (textureTransform.node) textureTransform.node->ApplyToTextureTag(parser, tag);
  if (parser->ownFile) {
    // Our writer writes each material once and USEs its Appearance after: a
    // USE is that material, and materials of other names stay apart however
    // alike they are.
    if (made) {
      // The material just filled in is a duplicate on a USE; it is deleted before its only pointer
      // is overwritten with the shared one.
      tag->material->Delete(1);
      tag->material = made;
    } else if (AddImportedMaterial(parser->GetDocument(), &tag->material, 0, nullptr, parser->Path(),
                                   ConvertingFile(parser))) {
      // Read back from the tag, since the call gets the pointer's address. On failure made stays
      // unset, and the next USE tries again.
      made = tag->material;
    }
    return tag;
  }
  AddImportedMaterial(parser->GetDocument(), &tag->material, 1, nullptr, parser->Path(), ConvertingFile(parser));
  return tag;
}

void Vrml2Material::ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) {
  StandardMaterial* m = StandardOf(tag);
  if (!m) return;
  m->used[CHANNEL_COLOR] = 1;
  m->color.col = ColorOf(diffuseColor, parser);
  m->color.col_s = 1.0f;
  const float ambient = ResolveFloat(ambientIntensity, parser);
  // Values at or below the threshold leave the channel as the new material had it; transparency
  // and shininess work the same way.
  if (ambient > 0.01f) {
    m->used[CHANNEL_ENVIRONMENT] = 1;
    m->environment.col = Vector(1.0f, 1.0f, 1.0f);
    m->environment.col_s = ambient;
  }
  const float clear = ResolveFloat(transparency, parser);
  if (clear > 0.02f) {
    m->used[CHANNEL_TRANSPARENCY] = 1;
    m->transparency.col = Vector(1.0f, 1.0f, 1.0f);
    m->transparency.col_s = clear;
  }
  const float shine = ResolveFloat(shininess, parser);
  if (shine > 0.01f) {
    // The clamp keeps the width between 0.05 and 0.45: shininess 0.2 gives width 0.4 and height
    // 0.2, while 1.0 counts as 0.9 and gives width 0.05.
    const float t = std::clamp(shine, 0.1f, 0.9f);
    m->used[CHANNEL_HIGHLIGHT] = 1;
    m->highlight.width = 0.5f - 0.5f * t;
    m->highlight.height = t;
    m->highlight.shader = 0;
    SetVrmlHighlightColor(m, ColorOf(specularColor, parser), t);
  }
  const Vector glow = ColorOf(emissiveColor, parser);
  // The length of all three components is tested, so a grey of 0.006 each (length about 0.0104)
  // still glows.
  if (Vector::Length(glow) > 0.01f) {
    m->used[CHANNEL_LUMINANCE] = 1;
    m->luminance.col = glow;
    m->luminance.col_s = 1.0f;
  }
}

void Vrml2Texture::ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) {
  StandardMaterial* m = StandardOf(tag);
  const char* picture = ResolveString(name, parser);
  // Without a picture name the diffuse colour set by Material stays in force.
  if (!m || !picture[0]) return;
  m->used[CHANNEL_COLOR] = 1;
  m->color.col_s = 0.0f;
  CopyStringBounded(m->color.tex, picture, kTextureNameLength);
}

}  // namespace vorlan
