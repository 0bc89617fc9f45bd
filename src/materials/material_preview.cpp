/*
 * Draws small pictures of materials for the editor. RenderPreviewScene is the common path: it
 * clones the material, chains the preview's own stripe and picture materials behind it, describes
 * a lit sphere before a backdrop and hands that to the render services. RenderQuickPreview sends a
 * plain red sphere down that path once per size and afterwards only recolours its pixels. The
 * background and these spheres are shared between threads under picturesMutex and kept until
 * FreeMaterialPreviewBitmaps. SetMaterialFilterModes stands apart and switches the texture filter
 * of the active document's standard materials.
 */
#include "materials/material_preview.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "materials/bitmap_resource.h"
#include "materials/shading/preview_scene_description.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "materials/standard_material.h"
#include "materials/texture_sampling.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kSphereSegments = 60;
constexpr int32_t kTagPreviewMaterial = 6106;
constexpr int32_t kMipFilterBit = 0x20;
constexpr int32_t kSatFilterBit = 0x40;

// The background picture and one grey quick-preview sphere per size. A quick
// preview of another size than the first gets its own picture: one shared
// picture would be cropped wrong or read outside.
std::mutex picturesMutex;
std::unique_ptr<BitmapResource> background;
std::map<int32_t, std::unique_ptr<Bitmap>> quickPictures;
// Only one preview renders at a time (the material editor's may run beside a
// manager's).
std::mutex renderMutex;

const BitmapResource* LoadBackground() {
  std::lock_guard<std::mutex> lock(picturesMutex);
  // Set only after the picture has loaded completely, so a failure leaves it empty and the next
  // preview tries again. The caller gets a pointer that is still owned here.
  if (background) return background.get();
  std::unique_ptr<BitmapResource> picture(new (kTagCachedResource) BitmapResource);
  if (!picture || picture->bitmap.LoadResource(kPreviewBackgroundPicture) != 1 || !picture->TakePicture()) {
    return nullptr;
  }
  background = std::move(picture);
  return background.get();
}

PreviewProjection Projection(int32_t kind, float size, float offsetX, float lengthX, float lengthY, int32_t tile) {
  PreviewProjection p;
  p.projection = kind;
  p.size = size;
  p.offsetX = offsetX;
  p.lengthX = lengthX;
  p.lengthY = lengthY;
  p.tile = tile;
  return p;
}

constexpr int32_t kSpherical = 0;
constexpr int32_t kFlat = 2;

// Scaled to the preview sphere of radius 100.
void ScaleToPreviewSphere(Material* clone) {
  // The cast below holds only for standard materials; others keep their own sizes.
  if (clone->GetType() != MATERIAL_STANDARD) return;
  auto* standard = static_cast<StandardMaterial*>(clone);
  // These are lengths in scene units, so they are set to suit a sphere of radius 100. The argument
  // is the preview's clone, so the user's material keeps its values.
  standard->glow.radius = 20.0f;
  standard->displacement.height = 40.0f;
  standard->fog.distance = 100.0f;
}

void FillDescription(PreviewSceneDescription* scene, Document* document, RenderMaterial* sphereMaterial,
                     int32_t size) {
  scene->sphereCentre = Vector(0, 0, 0);
  scene->sphereRadius = 100.0f;
  // Displacement has to move points of a surface, so only then is the sphere divided into
  // segments.
  scene->sphereSegments = (sphereMaterial->GetRenderFlags() & VOL_DISPLACEMENT) ? kSphereSegments : 0;
  scene->sphereProjection = Projection(kSpherical, 100.0f, 0.5f, 0.5f, 1.0f, 1);
  // A square of 2000 by 2000 in the plane z = 0. It passes through the centre of the sphere, so
  // half the sphere stands out on the side of the light, which is at z = -700.
  scene->backdrop[0] = Vector(-1000, -1000, 0);
  scene->backdrop[1] = Vector(-1000, 1000, 0);
  scene->backdrop[2] = Vector(1000, 1000, 0);
  scene->backdrop[3] = Vector(1000, -1000, 0);
  scene->backdropProjection = Projection(kFlat, 122.0f, 0.0f, 1.0f, 1.0f, 0);
  scene->backgroundProjection = Projection(kSpherical, 1.0f, 0.25f, 1.0f, 1.0f, 0);
  scene->materials = sphereMaterial;
  PreviewLight& light = scene->light;
  light.color = Vector(1, 1, 1);
  light.values[0] = 100.0f;
  light.values[1] = 1.0f;
  light.values[2] = 1.0f;
  light.values[3] = 0.05f;
  light.flag = 1;
  light.position = Vector(-500, 500, -700);
  // Aims the light at the centre of the sphere: the position negated and normalized is about
  // (0.50, -0.50, 0.70). The two axes are derived from this direction, so it has to be set first.
  Vector towardsOrigin;
  Vector::Negated(towardsOrigin, light.position);
  Vector::Normalized(light.direction, towardsOrigin);
  MakePerpendicularAxes(light.direction.x, light.direction.y, light.direction.z, light.axis1, light.axis2);
  scene->width = size;
  scene->height = size;
  // With a document the preview shows its current time; without one the scene keeps its own
  // defaults.
  if (document) {
    scene->time.time = document->GetTime();
    scene->time.fps = document->GetFps();
    scene->folder = document->GetDirectory();
  }
  // Show what the material does: reflection, transparency and shadows on.
  scene->reflection = 1;
  scene->transparency = 1;
  scene->shadows = 1;
  scene->antialiasing = 0;
}

