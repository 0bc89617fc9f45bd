#pragma once
// The views of the QuickTime VR movies: a grid of headings and pitches, and
// where each mode puts them (the active object, the camera's rotation, or the
// camera on a sphere around the origin).
#include <cstdint>

namespace vorlan {

class Document;
class RenderSettings;

enum : int32_t {
  VR_OBJECT_MOVIE = 1,
  VR_PANORAMIC_MOVIE = 2,
  VR_SIGHTSEEING_MOVIE = 3,
  VR_PANORAMIC_PICTURE = 4,
};

// Steps of the grid, limited to 1..kMaxVrSteps since documents may hold any value.
inline constexpr int32_t kMaxVrSteps = 1000;
int32_t VrColumns(const RenderSettings& settings);
int32_t VrRows(const RenderSettings& settings);

// Heading and pitch of column i of row j (radians).
void VrViewAngles(const RenderSettings& settings, int32_t i, int32_t j, float* heading,
                  float* pitch);
// Turns the view document's active object (mode 1) or camera (mode 2), or puts
// the camera at its distance from the origin looking at it (mode 3).
void PlaceVrView(Document* view, int32_t mode, float heading, float pitch);

}  // namespace vorlan
