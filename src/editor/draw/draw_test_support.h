#pragma once
// A port that logs what a pane hands it, and panes set up for the tests.
#include <cstdio>
#include <string>
#include <vector>

#include "editor/draw/view_draw_pane.h"
#include "geometry/polygon/polygon_test_support.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"

namespace vorlan::testing {

class RecordingPort : public Bitmap {
 public:
  // A filled polygon with its corners: 'f' flat (one colour), 'g' Gouraud, 't' textured.
  struct Fill {
    char kind;
    std::vector<Vector> points, colours, texels;
  };
  std::vector<std::string> log;
  std::vector<Fill> fills;
  int32_t zBuffer = 0;

  void SetPen(int32_t r, int32_t g, int32_t b) override { Add("pen %d %d %d", r, g, b); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { Add("line %d %d %d %d", x1, y1, x2, y2); }
  void LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) override {
    Add("linez %d %d %d %d %d %d", x1, y1, z1, x2, y2, z2);
  }
  void PolygonFlat(const Vector* points, const Vector& colour, int32_t count) override {
    Add("polygon %d", count);
    fills.push_back({'f', {points, points + count}, {colour}, {}});
  }
  void PolygonGouraud(const Vector* points, const Vector* colours, int32_t count) override {
    Add("gouraud %d", count);
    fills.push_back({'g', {points, points + count}, {colours, colours + count}, {}});
  }
  void PolygonTextured(const Vector* points, const Vector* colours, const Vector* texels, int32_t count) override {
    Add("textured %d", count);
    fills.push_back({'t', {points, points + count}, {colours, colours + count}, {texels, texels + count}});
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g, int32_t b, Bitmap* picture,
                int32_t, int32_t, int32_t, int32_t) override {
    Add("fill %d %d %d %d %d %d %d%s", x1, y1, x2, y2, r, g, b, picture ? " picture" : "");
  }
  int32_t HasZBuffer() override { return zBuffer; }

  // Entries starting with the prefix.
  std::vector<std::string> Only(const char* prefix) const {
    std::vector<std::string> out;
    for (const auto& s : log) {
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    }
    return out;
  }

 private:
  template <typename... Args>
  void Add(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    log.emplace_back(text);
  }
};

// An axis or parallel pane of 200 x 100 pixels with the world origin at its
// centre and one pixel per unit; camera space is the world.
inline void SetAxisView(ViewDrawPane& pane, int32_t projection, int32_t width = 200, int32_t height = 100) {
  pane.projection = projection;
  pane.SetCameraMatrix(Matrix());
  pane.SetViewRect(0, 0, width - 1, height - 1);
  pane.centre = Vector(float(width / 2), float(height / 2), 0.0f);
  pane.scale = Vector(1.0f, -1.0f, 0.0f);
}

// A Central pane of 400 x 300 at the origin looking along +z.
inline void SetCentralView(ViewDrawPane& pane) {
  CameraInfo camera;
  camera.SetProjection(PROJECTION_CENTRAL);
  camera.SetFocal(50.0f);
  pane.SetCamera(&camera, Matrix(), 0, 0, 400, 300, 320.0f, 240.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1);
}

// An unrotated cube of the half size around the origin, with its edges.
inline ObjectPtr MakeCube(float h) {
  ObjectPtr cube = MakeMesh(
      {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {},
      {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}});
  if (cube && !BuildEdges(cube.get())) cube.reset();
  return cube;
}

}  // namespace vorlan::testing
