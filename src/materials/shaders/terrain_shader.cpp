/*
 * Builds one fractal height field in Init and traces rays through it as a landscape inside the
 * object's cube. A sample takes the ray into terrain space, clips it to the box below the height
 * setting, walks the grid cells to the first landing, then colours that point by its height and
 * lights it in world space. The sampler, the preview and TraceTerrain all read the shared
 * g_heights and do without a result while it is null, so Init must have run first. Height is
 * applied while tracing and not stored in the field, so changing it needs no rebuild.
 */
#include "materials/shaders/terrain_shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "materials/noise/catmull_rom.h"
#include "materials/noise/fractal_noise.h"
#include "materials/noise/octave_weights.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/volume_module.h"
#include "platform/math/vector_ops.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/math/box.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "resources/dialog_ids.h"
#include "scene/material.h"

namespace vorlan {

// Each row is five RGB triples, 15 floats or 60 bytes, the size the memcpy calls below count on.
// Row k belongs to preset k + 1, because preset 0 means the record's own colours.
const float kTerrainPresetColors[kTerrainPresets][15] = {
    {0.2f, 0.1f, 0.05f, 0.6f, 0.3f, 0.0f, 0.8f, 0.5f, 0.0f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f},
    {0.96f, 0.41f, 0.04f, 0.58f, 0.23f, 0.02f, 0.73f, 0.25f, 0.11f, 1.0f, 0.64f, 0.26f, 1.0f, 0.5f, 0.0f},
    {0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f, 0.5f, 0.5f, 0.5f, 0.6f, 0.6f, 0.6f, 0.8f, 0.8f, 0.8f},
    {0.58f, 0.53f, 0.2f, 0.75f, 0.67f, 0.11f, 0.67f, 0.55f, 0.16f, 0.95f, 0.85f, 0.3f, 1.0f, 1.0f, 0.0f},
    {0.72f, 0.77f, 0.79f, 0.89f, 0.91f, 0.91f, 0.79f, 0.85f, 0.85f, 0.95f, 0.99f, 0.99f, 1.0f, 1.0f, 1.0f},
};

namespace {

constexpr int32_t kTagTerrain = 925903;
constexpr int32_t kCells = kTerrainPoints - 1;  // 500 per side
// 33 slabs of kSlabUnits make up the 33000 units of kUnitsPerHeight, so these three constants have
// to change together. The highest stored value, 32000, reaches 32000 / 33000 or about 0.97 of the
// height setting, which leaves the peaks just below the top of the box.
constexpr int32_t kSlabs = 33;
constexpr float kCellSize = 1.0f / float(kCells);
constexpr float kSlabSize = 1.0f / float(kSlabs);
// Stored units per slab at height 1, and per unit of texture height.
constexpr float kSlabUnits = 1000.0f;
constexpr float kUnitsPerHeight = 33000.0f;
// Larger than any crossing parameter the walk has to compare it with, so an axis the ray does not
// move along is passed over.
constexpr float kFar = 9e18f;
using namespace dialog_ids::TerrainShaderDialog;
using enum RangeCheck;

// Built by Init, read by every render worker and the preview.
int16_t* g_heights = nullptr;

// Needs g_heights. Indices past the border read the border point, so Stored(-1, j) equals
// Stored(0, j) and callers may ask for neighbours without checking.
int32_t Stored(int32_t i, int32_t j) {
  i = std::clamp(i, 0, kCells);
  j = std::clamp(j, 0, kCells);
  return g_heights[i + kTerrainPoints * j];
}

// The colour table in use: the record's own five colours or a preset's.
struct ColorTable {
  explicit ColorTable(const float* values) {
    // A preset other than 0 wins over the colours in the record, so anything that edits those
    // colours must also set the preset back to 0.
    const int32_t preset = WholeSetting(values[TERRAIN_PRESET], 0, kTerrainPresets, 0);
    const float* colors = preset ? kTerrainPresetColors[preset - 1] : values + TERRAIN_COLORS;
    for (int32_t k = 0; k < 5; ++k) table[k] = ColorAt(colors, 3 * k);
  }
  Vector table[5];
};

// A damaged height would carry huge slabs into integer conversions.
float HeightOf(const float* values) {
  // The comparison is false for NaN, which therefore becomes 0 like a negative height.
  const float height = values[TERRAIN_HEIGHT];
  return height > 0.0f ? std::min(height, 1.0f) : 0.0f;
}

// The second entry of a row is the value's place in the block; each colour takes three places,
// hence 0, 3, 6, 9 and 12.
const ShaderField kFields[] = {
    {1385, 0, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1298, 0},
    {1386, 3, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1029, 0},
    {1387, 6, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1030, 0},
    {1391, 9, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1031, 0},
    {1392, 12, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1032, 0},
    {115, TERRAIN_HEIGHT, SHADER_FIELD_PERCENT, 0.0f, 1.0f, 0, kWithin, 0.0, 100.0, 0, 1},
    {kPresetItem, TERRAIN_PRESET, SHADER_FIELD_COMBO, 0.0f, 5.0f, 0, {}, 0.0, 0.0, 0, 1},
};
const ShaderDialogTable kDialog = {447, kFields, int32_t(sizeof kFields / sizeof kFields[0]), 0};

// A top view of the landscape coloured by height; the height value plays no part.
struct TerrainPreview : ShaderPreviewThread {
  // End is called here because PreviewSampler is virtual: by the time the base destructor runs,
  // the override below is no longer the one that would be called.
  ~TerrainPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    const float* values = BlockOf(data, kTerrainShaderValues);
    if (!values || !g_heights) {
      out->Fill(0.0f);
      return out;
    }
    // The index runs from 0 to 499; u = 0.5 gives 249. Clamping first keeps a u outside 0..1
    // within the grid.
    const int32_t i = int32_t(std::clamp(u, 0.0f, 1.0f) * float(kCells - 1));
    const int32_t j = int32_t(std::clamp(v, 0.0f, 1.0f) * float(kCells - 1));
    // The stored height over 33000 is the place on the colour ramp, so the highest point shows the
    // ramp at about 0.97.
    return CatmullRomColor(out, float(Stored(i, j)) / kUnitsPerHeight, ColorTable(values).table, 5);
  }
};

// Choosing a preset copies its colours; a picked colour makes the set the user's.
class TerrainDialog : public ShaderDialog {
 public:
  using ShaderDialog::ShaderDialog;
  int32_t OnCommand(int32_t id) override {
    if (id == kPresetItem) {
      ChoosePreset(GetSelection(kPresetItem));
      return 1;
    }
    const bool colorButton = std::find(std::begin(kShaderColorButtons), std::end(kShaderColorButtons), id) !=
                             std::end(kShaderColorButtons);
    // The base class handles the button first; only then is the preset cleared. Were it left set,
    // ColorTable would go on using the preset's colours and the picked one would not show.
    const int32_t result = ShaderDialog::OnCommand(id);
    if (colorButton && GetShaderData()->values) {
      GetShaderData()->values[TERRAIN_PRESET] = 0.0f;
      SetSelection(kPresetItem, 0);
    }
    return result;
  }

