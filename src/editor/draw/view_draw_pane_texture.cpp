// How the active texture tag lays its material onto the active object: the
// projection's shape, the grid of the tile the tag uses, its u and v edges and the
// texture's axis system.
#include <cmath>
#include <initializer_list>

#include "editor/draw/view_draw_pane.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr float kPi = 3.14159265f;
// Ten cells per side, so node indices run from 0 to 10.
constexpr int32_t kGridSteps = 10;
// Camera depth at which the view-mapped projections show their grid.
constexpr float kViewMappedDepth = 1000.0f;

// Carries coordinates given along the matrix's own axes into the space of the matrix: the offset
// plus a, b and c steps along v1, v2 and v3.
Vector Map(const Matrix& t, float a, float b, float c) {
  return Vector(t.offset.x + a * t.v1.x + b * t.v2.x + c * t.v3.x, t.offset.y + a * t.v1.y + b * t.v2.y + c * t.v3.y,
                t.offset.z + a * t.v1.z + b * t.v2.z + c * t.v3.z);
}

Vector Map(const Matrix& t, const Vector& p) {
  return Map(t, p.x, p.y, p.z);
}

// These projections have no shape of their own in space. They get no outline, and their grid is
// laid over the window instead of being mapped by the tag's matrix.
bool MappedOverView(int32_t projection) {
  return projection == PROJECTION_FRONTAL || projection == PROJECTION_UV || projection == PROJECTION_SHRINK_WRAP;
}

// The twelve edges of a box given by a corner and three edges: the square
// spanned by e1 and e3, the same square moved by e2, then the edges along e2.
void DrawBox(ViewDrawPane* pane, const Matrix& t, const Vector& c, const Vector& e1, const Vector& e2,
             const Vector& e3) {
  // Takes 0 or 1 for each edge and adds the chosen edges to the corner before mapping, so slanted
  // boxes work as well as straight ones.
  auto at = [&](float i, float j, float k) {
    return Map(t, c.x + i * e1.x + j * e2.x + k * e3.x, c.y + i * e1.y + j * e2.y + k * e3.y,
               c.z + i * e1.z + j * e2.z + k * e3.z);
  };
  // The first corner is repeated at the end, so that step i + 1 closes the square without wrapping
  // the index.
  static constexpr float kSquare[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (float j : {0.0f, 1.0f}) {
    for (int32_t i = 0; i < 4; ++i) {
      pane->DrawLine(at(kSquare[i][0], j, kSquare[i][1]), at(kSquare[i + 1][0], j, kSquare[i + 1][1]));
    }
  }
  for (int32_t i = 0; i < 4; ++i) pane->DrawLine(at(kSquare[i][0], 0, kSquare[i][1]), at(kSquare[i][0], 1, kSquare[i][1]));
}

// Spans -1 to 1 on each axis, the same range the projection shapes use.
void DrawCube(ViewDrawPane* pane, const Matrix& t) {
  DrawBox(pane, t, Vector(-1, -1, -1), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2));
}

// Point of the unit circle at angle a in the XZ plane, at height b.
Vector Ring(float a, float b, float radius = 1.0f) {
  // A smaller radius gives the circles of latitude: at latitude p a sphere needs radius cos(p) and
  // height sin(p).
  return Vector(std::cos(a) * radius, b, std::sin(a) * radius);
}

