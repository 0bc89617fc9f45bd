// The quick shaded display modes: the scene's lights prepared in camera space for
// a pass, two-sided diffuse lighting of a point, and the filled faces of a
// polygon-type object through the port's depth-buffered fills.
#include <cmath>

#include "editor/draw/view_draw_pane.h"
#include "editor/draw/view_light.h"
#include "materials/material_mean_color.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/color.h"
#include "platform/os/editor_switches.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/enviroment_info.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kLightArrayTag = 5006;
constexpr int32_t kFaceArrayTag = 54503;
constexpr int32_t kVertexArrayTag = 54504;
constexpr int32_t kEditorTextureSize = 256;
// Number of faces between two polls for a user break; filling is polled more often than the
// calculation of normals.
constexpr int32_t kNormalBreakStep = 100;
constexpr int32_t kFillBreakStep = 20;
// A face culled by Backface Culling carries this in its normal's first component.
constexpr float kCulled = 1234.0f;
// Where the Central projection's rays meet, in camera space.
const Vector kEye(0.0f, 0.0f, -0.05f);
// The light of a scene without lights: from the upper right of the viewer's side.
const Vector kDefaultLight(0.5144958f, 0.0f, -0.8574929f);
// Positions and depths past this (or NaN) would overflow the fills' 24.8 fixed point.
constexpr float kFixedPointLimit = 8e6f;

// CountLights and CollectLights both decide by this test, so the array size and the lights stored
// agree. A light object without data or with nolight set does not count.
bool HasLight(SceneObject* object) {
  if (object->GetType() != OBJECT_LIGHT) return false;
  auto* data = static_cast<LightData*>(object->GetData());
  return data && !data->nolight;
}

Vector Product(const Vector& a, const Vector& b) {
  return Vector(a.x * b.x, a.y * b.y, a.z * b.z);
}

int32_t Corners(const Triangle& t, int32_t* out) {
  out[0] = t.a, out[1] = t.b, out[2] = t.c;
  return 3;
}

int32_t Corners(const Quadrangle& q, int32_t* out) {
  out[0] = q.a, out[1] = q.b, out[2] = q.c, out[3] = q.d;
  return 4;
}

bool InRange(const int32_t* c, int32_t k, int32_t n) {
  for (int32_t i = 0; i < k; ++i) {
    if (c[i] < 0 || c[i] >= n) return false;
  }
  return true;
}

// Projected corners that the fills can take: finite positions, depths kept in range.
bool Fillable(Vector* p, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The comparison is written as a negation so that NaN, for which every comparison is false, is
    // rejected as well. At the limit, 8e6 times 256 is 2.048e9, still below the 32-bit maximum of
    // about 2.147e9.
    if (!(std::fabs(p[i].x) < kFixedPointLimit && std::fabs(p[i].y) < kFixedPointLimit)) return false;
    // A depth is corrected where a position would be refused: NaN becomes 0 and -1e9 becomes -8e6,
    // so the face is still filled.
    if (!(p[i].z > -kFixedPointLimit)) p[i].z = p[i].z != p[i].z ? 0.0f : -kFixedPointLimit;
    if (p[i].z > kFixedPointLimit) p[i].z = kFixedPointLimit;
  }
  return true;
}

// What one DrawShadedPolygonObject call works with.
struct ShadedFaces {
  ViewDrawPane* pane;
  // Camera-space points, borrowed from the caller. Fill projects copies of them, so this array
  // stays unchanged.
  const Vector* points;
  int32_t pointCount;
  Vector* faces;          // unit normals, later the Flat colours
  Vector* vertices;       // summed normals, later the point colours; null without smoothing
  const UVCoord* uvs;     // null when not textured
  // The base colour is white when textured. The ambient term is already multiplied by the base, so
  // ShadePoint just adds it.
  Vector base, ambient;
  int32_t gouraud, hideBack, clipToView, clipNear;

