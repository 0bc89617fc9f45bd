/*
 * Checks how Bitmap and RenderImage create, replace, copy and release their picture blocks, and
 * how loading, saving and movies are passed on to installed functions. Tests of the latter kind
 * fill a PictureFunctions with small fakes and hold it in a HookScope, which restores the earlier
 * hooks when the test ends. The fakes return blocks allocated under the picture tag, as the bitmap
 * takes these over. Where leaks matter, LivePictureBlocks is compared before and after a scope in
 * which the bitmaps are destroyed. A recurring rule is that a refused operation leaves the
 * previous picture in place.
 */
#include "platform/bitmaps/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/movie_writer.h"
#include "platform/bitmaps/picture_hooks.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/bitmaps/render_image.h"
#include "platform/os/memory.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace bitmap_test {

// A file that cannot be opened gives an empty vector, so callers must check the size before using
// offsets into it.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// VORLAN_SOURCE_DIR must be a string supplied by the build; the pictures are read from the source
// tree, whatever the working directory.
std::vector<uint8_t> PictureFile(const char* name) {
  return ReadFile(std::string(VORLAN_SOURCE_DIR) + "/resources/pictures/" + name);
}

// The picture hooks a test installs; those it leaves null are removed for it.
struct PictureFunctions {
  // The types are taken from the hooks themselves, so a changed signature shows up here when the
  // tests are compiled.
  decltype(PictureHooks::loadBitmapFile)::Function loadBitmapFile = nullptr;
  decltype(PictureHooks::loadPictureDib)::Function loadPictureDib = nullptr;
  decltype(PictureHooks::loadMovieFrame)::Function loadMovieFrame = nullptr;
  decltype(PictureHooks::saveBitmapFile)::Function saveBitmapFile = nullptr;
  decltype(PictureHooks::savePictureDib)::Function savePictureDib = nullptr;
  decltype(PictureHooks::convertDibDepth)::Function convertDibDepth = nullptr;
  decltype(PictureHooks::rleDecode)::Function rleDecode = nullptr;
  decltype(PictureHooks::jpegDecode)::Function jpegDecode = nullptr;
  decltype(PictureHooks::newMovieWriter)::Function newMovieWriter = nullptr;

  // Installs these and answers the ones they replace.
  PictureFunctions Install() const {
    // Each Set installs one function and answers the one before it. The results fill the returned
    // struct by position, so this list must keep the order of the fields above; a new hook needs
    // both a field and an entry here.
    PictureHooks& hooks = GetPictureHooks();
    return {hooks.loadBitmapFile.Set(loadBitmapFile), hooks.loadPictureDib.Set(loadPictureDib),
            hooks.loadMovieFrame.Set(loadMovieFrame), hooks.saveBitmapFile.Set(saveBitmapFile),
            hooks.savePictureDib.Set(savePictureDib), hooks.convertDibDepth.Set(convertDibDepth),
            hooks.rleDecode.Set(rleDecode),           hooks.jpegDecode.Set(jpegDecode),
            hooks.newMovieWriter.Set(newMovieWriter)};
  }
};

// Installs hooks for one test and puts the old ones back.
struct HookScope {
  PictureFunctions saved;
  explicit HookScope(const PictureFunctions& hooks) : saved(hooks.Install()) {}
  // Installing the saved set swaps the old functions back in. The set it returns, this test's own
  // hooks, is dropped.
  ~HookScope() { saved.Install(); }
};

// Counts blocks under the three tags that pictures and depth buffers use. An equal count before
// and after a scope shows that nothing allocated under them was left behind.
int64_t LivePictureBlocks() {
  return MemGetTagUsage(kTagPicture).blocks + MemGetTagUsage(kTagResourcePicture).blocks +
         MemGetTagUsage(kTagDepthBuffer).blocks;
}

