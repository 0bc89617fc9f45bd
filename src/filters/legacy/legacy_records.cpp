// The fixed records of the object chunks: light, camera, texture, environment,
// the key data by track type, and counted strings.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "animation/effect_key_records.h"
#include "animation/effect_tracks.h"
#include "animation/object_name_key.h"
#include "animation/parameter_tracks.h"
#include "animation/path_tracks.h"
#include "animation/visibility_track.h"
#include "filters/legacy/legacy_document_reader.h"
#include "objects/camera_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/path.h"
#include "platform/os/platform_text.h"
#include "scene/enviroment_info.h"
#include "scene/lens_presets.h"
#include "scene/light_data.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/texture_key_base.h"

namespace vorlan {

namespace {

constexpr int32_t kLensElementCount = 20;
// One element is three longs and seven reals of 4 bytes each, 12 + 28 = 40, so a full set of 20
// takes 800 bytes. This must stay in step with what ConvertLegacyLensElements reads per round.
constexpr int32_t kLensElementBytes = 40;
constexpr float kLensGlowColorScale = 0.35f;

// The && chain stops at the first read that fails, so later components are not attempted and
// earlier ones stay written.
bool ReadVector(LegacyBytes* in, Vector* v) {
  return in->Real(&v->x) && in->Real(&v->y) && in->Real(&v->z);
}

// The order of the pointers in the list is the order of the fields in the record; swapping two
// entries swaps the values read. Reading ends at the first failure.
bool ReadFloats(LegacyBytes* in, std::initializer_list<float*> fields) {
  for (float* field : fields) {
    if (!in->Real(field)) return false;
  }
  return true;
}

bool ReadLongs(LegacyBytes* in, std::initializer_list<int32_t*> fields) {
  for (int32_t* field : fields) {
    if (!in->Long(field)) return false;
  }
  return true;
}

// Old reflex kinds 0..4 to the kinds of the reflex list; -1 keeps the entry's.
int32_t MapReflexKind(int32_t old) {
  switch (old) {
    case 0: return 1;
    case 1:
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return -1;
  }
}

// In r, entry 0 is the position of a reflex, 1 the size, 3 the angle of a beam and 4 to 6 the
// colour.
struct OldLensElement {
  int32_t active = 0, number = 0, kind = 0;
  float r[7] = {};
};

// The beam count is taken over raw here; ReadLegacyLight brings it into range afterwards through
// ClampLightIndices. Colours are dimmed on the way, so a component of 1.0 is stored as 0.35.
void SetLensGlow(LensBeam* beam, const OldLensElement& e, int32_t firstFlag, float thickness) {
  beam->random_distribution = firstFlag;
  beam->random_length = 0;
  beam->beams = e.number;
  beam->breaks = 0;
  beam->size = e.r[1];
  beam->thickness = thickness;
  beam->angle = e.r[3];
  beam->color = Vector(e.r[4] * kLensGlowColorScale, e.r[5] * kLensGlowColorScale, e.r[6] * kLensGlowColorScale);
  beam->type = 1;
}

// The place of an element in the record decides its target: 0 and 1 are glows, 2 the ring, 3 and 4
// beams, and 5 to 19 are appended to the reflex list.
void ApplyLensElement(LightData* light, int32_t index, const OldLensElement& e, int32_t old6) {
  const Vector color(e.r[4], e.r[5], e.r[6]);
  switch (index) {
    case 0:
    case 1: {
      LensGlow& glow = light->glows[index == 0 ? 2 : 4];
      // The second glow takes double the stored size: 0.5 becomes 1.0.
      glow.size = index == 0 ? e.r[1] : 2.0f * e.r[1];
      glow.color = color;
      glow.type = index == 0 ? 2 : 4;
      return;
    }
    case 2:
      light->ring_size = e.r[1];
      light->ring_color = color;
      light->ring_type = 1;
      return;
    case 3: SetLensGlow(&light->beams[3], e, 0, 0.016f); return;
    case 4: SetLensGlow(&light->beams[4], e, old6, 0.01f); return;
    default: break;
  }
  // reflex_count is also the next free slot, so active reflexes are packed without gaps: if only
  // elements 5 and 7 are active, they land in slots 0 and 1. Once the array is full, further ones
  // are dropped.
  if (light->reflex_count < 0 || light->reflex_count >= LightData::kReflexCount) return;
  LensReflex& reflex = light->reflexes[light->reflex_count++];
  reflex.position = e.r[0];
  reflex.size = e.r[1];
  reflex.color = color;
  if (MapReflexKind(e.kind) >= 0) reflex.type = MapReflexKind(e.kind);
}

// The cast is unchecked, so NameKey must be the key's real class. ReadLegacyKeyData tests the
// key's type before it comes here.
template <class NameKey>
void CopyKeyName(Key* key, const char* name) {
  char* field = static_cast<NameKey*>(key)->data.name;
  // The copy below brings no terminator; clearing the whole field first supplies it and removes
  // the tail of a longer earlier name.
  std::memset(field, 0, kObjectNameLength);
  std::memcpy(field, name, std::min<size_t>(std::strlen(name), kObjectNameLength - 1));
}

// The renderer walks these counts and indexes tables with these values, which the
// old record carries unchecked.
void ClampLightIndices(LightData* light) {
  light->decay = std::clamp<int32_t>(light->decay, 0, 4);
  light->shadowmap = std::clamp<int32_t>(light->shadowmap, SHD_NONE, SHD_HARD);
  light->mapsize = std::clamp<int32_t>(light->mapsize, 0, 3);
  light->glow_preset = std::clamp<int32_t>(light->glow_preset, 0, kGlowPresetCount - 1);
  light->reflex_preset = std::clamp<int32_t>(light->reflex_preset, 0, kReflexPresetCount - 1);
  // This covers every beam of the light, also those the record did not set: a count of 0 becomes
  // 3, and 500 becomes 200.
  for (LensBeam& beam : light->beams) beam.beams = std::clamp<int32_t>(beam.beams, 3, 200);
}

}  // namespace

void ConvertLegacyLensElements(LightData* light, LegacyBytes* in, int32_t old6) {
  // A record that ends before its elements keeps the light's own.
  if (in->Left() < kLensElementBytes) return;
  // One whole element is enough to replace the light's own set, so everything is switched off
  // before reading. A record with 100 bytes left yields two elements, and whatever they do not set
  // stays off.
  light->reflex_count = 0;
  for (LensGlow& glow : light->glows) glow.type = 0;
  for (LensBeam& beam : light->beams) beam.type = 0;
  light->ring_type = 0;
  for (int32_t i = 0; i < kLensElementCount; ++i) {
    OldLensElement e;
    // An element cut by the record's end is left out whole.
    if (in->Left() < kLensElementBytes) return;
    // The results need no test, since the check above has made sure that all 40 bytes are there.
    ReadLongs(in, {&e.active, &e.number, &e.kind});
    in->Reals(e.r, 7);
    // An inactive element is still read and counted, because the ones after it are placed by their
    // index.
    if (e.active) ApplyLensElement(light, i, e, old6);
  }
}

void FixLegacyShadowType(LightData* light) {
  if (light->shadowmap == SHD_SOFT && light->parallel) light->shadowmap = SHD_HARD;
}

void ReadLegacyLight(LegacyBytes* in, LightData* light) {
  ReadVector(in, &light->color) && ReadVector(in, &light->rad) &&
      ReadFloats(in, {&light->distance, &light->angle, &light->strength, &light->radius, &light->glow_strength,
                      &light->reflex_strength, &light->brightness, &light->rate});
  int32_t old6 = 0;
  // Starting from the present value makes the write-back below harmless when the record ends
  // before this field.
  int32_t old11 = light->nolight;
  const bool longs = ReadLongs(in, {&light->decay, &light->shadowmap, &light->mapsize, &light->glow_preset,
                                    &light->reflex_preset, &light->fade_near_border, &old6, &light->spot,
                                    &light->decrease, &light->parallel, &light->softlight, &old11});
  light->nolight = old11;
  // The new flag is the inverse of the old one: 0 gives 1, anything else gives 0. It is changed
  // only if all twelve longs arrived.
  if (longs) light->use_light_parameters = old11 == 0 ? 1 : 0;
  // This has to wait for the longs, since parallel is stored after the shadow type it may change.
  FixLegacyShadowType(light);
  ConvertLegacyLensElements(light, in, old6);
  // Clamping comes after the lens elements because they bring in beam counts of their own.
  ClampLightIndices(light);
  if (in->Left() >= 4) in->Real(&light->bias);
}

void ReadLegacyCamera(LegacyBytes* in, CameraInfo* camera) {
  float focal = camera->GetFocal();
  if (in->Real(&focal)) camera->SetFocal(focal);
  // The focus is read into a copy and set as a whole, so members the record does not reach go back
  // with the values they had.
  CameraFocus focus = camera->GetFocus();
  ReadFloats(in, {&focus.f_focus, &focus.r_focus, &focus.s_focus}) && in->Long(&focus.dof);
  camera->SetFocus(focus);
}

void ReadLegacyTexture(LegacyReadState* state, LegacyBytes* in, TextureTagData* texture) {
  Vector position = texture->position, size = texture->size, angles = texture->angles;
  ReadVector(in, &position);
  ReadVector(in, &size);
  ReadVector(in, &angles);
  texture->SetPosition(position.x, position.y, position.z);
  texture->SetScale(size.x, size.y, size.z);
  texture->SetRotation(angles.x, angles.y, angles.z);
  ReadFloats(in, {&texture->off_x, &texture->off_y, &texture->len_x, &texture->len_y});
  // With -1, FindLegacyMaterial answers null, so a record that ends early leaves the texture
  // without a material. Other numbers refer to the materials of the latest material chunk, which
  // must have been read before.
  int32_t index = -1;
  ReadLongs(in, {&texture->projection, &texture->tile, &index});
  texture->material = FindLegacyMaterial(state, index);
}

// Reads a count byte and that many characters, keeping what fits. With a count of 200, a capacity
// of 64 and 250 bytes left, 63 are kept and all 200 passed over. On false the buffer is still
// terminated and may hold the part that was there. The capacity must be at least 1.
bool ReadLegacyString(const LegacyReadState* state, LegacyBytes* in, char* buffer, int32_t capacity,
                      bool fileName) {
  buffer[0] = 0;
  int32_t length = 0;
  if (!in->Byte(&length)) return false;
  const int32_t kept = std::min({length, capacity - 1, in->Left()});
  std::memcpy(buffer, in->data + in->at, size_t(kept));
  buffer[kept] = 0;
  // Skipping the full count, not the kept part, puts the next read at the field after the string.
  const bool whole = in->Skip(length);
  if (fileName) FileNameFromPlatform(state->platform, buffer);
  else TextFromPlatform(state->platform, buffer);
  return whole;
}

// The old number is the index into the table, so the order of entries is fixed: 8 to 12 all become
// texture tracks and 13 is the camera. Numbers outside 0 to 21 give 0.
int32_t MapLegacyTrackType(int32_t old) {
  static constexpr int32_t kTypes[] = {TRACK_VISIBILITY, TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION,
                                       TRACK_TANGENTIAL_SPLINE, TRACK_KINEMATIC, TRACK_ALIGN_TO_PATH,
                                       TRACK_ALIGN_TO_OBJECT, TRACK_TEXTURE, TRACK_TEXTURE, TRACK_TEXTURE,
                                       TRACK_TEXTURE, TRACK_TEXTURE, TRACK_CAMERA, TRACK_ENVIROMENT,
                                       TRACK_LIGHT, TRACK_MORPH, TRACK_EXPLOSION, TRACK_WIND, TRACK_PULSATE,
                                       TRACK_VIBRATE, TRACK_MELT};
  if (old < 0 || old >= int32_t(sizeof kTypes / sizeof kTypes[0])) return 0;
  return kTypes[old];
}

// Answers the number of bytes consumed, measured from the position on entry.
int32_t ReadLegacyEnvironment(LegacyReadState* state, LegacyBytes* in, EnviromentInfo* environment,
                              bool makePictures) {
  const int32_t start = in->at;
  float foregroundStrength = 1.0f, backgroundStrength = 1.0f, ignoredReal = 0.0f;
  int32_t ignoredLong = 0;
  ReadVector(in, &environment->diffuse_color) && ReadVector(in, &environment->fog_color) &&
      ReadFloats(in, {&environment->diffuse_strength, &environment->fog_strength, &environment->distance,
                      &foregroundStrength, &backgroundStrength, &ignoredReal, &ignoredReal}) &&
      ReadLongs(in, {&ignoredLong, &ignoredLong, &environment->fog_active, &environment->sun_active});
  char foreground[kLegacyTextureNameBytes], background[kLegacyTextureNameBytes];
  // Both names are read even when no pictures are wanted, because the sun's fields come after
  // them.
  ReadLegacyString(state, in, foreground, kLegacyTextureNameBytes, true);
  ReadLegacyString(state, in, background, kLegacyTextureNameBytes, true);
  SunData& sun = environment->sun;
  in->Real(&sun.latitude) && ReadLongs(in, {&sun.hour, &sun.day, &sun.month, &sun.minutes, &sun.shadow});
  if (makePictures) {
    state->environmentSeen = true;
    if (foreground[0]) AddLegacyPicture(state, foreground, foregroundStrength, true);
    if (background[0]) AddLegacyPicture(state, background, backgroundStrength, false);
  }
  return in->at - start;
}

void ReadLegacyKeyData(LegacyReadState* state, LegacyBytes* in, Key* key) {
  char name[kLegacyNameBytes];
  // Every key class answers its track type + 200, the visibility key too; a key
  // of another class (a plug-in's) is left as made.
  if (key->GetType() != key->GetTrackType() + 200) return;
  switch (key->GetTrackType()) {
    case TRACK_VISIBILITY:
      in->Real(&static_cast<VisibilityKey*>(key)->visibility);
      return;
    case TRACK_ALIGN_TO_PATH:
      in->Real(&static_cast<AlignToPathKey*>(key)->data.angle);
      return;
    case TRACK_POSITION:
    case TRACK_SCALE:
    case TRACK_DIRECTION: {
      // The three track types share one layout of value, left and right vectors; without such data
      // the key stays as it is.
      PSRKeyData* data = PSRKeyData::Of(key);
      if (data) ReadVector(in, &data->value) && ReadVector(in, &data->left) && ReadVector(in, &data->right);
      return;
    }
    case TRACK_TANGENTIAL_SPLINE:
      ReadLegacyString(state, in, name, kLegacyNameBytes, false);
      // This record has one more byte after the name, which the other named keys do not have.
      in->Skip(1);
      CopyKeyName<SplineTangentialKey>(key, name);
      return;
    case TRACK_KINEMATIC:
      ReadLegacyString(state, in, name, kLegacyNameBytes, false);
      CopyKeyName<KinematicKey>(key, name);
      return;
    case TRACK_ALIGN_TO_OBJECT:
      ReadLegacyString(state, in, name, kLegacyNameBytes, false);
      CopyKeyName<AlignToObjectKey>(key, name);
      return;
    case TRACK_MORPH:
      ReadLegacyString(state, in, name, kLegacyNameBytes, false);
      CopyKeyName<MorphKey>(key, name);
      return;
    case TRACK_TEXTURE: {
      // The record is read into a temporary tag and then copied to the key, so fields it lacks
      // take the tag's defaults and not the key's earlier values.
      TextureTagData texture;
      ReadLegacyTexture(state, in, &texture);
      texture.CopyTo(GetTextureKeyData(key), nullptr);
      return;
    }
    case TRACK_CAMERA:
      ReadLegacyCamera(in, &static_cast<CameraKey*>(key)->data);
      return;
    case TRACK_ENVIROMENT:
      // False keeps an animation key from adding pictures to the document or marking its
      // environment as seen.
      ReadLegacyEnvironment(state, in, &static_cast<EnviromentKey*>(key)->data, false);
      return;
    case TRACK_LIGHT:
      ReadLegacyLight(in, &static_cast<LightKey*>(key)->data);
      return;
    case TRACK_EXPLOSION: {
      ExplosionInfo& e = static_cast<ExplosionKey*>(key)->data;
      ReadFloats(in, {&e.speed, &e.angle, &e.size, &e.random});
      return;
    }
    case TRACK_WIND: {
      WindInfo& w = static_cast<WindKey*>(key)->data;
      ReadFloats(in, {&w.amp, &w.freq, &w.turb});
      return;
    }
    case TRACK_PULSATE: {
      PulsateInfo& p = static_cast<PulsateKey*>(key)->data;
      ReadVector(in, &p.pos_amp) && ReadVector(in, &p.scal_amp) && ReadVector(in, &p.rot_amp) &&
          ReadFloats(in, {&p.pos_freq, &p.scal_freq, &p.rot_freq});
      return;
    }
    case TRACK_VIBRATE: {
      VibrateInfo& v = static_cast<VibrateKey*>(key)->data;
      ReadVector(in, &v.pos) && ReadVector(in, &v.scal) && ReadVector(in, &v.rot) && in->Real(&v.random);
      return;
    }
    case TRACK_MELT: {
      MeltInfo& m = static_cast<MeltKey*>(key)->data;
      ReadFloats(in, {&m.radius, &m.thickness, &m.random});
      return;
    }
    default: return;
  }
}

}  // namespace vorlan