void DrawOutline(ViewDrawPane* pane, const Matrix& t, int32_t projection) {
  constexpr float kStep = 2.0f * kPi / 40.0f;  // 9 degrees
  switch (projection) {
    case PROJECTION_SPHERICAL:
      for (int32_t i = 0; i < 40; ++i) pane->DrawLine(Map(t, Ring(i * kStep, 0)), Map(t, Ring((i + 1) * kStep, 0)));
      // Meridians at the quarter turns. Each takes 20 steps of 9 degrees, from -90 to 90 degrees,
      // half the count of the full equator.
      for (float u : {0.0f, 0.25f, 0.5f, 0.75f}) {
        const float a = 2.0f * kPi * u;
        for (int32_t i = 0; i < 20; ++i) {
          const float p0 = -0.5f * kPi + i * kStep, p1 = p0 + kStep;
          pane->DrawLine(Map(t, Ring(a, std::sin(p0), std::cos(p0))), Map(t, Ring(a, std::sin(p1), std::cos(p1))));
        }
      }
      break;
    case PROJECTION_CYLINDRICAL:
      // The two rims, at heights -1 and 1, joined below by four straight edges.
      for (int32_t i = 0; i < 40; ++i) {
        pane->DrawLine(Map(t, Ring(i * kStep, -1)), Map(t, Ring((i + 1) * kStep, -1)));
        pane->DrawLine(Map(t, Ring(i * kStep, 1)), Map(t, Ring((i + 1) * kStep, 1)));
      }
      for (float u : {0.0f, 0.25f, 0.5f, 0.75f}) {
        pane->DrawLine(Map(t, Ring(2.0f * kPi * u, -1)), Map(t, Ring(2.0f * kPi * u, 1)));
      }
      break;
    case PROJECTION_FLAT: {
      const Vector corners[5] = {Vector(-1, -1, 0), Vector(1, -1, 0), Vector(1, 1, 0), Vector(-1, 1, 0),
                                 Vector(-1, -1, 0)};
      for (int32_t i = 0; i < 4; ++i) pane->DrawLine(Map(t, corners[i]), Map(t, corners[i + 1]));
      break;
    }
    case PROJECTION_CUBIC:
      DrawCube(pane, t);
      break;
    case PROJECTION_SPATIAL:
      // The third edge leans, so the box is sheared. Its corner (-0.7, -1.4, -0.8) is what
      // TextureProjectionPoint returns for u = v = 0 before mapping; change both together or the
      // grid leaves the outline.
      DrawBox(pane, t, Vector(-0.7f, -1.4f, -0.8f), Vector(2, 0, 0), Vector(0, 2, 0), Vector(-0.6f, 0.8f, 1.6f));
      break;
    default:
      break;
  }
}

}  // namespace

// Turns a texture position into a point on the projection's shape and maps it by t. The face index
// matters only for the cubic projection. A projection without a case here leaves p at its initial
// value.
Vector* TextureProjectionPoint(Vector* out, const Matrix& t, float u, float v, const TextureTagData* data,
                               int32_t face) {
  // Moves the 0 to 1 range of u and v to the -1 to 1 range of the shapes: u = 0.25 gives -0.5.
  const float su = 2.0f * u - 1.0f, sv = 2.0f * v - 1.0f;
  Vector p;
  switch (data->projection) {
    case PROJECTION_SPHERICAL: {
      // v runs from pole to pole and u once around. At v = 0.5 the radius is 1 and the height 0,
      // so u = 0.25 gives (0, 0, 1); at v = 0 the radius is 0 and each u meets at the lower pole.
      const float c = std::cos(kPi * (v - 0.5f));
      p = Vector(std::cos(2.0f * kPi * u) * c, std::sin(kPi * (v - 0.5f)), std::sin(2.0f * kPi * u) * c);
      break;
    }
    case PROJECTION_CYLINDRICAL:
      p = Ring(2.0f * kPi * u, sv);
      break;
    case PROJECTION_FLAT:
      p = Vector(su, sv, 0.0f);
      break;
    case PROJECTION_CUBIC: {
      // Faces 0 to 3 run around the sides, each starting where the one before ends: face 0 at u =
      // 1 and face 1 at u = 0 are both (1, sv, -1). Faces 4 and 5 are the top and bottom.
      const Vector faces[6] = {Vector(su, sv, -1), Vector(1, sv, su),  Vector(-su, sv, 1),
                               Vector(-1, sv, -su), Vector(su, 1, sv), Vector(su, -1, -sv)};
      if (face >= 0 && face < 6) p = faces[face];
      break;
    }
    case PROJECTION_SPATIAL:
      p = Vector(su + 0.3f, sv - 0.4f, -0.8f);
      break;
    default:
      break;
  }
  *out = Map(t, p);
  return out;
}

// Gives the world position of a texture position. For view-mapped projections u runs from the left
// edge to the right and v from the bottom up, because window rows count downward. The pixel is
// then taken back to world space, so callers can use DrawLine for both kinds.
Vector ViewDrawPane::TextureGridPoint(const Matrix& t, const TextureTagData* data, int32_t face, float u, float v) {
  Vector out;
  if (!MappedOverView(data->projection)) return *TextureProjectionPoint(&out, t, u, v, data, face);
  const float x = float(left) + u * float(right - left);
  const float y = float(bottom) - v * float(bottom - top);
  ScreenToWorld(&out, x, y, kViewMappedDepth);
  return out;
}