TEST(BitmapTest, InitMakesAClearedPictureWithItsHeader) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(5, 3, 8), 1);
  // Rows are padded to a multiple of four bytes: 5 pixels of one byte take 8.
  EXPECT_EQ(bitmap.rowBytes, 8);
  ASSERT_NE(bitmap.palette, nullptr);
  EXPECT_EQ(DibColorCount(bitmap.dib), 256);
  // The block holds the 40-byte header, then 256 palette entries of 4 bytes, then the pixels.
  EXPECT_EQ(bitmap.pixels, bitmap.dib + 40 + 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(bitmap.palette[i], 0) << i;
  const uint8_t* h = bitmap.dib;
  EXPECT_EQ(DibGetLong(h, kDibSizeField), 40);
  EXPECT_EQ(DibWidth(h), 5);
  EXPECT_EQ(DibHeight(h), 3);
  EXPECT_EQ(DibGetWord(h, kDibPlanesField), 1);
  EXPECT_EQ(DibBitCount(h), 8);
  EXPECT_EQ(DibCompression(h), 0);
  EXPECT_EQ(DibImageSize(h), 24);
  EXPECT_EQ(DibGetLong(h, kDibXResolutionField), 999);
  EXPECT_EQ(DibGetLong(h, kDibYResolutionField), 999);
  // Zero in this field stands for the full palette of the depth, which is why DibColorCount still
  // answers 256.
  EXPECT_EQ(DibGetLong(h, kDibColorsUsedField), 0);
  // Little-endian on every host: width 5 is the bytes 5, 0, 0, 0.
  EXPECT_EQ(h[4], 5);
  EXPECT_EQ(h[5], 0);

  struct Case {
    int width, depth, rowBytes;
    // Row sizes round the bits up to whole bytes and then to four: 33 pixels of 1 bit need 5 bytes
    // and take 8, and 101 pixels of 24 bits need 303 and take 304. Only depths up to 8 have a
    // palette.
    bool palette;
  } cases[] = {{5, 1, 4, true},   {33, 1, 8, true},   {9, 4, 8, true},   {5, 16, 12, false},
               {5, 24, 16, false}, {101, 24, 304, false}, {5, 32, 20, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(bitmap.Init(c.width, 2, c.depth), 1);
    EXPECT_EQ(bitmap.rowBytes, c.rowBytes) << c.width << "x" << c.depth;
    EXPECT_EQ(bitmap.palette != nullptr, c.palette) << c.depth;
    EXPECT_NE(bitmap.writer, nullptr);
    EXPECT_EQ(bitmap.writer->Depth(), c.depth);
  }
}

TEST(BitmapTest, SizesThatAreNegativeOrTooLargeAreRefusedAndTheOldPictureStays) {
  TraceCapture quiet;
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  // Marks one pixel, so the loop can tell that the contents survive as well as the block's
  // address.
  bitmap.writer->PixelRgb(1, 1, 9, 8, 7);
  const uint8_t* dib = bitmap.dib;
  struct Case {
    // The cases cover negative values, a depth above 32 and sizes whose product is too large.
    // 40000 x 40000 x 3 overflows 32 bits, while 65536 x 16385 is 2^30 + 65536 bytes, which would
    // fit a signed 32-bit number and is refused all the same.
    int width, height, depth;
  } cases[] = {{-1, 4, 24},       {4, -1, 24},   {4, 4, -8},          {40000, 40000, 24},
               {1 << 30, 1, 8},   {INT_MAX, INT_MAX, 32}, {65536, 16385, 8}, {4, 4, 33}};
  for (const Case& c : cases) {
    EXPECT_EQ(bitmap.Init(c.width, c.height, c.depth), -4) << c.width << "x" << c.height;
    EXPECT_EQ(bitmap.dib, dib);
    EXPECT_EQ(bitmap.width, 4);
    int16_t r, g, b;
    bitmap.writer->GetPixel(1, 1, &r, &g, &b);
    EXPECT_EQ(r, 9);
  }
  RenderImage image;
  ASSERT_EQ(image.Init(2, 2, 32), 1);
  EXPECT_EQ(image.Init(1 << 20, 1 << 20, 32), -4);
  EXPECT_EQ(image.Init(2, 2, -1), -4);
  EXPECT_EQ(image.width, 2);
}

TEST(BitmapTest, InitKeepsAClearedDepthBufferOfTheNewSizeAndDropsTheChannels) {
  const int64_t before = LivePictureBlocks();
  {
    // The inner scope destroys the bitmap before the blocks are counted again.
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
    ASSERT_EQ(bitmap.AddZBuffer(), 1);
    // Spoils one depth, so a buffer carried over without clearing would be noticed.
    bitmap.GetZBuffer()[0] = 5;
    auto* channel = new RenderImage;
    ASSERT_EQ(channel->Init(4, 4, 8), 1);
    // The bitmap takes over the channel picture: the test never deletes it, and the block count at
    // the end shows that Init released its pixels.
    bitmap.channels[0] = {channel, 7};

    ASSERT_EQ(bitmap.Init(10, 6, 24), 1);
    ASSERT_EQ(bitmap.HasZBuffer(), 1);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(bitmap.GetZBuffer()[i], kFarthestDepth) << i;
    EXPECT_EQ(bitmap.channels[0].picture, nullptr);
    EXPECT_EQ(bitmap.channels[0].value, 0);

    // The writer sees the new buffer: a depth-tested pixel at the far corner lands.
    bitmap.writer->SetColor(1, 2, 3);
    bitmap.writer->PixelZ(9, 5, 100);
    // Cell 59 is row 5 of 10 columns plus column 9, the last of the 60.
    EXPECT_EQ(bitmap.GetZBuffer()[59], 100);

    EXPECT_EQ(bitmap.FreeZBuffer(), 1);
    EXPECT_EQ(bitmap.FreeZBuffer(), 0);
    bitmap.writer->PixelZ(9, 5, 0);  // without a buffer: nothing, no crash
  }
  EXPECT_EQ(LivePictureBlocks(), before);
}

TEST(RenderImageTest, BytesPerPixelWriterAndCursor) {
  RenderImage image;
  ASSERT_EQ(image.Init(5, 3, 24), 1);
  EXPECT_NE(image.writer, nullptr);
  // A depth of 12 falls back to one byte per pixel and is stored as 8. Unlike a plain Bitmap of
  // that depth, a RenderImage has no palette, so its pixels follow the 40-byte header directly.
  ASSERT_EQ(image.Init(5, 3, 12), 1);
  EXPECT_EQ(image.bytesPerPixel, 1);
  EXPECT_EQ(image.depth, 8);
  EXPECT_EQ(image.writer, nullptr);  // the 24-bit writer went with its pixels
  EXPECT_EQ(image.palette, nullptr);
  EXPECT_EQ(image.pixels, image.dib + 40);
  EXPECT_EQ(image.rowBytes, 8);

  ASSERT_EQ(image.Init(3, 2, 32), 1);
  EXPECT_EQ(image.bytesPerPixel, 4);
  const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  // Seek places the cursor, and each WriteNext stores one pixel and moves on, so a lands at (1, 1)
  // and b at (2, 1).
  image.Seek(1, 1);
  image.WriteNext(a);
  image.WriteNext(b);
  // Rows are addressed top-down: (1, 1) is at row 1 without a flip.
  EXPECT_EQ(std::memcmp(image.pixels + 12 + 4, a, 4), 0);
  uint8_t out[4] = {};
  image.GetPixelBytes(2, 1, out);
  EXPECT_EQ(std::memcmp(out, b, 4), 0);
  image.Seek(1, 1);
  // Read leaves the cursor where it is, while ReadNext advances it. The first ReadNext therefore
  // gives pixel a again and the second gives b.
  image.Read(out);
  EXPECT_EQ(out[0], 1);
  image.ReadNext(out);
  image.ReadNext(out);
  EXPECT_EQ(out[0], 5);
  image.SetCursor(3, 0);  // outside: the first pixel
  EXPECT_EQ(image.cursor, image.pixels);

  // Two rows of 12 bytes make up the whole picture, so the comparison below would show a stray
  // write anywhere in it.
  const std::vector<uint8_t> before(image.pixels, image.pixels + 24);
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
    image.SetPixelBytes(x, y, a);
    uint8_t untouched[4] = {9, 9, 9, 9};
    image.GetPixelBytes(x, y, untouched);
    EXPECT_EQ(untouched[0], 9);
  }
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 24), before);
  image.Clear();
  EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 24), std::vector<uint8_t>(24));

  // Initialised through the bitmap interface it stays a render image.
  Bitmap* asBitmap = &image;
  ASSERT_EQ(asBitmap->Init(4, 4, 16), 1);
  EXPECT_EQ(image.bytesPerPixel, 2);
  EXPECT_EQ(image.palette, nullptr);
}

