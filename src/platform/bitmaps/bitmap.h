#pragma once
// The system's picture in memory: one DIB block (info header, palette, pixel
// rows bottom row first) with the pixel writer of its depth, an optional depth
// buffer, up to four alpha channels and an optional movie writer.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class MovieWriter;
class PixelSpan;
class RenderImage;
struct Vector;

// Memory tags of picture blocks.
inline constexpr int32_t kTagDepthBuffer = 12001;
inline constexpr int32_t kTagResourcePicture = 12005;
inline constexpr int32_t kTagPicture = 12006;

// Spare bytes behind the depth buffer's width x height longs.
inline constexpr int32_t kDepthBufferSpare = 1024;
inline constexpr int32_t kChannelPlaces = 4;
// Cleared depth: farthest.
inline constexpr int32_t kFarthestDepth = 0x7FFFFFFF;

// Picture formats of Bitmap::Save.
enum PictureFormatNumber : int32_t {
  FORMAT_TIFF = 0,
  FORMAT_TARGA = 1,
  FORMAT_BMP = 2,
  FORMAT_IFF = 3,
  FORMAT_JPEG = 4,
  FORMAT_JPEG2 = 5,
};

class Bitmap {
 public:
  struct Channel {
    RenderImage* picture = nullptr;
    int32_t value = 0;
  };

  Bitmap() = default;
  virtual ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // New cleared picture: 1, 0 when no writer can be made, -4 without memory or
  // for a size that is negative or beyond 2^30 bytes (the old picture stays).
  virtual int32_t Init(int32_t width, int32_t height, int32_t depth);
  // A picture or a movie frame from a file: 1, 0 when nothing could be read, -2
  // when the file does not exist.
  virtual int32_t Load(const char* path, int32_t frame, int32_t* isMovie);
  // A built-in picture by id (low 16 bits): 1, 0 when there is none, -4 when it
  // cannot be decoded or stored.
  virtual int32_t LoadResource(int32_t id);
  virtual void Free();
  virtual int32_t Save(const char* path, int32_t depth, int32_t option, int32_t format);
  virtual int32_t MovieOpen(const char* path, int32_t depth, int32_t rate, int32_t option,
                            int32_t codec, void* compressorSettings);
  virtual int32_t MovieClose();
  virtual int32_t MovieWriteFrame();
  // Whole picture stretched into a control's rectangle.
  virtual void Blit(DialogWindow* window, int32_t item);
  virtual void BlitPart(DialogWindow* window, int32_t x, int32_t y, int32_t sourceX,
                        int32_t sourceY, int32_t width, int32_t height);
  virtual void BlitScaled(DialogWindow* window, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                          int32_t sourceHeight);
  virtual int32_t RealizePalette(DialogWindow* window);
  virtual void CopyToClipboard(DialogWindow* window);
  virtual int32_t CopyTo(Bitmap* destination);

  // Drawing (bitmap_drawing.cpp). Pixels and lines outside the picture are
  // refused whole, rectangles when a corner lies outside.
  // This picture scaled into the whole destination, aspect kept, centred on
  // black; brightness 256 keeps the colours.
  virtual void ScaleInto(Bitmap* destination, int32_t brightness, bool filter);
  // The whole source stretched over columns x1..x2-1 and rows y1..y2-1; the
  // part outside this bitmap is not drawn. 0 when nothing could be drawn.
  virtual int32_t DrawScaled(Bitmap* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void SetPen(int32_t r, int32_t g, int32_t b);
  // Corners inclusive; a background picture is stretched over (bx1, by1, bx2, by2).
  virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g,
                        int32_t b, Bitmap* background, int32_t bx1, int32_t by1, int32_t bx2,
                        int32_t by2);
  virtual void Clear(int32_t r, int32_t g, int32_t b);
  // In the pen colour.
  virtual void PlotPixel(int32_t x, int32_t y);
  virtual void SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
  // Black outside the picture.
  virtual void GetRgb(int32_t x, int32_t y, int16_t* r, int16_t* g, int16_t* b);
  // Components 0..1.
  virtual void GetColor(Vector* out, int32_t x, int32_t y);
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Alpha channels 1..4: 8-bit render images of the picture's size.
  virtual int32_t AddChannel(int32_t value);
  virtual void FreeChannel(int32_t n);
  virtual void GetChannelPixel(int32_t n, int32_t x, int32_t y, uint8_t* out);
  // 32-bit pictures also get the value in the pixel's fourth byte.
  virtual void SetChannelPixel(int32_t n, int32_t x, int32_t y, int32_t value);
  // As a TIFF picture: 1, 0, or -1 for a missing channel.
  virtual int32_t SaveChannel(int32_t n, const char* path);
  // The first channel whose value is not 0; 0 for none.
  virtual int32_t FirstChannel();

  virtual int32_t HasZBuffer();
  virtual int32_t* GetZBuffer();
  // A new cleared depth buffer of the picture's size; 0 without memory.
  virtual int32_t AddZBuffer();
  virtual int32_t FreeZBuffer();
  // Corners inclusive; all four 0 mean the whole buffer.
  virtual void ClearZBuffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Depth-tested drawing in the pen colour; smaller depths are nearer.
  virtual void SetZPixel(int32_t x, int32_t y, int32_t z);
  virtual void LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
  // Triangle fans (P0, Pi, Pi+1) of count points; colours 0..1, texture
  // coordinates (u, v) in the first two components.
  virtual void PolygonFlat(const Vector* points, const Vector& color, int32_t count);
  virtual void PolygonGouraud(const Vector* points, const Vector* colors, int32_t count);
  virtual void PolygonTextured(const Vector* points, const Vector* colors, const Vector* texels,
                               int32_t count);

  // Frame and primitive brackets of the OpenGL surface; nothing here.
  virtual void BeginFrame();
  // The materials' editor textures for the OpenGL surface; nothing in these classes.
  virtual void LoadTextures(Bitmap** textures, int32_t count);
  virtual void EndFrame();
  virtual void BeginPrimitive(int32_t kind);
  virtual void EndPrimitive();
  // The texture of the textured triangles.
  virtual void SetTexture(Bitmap* texture);

  // Destroys the old writer and makes the one of the depth: 1, 0 without memory.
  int32_t SelectPixelSpan();
  // Init from an uncompressed DIB with a copy of its pixels and palette: 1, 0
  // for a compressed or damaged one, -4 without memory.
  int32_t SetFromDib(const uint8_t* dib);

  uint8_t* dib = nullptr;
  uint8_t* pixels = nullptr;
  int32_t* zBuffer = nullptr;
  PixelSpan* writer = nullptr;
  uint8_t* palette = nullptr;
  MovieWriter* movie = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t rowBytes = 0;
  Channel channels[kChannelPlaces];

 protected:
  // Takes over a whole DIB block (MemAlloc) as the picture: frees the old one,
  // keeps the depth-buffer presence, selects the writer. 1, or 0 (freed).
  int32_t AdoptDib(uint8_t* block);
  void FreeChannels();
  bool Inside(int32_t x, int32_t y) const;
  // Channel n when it holds a picture, else null.
  Channel* ChannelOf(int32_t n);
  void FreeWriter();
};

}  // namespace vorlan