  template <typename Face>
  bool Normals(const Face* list, int32_t count, int32_t first, int32_t& done) {
    // The counter runs on from triangles to quadrangles, keeping the polls evenly spaced across
    // both lists. A break returns false, and the caller then draws nothing.
    for (int32_t i = 0; list && i < count; ++i, ++done) {
      if (done % kNormalBreakStep == 0 && pane->TestBreak()) return false;
      int32_t c[4];
      const int32_t k = Corners(list[i], c);
      // The slot of a face with a bad index is left unset. FlatColours and Fill repeat this test
      // and therefore do not use it.
      if (!InRange(c, k, pointCount)) continue;
      const Vector& a = points[c[0]];
      Vector e1, e2, cross, n;
      VectorSub(e1, points[c[1]], a);
      VectorSub(e2, points[c[2]], a);
      VectorCross(cross, e1, e2);
      Vector::Normalized(n, cross);
      // Unit normals are summed, so a small face weighs as much as a large one. This happens
      // before culling, so faces turned away still shape the smoothing at the outline.
      for (int32_t j = 0; vertices && j < k; ++j) vertices[c[j]].Add(n);
      // No component of a unit normal exceeds 1, so 1234 cannot be mistaken for a real one. The
      // vertex sums above must be made first, or the marker would spoil them.
      if (hideBack && n.z > 0.0f) n.x = kCulled;
      faces[first + i] = n;
    }
    return true;
  }

  template <typename Face>
  void FlatColours(const Face* list, int32_t count, int32_t first) {
    for (int32_t i = 0; list && i < count; ++i) {
      Vector& f = faces[first + i];
      int32_t c[4];
      const int32_t k = Corners(list[i], c);
      if ((hideBack && f.x == kCulled) || !InRange(c, k, pointCount)) continue;
      // The slot holds the normal on entry and the colour on return, so the normal is copied
      // before ShadePoint writes to it. Culled slots were skipped above and keep their marker for
      // Fill.
      const Vector n = f;
      // One shade, taken at the first corner, stands for the whole face.
      pane->ShadePoint(f, &points[c[0]], &n, &base, &ambient, kEye);
    }
  }

  template <typename Face>
  void Fill(const Face* list, int32_t count, int32_t first) {
    Bitmap* port = pane->port;
    for (int32_t i = 0; list && i < count; ++i) {
      if (i % kFillBreakStep == 0 && pane->TestBreak()) return;
      const Vector& f = faces[first + i];
      int32_t c[4];
      const int32_t k = Corners(list[i], c);
      if ((hideBack && f.x == kCulled) || !InRange(c, k, pointCount)) continue;
      // Clipping can add corners, so these arrays have the clipper's capacity and not just four
      // entries.
      Vector p[ViewProjection::kClipCapacity], colours[ViewProjection::kClipCapacity],
          uv[ViewProjection::kClipCapacity];
      for (int32_t j = 0; j < k; ++j) {
        p[j] = points[c[j]];
        // Three cases: smoothed colours come ready per point; Gouraud without smoothing lights
        // each corner with the face normal; flat shading repeats the face colour. The lighting
        // needs camera-space corners, so it must happen before ProjectPoints.
        if (vertices) {
          colours[j] = vertices[c[j]];
        } else if (gouraud) {
          pane->ShadePoint(colours[j], &p[j], &f, &base, &ambient, kEye);
        } else {
          colours[j] = f;
        }
        if (uvs) uv[j] = Vector(uvs[c[j]].u, uvs[c[j]].v, 0.0f);
      }
      int32_t n = k;
      // Near clipping works on camera-space corners and has to precede the projection. Colours and
      // texture coordinates are passed along because corners created by the cut need values of
      // their own. Fewer than three corners leave no area to fill.
      if (clipNear) {
        if (uvs) {
          pane->ClipPolygonNearUV(n, p, colours, uv, &n);
        } else {
          pane->ClipPolygonNear(n, p, colours, &n);
        }
        if (n < 3) continue;
      }
      // From here on p holds projected positions, which is what the view clipping, Fillable and
      // the port's fills work with.
      pane->ProjectPoints(n, p);
      if (clipToView) {
        if (uvs) {
          pane->ClipPolygonToViewUV(n, p, colours, uv, &n);
        } else {
          pane->ClipPolygonToView(n, p, colours, &n);
        }
      }
      if (n < 3 || !Fillable(p, n)) continue;
      // Texturing takes precedence over the shading mode: a flat textured face goes through the
      // same call, with equal colours at its corners.
      if (uvs) {
        port->PolygonTextured(p, colours, uv, n);
      } else if (!gouraud) {
        port->PolygonFlat(p, colours[0], n);
      } else {
        port->PolygonGouraud(p, colours, n);
      }
    }
  }
};

}  // namespace