// The top row repeats row 1 shifted right by one pixel.
void ReplaceTopRow(Bitmap* bitmap, int32_t size) {
  for (int32_t x = size - 1; x >= 0; --x) {
    int16_t r, g, b;
    // Pixel 5 of the top row takes pixel 4 of row 1; pixel 0 has no left neighbour and takes pixel
    // 0.
    bitmap->GetRgb(std::max(x - 1, 0), 1, &r, &g, &b);
    bitmap->SetPixel(x, 0, r, g, b);
  }
}

// Frees the preview's own materials in every case.
struct PreviewMaterials {
  RenderMaterial* sphere = nullptr;
  PreviewStripeMaterial stripe;
  PreviewPictureMaterial picture;
  explicit PreviewMaterials(const BitmapResource* backgroundPicture) : picture(backgroundPicture) {}
  ~PreviewMaterials() {
    // Both nodes are members of this struct, not heap objects, so they leave the list before the
    // sphere at its head is deleted.
    ListNode::Remove(&picture);
    ListNode::Remove(&stripe);
    delete sphere;
  }
};

}  // namespace

int32_t PreviewColorMaterial::GetType() {
  return kPreviewMaterialType;
}

int32_t PreviewColorMaterial::HasChannel(int32_t) {
  return 0;
}

int32_t PreviewColorMaterial::GetRenderFlags() {
  return VOL_COLOR;
}

void PreviewColorMaterial::Shade(ShadingRecord* record) {
  Vector diffuse, specular;
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, 0.0f);
  // Red only, and never less than the added 0.1 where there is no light. RenderQuickPreview
  // depends on this: red differs from green on the sphere, while the grey backdrop has them equal.
  record->color = Vector(diffuse.x + 0.1f, 0.0f, 0.0f);
}

int32_t PreviewStripeMaterial::GetType() {
  return kPreviewMaterialType;
}

int32_t PreviewStripeMaterial::HasChannel(int32_t) {
  return 0;
}

int32_t PreviewStripeMaterial::GetRenderFlags() {
  return VOL_SURFACE | VOL_COLOR;
}

void PreviewStripeMaterial::Shade(ShadingRecord* record) {
  // Diagonal stripes, each 1/8 wide in x + y. For (0.1, 0.1) the sum gives 1.6, floor 1, odd and
  // dark; for (0.3, 0) it gives 2.4, floor 2, light. Without fabs a negative odd number would
  // leave -1 from fmod and miss the dark stripe.
  const double k = std::fabs(std::floor((double(record->texturePoint.x) + record->texturePoint.y) * 8.0));
  // fmod keeps huge or non-finite coordinates defined.
  const float grey = std::fmod(k, 2.0) == 1.0 ? 0.22f : 0.74f;
  record->color = Vector(grey, grey, grey);
}

int32_t PreviewPictureMaterial::GetType() {
  return kPreviewMaterialType;
}

int32_t PreviewPictureMaterial::HasChannel(int32_t) {
  return 0;
}

int32_t PreviewPictureMaterial::GetRenderFlags() {
  return VOL_SURFACE | VOL_COLOR;
}

void PreviewPictureMaterial::Shade(ShadingRecord* record) {
  if (!picture_) {
    record->color = Vector(0, 0, 0);
    return;
  }
  record->color = SampleTexture(*picture_, record->texturePoint.x, record->texturePoint.y, 0.0f, 0.0f, WRAP_TILE,
                                TEXTURE_SQUARE, 0.0f, 1.0f);
}

