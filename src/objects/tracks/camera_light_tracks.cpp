/*
 * Writes interpolated camera and light records into the object that carries the track, and copies
 * records from the object back into keys. Apply takes the blended numbers from its values and the
 * settings that step from the key it is given; SetFromObject goes the other way and takes the
 * whole record. Edit hands a key's record to a dialog. Registering and binding build the same list
 * of types through Families and differ in where they send it.
 */
#include "objects/tracks/camera_light_tracks.h"

#include "animation/object_name_key.h"
#include "animation/parameter_tracks.h"
#include "animation/register_track_family.h"
#include "objects/camera_dialog.h"
#include "objects/environment_sheet_hook.h"
#include "objects/light_sheet_hook.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

// Each AddTrackFamily call moves out forward, so the difference at the end is the number of
// entries written. The caller's array must have room for them, as only a pointer arrives here.
int32_t Families(BuiltinBinding* bindings) {
  BuiltinBinding* out = bindings;
  AddTrackFamily<CameraTrack, CameraSequence, CameraKey, TRACK_CAMERA>(out);
  AddTrackFamily<LightTrack, LightSequence, LightKey, TRACK_LIGHT>(out);
  return int32_t(out - bindings);
}

// The object's record when it is of the type.
template <class Record>
Record* RecordOf(SceneObject* object, int32_t type) {
  // The cast checks nothing, so Record must be the class that belongs to the type id.
  return object && object->GetType() == type ? static_cast<Record*>(object->GetData()) : nullptr;
}

// The settings of a light record that cannot be blended.
void CopySteppedLightSettings(const LightData& from, LightData* to) {
  // A field that neither this list nor the blended values cover keeps the object's own setting, as
  // volumetric and display_length do.
  to->decay = from.decay;
  to->shadowmap = from.shadowmap;
  to->mapsize = from.mapsize;
  to->reflex_count = from.reflex_count;
  to->glow_preset = from.glow_preset;
  to->reflex_preset = from.reflex_preset;
  to->use_light_parameters = from.use_light_parameters;
  to->fade_behind_objects = from.fade_behind_objects;
  to->fade_approaching_objects = from.fade_approaching_objects;
  to->fade_near_border = from.fade_near_border;
  to->spot = from.spot;
  to->decrease = from.decrease;
  to->parallel = from.parallel;
  to->softlight = from.softlight;
  to->nolight = from.nolight;
  to->ring_type = from.ring_type;
  for (int32_t i = 0; i < LightData::kReflexCount; ++i) to->reflexes[i].type = from.reflexes[i].type;
  for (int32_t i = 0; i < LightData::kGlowCount; ++i) to->glows[i].type = from.glows[i].type;
  for (int32_t i = 0; i < LightData::kBeamCount; ++i) {
    LensBeam& beam = to->beams[i];
    beam.random_distribution = from.beams[i].random_distribution;
    beam.random_length = from.beams[i].random_length;
    beam.star_like = from.beams[i].star_like;
    beam.type = from.beams[i].type;
  }
}

}  // namespace

void CameraTrack::Apply(Document*, SceneObject* object, Key* key, const float* values) {
  CameraInfo* info = RecordOf<CameraInfo>(object, OBJECT_CAMERA);
  // The key's type is checked before the cast below, and the values before the first write, so a
  // NaN leaves the camera wholly as it was.
  if (!info || key->GetType() != TRACK_CAMERA + 200 || !ValuesFinite(values, CameraInfo::GetValueCount())) return;
  const CameraInfo& inForce = static_cast<CameraKey*>(key)->data;
  info->SetValues(values);
  info->SetProjection(inForce.GetProjection());
  // Read back after SetValues, so that replacing dof leaves the rest of the focus as the blend set
  // it.
  CameraFocus focus = info->GetFocus();
  focus.dof = inForce.dof;
  info->SetFocus(focus);
}

int32_t CameraKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  CopyObjectName(GetObject(), name);
  return RunCameraDialog(document, window, name, &data);
}

int32_t CameraKey::SetFromObject() {
  CameraInfo* info = RecordOf<CameraInfo>(GetObject(), OBJECT_CAMERA);
  if (!info) return 0;
  data = *info;
  return 1;
}

void LightTrack::Apply(Document*, SceneObject* object, Key* key, const float* values) {
  LightData* light = RecordOf<LightData>(object, OBJECT_LIGHT);
  if (!light || key->GetType() != TRACK_LIGHT + 200 || !ValuesFinite(values, LightData::GetValueCount())) return;
  // Both parts are written only after the checks above, so the light gets the two together or
  // neither.
  CopySteppedLightSettings(static_cast<LightKey*>(key)->data, light);
  light->FromValues(values);
}

int32_t LightKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  char name[kObjectNameLength];
  CopyObjectName(GetObject(), name);
  return RunLightSheet(document, window, name, &data);
}

int32_t LightKey::SetFromObject() {
  LightData* light = RecordOf<LightData>(GetObject(), OBJECT_LIGHT);
  if (!light) return 0;
  data = *light;
  return 1;
}

int32_t RegisterCameraLightTracks() {
  SetEnviromentKeyDialog(&RunEnvironmentSheet);
  // Room for track, sequence and key of two families. Families fills the array while the arguments
  // are evaluated, before the call starts.
  BuiltinBinding bindings[6];
  return RegisterBoundTypes(bindings, Families(bindings));
}

int32_t BindCameraLightTracks() {
  SetEnviromentKeyDialog(&RunEnvironmentSheet);
  BuiltinBinding bindings[6];
  return BindBuiltinTypes(bindings, Families(bindings));
}

}  // namespace vorlan