 private:
  void ChoosePreset(int32_t preset) {
    float* values = GetShaderData()->values;
    if (!values || preset < 0 || preset > kTerrainPresets) return;
    // The preview samples from the shader's values, so it is stopped before they change and
    // restarted once colours and preset agree.
    StopPreview();
    // Preset 0 copies nothing: the colours of the last preset stay in the record as a starting
    // point for the user's own set.
    if (preset > 0) std::memcpy(values + TERRAIN_COLORS, kTerrainPresetColors[preset - 1], 60);
    values[TERRAIN_PRESET] = float(preset);
    PaintSwatches();
    RestartPreview();
  }
};

int32_t InitTerrain(ShaderCallRecord*) {
  // A second call keeps the existing field, so repeated Init neither leaks nor changes heights
  // that others are reading.
  if (g_heights) return 1;
  constexpr int32_t kCount = kTerrainPoints * kTerrainPoints;
  auto* heights = static_cast<int16_t*>(MemAlloc(kCount * int32_t(sizeof(int16_t)), kTagTerrain));
  if (!heights) return 0;
  // Floats are needed between the two passes because the scale is known only after the lowest and
  // highest of all 251001 values have been found.
  auto* field = static_cast<float*>(MemAlloc(kCount * int32_t(sizeof(float)), kTagTerrain));
  if (!field) {
    MemFree(heights);
    return 0;
  }
  OctaveWeights weights;
  InitOctaveWeights(&weights, 10, 2.0f, 1.0f);
  float low = 9e18f, high = -9e18f;
  for (int32_t j = 0; j < kTerrainPoints; ++j) {
    for (int32_t i = 0; i < kTerrainPoints; ++i) {
      // 500 * 0.002 = 1, so the grid spans the unit square of the noise, borders included.
      const float value =
          RidgedMultifractal(&weights, float(i) * 0.002f, float(j) * 0.002f, 0.0f, 10.0f, 1.0f, 2.0f);
      field[i + kTerrainPoints * j] = value;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // Maps the lowest value to 0 and the highest to kTerrainTop, which fits in an int16_t. A field
  // of equal values would divide by zero; scale 1 then stores zeros.
  const float scale = high != low ? float(kTerrainTop) / (high - low) : 1.0f;
  for (int32_t k = 0; k < kCount; ++k) heights[k] = int16_t(scale * (field[k] - low));
  MemFree(field);
  // Published only when complete: the early exits above leave g_heights null, and no reader finds
  // a half-filled field.
  g_heights = heights;
  return 1;
}

void FreeTerrain(ShaderCallRecord*) {
  // Takes the pointer's address so that it can be cleared; InitTerrain would otherwise return
  // early with a freed field.
  MemFreePtr(&g_heights);
}

int32_t EditTerrain(ShaderData* data, ShaderCallRecord* call) {
  return RunModuleDialog<TerrainPreview, TerrainDialog>(kDialog, data, call);
}

void DefaultsTerrain(ShaderData* data, ShaderCallRecord*) {
  if (!BlockOf(data, kTerrainShaderValues)) return;
  // The first preset's colours are stored under preset 0, so they count as the user's own and can
  // be edited directly.
  std::memcpy(data->values + TERRAIN_COLORS, kTerrainPresetColors[0], 60);
  data->values[TERRAIN_HEIGHT] = 0.25f;
  data->values[TERRAIN_PRESET] = 0.0f;
}

// The sum of the five colours, not their mean.
void MeanColorsTerrain(ShaderData* data, float* nine, ShaderCallRecord*) {
  // Cleared before the block is checked, so the caller gets zeros when there is none.
  std::fill(nine, nine + 9, 0.0f);
  const float* values = BlockOf(data, kTerrainShaderValues);
  if (!values) return;
  // k % 3 sends red, green and blue to the first three places; the other six stay 0. The default
  // reds add up to 0.2 + 0.6 + 0.8 + 0.8 + 1.0 = 3.4.
  for (int32_t k = 0; k < 15; ++k) nine[k % 3] += values[TERRAIN_COLORS + k];
}

// A landscape hit: its point in terrain space and the cell fractions.
struct Landing {
  Vector point;
  // Both run from 0 to 1 across the cell and serve as the weights in BlendedNormal.
  float u, w;
};

// The ray P + t d against one triangle of a cell: 0 < t <= 1.01, inside the
// cell and on the triangle's side of the diagonal (lower: x - x0 >= z - z0).
struct CellBounds {
  float x0, x1, z0, z1;
};

// Intersects the ray with the triangle's plane and then checks the hit in x and z only, which is
// enough because the triangle fills its half of the cell seen from above.
bool HitTriangle(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                 const CellBounds& cell, bool lower, Landing* out) {
  const float x0 = cell.x0, z0 = cell.z0;
  Vector e1, e2, n, toA;
  VectorCross(n, VectorSub(e1, b, a), VectorSub(e2, c, a));
  const float denominator = VectorDot(n, d);
  // The ray runs parallel to the plane, or has no length at all; dividing would give infinity or
  // NaN.
  if (denominator == 0.0f) return false;
  const float t = VectorDot(n, VectorSub(toA, a, p)) / denominator;
  // d spans the whole segment, so t = 1 is its end; the extra 0.01 keeps a landing at the very end
  // from being lost to rounding.
  if (!(t > 0.0f && t <= 1.01f)) return false;
  const Vector hit(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
  const float dx = hit.x - x0, dz = hit.z - z0;
  // Both borders are inclusive, so a hit on a grid line is accepted by either neighbouring cell
  // and cannot fall between them.
  if (!(dx >= 0.0f && hit.x <= cell.x1 && dz >= 0.0f && hit.z <= cell.z1)) return false;
  if (lower ? dx < dz : dx > dz) return false;
  *out = {hit, float(kCells) * dx, float(kCells) * dz};
  return true;
}

// Splits the cell along the diagonal from (x0, z0) to (x1, z1). A hit on the diagonal passes the
// side test of both triangles, and the lower one, tested first, reports it.
bool TestCell(const Vector& p, const Vector& d, int32_t cx, int32_t cz, float height, Landing* out) {
  // Divided, not multiplied by the cell size, so that grid lines fall on exact values.
  const float x0 = float(cx) / float(kCells), x1 = float(cx + 1) / float(kCells);
  const float z0 = float(cz) / float(kCells), z1 = float(cz + 1) / float(kCells);
  const float scale = height / kUnitsPerHeight;
  const Vector a(x0, float(Stored(cx, cz)) * scale, z0);
  const Vector b(x1, float(Stored(cx + 1, cz)) * scale, z0);
  const Vector c(x1, float(Stored(cx + 1, cz + 1)) * scale, z1);
  const Vector dd(x0, float(Stored(cx, cz + 1)) * scale, z1);
  const CellBounds cell = {x0, x1, z0, z1};
  return HitTriangle(p, d, a, b, c, cell, true, out) || HitTriangle(p, d, a, c, dd, cell, false, out);
}

// The normal of a grid point from its neighbours' stored heights.
Vector GridNormal(int32_t i, int32_t j, float height) {
  // Height 0 would make the upward part infinite.
  const float up = 256000.0f / (float(kCells) * std::max(height, 1e-6f));
  // Left minus right and front minus back tilt the normal away from rising ground. At height 0.25
  // the upward part is 256000 / 125 = 2048; doubling the height halves it and so steepens the
  // shading. At a border the difference spans one cell instead of two.
  return Vector(float(Stored(i - 1, j) - Stored(i + 1, j)), up, float(Stored(i, j - 1) - Stored(i, j + 1)));
}

// Bilinear blend of the four corner normals, going round the cell in the order a, b, c, d.
// Neighbouring cells share corner normals, so the shading runs smoothly over the flat triangles.
// The result is not of unit length.
Vector BlendedNormal(int32_t cx, int32_t cz, float u, float w, float height) {
  const Vector na = GridNormal(cx, cz, height), nb = GridNormal(cx + 1, cz, height);
  const Vector nc = GridNormal(cx + 1, cz + 1, height), nd = GridNormal(cx, cz + 1, height);
  auto blend = [u, w](float a, float b, float c, float d) {
    return (1.0f - w) * ((1.0f - u) * a + u * b) + w * ((1.0f - u) * d + u * c);
  };
  return Vector(blend(na.x, nb.x, nc.x, nd.x), blend(na.y, nb.y, nc.y, nd.y), blend(na.z, nb.z, nc.z, nd.z));
}

// One axis of the grid walk.
struct Axis {
  // remaining counts the borders still to cross before the end's cell. tMax is the ray parameter
  // of the next border, tDelta the distance between two borders in that parameter.
  int32_t cell, step, remaining;
  float tMax, tDelta;
};

Axis MakeAxis(float start, float end, float direction, float size, int32_t cells) {
  Axis axis;
  // A start at exactly 1 gives cell == cells, one past the last; WalkGrid clamps before it reads
  // heights.
  axis.cell = int32_t(start * float(cells));
  axis.remaining = std::abs(int32_t(end * float(cells)) - axis.cell);
  axis.step = direction >= 0.0f ? 1 : -1;
  if (direction == 0.0f) {
    axis.tMax = kFar;
    axis.tDelta = 0.0f;
  } else {
    // The border ahead is the upper one going up, the lower one going down. From 0.101 to 0.105
    // with cells of 0.002 the walk starts in cell 50 with two borders left, the first at t = 0.001
    // / 0.004 = 0.25 and the second 0.5 later.
    const float boundary = float(axis.step > 0 ? axis.cell + 1 : axis.cell) * size;
    axis.tMax = std::fabs((boundary - start) / direction);
    axis.tDelta = std::fabs(size / direction);
  }
  return axis;
}

// Walks the cells from p to q, testing only cells whose corners meet the
// current height slab, each cell once.
bool WalkGrid(const Vector& p, const Vector& q, float height, Landing* out, int32_t* cellX, int32_t* cellZ) {
  const Vector d(q.x - p.x, q.y - p.y, q.z - p.z);
  Axis x = MakeAxis(p.x, q.x, d.x, kCellSize, kCells);
  Axis y = MakeAxis(p.y, q.y, d.y, kSlabSize, kSlabs);
  Axis z = MakeAxis(p.z, q.z, d.z, kCellSize, kCells);
  bool tested = false;
  // Every step uses up one count; rounding may add a step or two.
  for (int32_t guard = x.remaining + y.remaining + z.remaining + 8; guard > 0; --guard) {
    if (!tested) {
      // A start on the far border, or an extra step from rounding, can leave the index outside
      // 0..499.
      const int32_t cx = std::clamp(x.cell, 0, kCells - 1), cz = std::clamp(z.cell, 0, kCells - 1);
      const float corners[4] = {float(Stored(cx, cz)) * height, float(Stored(cx + 1, cz)) * height,
                                float(Stored(cx + 1, cz + 1)) * height, float(Stored(cx, cz + 1)) * height};
      // Stored height times the height setting is measured in the same units as the slabs: 20000
      // at height 0.25 gives 5000, the bottom of slab 5.
      const float bottom = kSlabUnits * float(y.cell), top = bottom + kSlabUnits;
      const float highest = *std::max_element(corners, corners + 4);
      const float lowest = *std::min_element(corners, corners + 4);
      if (highest >= bottom && !(lowest > top)) {
        // Marked even when the ray misses, since TestCell covers the cell at its full height and
        // another slab would give the same answer.
        tested = true;
        if (TestCell(p, d, cx, cz, height, out)) {
          *cellX = cx;
          *cellZ = cz;
          return true;
        }
      }
    }
    if (x.remaining < 1 && y.remaining < 1 && z.remaining < 1) return false;
    Axis* next;
    // Advances the axis whose border comes first, so cells are met in order along the ray and the
    // walk can stop at the first cell that is hit. On a tie one axis moves now and the other, with
    // the same tMax, follows.
    if (x.tMax >= y.tMax) {
      next = y.tMax < z.tMax ? &y : &z;
    } else {
      next = x.tMax < z.tMax ? &x : &z;
    }
    next->cell += next->step;
    next->tMax += next->tDelta;
    --next->remaining;
    // A new slab keeps the mark: the cell is not tested again.
    if (next != &y) tested = false;
  }
  return false;
}

void Transparent(ShadingRecord* record) {
  record->color = Vector();
  record->transparency = Vector(1.0f, 1.0f, 1.0f);
}

void VolumeSampleTerrain(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kTerrainShaderValues);
  // Without a block, a ray or the height field the record is left as the caller set it.
  if (!values || !record->ray || !g_heights) return;
  const float height = HeightOf(values);
  // Local space -1..1 onto the terrain cube 0..1.
  Vector start;
  DVectorToVector(start, record->ray->origin);
  Vector p = start, q = record->point;
  // With no matrices, world space is taken as local space.
  if (record->objectMatrices) {
    Vector::MulMatrixTo(p, start, record->objectMatrices->globalToLocal);
    Vector::MulMatrixTo(q, record->point, record->objectMatrices->globalToLocal);
  }
  p = Vector(0.5f * p.x + 0.5f, 0.5f * p.y + 0.5f, 0.5f * p.z + 0.5f);
  q = Vector(0.5f * q.x + 0.5f, 0.5f * q.y + 0.5f, 0.5f * q.z + 0.5f);
  // Clipping leaves only the part of the ray below the height setting. The range test is written
  // so that NaN fails it too, since MakeAxis turns these coordinates into integers.
  if (!ClipSegmentToBox(Vector(0.0f, 0.0f, 0.0f), Vector(1.0f, height, 1.0f), &p, &q) ||
      !(p.x >= 0.0f && p.x <= 1.0f && q.x >= 0.0f && q.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f &&
        q.y >= 0.0f && q.y <= 1.0f && p.z >= 0.0f && p.z <= 1.0f && q.z >= 0.0f && q.z <= 1.0f)) {
    Transparent(record);
    return;
  }
  Landing hit;
  int32_t cx = 0, cz = 0;
  if (!WalkGrid(p, q, height, &hit, &cx, &cz)) {
    Transparent(record);
    return;
  }
  Vector color;
  // The added 0.001 avoids dividing by zero at height 0. A peak at height 0.25 lies at 0.2424 /
  // 0.251, about 0.966 of the ramp.
  CatmullRomColor(&color, hit.point.y / (height + 0.001f), ColorTable(values).table, 5);
  // Back to local, then world space.
  Vector local(2.0f * hit.point.x - 1.0f, 2.0f * hit.point.y - 1.0f, 2.0f * hit.point.z - 1.0f);
  Vector world = local, normal = BlendedNormal(cx, cz, hit.u, hit.w, height);
  if (record->objectMatrices) {
    Vector::MulMatrixTo(world, local, record->objectMatrices->localToGlobal);
    Vector turned;
    normal = Vector::MulMatrixDirection(turned, normal, record->objectMatrices->localToGlobal);
  }
  Vector unit, direction, diffuse, specular, light;
  // Normalized after the matrix, because a scaled object changes the normal's length.
  Vector::Normalized(unit, normal);
  DVectorToVector(direction, record->ray->direction);
  GetRenderServices().ComputeIlluminationAt.Call(record, &diffuse, &specular, 0.0f, &world, &unit, &unit, &direction,
                                            1);
  VectorAdd(light, record->ambient, diffuse);
  // Only the colour is written on a hit; the transparency keeps the value the record came with.
  VectorMulComponents(record->color, light, color);
}

struct Terrain {
  static constexpr int32_t kId = kTerrainShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_TRANSPARENCY | VOL_VOLUMETRIC;
  static constexpr int32_t kValues = kTerrainShaderValues;
  static constexpr auto Init = InitTerrain;
  static constexpr auto Free = FreeTerrain;
  static constexpr auto Edit = EditTerrain;
  static constexpr auto Defaults = DefaultsTerrain;
  static constexpr auto MeanColors = MeanColorsTerrain;
  static constexpr auto VolumeSample = VolumeSampleTerrain;
};

}  // namespace

const int16_t* TerrainHeights() {
  return g_heights;
}

// Uses the sampler's walk but neither limits the height nor clips the segment, which is why both
// ends must already lie in the box. hit is written only when the result is true.
bool TraceTerrain(float height, const Vector& p, const Vector& q, Vector* hit) {
  Landing landing;
  int32_t cx = 0, cz = 0;
  if (!g_heights || !WalkGrid(p, q, height, &landing, &cx, &cz)) return false;
  *hit = landing.point;
  return true;
}

int32_t RegisterTerrainShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Terrain>(table);
}

}  // namespace vorlan