void ViewDrawPane::DrawTextureGrid(const Matrix& t, const TextureTagData* data, int32_t face) {
  const float ox = data->off_x, oy = data->off_y, lx = data->len_x, ly = data->len_y;
  // Node (i, j) of the tile. Indices are scaled by the tile's length and moved by its offset: with
  // offset 0.25 and length 0.5, i = 5 gives u = 0.5.
  auto node = [&](int32_t i, int32_t j) {
    return TextureGridPoint(t, data, face, ox + lx * float(i) / kGridSteps, oy + ly * float(j) / kGridSteps);
  };
  SetElementColor(COLOR_TEXTURE);
  // Each node is joined to its lower neighbour in j and in i, which makes 200 lines. The lines
  // along i = 0 and j = 0 are not among them, as the coloured edges below draw those.
  for (int32_t j = 1; j <= kGridSteps; ++j) {
    for (int32_t i = 1; i <= kGridSteps; ++i) {
      const Vector p = node(i, j);
      DrawLine(p, node(i, j - 1));
      DrawLine(p, node(i - 1, j));
    }
  }
  auto line = [&](float u1, float v1, float u2, float v2) {
    DrawLine(TextureGridPoint(t, data, face, u1, v1), TextureGridPoint(t, data, face, u2, v2));
  };
  SetElementColor(COLOR_X_AXIS);
  // Drawn in ten pieces instead of one, so the edge follows the curve of a sphere or cylinder.
  for (int32_t i = 0; i < kGridSteps; ++i) DrawLine(node(i, 0), node(i + 1, 0));
  // Arrowhead of two strokes, each going back and sideways by 5 percent of the tile. For a whole
  // tile they lead from (1, 0) to (0.95, 0.05) and (0.95, -0.05).
  line(ox + lx, oy, ox + lx - 0.05f * lx, oy + 0.05f * ly);
  line(ox + lx, oy, ox + lx - 0.05f * lx, oy - 0.05f * ly);
  SetElementColor(COLOR_Y_AXIS);
  for (int32_t j = 0; j < kGridSteps; ++j) DrawLine(node(0, j), node(0, j + 1));
  line(ox, oy + ly, ox + 0.05f * lx, oy + ly - 0.05f * ly);
  line(ox, oy + ly, ox - 0.05f * lx, oy + ly - 0.05f * ly);
}

// Draws the active tag's axes first, then its outline, then the grid. Without a document or an
// active texture tag nothing is drawn, not even a pen change.
void ViewDrawPane::DrawTextureProjection(SceneObject*, Matrix m) {
  const TextureTagData* data = document ? document->GetActiveTextureTagData() : nullptr;
  if (!data) return;
  Matrix projection, t;
  data->GetMatrix(projection);
  MatrixMul(t, m, projection);

  // Only this copy is shortened, for the axis symbol. The offset is not scaled, so the symbol
  // stays at the texture's origin, and t keeps its full size for the shapes.
  Matrix axes = t;
  axes.v1.Scale(0.01f);
  axes.v2.Scale(0.01f);
  axes.v3.Scale(0.01f);
  DrawObjectAxes(axes);

  // A volume shader fills the whole box, whatever the projection says.
  if (data->material && data->material->GetType() == MATERIAL_SHADER) {
    SetElementColor(COLOR_TEXTURE_AXIS);
    DrawCube(this, t);
    // Leaves before the grid, so a volume shader shows neither tile nor u and v edges.
    return;
  }
  // Set again because DrawObjectAxes has used its own pens. View-mapped projections get this pen
  // but no outline lines.
  SetElementColor(COLOR_TEXTURE_AXIS);
  DrawOutline(this, t, data->projection);
  // The cubic projection repeats the tile on all six faces; the others have a single surface,
  // drawn as face 0.
  const int32_t faces = data->projection == PROJECTION_CUBIC ? 6 : 1;
  for (int32_t face = 0; face < faces; ++face) DrawTextureGrid(t, data, face);
}

}  // namespace vorlan
