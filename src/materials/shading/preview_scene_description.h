#pragma once
// The material preview's sample scene as the materials describe it and the
// renderer builds it: the materials cannot name the renderer's object records.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/frame_time.h"

namespace vorlan {

class RenderMaterial;

// A texture projection (texture tag codes: 0 spherical, 2 flat, ...).
struct PreviewProjection {
  int32_t projection = 0;
  Vector position;
  float size = 1.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float lengthX = 1.0f;
  float lengthY = 1.0f;
  int32_t tile = 0;
};

// The one light: colour, the four reals after it, the flag byte after them,
// position, direction and two axes perpendicular to it; every other field 0.
struct PreviewLight {
  Vector color{1.0f, 1.0f, 1.0f};
  float values[4] = {};
  uint8_t flag = 0;
  Vector position;
  Vector direction;
  Vector axis1;
  Vector axis2;
};

struct PreviewSceneDescription {
  Vector sphereCentre;
  float sphereRadius = 100.0f;
  // Turned into a mesh of this many segments when not 0 (a displacing material).
  int32_t sphereSegments = 0;
  PreviewProjection sphereProjection;
  Vector backdrop[4];  // one quadrangle
  PreviewProjection backdropProjection;
  PreviewProjection backgroundProjection;
  // Sphere, backdrop and background materials, chained in that order.
  RenderMaterial* materials = nullptr;
  PreviewLight light;
  int32_t width = 0;
  int32_t height = 0;
  FrameTime time;            // the document's time and frame rate
  const char* folder = "";   // the document's folder: the texture path
  int32_t reflection = 1;
  int32_t transparency = 1;
  int32_t shadows = 1;
  int32_t antialiasing = 0;
};

}  // namespace vorlan