// The loop follows the siblings and the recursion follows the children, so lights at every depth
// of the hierarchy are counted.
int32_t ViewDrawPane::CountLights(SceneObject* first) {
  int32_t count = 0;
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (HasLight(object)) ++count;
    count += CountLights(object->GetDown());
  }
  return count;
}

void ViewDrawPane::AddLight(ViewLight* light, SceneObject* object, const Matrix& global) {
  auto* data = static_cast<LightData*>(object->GetData());
  // The entry borrows the object and its data, so both must stay alive until EndShading.
  light->object = object;
  light->data = data;
  DirectionToCamera(&light->direction, global.v3.x, global.v3.y, global.v3.z);
  WorldToCamera(&light->position, global.offset.x, global.offset.y, global.offset.z);
  // For a parallel light this is the squared radius, compared with a squared distance from the
  // axis. Otherwise it is the negated cosine of half the cone angle, because ShadePoint compares
  // it with a vector running towards the light: a 90 degree cone gives about -0.707.
  light->limit = data->parallel ? data->radius * data->radius : -std::cos(data->angle * 0.5f);
  // Strength is folded into the colour once here, so ShadePoint does not repeat it for each point.
  light->colour = Vector(data->color.x * data->strength, data->color.y * data->strength,
                         data->color.z * data->strength);
}

void ViewDrawPane::CollectLights(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    // The counting walk set the size; a scene changed in between cannot overrun it.
    if (HasLight(object) && lightCount < lightCapacity_) {
      Matrix global;
      AddLight(&lights[lightCount++], object, object->GetGlobalMatrix(global));
    }
    CollectLights(object->GetDown());
  }
}

int32_t ViewDrawPane::BeginShading() {
  // Releasing the previous pass first means that two calls in a row neither leak the light array
  // nor keep an old sun.
  EndShading();
  ambient = Vector();
  SceneObject* first = document ? document->GetFirstObject() : nullptr;
  SceneObject* environment = document ? document->FindObjectByType(OBJECT_ENVIROMENT) : nullptr;
  auto* info = environment ? static_cast<EnviromentInfo*>(environment->GetData()) : nullptr;
  if (info) {
    ambient = Vector(info->diffuse_color.x * info->diffuse_strength, info->diffuse_color.y * info->diffuse_strength,
                     info->diffuse_color.z * info->diffuse_strength);
  }
  int32_t count = CountLights(first);
  if (info && info->sun_active) {
    sunLight = CreateSunLight(info->sun);
    // The created sun is kept only if it passes the same test as the scene's lights; otherwise it
    // is deleted at once and not counted.
    if (sunLight && !HasLight(sunLight)) {
      sunLight->Delete(1);
      sunLight = nullptr;
    }
    if (sunLight) ++count;
  }
  // No lights is a success: lightCount stays 0 and ShadePoint falls back to the default light.
  if (count == 0) return 1;
  lights = static_cast<ViewLight*>(MemAllocArray(count, int32_t(sizeof(ViewLight)), kLightArrayTag));
  if (!lights) return 0;
  lightCapacity_ = count;
  CollectLights(first);
  // The sun is stored after the scene's lights. The document walk does not deliver it, so it is
  // added here, placed by its local matrix.
  if (sunLight && lightCount < lightCapacity_) {
    Matrix global;
    sunLight->GetLocalMatrix(global);
    AddLight(&lights[lightCount++], sunLight, global);
  }
  return 1;
}