TEST(BitmapTest, LoadResourceFindsBuiltInPicturesByTheLowSixteenBits) {
  // An empty set removes the hooks, so only what LoadResource can do without decoders is tested.
  HookScope noModules{PictureFunctions{}};
  Bitmap bitmap;
  // 0x10000 has zero in its low sixteen bits and so is looked up as 0, which is no picture.
  for (int id : {0, 1, 229, 234, 0x10000}) EXPECT_EQ(bitmap.LoadResource(id), 0) << id;
  EXPECT_EQ(bitmap.dib, nullptr);

  const std::vector<uint8_t> file = PictureFile("230.bmp");
  ASSERT_GT(file.size(), 118u);
  for (int id : {230, 230 | 0x70000}) {
    ASSERT_EQ(bitmap.LoadResource(id), 1);
    EXPECT_EQ(bitmap.width, 9);
    EXPECT_EQ(bitmap.height, 9);
    EXPECT_EQ(bitmap.depth, 4);
    EXPECT_EQ(bitmap.rowBytes, 8);
    ASSERT_NE(bitmap.palette, nullptr);
    // In the file the palette starts after the 14-byte file header and the 40-byte picture header,
    // at 54. Its 16 entries of 4 bytes end at 118, where 9 rows of 8 bytes follow.
    EXPECT_EQ(std::memcmp(bitmap.palette, file.data() + 54, 64), 0);
    EXPECT_EQ(std::memcmp(bitmap.pixels, file.data() + 118, 72), 0);
    EXPECT_EQ(DibImageSize(bitmap.dib), 72);
    EXPECT_NE(bitmap.writer, nullptr);
  }
  // A pixel read back through the writer has the palette's colour.
  int16_t r, g, b;
  bitmap.writer->GetPixel(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 192);  // the silver background

  ASSERT_EQ(bitmap.LoadResource(238), 1);
  EXPECT_EQ(bitmap.width, 800);
  EXPECT_EQ(bitmap.height, 100);
  // Without their decoders the compressed and JPEG pictures are refused, and
  // the picture loaded before stays.
  EXPECT_EQ(bitmap.LoadResource(192), -4);
  EXPECT_EQ(bitmap.LoadResource(163), 0);
  EXPECT_EQ(bitmap.width, 800);
}

