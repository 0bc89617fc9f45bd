#pragma once
// The Texture tool (mode 3) slides and stretches the active texture tag's
// picture inside its projection (offsets and tile lengths); the Texture Axis
// tool (mode 4) moves, scales and rotates the projection itself. Neither starts
// without an active texture tag.
#include "editor/tools/tool_action.h"

namespace vorlan {

class TextureTagData;

// Both tools record the undo step of the active texture tag; without one no
// drag starts.
class TextureTagToolAction : public ToolAction {
 public:
  int32_t Begin(int32_t x, int32_t y) override;
};

class TextureToolAction : public TextureTagToolAction {
 public:
  // Move and scale: right and up are positive, whatever the button.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  int32_t Start(int32_t x, int32_t y) override;
  // Rotating changes nothing; the ranges a spherical or cylindrical projection
  // can show limit the values.
  int32_t Apply(const Vector& delta, int32_t right) override;

  TextureTagData* data = nullptr;
  float start_off_x = 0.0f;
  float start_off_y = 0.0f;
  float start_len_x = 1.0f;
  float start_len_y = 1.0f;
};

class TextureAxisToolAction : public TextureTagToolAction {
 public:
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Each phase works from the projection the previous one left.
  int32_t Start(int32_t x, int32_t y) override;
  int32_t Apply(const Vector& delta, int32_t right) override;

  TextureTagData* data = nullptr;
  // World directions into the projection's unscaled axes.
  Matrix world_to_texture;
  Matrix start_texture;
  Vector start_rotation;
  Vector start_size;
  // The projection's axes in the world, without offset.
  Matrix texture_axes;
  // The object's inverse axes with the projection's position as offset.
  Matrix back;
};

}  // namespace vorlan