// Ends a pass and resets its fields, so a second call finds nothing left to release. The sun
// belongs to the pane and is deleted here, while the scene's lights are merely forgotten.
void ViewDrawPane::EndShading() {
  if (sunLight) sunLight->Delete(1);
  sunLight = nullptr;
  MemFree(lights);
  lights = nullptr;
  lightCount = 0;
  lightCapacity_ = 0;
}

Vector& ViewDrawPane::ShadePoint(Vector& out, const Vector* point, const Vector* normal, const Vector* baseColour,
                                 const Vector* ambientTerm, Vector eye) {
  const Vector& P = *point;
  const Vector& N = *normal;
  const Vector& B = *baseColour;
  Vector view(0.0f, 0.0f, -1.0f);
  // In view type 0 the direction to the viewer differs from point to point and runs to the eye.
  // Other views use one fixed direction along negative z.
  if (GetViewType() == 0) {
    Vector d;
    Vector::Normalized(view, VectorSub(d, eye, P));
  }
  const float facing = VectorDot(view, N);
  Vector sum;
  if (lightCount == 0) {
    const float g = VectorDot(N, kDefaultLight);
    // Light counts if it falls on the side the viewer sees, that is, if both products have the
    // same sign. With g = -0.8 and facing = -1 the product is 0.8, so the back of the face is lit
    // at 0.8 of its colour.
    if (g * facing > 0.0f) VectorMulReal(sum, B, std::fabs(g));
  }
  for (int32_t i = 0; i < lightCount; ++i) {
    const ViewLight& light = lights[i];
    const LightData& data = *light.data;
    Vector L;
    float dist;
    if (data.parallel) {
      Vector::Negated(L, light.direction);
      Vector D;
      VectorSub(D, P, light.position);
      // u is the distance from the light measured along its direction. Points at or behind the
      // light's plane have u of 0 or less and get nothing from it.
      const float u = VectorDot(D, light.direction);
      if (u <= 0.0f) continue;
      // By Pythagoras this is the squared distance from the axis. With D = (3, 0, 4) and the axis
      // along z, 25 - 16 = 9, so the point is lit for a radius of 3 or more.
      if (data.spot && VectorDot(D, D) - u * u > light.limit) continue;
      dist = u;
    } else {
      Vector toLight;
      VectorSub(toLight, light.position, P);
      dist = Vector::Length(toLight);
      Vector::Normalized(L, toLight);
      // On the axis of the cone the product is -1 and it grows towards the rim, so values at or
      // above the limit lie outside. For a limit of -0.707, -0.9 is lit and -0.5 is not.
      if (data.spot && VectorDot(L, light.direction) >= light.limit) continue;
    }
    // This also protects the division below: dist is not negative, so a range of 0 is skipped
    // here.
    if (data.decrease && dist >= data.distance) continue;
    const float c = VectorDot(L, N);
    if (!(c * facing > 0.0f)) continue;
    float intensity = std::fabs(c);
    // Linear falloff: at distance 25 with a range of 100, three quarters of the light remain.
    if (data.decrease) intensity *= 1.0f - dist / data.distance;
    const Vector lit = Product(light.colour, B);
    sum = Vector(sum.x + intensity * lit.x, sum.y + intensity * lit.y, sum.z + intensity * lit.z);
  }
  // Ambient is added once, after the lights, and not per light. Several lights can add up to more
  // than 1, which is why the sum goes through ClampColor.
  return ClampColor(out, sum.x + ambientTerm->x, sum.y + ambientTerm->y, sum.z + ambientTerm->z);
}

