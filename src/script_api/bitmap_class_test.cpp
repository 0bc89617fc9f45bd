/*
 * Checks the Bitmap class from the script side and, through the global b, the native picture
 * behind it. The fixture starts the threads and picture formats and takes out the show hook, so
 * that nothing is shown unless a test installs its own recorder. A saved file is also read by
 * outside programs, which keeps an error shared by Save and Load from going unseen.
 */
#include "script_api/bitmap_class.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/bitmaps/bitmap.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "scene/documents/application.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace bitmap_class_test {

using test::FileArg;

class BitmapClassTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    InitThreads();
    InitPictureFormats();
    // No hook stands for a missing Output window; the earlier hook is kept and put back in
    // TearDown, so other tests do not see the change.
    previousShow_ = SetShowPictureHook(nullptr);
  }
  void TearDown() override {
    SetShowPictureHook(previousShow_);
    ScriptApiTest::TearDown();
  }

  // The picture of the script's global b.
  Bitmap* Picture() { return GetScriptBitmap(*FindScriptGlobal(&engine, "b")); }

  // The lambda captures nothing and therefore writes to the static members. Its 1 is the answer
  // that makes ShowBitmap report success.
  void RecordShown() {
    SetShowPictureHook([](Bitmap* picture, const char* title) {
      shownWidth = picture->width;
      shownTitle = title ? title : "";
      return int32_t(1);
    });
  }

  static inline int32_t shownWidth = 0;
  static inline std::string shownTitle;

 private:
  ShowPictureHook previousShow_ = nullptr;
};

// The picture is 3 by 5, so 2 and 4 are the last valid coordinates, and x = 3 or y = 5 is refused.
// The pen's 0.5 ends as 127, which reads back as 127 / 255 = 0.498039. The blue line down column 0
// passes (0, 2).
TEST_F(BitmapClassTest, DrawingStaysInsideThePictureInThePenColour) {
  Expect(R"(
var b;
test() {
  b = new(Bitmap, 3, 5, 24);
  println(b->GetWidth(), b->GetHeight(), b->GetDepth());       // expect: 3524
  println(b->SetPen(vector(2, -1, 0.5)));                       // expect: 1
  println(b->SetClear(0, 0, 2, 4), b->SetClear(0, 0, 2, 5));    // expect: 10
  println(b->GetColor(2, 4), b->GetColor(3, 0));                // expect: [1.000000,0.000000,0.498039]nil
  b->SetPen(vector(0, 0, 1));
  println(b->SetPixel(3, 0), b->SetPixel(-1, 0), b->SetPixel(2, 4)); // expect: 001
  println(b->GetColor(2, 4), b->GetColor(2, 3));                // expect: [0.000000,0.000000,1.000000][1.000000,0.000000,0.498039]
  println(b->SetLine(0, 0, 0, 5), b->SetLine(0, 0, 0, 4));      // expect: 01
  println(b->GetColor(0, 2));                                   // expect: [0.000000,0.000000,1.000000]
}
)");
  Vector pen;
  FindScriptGlobal(&engine, "b")->GetMember(1)->GetVector(&pen);
  EXPECT_EQ(pen.x, 0.0f);
  EXPECT_EQ(pen.z, 255.99f);
  // A pixel at the width is refused before anything is drawn.
  int16_t r = 0, g = 0, bl = 0;
  Picture()->GetRgb(0, 1, &r, &g, &bl);
  EXPECT_EQ(bl, 255);
  Picture()->GetRgb(1, 0, &r, &g, &bl);
  EXPECT_EQ(r, 255);
}

TEST_F(BitmapClassTest, ThePenTakesTheClampedColourTimes255Point99) {
  Expect(R"(
var b;
test() { b = new(Bitmap, 1, 1, 32); b->SetPen(vector(2, -1, 0.5)); }
)");
  Vector pen;
  FindScriptGlobal(&engine, "b")->GetMember(1)->GetVector(&pen);
  EXPECT_EQ(pen.x, 255.99f);
  EXPECT_EQ(pen.y, 0.0f);
  // Halving is exact in floating point, so plain equality holds for 0.5 x 255.99.
  EXPECT_EQ(pen.z, 127.995f);
}

// A side of 16384 passes the limit test, as the 1-bit picture shows, but 16384 x 16384 at 32 bits
// would need 1 GiB and gives nil. After finalize the getters answer nil and the drawing calls 0.
TEST_F(BitmapClassTest, OnlyPicturesTheLayerCanHoldAreMade) {
  Expect(R"(
test() {
  println(new(Bitmap, 4, 4, 0), new(Bitmap, 20000, 2, 24), new(Bitmap, 2, 20000, 24)); // expect: nilnilnil
  println(new(Bitmap, 4, 4, 7), new(Bitmap, -4, 4, 24), new(Bitmap, 0, 4, 8));         // expect: nilnilnil
  println(new(Bitmap, 16384, 16384, 32));                                              // expect: nil
  var b = new(Bitmap, 16384, 2, 1);
  println(b->GetWidth(), b->GetDepth());                                               // expect: 163841
  b->finalize();
  println(b->GetWidth(), b->SetPixel(0, 0), b->SetPen(vector(1, 1, 1)));               // expect: nil00
}
)");
}