TEST(BitmapTest, LoadResourceHandsCompressedAndJpegPicturesToTheirDecoders) {
  // Static locals can be used in the lambdas below without being captured.
  static const uint8_t* seenHeader;
  static int32_t seenSize;
  PictureFunctions hooks;
  hooks.rleDecode = [](const uint8_t* dib, int32_t size) -> uint8_t* {
    seenHeader = dib;
    seenSize = size;
    // Room for the header, 16 palette entries and 64 rows of 32 bytes; 64 pixels of 4 bits fill 32
    // bytes without padding.
    auto* out = static_cast<uint8_t*>(MemAllocRaw(40 + 64 + 64 * 32, kTagPicture));
    DibInitHeader(DibWidth(dib), DibHeight(dib), 4, out);
    return out;
  };
  hooks.jpegDecode = [](const uint8_t* data, int32_t, uint8_t** dib) -> int32_t {
    // JPEG data starts with the bytes FF D8, so this shows that the hook gets the file from its
    // beginning.
    if (data[0] != 0xFF || data[1] != 0xD8) return -1;
    *dib = static_cast<uint8_t*>(MemAllocRaw(40 + 120 * 90 * 3, kTagPicture));
    DibInitHeader(120, 90, 24, *dib);
    return 1;
  };
  HookScope scope(hooks);
  Bitmap bitmap;
  ASSERT_EQ(bitmap.AddZBuffer(), 1);
  ASSERT_EQ(bitmap.LoadResource(192), 1);
  // The pointer is read after LoadResource has returned, so the data given to the hook has to
  // outlive the call.
  EXPECT_EQ(DibCompression(seenHeader), 2);  // RLE4 handed over as read
  // The decoder gets the picture without the 14-byte file header.
  EXPECT_EQ(seenSize + 14, int32_t(PictureFile("192.bmp").size()));
  EXPECT_EQ(bitmap.width, 64);
  EXPECT_EQ(bitmap.depth, 4);
  EXPECT_EQ(bitmap.HasZBuffer(), 1);  // the depth buffer survives a load
  ASSERT_EQ(bitmap.LoadResource(163), 1);
  EXPECT_EQ(bitmap.depth, 24);
  EXPECT_EQ(bitmap.palette, nullptr);
}

// A movie writer that records what it is given.
struct FakeMovie : MovieWriter {
  // The counters are static because the bitmap deletes its writers, and the numbers must outlast
  // them.
  static inline int opened = 0, frames = 0, closed = 0, destroyed = 0;
  static inline bool failFrames = false;
  int32_t Close() override { return ++closed, 1; }
  int32_t Open(const char*, const uint8_t* header, int32_t, int32_t, void*) override {
    ++opened;
    return DibBitCount(header) == 24 ? 1 : 0;
  }
  int32_t IsOpen() override { return 1; }
  int32_t WriteFrame(const uint8_t*) override { return failFrames ? 0 : (++frames, 1); }
  ~FakeMovie() override { ++destroyed; }
};

