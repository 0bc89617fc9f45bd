#pragma once
// The back buffer of a window that draws in software: a Bitmap whose header
// carries a colour table of display-palette indices, as a section selected for
// plain copies to the screen would. Blits copy pixels unscaled.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"

namespace vorlan {

// Memory tag of the section's block (header, colour table, pixels).
inline constexpr int32_t kTagDibSection = 12007;

class DibSectionBitmap : public Bitmap {
 public:
  DibSectionBitmap() = default;

  // Depths below 8 become 8. 1, 0 when no pixel writer can be made, -4 without
  // memory or for a size or depth no section can have (the old picture stays).
  int32_t Init(int32_t width, int32_t height, int32_t depth) override;
  // The part under a control, from the same position in the bitmap, which
  // covers the whole window.
  void Blit(DialogWindow* window, int32_t item) override;
};

}  // namespace vorlan
