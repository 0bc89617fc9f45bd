#include "scene/settings/display_settings.h"

#include <algorithm>
#include <cmath>

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

const float kDefaultColors[kDisplayColorCount][3] = {
    {0.6f, 0.6f, 0.6f},  // Background
    {0.6f, 0.6f, 0.7f},  // Film Format
    {0.5f, 0.5f, 0.5f},  // Grid
    {1.0f, 0.0f, 0.0f},  // Selected
    {1.0f, 1.0f, 1.0f},  // Deselected
    {1.0f, 0.0f, 0.0f},  // X-Axis
    {0.0f, 1.0f, 0.0f},  // Y-Axis
    {0.0f, 0.0f, 1.0f},  // Z-Axis
    {1.0f, 0.4f, 0.0f},  // Selected Points
    {0.5f, 0.2f, 0.0f},  // Unselected Points
    {1.0f, 0.0f, 0.8f},  // Tangents
    {0.0f, 1.0f, 1.0f},  // Texture
    {0.0f, 0.0f, 0.0f},  // Texture-Axis
    {0.8f, 0.8f, 0.0f},  // Splines
    {0.0f, 0.8f, 0.0f},  // Camera
    {0.5f, 0.0f, 0.0f},  // World X-Axis
    {0.0f, 0.5f, 0.0f},  // World Y-Axis
    {0.0f, 0.0f, 0.5f},  // World Z-Axis
    {1.0f, 1.0f, 0.0f},  // Animation Path
    {1.0f, 1.0f, 1.0f},  // Particles
    {1.0f, 1.0f, 0.0f},  // Force Fields
    {0.0f, 1.0f, 0.0f},  // Bones
    {0.0f, 1.0f, 1.0f},  // Bezier
    {0.0f, 1.0f, 1.0f},  // FFD
};

// A step, spacing or pixel shape of zero, below zero or no number would switch
// snapping off unseen or break the views; such a value takes its default.
void KeepPositive(float& value, float fallback) {
  if (!(std::isfinite(value) && value > 0.0f)) value = fallback;
}

// A component that is no number takes the default's; others are limited to 0..1,
// which the drawing port turns into pens.
void KeepColor(Vector& color, const Vector& fallback) {
  float* components[3] = {&color.x, &color.y, &color.z};
  const float defaults[3] = {fallback.x, fallback.y, fallback.z};
  for (int32_t k = 0; k < 3; ++k) {
    float& c = *components[k];
    c = std::isnan(c) ? defaults[k] : std::clamp(c, 0.0f, 1.0f);
  }
}

}  // namespace

void GridSettings::Read(DataStream* stream) {
  if (stream->GetError()) return;
  stream->ReadReal(&moveStep);
  stream->ReadReal(&scaleStep);
  stream->ReadReal(&textureStep);
  stream->ReadReal(&rotateStep);
  stream->ReadReal(&gridSpacing);
  stream->ReadBool(&moveSnap);
  stream->ReadBool(&scaleSnap);
  stream->ReadBool(&rotateSnap);
  stream->ReadBool(&showGrid);
  stream->ReadBool(&textureSnap);
  stream->ReadLong(&subdivisions);

  const GridSettings defaults;
  KeepPositive(moveStep, defaults.moveStep);
  KeepPositive(scaleStep, defaults.scaleStep);
  KeepPositive(textureStep, defaults.textureStep);
  KeepPositive(rotateStep, defaults.rotateStep);
  KeepPositive(gridSpacing, defaults.gridSpacing);
  subdivisions = std::clamp(subdivisions, 0, DisplaySettings::kMaxSubdivisions);
}

void GridSettings::Write(DataStream* stream) const {
  stream->WriteReal(moveStep);
  stream->WriteReal(scaleStep);
  stream->WriteReal(textureStep);
  stream->WriteReal(rotateStep);
  stream->WriteReal(gridSpacing);
  stream->WriteBool(moveSnap);
  stream->WriteBool(scaleSnap);
  stream->WriteBool(rotateSnap);
  stream->WriteBool(showGrid);
  stream->WriteBool(textureSnap);
  stream->WriteLong(subdivisions);
}

DisplaySettings::DisplaySettings() {
  for (int32_t i = 0; i < kDisplayColorCount; ++i) colors[i] = DefaultColor(i);
}

Vector DisplaySettings::DefaultColor(int32_t index) {
  if (index < 0 || index >= kDisplayColorCount) return Vector();
  const float* c = kDefaultColors[index];
  return Vector(c[0], c[1], c[2]);
}

void DisplaySettings::Read(DataStream* stream) {
  if (stream->GetError()) return;
  stream->ReadReal(&pixelAspectX);
  stream->ReadReal(&pixelAspectY);
  stream->ReadLong(&redrawLimit);
  int32_t count = 0;
  stream->ReadLong(&count);
  const DisplaySettings defaults;
  KeepPositive(pixelAspectX, defaults.pixelAspectX);
  KeepPositive(pixelAspectY, defaults.pixelAspectY);
  redrawLimit = std::max(redrawLimit, 1);
  if (stream->GetError()) return;
  if (count != kDisplayColorCount) {
    stream->SetError(FILE_RESULT_CHUNK_SIZE);
    return;
  }
  for (int32_t i = 0; i < kDisplayColorCount; ++i) {
    stream->ReadVector(&colors[i]);
    KeepColor(colors[i], DefaultColor(i));
  }
  grid.Read(stream);
}

void DisplaySettings::Write(DataStream* stream) const {
  stream->WriteReal(pixelAspectX);
  stream->WriteReal(pixelAspectY);
  stream->WriteLong(redrawLimit);
  stream->WriteLong(kDisplayColorCount);
  for (const Vector& c : colors) stream->WriteVector(c.x, c.y, c.z);
  grid.Write(stream);
}

}  // namespace vorlan
