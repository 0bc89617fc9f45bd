#pragma once
// The OpenGL drawing surface of one window, with the interface of a Bitmap so
// that view drawing needs no second path: frames, primitive brackets, pen,
// lines and polygons go to OpenGL; picture operations do nothing. Frames come
// from the GUI thread or the view-drawing thread, one at a time; between frames
// the context belongs to no thread.
#include <cstdint>

#include "platform/gui/dib_section_bitmap.h"

class QOpenGLFunctions_1_1;

namespace vorlan {

class GlSurface : public DibSectionBitmap {
 public:
  GlSurface();
  ~GlSurface() override;

  // Places an OpenGL child window over the window's drawing area (Width x
  // Height) and makes its context: 1, or 0 without OpenGL, for a closed window
  // or when no context can be made. An attached surface is freed first.
  int32_t Attach(DialogWindow* window);
  bool IsAttached() const;
  // The functions of the context, only on the thread inside a frame; else null.
  QOpenGLFunctions_1_1* Functions();

  int32_t Init(int32_t width, int32_t height, int32_t depth) override;
  int32_t Load(const char* path, int32_t frame, int32_t* isMovie) override;
  int32_t LoadResource(int32_t id) override;
  // Deletes the context and the child window; the depth-buffer flag stays.
  void Free() override;
  int32_t Save(const char* path, int32_t depth, int32_t option, int32_t format) override;
  int32_t MovieOpen(const char* path, int32_t depth, int32_t rate, int32_t option, int32_t codec,
                    void* compressorSettings) override;
  int32_t MovieClose() override;
  int32_t MovieWriteFrame() override;
  void Blit(DialogWindow* window, int32_t item) override;
  void BlitPart(DialogWindow* window, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                int32_t width, int32_t height) override;
  void BlitScaled(DialogWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                  int32_t sourceHeight) override;
  int32_t RealizePalette(DialogWindow* window) override;
  void CopyToClipboard(DialogWindow* window) override;
  int32_t CopyTo(Bitmap* destination) override;
  void ScaleInto(Bitmap* destination, int32_t brightness, bool filter) override;
  int32_t DrawScaled(Bitmap* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

  // Kept for the next frame when no frame runs.
  void SetPen(int32_t r, int32_t g, int32_t b) override;
  // Both only set the clear colour of the next BeginFrame.
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g, int32_t b,
                Bitmap* background, int32_t bx1, int32_t by1, int32_t bx2, int32_t by2) override;
  void Clear(int32_t r, int32_t g, int32_t b) override;
  void PlotPixel(int32_t x, int32_t y) override;
  void SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) override;
  void GetRgb(int32_t x, int32_t y, int16_t* r, int16_t* g, int16_t* b) override;
  void GetColor(Vector* out, int32_t x, int32_t y) override;
  // Vertices only: they draw inside a BeginPrimitive(1) bracket.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  int32_t AddChannel(int32_t value) override;
  void FreeChannel(int32_t n) override;
  void GetChannelPixel(int32_t n, int32_t x, int32_t y, uint8_t* out) override;
  void SetChannelPixel(int32_t n, int32_t x, int32_t y, int32_t value) override;
  int32_t SaveChannel(int32_t n, const char* path) override;
  int32_t FirstChannel() override;

  // A flag only: the depth buffer is OpenGL's.
  int32_t HasZBuffer() override;
  int32_t* GetZBuffer() override;
  int32_t AddZBuffer() override;
  int32_t FreeZBuffer() override;
  void ClearZBuffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void SetZPixel(int32_t x, int32_t y, int32_t z) override;
  void LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) override;
  // Triangle fans around the first point, inside a triangle bracket.
  void PolygonFlat(const Vector* points, const Vector& color, int32_t count) override;
  void PolygonGouraud(const Vector* points, const Vector* colors, int32_t count) override;
  void PolygonTextured(const Vector* points, const Vector* colors, const Vector* texels,
                       int32_t count) override;

  // Makes the context current on the calling thread, sets depth testing and
  // shading by the depth-buffer flag, a pixel projection (y down) and clears.
  void BeginFrame() override;
  // Finishes, swaps and lets the context go.
  void EndFrame() override;
  // Kind 1 opens a line bracket, any other a triangle bracket.
  void BeginPrimitive(int32_t kind) override;
  void EndPrimitive() override;

 private:
  struct State;
  // Only on the thread inside a frame.
  QOpenGLFunctions_1_1* Drawing();
  // Also inside a bracket.
  QOpenGLFunctions_1_1* Emitting();

  State* state_;
};

}  // namespace vorlan
