#pragma once
// Small render scenes made in code for the tracer and line-loop tests: floors,
// spheres and meshes with scripted materials, sky, background and foreground
// records, built through RenderContext::Build like a picture, and the line
// loop walked over every line with one context.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "render/prepare/prepare_test_support.h"
#include "render/trace/sample_line.h"
#include "render/trace/visibility_buffer.h"

namespace vorlan::testing {

// Records the deepest ray it shaded and every shading call.
class DepthMaterial : public ScriptedMaterial {
 public:
  using ScriptedMaterial::ScriptedMaterial;
  void Shade(ShadingRecord* r) override {
    ScriptedMaterial::Shade(r);
    if (r->depth > deepest) deepest = r->depth;
  }
  int32_t deepest = 0;
};

class TraceScene {
 public:
  TraceScene(int32_t width = 32, int32_t height = 24) {
    pool_ = PoolCreate();
    objects_.reserve(64);
    RenderParams& p = data_.params;
    p.width = width;
    p.height = height;
    p.x2 = width - 1;
    p.y2 = height - 1;
    p.oversampling = 1;
    p.rayDepth = 1;
    p.threshold = 0.15f;
    p.pixelAspect = 1.0f;
    p.surfaceFlag = 0;
    output.Init(width, height, 24);
  }
  ~TraceScene() {
    for (size_t k = contexts_.size(); k-- > 0;) k ? contexts_[k]->ReleaseCopy() : contexts_[k]->Release();
    contexts_.clear();
    PoolDestroy(&pool_);
  }
  TraceScene(const TraceScene&) = delete;
  TraceScene& operator=(const TraceScene&) = delete;

  RenderParams& Params() { return data_.params; }

  // A material with that flag word and colour, linked into the scene's list.
  template <class M = ScriptedMaterial>
  M* AddMaterial(int32_t flags, const Vector& colour = Vector(1, 1, 1)) {
    M* m = new (kScriptedMaterialTag) M(flags);
    m->color = colour;
    if (!materials_.empty()) m->InsertAfter(materials_.back().get());
    materials_.emplace_back(m);
    return m;
  }

  // Floors first, as the render table keeps them.
  RenderObject& Floor(const Vector& point, const Vector& normal, RenderMaterial* material) {
    RenderObject& o = Add(RENDER_PLANE, material);
    o.centre = point;
    o.upAxis = normal;
    return o;
  }
  RenderObject& Sphere(const Vector& centre, float radius, RenderMaterial* material) {
    RenderObject& o = Add(RENDER_SPHERE, material);
    o.centre = centre;
    o.halfSize = Vector(radius, radius, radius);
    return o;
  }
  RenderObject& Mesh(TestMesh mesh, RenderMaterial* material) {
    meshes_.push_back(std::move(mesh));
    TestMesh& m = meshes_.back();
    RenderObject& o = Add(RENDER_MESH, material);
    o.points = m.points.data();
    o.pointCount = int32_t(m.points.size());
    o.triangles = m.triangles.empty() ? nullptr : m.triangles.data();
    o.triangleCount = int32_t(m.triangles.size());
    o.quadrangles = m.quadrangles.empty() ? nullptr : m.quadrangles.data();
    o.quadrangleCount = int32_t(m.quadrangles.size());
    Vector lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const Vector& p : m.points) {
      lo = Vector(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
      hi = Vector(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    o.centre = Vector((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    o.halfSize = Vector((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    return o;
  }
  // Sky, background and foreground records with one layer each.
  RenderObject* Backdrop(uint8_t kind, RenderMaterial* material) {
    backdrops_.emplace_back();
    RenderObject& o = backdrops_.back();
    o = RenderObject{};
    o.kind = kind;
    o.visibility = 1.0f;
    o.layers = Layer(material);
    o.layerCount = 1;
    o.layerOwner = &o;
    return &o;
  }

  // The scene block as the conversion leaves it; the camera at the origin
  // looking along +z unless the test moves it.
  RenderSceneData& Scene() { return scene_; }

  // The first worker's context, built; null when the build failed.
  RenderContext* Build(int32_t projectionKind = 0, int32_t axisView = 0) {
    RenderSceneData& s = scene_;
    s.pool = pool_;
    s.objects = objects_.data();
    s.objectCount = int32_t(objects_.size());
    s.firstMaterial = materials_.empty() ? nullptr : materials_.front().get();
    s.projectionKind = projectionKind;
    s.axisView = axisView;
    if (s.focalLength == 0.0f) s.focalLength = 50.0f;
    for (size_t k = 0; k < objects_.size(); ++k) {
      if (objects_[k].layers) objects_[k].layerOwner = &objects_[k];
    }
    auto context = std::make_unique<RenderContext>();
    context->Init(0, 1, "", &data_.params, nullptr, &output, nullptr, &s, &shared_);
    if (context->Build() != 0) return nullptr;
    contexts_.push_back(std::move(context));
    return contexts_.back().get();
  }
  // A further worker's context copied from the first.
  RenderContext* Copy() {
    auto context = std::make_unique<RenderContext>();
    const int32_t index = int32_t(contexts_.size());
    context->Init(index, index + 1, "", &data_.params, nullptr, &output, nullptr, &scene_, &shared_);
    if (context->CopyFrom(contexts_[0].get()) != 0) return nullptr;
    contexts_.push_back(std::move(context));
    return contexts_.back().get();
  }

  // Adds an alpha channel to the output and names it in the scene block.
  void WithAlphaChannel() { scene_.alphaChannel = output.AddChannel(0); }
  void WithDepthChannel() { scene_.depthChannel = output.AddChannel(0); }

  // Every line of the region as a worker's band loop walks it, with one
  // context; after each sample line `line` sees the context.
  static void RenderAllLines(RenderContext* context, const std::function<void(RenderContext*)>& line = {}) {
    const int32_t g = context->params.oversampling;
    for (int32_t row = context->params.y1; row <= context->params.y2; ++row) {
      ClearSampleCaches(context);
      for (int32_t sub = g - 1; sub >= 0; --sub) {
        const int32_t y = row * g + sub;
        context->sampleY = y;
        RasterizeSampleLine(context, y);
        RenderSampleLine(context, 1);
        if (line) line(context);
      }
    }
  }
  // One line's visibility buffer and samples.
  static void RenderLine(RenderContext* context, int32_t y) {
    context->sampleY = y;
    RasterizeSampleLine(context, y);
    RenderSampleLine(context, 1);
  }

  Bitmap output;

 private:
  RenderObject& Add(uint8_t kind, RenderMaterial* material) {
    RenderObject o{};
    o.kind = kind;
    o.visibility = 1.0f;
    if (material) {
      o.layers = Layer(material);
      o.layerCount = 1;
    }
    objects_.push_back(o);
    return objects_.back();
  }
  TextureLayer* Layer(RenderMaterial* material) {
    layers_.emplace_back();
    TextureLayer& layer = layers_.back();
    layer = TextureLayer{};
    layer.projection = kProjectionNone;
    layer.lengthX = layer.lengthY = 1.0f;
    layer.material = material;
    return &layer;
  }

  MemoryPool* pool_ = nullptr;
  PrepareScene data_;
  RenderSceneData scene_;
  std::vector<RenderObject> objects_;
  std::deque<RenderObject> backdrops_;
  std::deque<TextureLayer> layers_;
  std::deque<TestMesh> meshes_;
  std::vector<std::unique_ptr<ScriptedMaterial>> materials_;
  std::vector<std::unique_ptr<RenderContext>> contexts_;
  int32_t shared_ = 0;
};

}  // namespace vorlan::testing