TEST(BitmapTest, MoviesOpenOnceAndEndAtTheFirstFailedFrame) {
  static int32_t lastOption;
  PictureFunctions hooks;
  hooks.newMovieWriter = []() -> MovieWriter* { return new FakeMovie; };
  hooks.convertDibDepth = [](Bitmap* bitmap, int32_t depth, int32_t option, int32_t* allocated) -> uint8_t* {
    lastOption = option;
    if (depth == 24) {
      *allocated = 0;
      return bitmap->dib;
    }
    *allocated = 1;
    auto* out = static_cast<uint8_t*>(MemAllocRaw(40 + 1024 + 64, kTagPicture));
    DibInitHeader(4, 4, depth, out);
    return out;
  };
  HookScope scope(hooks);
  // Static values persist between runs in one process, so they are reset here.
  FakeMovie::opened = FakeMovie::frames = FakeMovie::closed = FakeMovie::destroyed = 0;
  FakeMovie::failFrames = false;
  const int64_t before = LivePictureBlocks();
  {
    Bitmap bitmap;
    EXPECT_EQ(bitmap.MovieOpen("a.avi", 24, 25, 0, 0, nullptr), 0);  // no pixels
    ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
    EXPECT_EQ(bitmap.MovieWriteFrame(), 0);
    EXPECT_EQ(bitmap.MovieClose(), 0);

    // An 8-bit movie without a reduction choice gets the standard palette.
    EXPECT_EQ(bitmap.MovieOpen("a.avi", 8, 25, 0, 0, nullptr), 0);  // the fake opens 24 only
    EXPECT_EQ(lastOption, 6);
    EXPECT_EQ(bitmap.movie, nullptr);

    ASSERT_EQ(bitmap.MovieOpen("a.avi", 24, 25, 0, 0, nullptr), 1);
    // While a movie is open, a second one is refused and the first goes on.
    EXPECT_EQ(bitmap.MovieOpen("b.avi", 24, 25, 0, 0, nullptr), 0);
    EXPECT_EQ(bitmap.MovieWriteFrame(), 1);
    EXPECT_EQ(bitmap.MovieWriteFrame(), 1);
    EXPECT_EQ(bitmap.movie->frameCount, 2);
    bitmap.Free();  // the movie lives on without the picture's block
    ASSERT_NE(bitmap.movie, nullptr);
    ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
    FakeMovie::failFrames = true;
    // A failed frame ends the movie at once, so the MovieClose after it finds nothing to close.
    EXPECT_EQ(bitmap.MovieWriteFrame(), 0);
    EXPECT_EQ(bitmap.movie, nullptr);
    EXPECT_EQ(bitmap.MovieClose(), 0);

    FakeMovie::failFrames = false;
    ASSERT_EQ(bitmap.MovieOpen("c.avi", 24, 25, 0, 0, nullptr), 1);
    EXPECT_EQ(bitmap.MovieClose(), 1);
    ASSERT_EQ(bitmap.MovieOpen("d.avi", 24, 25, 0, 0, nullptr), 1);
  }  // a bitmap destroyed with an open movie closes it
  EXPECT_EQ(FakeMovie::frames, 2);
  // These are the explicit close of c.avi and the one made when the bitmap is destroyed. The
  // writer whose frame failed is deleted without Close.
  EXPECT_EQ(FakeMovie::closed, 2);
  EXPECT_EQ(FakeMovie::destroyed, 5);
  EXPECT_EQ(LivePictureBlocks(), before);
}

