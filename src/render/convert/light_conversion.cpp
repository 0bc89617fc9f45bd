// The lighting side of a frame: the environment's ambient and fog values, the
// render lights and the lens lights. Counting and filling walk the hierarchy
// with the same selection, so each table is filled exactly.
#include "render/convert/pool_records.h"
#include "render/convert/render_light.h"
#include "render/convert/render_visibility.h"
#include "render/render_frame.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/enviroment_info.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Turns the lights of a scene into the frame's tables of render and lens lights, and sets its
// ambient and fog values. ConvertLights resets the totals, walks the hierarchy to count, allocates
// both tables from the pool and walks again to fill them. In both walks TakenLight picks the
// lights and NeedsOf decides whether each one gets a render record, a lens record, both or
// neither. A temporary sun takes the same path after the document's own objects and is deleted
// when ConvertLights returns.
struct LightNeeds {
  bool illuminates = false;
  bool showsVisible = false;
  bool renderLight = false;
  bool lensLight = false;
};

LightNeeds NeedsOf(const LightData& d) {
  LightNeeds n;
  n.illuminates = d.strength > 0.0f && !d.nolight;
  const Vector zero;
  // One negative or NaN component makes the whole colour unlit, and so does plain black.
  const bool lit = d.color.x >= 0.0f && d.color.y >= 0.0f && d.color.z >= 0.0f &&
                   VectorNotEqual(&d.color, &zero) && d.strength > 0.0f && d.brightness > 0.0f;
  // Dust alone is enough to show the volume: a light with strength 0 and dust 0.2 still gets a
  // render record, as long as its decay mode is not none.
  n.showsVisible = d.decay != VISIBLE_LIGHT_NONE && (lit || d.dust > 0.0f);
  n.renderLight = n.illuminates || n.showsVisible;
  const bool glows = d.glow_strength > 0.0f && d.glow_preset != 0;
  const bool reflexes = d.reflex_strength > 0.0f && d.reflex_preset != 0;
  // With nolight set, the flare stays even at strength 0. Without it, a light of strength 0 loses
  // its flare too.
  n.lensLight = (d.strength > 0.0f || d.nolight) && (glows || reflexes);
  return n;
}

// The light record of a light the render takes: its draw object is a light,
// shown in renders and visible. Null otherwise.
const LightData* TakenLight(SceneObject* object, SceneObject* drawObject, const DisplayInfo& display) {
  // Written as a negated comparison so that a NaN visibility is rejected as well. The visibility
  // comes from the object itself, the type and data from its draw object.
  if (drawObject->GetType() != OBJECT_LIGHT || display.hide_render || !(object->visibility > 0.0f)) return nullptr;
  return static_cast<const LightData*>(drawObject->GetData());
}

// Parents' local matrices walked up from the object, times the draw object's own.
Matrix LightMatrix(SceneObject* object, SceneObject* drawObject) {
  Matrix parent, local, m;
  // For an object at the top level the parent matrix keeps its default, the identity.
  if (SceneObject* up = object->GetUp()) up->GetGlobalMatrix(parent);
  MatrixMul(m, parent, drawObject->GetLocalMatrix(local));
  // Removes the scale and skew inherited from the hierarchy but keeps the position, so a light's
  // size comes only from its own values.
  OrthonormalizeAxes(&m);
  return m;
}

Vector Scaled(const Vector& v, float s) {
  Vector out;
  return VectorMulReal(out, v, s);
}

void FillRenderLight(RenderLight* light, const LightData& d, const LightNeeds& needs, const Matrix& m,
                     int32_t sceneLight) {
  // A light kept only for its visible volume gets a black colour here, so it has a record without
  // illuminating.
  light->colour = needs.illuminates ? Scaled(d.color, d.strength) : Vector();
  light->distance = d.distance;
  light->angle = d.angle;
  light->radius = d.radius;
  light->bias = d.bias;
  light->parallel = d.parallel ? 1 : 0;
  light->spot = d.spot ? 1 : 0;
  light->softLight = d.softlight ? 1 : 0;
  light->decrease = d.decrease ? 1 : 0;
  light->shadowType = uint8_t(d.shadowmap);
  light->mapSize = uint8_t(d.mapsize);
  light->sceneLight = sceneLight ? 1 : 0;
  light->matrix = m;
  // Strength and brightness both apply: a component of 0.5 with strength 2 and brightness 0.5
  // stays 0.5.
  light->visibleColour = needs.showsVisible ? Scaled(d.color, d.strength * d.brightness) : Vector();
  light->visibleRadii = d.rad;
  light->rate = d.rate;
  light->dust = d.dust;
  light->sampleDistance = d.sampledistance;
  light->visibleMode = uint8_t(d.decay);
  light->volumetric = d.volumetric ? 1 : 0;
}

void FillLensLight(LensLight* lens, const LightData& d, const Matrix& m) {
  // Without the light's own parameters the lens colour is plain white, whatever the light's colour
  // and strength.
  lens->colour = d.use_light_parameters ? Scaled(d.color, d.strength) : Vector(1.0f, 1.0f, 1.0f);
  lens->distance = d.distance;
  lens->angle = d.angle;
  lens->radius = d.radius;
  lens->parallel = d.parallel ? 1 : 0;
  lens->spot = d.spot ? 1 : 0;
  lens->softLight = d.softlight ? 1 : 0;
  lens->decrease = d.decrease ? 1 : 0;
  lens->useLightParameters = d.use_light_parameters ? 1 : 0;
  lens->fadeBehindObjects = d.fade_behind_objects ? 1 : 0;
  lens->fadeApproaching = d.fade_approaching_objects ? 1 : 0;
  lens->fadeNearBorder = d.fade_near_border ? 1 : 0;
  lens->matrix = m;
}

