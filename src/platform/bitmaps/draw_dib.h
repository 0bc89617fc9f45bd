#pragma once
// The blit service every picture is drawn through: DIB pixels painted into a
// window's backing image with QPainter, one call at a time under its own lock.
// "Open" means a GUI application exists to paint for.
#include <cstdint>

class QPaintDevice;
class QImage;

namespace vorlan {

// Opens the service; without a GUI application it stays closed (developer
// text) and blits draw nothing.
void OpenDrawDib();
void CloseDrawDib();
bool DrawDibIsOpen();

// Draws the source rectangle (picture coordinates, y = 0 at the top) scaled into
// the target rectangle, smoothly. palette: the picture's entries or null (8-bit
// pictures without one are grey). Nothing when closed, without a target, or
// when the source rectangle leaves the picture.
void DrawDibBlit(QPaintDevice* target, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                 const uint8_t* pixels, const uint8_t* header, const uint8_t* palette);
// The DrawDib lock: whoever copies a backing image to the screen holds it, so
// that a blit from another thread never lands half-way through the copy.
class DrawDibGuard {
 public:
  DrawDibGuard();
  ~DrawDibGuard();
  DrawDibGuard(const DrawDibGuard&) = delete;
  DrawDibGuard& operator=(const DrawDibGuard&) = delete;
};

// The display is true colour: no palette entries change.
int32_t DrawDibRealizePalette(QPaintDevice* target);

// A top-down copy of the DIB pixels in the matching image format (1 bit mono,
// 4 and 8 bits indexed, 16 bits RGB555, 24 bits BGR888, 32 bits RGB32). A null
// image for depths it cannot show.
QImage DibToImage(const uint8_t* pixels, const uint8_t* header, const uint8_t* palette);

}  // namespace vorlan