TEST(BitmapTest, LoadAndSaveGoThroughThePictureRegistry) {
  static int32_t loadAnswer, movieAnswer, bitmapSaves, dibSaves;
  PictureFunctions hooks;
  // The answer -3 makes Load go on to the next reader, first loadPictureDib and then
  // loadMovieFrame. Any picture in this test therefore comes from one of those two.
  hooks.loadBitmapFile = [](Bitmap*, const char*) -> int32_t { return -3; };
  hooks.loadPictureDib = [](const char*, uint8_t** dib) -> int32_t {
    if (loadAnswer == 1) {
      *dib = static_cast<uint8_t*>(MemAllocRaw(40 + 8 * 2, kTagPicture));
      DibInitHeader(2, 2, 24, *dib);
      (*dib)[40] = 77;
    }
    return loadAnswer;
  };
  hooks.loadMovieFrame = [](const char*, int32_t frame, Bitmap* bitmap) -> int32_t {
    if (movieAnswer != 1) return 0;
    bitmap->Init(3, 1, 24);
    // The frame number is stored in the first byte, so the test can see that Load passed it on.
    bitmap->pixels[0] = uint8_t(frame);
    return 1;
  };
  hooks.saveBitmapFile = [](Bitmap*, const char*, int32_t) -> int32_t { return ++bitmapSaves, 1; };
  hooks.savePictureDib = [](Bitmap*, const char*, int32_t, int32_t, int32_t) -> int32_t {
    return ++dibSaves, 1;
  };
  HookScope scope(hooks);
  Bitmap bitmap;
  // Starts at neither 0 nor 1, which shows that Load writes it even when it fails.
  int32_t isMovie = 7;

  loadAnswer = -2;
  movieAnswer = 1;
  EXPECT_EQ(bitmap.Load("missing.tif", 0, &isMovie), -2);  // a missing file is no movie
  EXPECT_EQ(isMovie, 0);

  loadAnswer = 1;
  ASSERT_EQ(bitmap.AddZBuffer(), 1);
  EXPECT_EQ(bitmap.Load("a.bmp", 0, &isMovie), 1);
  EXPECT_EQ(bitmap.width, 2);
  EXPECT_EQ(bitmap.pixels[0], 77);
  EXPECT_EQ(bitmap.HasZBuffer(), 1);

  loadAnswer = -3;
  EXPECT_EQ(bitmap.Load("a.avi", 4, &isMovie), 1);
  EXPECT_EQ(isMovie, 1);
  EXPECT_EQ(bitmap.pixels[0], 4);
  movieAnswer = 0;
  EXPECT_EQ(bitmap.Load("junk", 0, &isMovie), 0);
  EXPECT_EQ(isMovie, 0);
  // The picture from the last successful load is still usable after the failure.
  EXPECT_NE(bitmap.writer, nullptr);

  TraceCapture traces;
  bitmapSaves = dibSaves = 0;
  EXPECT_EQ(bitmap.Save("a.tif", 24, 0, FORMAT_TIFF), 1);
  EXPECT_EQ(bitmap.Save("a.tga", 32, 0, FORMAT_TARGA), 1);
  EXPECT_EQ(bitmap.Save("a.tif", 16, 0, FORMAT_TIFF), 1);
  EXPECT_EQ(bitmap.Save("a.bmp", 24, 0, FORMAT_BMP), 1);
  // The four saves split evenly between the two hooks, and only the totals are compared.
  EXPECT_EQ(bitmapSaves, 2);
  EXPECT_EQ(dibSaves, 2);
  EXPECT_EQ(traces.Count("NewSave!"), 2);
}

TEST(BitmapTest, CopiesAndDibsKeepPixelsAndPalette) {
  TraceCapture traces;
  Bitmap source, copy;
  EXPECT_EQ(source.CopyTo(&copy), 0);  // nothing to copy
  ASSERT_EQ(source.Init(3, 2, 8), 1);
  // Byte 2 of a palette entry is red, and the pixel set below uses entry 5. Copies must carry over
  // both for the colour to survive.
  source.palette[4 * 5 + 2] = 200;
  source.pixels[2] = 5;
  ASSERT_EQ(source.CopyTo(&copy), 1);
  EXPECT_EQ(copy.depth, 8);
  EXPECT_EQ(copy.pixels[2], 5);
  EXPECT_EQ(copy.palette[4 * 5 + 2], 200);
  EXPECT_EQ(source.CopyTo(nullptr), 0);

  Bitmap fromDib;
  ASSERT_EQ(fromDib.SetFromDib(source.dib), 1);
  EXPECT_EQ(fromDib.width, 3);
  EXPECT_EQ(fromDib.pixels[2], 5);
  EXPECT_EQ(fromDib.palette[4 * 5 + 2], 200);

  std::vector<uint8_t> compressed(source.dib, source.dib + 40 + 1024 + 8);
  // Marks the copied header as run-length encoded. SetFromDib refuses it, and the picture it held
  // before stays.
  DibSetLong(compressed.data(), kDibCompressionField, 1);
  EXPECT_EQ(fromDib.SetFromDib(compressed.data()), 0);
  EXPECT_TRUE(traces.Saw("Broken decompression"));
  EXPECT_EQ(fromDib.width, 3);
}

}  // namespace bitmap_test
}  // namespace
}  // namespace vorlan