int32_t ViewDrawPane::DrawShadedPolygonObject(SceneObject* object, const Vector* points, Material* material,
                                              int32_t gouraud, int32_t hideBack, int32_t clipToView,
                                              int32_t clipNear) {
  const int32_t n = points ? object->GetPointCount() : 0;
  const Triangle* triangles = ReadTriangles(object);
  const Quadrangle* quadrangles = ReadQuadrangles(object);
  // A null list counts as empty, so the sizes and offsets below are based on faces that can be
  // read. An object without faces is a success.
  const int32_t triangleCount = triangles ? object->GetTriangleCount() : 0;
  const int32_t quadCount = quadrangles ? object->GetQuadrangleCount() : 0;
  if (triangleCount <= 0 && quadCount <= 0) return 1;

  ShadedFaces s{};
  s.pane = this;
  s.points = points;
  s.pointCount = n;
  s.gouraud = gouraud, s.hideBack = hideBack, s.clipToView = clipToView, s.clipNear = clipNear;
  Tag* uvTag = object->GetTag(TAG_UV);
  // Texture coordinates are looked up by point index, so the tag must hold at least as many
  // entries as there are points.
  if (GetEditorSwitch(SWITCH_GL_TEXTURES) && uvTag && uvTag->GetCount() >= n && ReadTagElements(uvTag)) {
    s.uvs = static_cast<const UVCoord*>(ReadTagElements(uvTag));
  }
  if (s.uvs) {
    // White keeps the material's mean colour out of the shading, so the corner colours carry the
    // light alone.
    s.base = Vector(1.0f, 1.0f, 1.0f);
  } else {
    MaterialMeanColor(&s.base, material);
  }
  s.ambient = Product(ambient, s.base);

  const int32_t faceCount = (triangleCount > 0 ? triangleCount : 0) + (quadCount > 0 ? quadCount : 0);
  // One slot per face, triangles first and quadrangles behind them: with 3 triangles, quadrangle 0
  // uses slot 3. The calls to Normals, FlatColours and Fill must all use this same offset.
  s.faces = static_cast<Vector*>(MemAllocArray(faceCount, int32_t(sizeof(Vector)), kFaceArrayTag));
  if (gouraud && object->GetTag(TAG_SMOOTHING) && n > 0) {
    // Normals adds into this array without clearing it, so it has to arrive zeroed. If either
    // allocation fails, the other array is released before returning 0.
    s.vertices = static_cast<Vector*>(MemAllocArray(n, int32_t(sizeof(Vector)), kVertexArrayTag));
    if (!s.vertices) {
      MemFree(s.faces);
      return 0;
    }
  }
  if (!s.faces) {
    MemFree(s.vertices);
    return 0;
  }

  int32_t done = 0;
  const bool normals = s.Normals(triangles, triangleCount, 0, done) &&
                       s.Normals(quadrangles, quadCount, triangleCount > 0 ? triangleCount : 0, done);
  if (normals) {
    if (s.vertices) {
      if (!TestBreak()) {
        for (int32_t i = 0; i < n; ++i) {
          Vector unit;
          // The sum of the unit normals is normalized to the average direction at the point, and
          // the resulting colour then replaces the sum in the same slot. Each point is lit once,
          // however many faces share it.
          Vector::Normalized(unit, s.vertices[i]);
          ShadePoint(s.vertices[i], &points[i], &unit, &s.base, &s.ambient, kEye);
        }
      }
    } else if (!gouraud && !TestBreak()) {
      s.FlatColours(triangles, triangleCount, 0);
      s.FlatColours(quadrangles, quadCount, triangleCount > 0 ? triangleCount : 0);
    }
    // Without a material no texture of an earlier object may stay in the port.
    if (s.uvs) {
      port->SetTexture(material ? material->BuildEditorTexture(kEditorTextureSize, kEditorTextureSize,
                                                               document ? document->GetDirectory() : nullptr)
                                : nullptr);
    }
    port->BeginPrimitive(2);
    s.Fill(triangles, triangleCount, 0);
    s.Fill(quadrangles, quadCount, triangleCount > 0 ? triangleCount : 0);
    port->EndPrimitive();
  }
  // Reached after a break as well, so both arrays are released on this path too and the call still
  // returns 1.
  MemFree(s.vertices);
  MemFree(s.faces);
  return 1;
}

}  // namespace vorlan
