/*
 * Turns a material preview description into a small render frame and has the registered picture
 * stage draw it. RenderPreview drives the sequence: BuildPreviewFrame fills the parameters, camera
 * and records, the stage renders, and ReleasePreviewFrame runs whether or not building succeeded.
 * Materials are picked by their place in the chain: the first goes to the sphere, the second to
 * the backdrop, the third to the background. The records live in the frame's pool and go with it,
 * except a tessellated sphere's arrays.
 */
#include "render/shadow/preview_scene.h"

#include <algorithm>

#include "materials/shading/preview_scene_description.h"
#include "materials/shading/render_services.h"
#include "platform/os/memory.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/render_frame.h"
#include "render/render_log_record.h"
#include "render/render_progress.h"
#include "render/render_stages.h"
#include "render/shadow/sphere_tessellation.h"
#include "scene/material.h"

namespace vorlan {
namespace {

constexpr float kMinLength = 0.001f;
constexpr int32_t kPreviewRayDepth = 4;

// Null when the pool cannot serve the request, so callers check before writing. No constructor
// runs on the records, and none is freed singly.
template <class T>
T* Records(RenderFrame* frame, int32_t count) {
  return static_cast<T*>(PoolAlloc(frame->pool, count * int32_t(sizeof(T)), true));
}

void FillLayer(TextureLayer* layer, const PreviewProjection& p, RenderMaterial* material) {
  // The axes carry the size: 100 gives a first axis of (100, 0, 0).
  layer->matrix = Matrix(p.position, Vector(p.size, 0, 0), Vector(0, p.size, 0), Vector(0, 0, p.size));
  layer->offsetX = p.offsetX;
  layer->offsetY = p.offsetY;
  // Only an exact zero is replaced, so 0 becomes 0.001 while 0.5 stays as it is.
  layer->lengthX = p.lengthX == 0.0f ? kMinLength : p.lengthX;
  layer->lengthY = p.lengthY == 0.0f ? kMinLength : p.lengthY;
  layer->flags = p.tile ? LAYER_TILE : 0;
  layer->projection = uint8_t(p.projection);
  layer->material = material;
}

// One layer of the projection with the material, owned by the record.
bool GiveLayer(RenderFrame* frame, RenderObject* record, const PreviewProjection& p, RenderMaterial* material) {
  record->layers = Records<TextureLayer>(frame, 1);
  if (!record->layers) return false;
  FillLayer(record->layers, p, material);
  record->layerCount = 1;
  record->layerOwner = record;
  record->visibility = 1.0f;
  record->castsShadows = record->receivesShadows = 1;
  return true;
}

// A segment count other than zero makes a mesh, zero an analytic sphere given by centre and half
// size. A failed tessellation returns before the layer is made.
bool BuildSphere(const PreviewSceneDescription& d, RenderFrame* frame, RenderObject* sphere, RenderMaterial* material) {
  const Vector& c = d.sphereCentre;
  if (d.sphereSegments != 0) {
    if (!TessellateSphere(sphere, c.x, c.y, c.z, d.sphereRadius, d.sphereSegments)) return false;
  } else {
    sphere->kind = RENDER_SPHERE;
    sphere->centre = c;
    // The shadow maps read the radius back from halfSize.x.
    sphere->halfSize = Vector(d.sphereRadius, d.sphereRadius, d.sphereRadius);
  }
  sphere->upAxis = Vector(0, 1, 0);
  return GiveLayer(frame, sphere, d.sphereProjection, material);
}

bool BuildBackdrop(const PreviewSceneDescription& d, RenderFrame* frame, RenderObject* wall, RenderMaterial* material) {
  wall->points = Records<Vector>(frame, 4);
  wall->quadrangles = Records<Quadrangle>(frame, 1);
  if (!wall->points || !wall->quadrangles) return false;
  // Starting from a corner instead of the origin keeps the box tight when the wall lies away from
  // the origin.
  Vector low = d.backdrop[0], high = d.backdrop[0];
  for (int32_t i = 0; i < 4; ++i) {
    const Vector& p = d.backdrop[i];
    wall->points[i] = p;
    low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  *wall->quadrangles = Quadrangle{0, 1, 2, 3};
  wall->kind = RENDER_MESH;
  wall->pointCount = 4;
  wall->quadrangleCount = 1;
  // Corners from -1000 to 1000 give centre 0 and half size 1000; a wall flat in z gets a half size
  // of 0 there.
  wall->centre = Vector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
  wall->halfSize = Vector((high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2);
  wall->upAxis = Vector(0, 1, 0);
  return GiveLayer(frame, wall, d.backdropProjection, material);
}

void FillLight(const PreviewLight& p, RenderLight* light) {
  light->colour = p.color;
  light->distance = p.values[0];
  light->angle = p.values[1];
  light->radius = p.values[2];
  light->bias = p.values[3];
  light->parallel = p.flag;
  // The direction has to be the third axis, which the cube face table takes as the way the light
  // looks.
  light->matrix = Matrix(p.position, p.axis1, p.axis2, p.direction);
}

void FillParams(const PreviewSceneDescription& d, RenderParams* p) {
  *p = RenderParams();
  p->width = d.width;
  p->height = d.height;
  // Last column and row, both inclusive: a width of 64 gives 63.
  p->x2 = d.width - 1;
  p->y2 = d.height - 1;
  p->shadowMode = d.shadows;
  p->reflectionMode = d.reflection;
  p->transparencyMode = d.transparency;
  AntialiasingOf(d.antialiasing, &p->antialiasing, &p->narrowFilter);
  // Reads the antialiasing set just above, so it must follow that call.
  p->oversampling = p->antialiasing ? OversamplingFactor(0) : 1;
  p->rayDepth = kPreviewRayDepth;
  p->textures = 1;
  p->surfaceFlag = 1;
}

// Null passes through, so a chain of one material gives the backdrop and the background null
// instead of reading past its end.
RenderMaterial* NextMaterial(RenderMaterial* m) { return m ? static_cast<RenderMaterial*>(m->GetNext()) : nullptr; }

}  // namespace

// Expects a newly constructed frame: when the pool cannot be made it returns before writing the
// record pointers, and ReleasePreviewFrame reads frame->objects.
int32_t BuildPreviewFrame(const PreviewSceneDescription* d, RenderFrame* frame) {
  FillParams(*d, &frame->params);
  frame->time = d->time.time;
  frame->framesPerSecond = d->time.fps;
  frame->timeSeconds = d->time.time.Get();
  frame->camera = Matrix(Vector(d->sphereCentre.x, d->sphereCentre.y, d->sphereCentre.z - kPreviewCameraDistance),
                         Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  frame->referenceMatrix = Matrix();
  frame->focalLength = kPreviewFocalLength;
  frame->viewScale = Vector(1, 1, 1);
  frame->firstMaterial = d->materials;
  frame->pool = PoolCreate();
  if (!frame->pool) return 0;

  RenderMaterial* sphereMaterial = d->materials;
  RenderMaterial* backdropMaterial = NextMaterial(sphereMaterial);
  RenderMaterial* backgroundMaterial = NextMaterial(backdropMaterial);
  frame->objects = Records<RenderObject>(frame, 2);
  frame->background = Records<RenderObject>(frame, 1);
  frame->lights = Records<RenderLight>(frame, 1);
  if (!frame->objects || !frame->background || !frame->lights) return 0;
  // Set once the arrays exist, so no count goes with a null array.
  frame->objectCount = 2;
  frame->lightCount = 1;
  FillLight(d->light, frame->lights);
  // As the conversion leaves the background object: a mesh without points.
  frame->background->kind = RENDER_MESH;
  // The sphere must stay at index 0, where ReleasePreviewFrame looks for its mesh. The first
  // failure skips the remaining builders.
  return BuildSphere(*d, frame, &frame->objects[0], sphereMaterial) &&
                 BuildBackdrop(*d, frame, &frame->objects[1], backdropMaterial) &&
                 GiveLayer(frame, frame->background, d->backgroundProjection, backgroundMaterial)
             ? 1
             : 0;
}

// The sphere record itself lies in the pool, so its arrays are freed before the pool is destroyed.
// The backdrop is a mesh too, but its points and quadrangle are pool memory and must not be freed
// here.
void ReleasePreviewFrame(RenderFrame* frame) {
  // The tessellated sphere's arrays lie outside the pool.
  if (frame->objects && frame->objects[0].kind == RENDER_MESH) {
    RenderObject& sphere = frame->objects[0];
    MemFreeBlock(&sphere.points);
    MemFreeBlock(&sphere.triangles);
    MemFreeBlock(&sphere.quadrangles);
  }
  frame->objects = nullptr;
  frame->background = nullptr;
  frame->lights = nullptr;
  frame->objectCount = frame->lightCount = 0;
  PoolDestroy(&frame->pool);
}

int32_t RenderPreview(const PreviewSceneDescription* scene, Thread* thread, Bitmap* target) {
  // Unusable arguments share the code of a failed build, so callers cannot tell the two apart.
  if (!scene || !target || scene->width <= 0 || scene->height <= 0) return RENDER_NO_MEMORY;
  RenderFrame frame;
  int32_t result = RENDER_NO_MEMORY;
  if (BuildPreviewFrame(scene, &frame)) {
    // Looked up for each render, so a stage registered later is picked up by the next call.
    const auto render = GetRenderStages().renderPicture.Get();
    RenderProgress progress;
    result = render ? render(scene->folder ? scene->folder : "", &frame.params, nullptr, target, &progress, &frame,
                             thread)
                    : MissingRenderStage("RenderPicture");
  }
  ReleasePreviewFrame(&frame);
  return result;
}

// A stopped render, a missing stage and a failed build all become 0.
int32_t RenderPreviewDescription(const PreviewSceneDescription* scene, Thread* thread, Bitmap* target) {
  return RenderPreview(scene, thread, target) == RENDER_FINISHED ? 1 : 0;
}

void InstallPreviewServices() {
  RenderServices& services = GetRenderServices();
  services.TessellateSphere.Set(&TessellateSphere);
  services.RenderPreviewDescription.Set(&RenderPreviewDescription);
}

}  // namespace vorlan