// Frees the environment's temporary sun on every way out.
class SunLight {
 public:
  explicit SunLight(SceneObject* light) : light_(light) {}
  ~SunLight() {
    if (light_) light_->Delete(1);
  }
  // A copy would delete the same object a second time.
  SunLight(const SunLight&) = delete;
  SunLight& operator=(const SunLight&) = delete;
  SceneObject* Get() const { return light_; }

 private:
  SceneObject* light_;
};

}  // namespace

// The display state is passed by value, so a change made for one object reaches its children but
// not its siblings. Children of a hidden object are still visited, because a display setting of
// their own can bring them back.
void RenderFrame::CountLights(SceneObject* first, DisplayInfo display) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    SceneObject* drawObject = object->GetCacheOrSelf();
    const DisplayInfo own = DisplayInForce(object, display);
    if (const LightData* data = TakenLight(object, drawObject, own)) {
      const LightNeeds needs = NeedsOf(*data);
      if (needs.renderLight) ++lightCount;
      if (needs.lensLight) ++lensLightCount;
    }
    CountLights(object->GetDown(), own);
  }
}

// Must visit objects in the same way as CountLights. A return of 0 means memory ran out and ends
// the walk at every level of the recursion.
int32_t RenderFrame::AddLights(SceneObject* first, DisplayInfo display, int32_t sceneLight) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    SceneObject* drawObject = object->GetCacheOrSelf();
    const DisplayInfo own = DisplayInForce(object, display);
    if (const LightData* data = TakenLight(object, drawObject, own)) {
      const LightNeeds needs = NeedsOf(*data);
      const Matrix m = LightMatrix(object, drawObject);
      // The counts bound the indices, whatever changed in between.
      if (needs.renderLight && lightIndex < lightCount) {
        // The index moves on before the texture layers are made, so a record whose layers fail is
        // still included in the final count.
        RenderLight* light = &lights[lightIndex++];
        FillRenderLight(light, *data, needs, m, sceneLight);
        if (!MakeTextureLayers(drawObject, m, &light->layers, &light->layerCount)) return 0;
      }
      if (needs.lensLight && lensIndex < lensLightCount) {
        LensLight* lens = &lensLights[lensIndex++];
        FillLensLight(lens, *data, m);
        // The element and glow totals must be known before the two allocations below.
        CountLensElements(data, lens);
        lens->elements = PoolAllocRecords<LensElement>(pool, lens->elementCount);
        lens->glows = PoolAllocRecords<render::LensGlow>(pool, lens->glowCount);
        // A null array is normal for a total of 0 and only counts as a failure when records were
        // expected.
        if ((lens->elementCount > 0 && !lens->elements) || (lens->glowCount > 0 && !lens->glows)) return 0;
        FillLensElements(data, lens);
      }
    }
    if (!AddLights(object->GetDown(), own, sceneLight)) return 0;
  }
  return 1;
}

int32_t RenderFrame::ConvertLights() {
  EnviromentInfo environment;
  SceneObject* environmentObject = document->FindObjectByType(OBJECT_ENVIROMENT);
  // An environment hidden in renders leaves the default values in place.
  if (environmentObject && IsRenderVisible(environmentObject)) {
    if (const auto* info = static_cast<const EnviromentInfo*>(environmentObject->GetData())) environment = *info;
  }

  lights = nullptr;
  lensLights = nullptr;
  // CountLights only adds to these totals, so they must start from zero when a frame is converted
  // again.
  lightCount = lensLightCount = 0;
  lightIndex = lensIndex = 0;
  CountLights(document->GetFirstObject(), DisplayInfo());
  // When no sun can be made the conversion goes on without it. The holder lives to the end of the
  // method, past both walks that use the sun.
  const SunLight sun(environment.sun_active ? CreateSunLight(environment.sun) : nullptr);
  // The sun goes through the same selection, so its record is counted only
  // when it is filled.
  if (sun.Get()) CountLights(sun.Get(), DisplayInfo());

  lights = PoolAllocRecords<RenderLight>(pool, lightCount);
  lensLights = PoolAllocRecords<LensLight>(pool, lensLightCount);
  if ((lightCount > 0 && !lights) || (lensLightCount > 0 && !lensLights)) {
    // Keeps the totals in step with tables that could not be allocated, so no reader walks a null
    // array.
    lightCount = lensLightCount = 0;
    return 0;
  }
  if (lightCount > 0 || lensLightCount > 0) {
    // Fills in the order of counting, with the sun last. Its 0 marks it as not being one of the
    // document's lights.
    const int32_t added = AddLights(document->GetFirstObject(), DisplayInfo(), 1) &&
                          (!sun.Get() || AddLights(sun.Get(), DisplayInfo(), 0));
    // Only filled records count, should a failure have stopped the walk.
    lightCount = lightIndex;
    lensLightCount = lensIndex;
    if (!added) return 0;
  }

  ambient = Scaled(environment.diffuse_color, environment.diffuse_strength);
  fogColour = Scaled(environment.fog_color, environment.fog_strength);
  fogDistance = environment.distance;
  fogOn = environment.fog_active ? 1 : 0;
  // Tests the object and not its render visibility, so a hidden environment still scales the
  // default values.
  if (environmentObject) {
    const float visibility = environmentObject->visibility;
    ambient.Scale(visibility);
    // Lower visibility pushes the fog away: 10000 at visibility 0.5 becomes 10000 / 0.501, about
    // 19960. The small addend keeps the result finite at visibility 0.
    fogDistance = environment.distance / (visibility + 0.001f);
  }
  return 1;
}

}  // namespace vorlan
