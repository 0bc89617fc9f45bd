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

  virtual int32_t HasZBuffer();
  virtual int32_t* GetZBuffer();
  // A new cleared depth buffer of the picture's size; 0 without memory.
  virtual int32_t AddZBuffer();
  virtual int32_t FreeZBuffer();

  // Frame and primitive brackets of the OpenGL surface; nothing here.
  virtual void BeginFrame();
  // The materials' editor textures for the OpenGL surface; nothing in these classes.
  virtual void LoadTextures(Bitmap** textures, int32_t count);
  virtual void EndFrame();
  virtual void BeginPrimitive(int32_t kind);
  virtual void EndPrimitive();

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
  void FreeWriter();
};

}  // namespace vorlan