int32_t RenderPreviewScene(Document* document, Thread* thread, Bitmap* bitmap, Material* material, int32_t size) {
  if (!bitmap || size < 1) return 0;
  const BitmapResource* backgroundPicture = LoadBackground();
  if (!backgroundPicture) return 0;
  PreviewMaterials materials(backgroundPicture);
  if (material) {
    // Scaling and linking into the preview's list are done on the clone. PreviewMaterials owns it
    // from here on and deletes it on all the returns below.
    Material* clone = material->Clone(0, 0);
    if (!clone) return 0;
    ScaleToPreviewSphere(clone);
    materials.sphere = clone;
  } else {
    materials.sphere = new (kTagPreviewMaterial) PreviewColorMaterial;
    if (!materials.sphere) return 0;
  }
  // The list has to run sphere, stripe, picture, since the scene is given only its head.
  materials.stripe.InsertAfter(materials.sphere);
  materials.picture.InsertAfter(&materials.stripe);

  PreviewSceneDescription scene;
  FillDescription(&scene, document, materials.sphere, size);
  std::lock_guard<std::mutex> lock(renderMutex);
  // Asked after the lock is held, because waiting for another preview can take long and the thread
  // may have been stopped meanwhile.
  if (thread && thread->TestBreak()) return 0;
  if (!GetRenderServices().RenderPreviewDescription.Call(&scene, thread, bitmap)) return 0;
  // The bitmap may be narrower than the preview, so the row ends at the smaller width.
  ReplaceTopRow(bitmap, std::min(size, bitmap->width));
  return 1;
}

int32_t RenderFullPreview(Document* document, Thread* thread, Bitmap* bitmap, Material* material, int32_t size) {
  return RenderPreviewScene(document, thread, bitmap, material, size);
}

int32_t RenderQuickPreview(Document* document, Thread* thread, Bitmap* bitmap, const Vector& color, int32_t size) {
  if (!bitmap || size < 1) return 0;
  Bitmap* grey = nullptr;
  {
    // The first quick preview of a size renders its grey sphere; a concurrent
    // one of the same size waits for it. A failed render leaves no picture,
    // so the next one tries again.
    static std::mutex buildMutex;
    std::lock_guard<std::mutex> build(buildMutex);
    {
      // Held only for the lookup. RenderPreviewScene locks picturesMutex again in LoadBackground,
      // and a std::mutex must not be locked twice by one thread.
      std::lock_guard<std::mutex> lock(picturesMutex);
      auto found = quickPictures.find(size);
      if (found != quickPictures.end()) grey = found->second.get();
    }
    if (!grey) {
      auto picture = std::make_unique<Bitmap>();
      if (picture->Init(size, size, 24) != 1) return 0;
      if (!RenderPreviewScene(document, thread, picture.get(), nullptr, size)) return 0;
      std::lock_guard<std::mutex> lock(picturesMutex);
      // Taken before the move, which leaves picture empty. The map owns the bitmap through a
      // pointer, so its address stays the same when other sizes are added.
      grey = picture.get();
      quickPictures[size] = std::move(picture);
    }
  }
  const int32_t rows = std::min(bitmap->height, size);
  const int32_t columns = std::min(bitmap->width, size);
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      int16_t r, g, b;
      grey->GetRgb(x, y, &r, &g, &b);
      if (r != g) {
        // A sphere pixel: its brightness is red minus green over the blue base.
        const int32_t d = r - g;
        // With d = 200 and b = 0 a colour component of 0.5 gives 100, and 1.5 gives 300, which is
        // cut to 255.
        auto tint = [&](float c) {
          const double v = b + std::trunc(d * double(c));
          return v >= 255.0 ? 255 : v >= 0.0 ? int32_t(v) : 0;  // NaN gives 0
        };
        bitmap->SetPixel(x, y, tint(color.x), tint(color.y), tint(color.z));
      } else {
        bitmap->SetPixel(x, y, r, g, b);
      }
    }
  }
  return 1;
}

void FreeMaterialPreviewBitmaps() {
  // Afterwards the next preview loads the background again and renders its sphere anew.
  std::lock_guard<std::mutex> lock(picturesMutex);
  background.reset();
  quickPictures.clear();
}

void SetMaterialFilterModes(int32_t flags) {
  if (!(flags & (kMipFilterBit | kSatFilterBit))) return;
  // With both bits set the mip filter wins.
  const int32_t mode = (flags & kMipFilterBit) ? TEXTURE_MIP : TEXTURE_SAT;
  Document* document = ActiveDocument();
  if (!document) return;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (m->GetType() != MATERIAL_STANDARD) continue;
    auto* standard = static_cast<StandardMaterial*>(m);
    for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
      // These two channels start with TEXTURE_SQUARE in their constructors and keep whatever
      // filter they have.
      if (i == CHANNEL_GENLOCK || i == CHANNEL_DISPLACEMENT) continue;
      standard->channels[i]->inter = mode;
    }
  }
}

}  // namespace vorlan