TEST_F(BitmapClassTest, AFailedLoadLeavesAnEmptyPicture) {
  // Starts with the BMP signature but goes on as text, so this load fails on the content and not
  // for a missing file.
  std::ofstream(dir + "/garbage.bmp", std::ios::binary)
      << "BM\x36\x00\x00\x00 not a picture at all";
  // The width reads 0 here, not nil as after finalize: the record outlives a failed load.
  Expect(R"(
var b;
test(missing, garbage) {
  b = new(Bitmap, 8, 8, 24);
  println(b->Load(missing, 0), b->GetWidth(), b->GetColor(0, 0)); // expect: 00nil
  b = new(Bitmap, 8, 8, 24);
  println(b->Load(garbage, 0), b->GetHeight(), b->SetPixel(0, 0)); // expect: 000
  println(b->Save(garbage, 24, 0, 0, FORMAT_BMP));                  // expect: 0
}
)",
         {FileArg(dir + "/missing.bmp"), FileArg(dir + "/garbage.bmp")});
}

// What the script draws and saves as FORMAT_PICT is a BMP that ImageMagick
// names and netpbm reads pixel for pixel; loading it back gives the picture.
TEST_F(BitmapClassTest, APictSaveIsABmpTheOutsideToolsRead) {
  if (!HaveTool("identify") || !HaveTool("bmptopnm"))
    GTEST_SKIP() << "ImageMagick or netpbm missing";
  const std::string path = dir + "/drawn.bmp";
  Expect(R"(
var b;
test(f) {
  println(FORMAT_PICT, FORMAT_BMP, FORMAT_TGA, FORMAT_JPEG2);   // expect: 2215
  b = new(Bitmap, 9, 6, 24);
  b->SetPen(vector(0.2, 0.4, 0.6)); b->SetClear(0, 0, 8, 5);
  b->SetPen(vector(1, 0.5, 0)); b->SetLine(0, 0, 8, 5);
  b->SetPen(vector(0, 1, 1)); b->SetLine(8, 0, 2, 5);
  println(b->Save(f, 24, 0, 0, FORMAT_PICT));                   // expect: 1
  var c = new(Bitmap, 1, 1, 8);
  println(c->Load(f, 0), c->GetWidth(), c->GetHeight(), c->GetColor(0, 0)); // expect: 196[1.000000,0.498039,0.000000]
}
)",
         {FileArg(path)});
  ASSERT_EQ(RunTool("identify -format '%m %w %h' '" + path + "' > '" + path + ".info' 2>/dev/null"),
            0);
  EXPECT_EQ(ReadFileText(path + ".info"), "BMP3 9 6");
  // ppmtoppm brings the output to PPM, the form ReadPpm is given here.
  ASSERT_EQ(
      RunTool("bmptopnm '" + path + "' 2>/dev/null | ppmtoppm > '" + path + ".ppm' 2>/dev/null"),
      0);
  const Ppm read = ReadPpm(path + ".ppm");
  ASSERT_EQ(read.width, 9);
  ASSERT_EQ(read.height, 6);
  // Counts the orange pixels of the first line, whose 0.5 green was stored as 127. The line has
  // one pixel in each of the 9 columns, and the second line may cover one where they cross, which
  // leaves at least 8.
  int32_t lineColours = 0;
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 9; ++x) {
      int16_t rgb[3];
      Picture()->GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
      for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(read.At(x, y)[k], rgb[k]) << x << "," << y << "," << k;
      lineColours += rgb[0] == 255 && rgb[1] == 127;
    }
  }
  EXPECT_GE(lineColours, 8);
}

TEST_F(BitmapClassTest, ShowBitmapShowsOnlyPicturesAndOnlyOnTheGuiThread) {
  const std::string source = R"(
var b;
test() {
  b = new(Bitmap, 5, 4, 24);
  var e = new(Bitmap, 5, 4, 24);
  e->finalize();
  println(ShowBitmap(e, "gone"), ShowBitmap(b, "Shown"));
  try { ShowBitmap(new(Matrix), "x"); } catch (ExBadType) { println("type"); }
}
show() { println(ShowBitmap(b, "Worker")); }
)";
  ASSERT_EQ(Compile(source), 1);
  EXPECT_EQ(Call("test", {}), "00\ntype\n");  // without the Output window nothing is shown
  RecordShown();
  shownWidth = 0;
  EXPECT_EQ(Call("test", {}), "01\ntype\n");
  EXPECT_EQ(shownWidth, 5);
  EXPECT_EQ(shownTitle, "Shown");
  std::string output;
  // b is still the global set by the last call of test. The answer 0 and the unchanged title show
  // that a picture is refused off the GUI thread before the hook is reached.
  std::thread worker([&] { output = Call("show", {}); });
  worker.join();
  EXPECT_EQ(output, "0\n");
  EXPECT_EQ(shownTitle, "Shown");
}

}  // namespace bitmap_class_test
}  // namespace
}  // namespace vorlan
