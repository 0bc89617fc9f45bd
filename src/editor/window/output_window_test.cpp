// The Output window: where the picture lands at each zoom, what the channel
// filter shows, line-band redraws (also from a render thread), loading and
// dropped pictures and the layout record.
#include "editor/window/output_window.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "editor/window/output_view.h"
#include "managers/browser/catalog_entry.h"
#include "managers/lists/hierarchy_list.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/gui/color_table.h"
#include "platform/gui/system_file_requester.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/os/thread.h"
#include "platform/gui/window_test_support.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/tracks/track_test_support.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace output_window_test {

// The client is 400 x 300 throughout. At zoom 1 the factor is 1/8 and fractions are cut: 100 x 50
// becomes 12 x 6, centred at (194, 147). At zoom 7 the picture is 800 x 400, larger than the
// client, and starts at (0, 0) rather than at negative coordinates. Zoom 9 is no zoom and counts
// as 1/1.
TEST(OutputView, ZoomedRectCentresAndFitsWithoutEnlarging) {
  struct Case {
    int32_t zoom, pictureWidth, pictureHeight;
    OutputRect want;
  };
  for (const Case& c : {Case{0, 100, 50, {150, 125, 100, 50}}, Case{5, 100, 50, {100, 100, 200, 100}},
                        Case{4, 100, 50, {150, 125, 100, 50}}, Case{1, 100, 50, {194, 147, 12, 6}},
                        Case{0, 2400, 1800, {0, 0, 400, 300}}, Case{7, 100, 50, {0, 0, 800, 400}},
                        Case{0, 16384, 1, {0, 150, 400, 0}}, Case{9, 100, 50, {150, 125, 100, 50}}}) {
    SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.pictureWidth));
    const OutputRect r = OutputZoomedRect(c.zoom, c.pictureWidth, c.pictureHeight, 400, 300);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}

// With 30, 60, 90 the mean of all three is 60, and with green hidden (30 + 90) / 2 is 60 again.
// Greyscale with no channel shown must give 0 and not divide by a count of 0. The last two cases
// differ only in hasAlpha: the alpha flag has no effect on a picture without alpha.
TEST(OutputView, ChannelFilter) {
  struct Case {
    int32_t channels[5];
    int32_t hasAlpha;
    uint8_t want[3];
  };
  const uint8_t rgb[3] = {30, 60, 90};
  for (const Case& c : {Case{{1, 1, 1, 0, 0}, 0, {30, 60, 90}}, Case{{0, 0, 0, 0, 0}, 0, {0, 0, 0}},
                        Case{{1, 1, 1, 0, 1}, 0, {60, 60, 60}}, Case{{0, 0, 0, 0, 1}, 0, {0, 0, 0}},
                        Case{{1, 0, 1, 0, 1}, 0, {60, 60, 60}}, Case{{1, 0, 0, 0, 0}, 0, {30, 0, 0}},
                        Case{{1, 1, 1, 1, 0}, 1, {200, 200, 200}}, Case{{1, 1, 1, 1, 0}, 0, {30, 60, 90}}}) {
    // Preset to values no case expects, so a component the filter leaves unwritten fails the test.
    uint8_t out[3] = {1, 2, 3};
    OutputFilterPixel(c.channels, c.hasAlpha, rgb, 200, out);
    EXPECT_EQ(out[0], c.want[0]);
    EXPECT_EQ(out[1], c.want[1]);
    EXPECT_EQ(out[2], c.want[2]);
  }
}

// Gives each test a fresh application and one window without a main window. The window starts
// closed; tests that need it shown call Open.
class OutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreads();
    OpenDrawDib();
    // Made before the window, whose constructor then takes the application's layout record and not
    // its own.
    ASSERT_TRUE(CreateApplication());
    window = new OutputWindow(0, nullptr);
  }
  void TearDown() override {
    // Deleted before the application, because closing the window still uses the layout record the
    // application holds.
    delete window;
    FreeApplication();
  }
  // NewPicture may grow the window to suit the picture, so it is moved to a fixed size afterwards
  // and the scroll values are worked out again. Tests still ask for Width and Height, as the
  // client need not equal the size passed to Move.
  void Open(int32_t width, int32_t height) {
    ASSERT_EQ(window->NewPicture(width, height), 1);
    window->Move(0, 0, 400, 300);
    window->InitValues();
  }
  // Draws at once instead of waiting for a paint event, then copies the image so later drawing
  // cannot change what a test compares.
  QImage Picture() {
    window->Redraw();
    QImage* backing = window->GetBackingImage();
    return backing ? backing->copy() : QImage();
  }
  static QRgb Rgb(int32_t r, int32_t g, int32_t b) { return qRgb(r, g, b); }

  OutputWindow* window = nullptr;
};

TEST_F(OutputWindowTest, OpenedForAPictureItGrowsUntilThePictureShowsWhole) {
  struct Case {
    int32_t zoom, width, height, wantWidth, wantHeight;
  } cases[] = {
      {0, 500, 400, 500, 400},  // fit: the whole picture at its size
      {5, 160, 120, 320, 240},  // 200 %
      {4, 320, 240, 320, 240},  // 100 %: the 320 x 240 render
  };
  for (const Case& c : cases) {
    // The new window shares the application's layout, so it is reset here; otherwise the zoom and
    // placement of the previous case would carry over.
    GetApplication()->layouts.output = OutputLayout();
    GetApplication()->layouts.output.zoom = c.zoom;
    OutputWindow output(0, nullptr);
    ASSERT_EQ(output.NewPicture(c.width, c.height), 1);
    // At least, not equal: a window that opens larger than needed keeps its size.
    EXPECT_GE(output.Width(), c.wantWidth) << c.zoom;
    EXPECT_GE(output.Height(), c.wantHeight) << c.zoom;
    // Open already: a new picture leaves the window's size alone.
    int32_t before[2], after[2];
    output.GetRect(nullptr, nullptr, &before[0], &before[1]);
    // Doubled, the largest picture is 1000 x 800, still below the 2000 limit, so the zoom is kept
    // and just the window's size is in question.
    ASSERT_EQ(output.NewPicture(c.width * 2, c.height * 2), 1);
    output.GetRect(nullptr, nullptr, &after[0], &after[1]);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
  }
}

TEST_F(OutputWindowTest, DrawsAtTheZoomWithGreyMargins) {
  Open(100, 50);
  window->GetPicture()->Clear(30, 60, 90);
  window->Command(command_ids::kFitToSize);
  // Computed from the real client size, so the checks hold whatever room the frame and scroll bars
  // take.
  const OutputRect fit = OutputZoomedRect(0, 100, 50, window->Width(), window->Height());
  QImage shown = Picture();
  EXPECT_EQ(shown.pixel(fit.x + 1, fit.y + 1), Rgb(30, 60, 90));
  // One pixel left of the picture, so already margin. The mask adds full opacity, which
  // QImage::pixel reports for such an image.
  EXPECT_EQ(shown.pixel(fit.x - 1, fit.y + 1), ColorTableRgb(3) | 0xff000000u);
  EXPECT_EQ(shown.pixel(fit.x + 1, fit.y - 1), ColorTableRgb(3) | 0xff000000u);
  EXPECT_EQ(fit.width, 100);

  window->Command(command_ids::kZoom200);  // 200 %
  EXPECT_EQ(window->GetZoom(), 5);
  const OutputRect zoomed = OutputZoomedRect(5, 100, 50, window->Width(), window->Height());
  shown = Picture();
  // At 200 % the 100 wide picture covers columns 0 to 199 from its left edge: 199 is its last one
  // and 201 lies in the margin.
  EXPECT_EQ(shown.pixel(zoomed.x + 199, zoomed.y + 99), Rgb(30, 60, 90));
  EXPECT_EQ(shown.pixel(zoomed.x + 201, zoomed.y + 50), ColorTableRgb(3) | 0xff000000u);
}

TEST_F(OutputWindowTest, ChannelsFilterTheShownPicture) {
  Open(100, 50);
  window->GetPicture()->Clear(30, 60, 90);
  window->Command(command_ids::kZoom100);  // 100 %
  const OutputRect r = OutputZoomedRect(4, 100, 50, window->Width(), window->Height());
  window->Command(command_ids::kChannelGreyscale);  // greyscale
  // All three colours are still shown, so the grey is (30 + 60 + 90) / 3 = 60.
  EXPECT_EQ(Picture().pixel(r.x + 5, r.y + 5), Rgb(60, 60, 60));
  // Each command flips its flag, so this hides all three colours while greyscale stays on.
  for (int32_t id : {command_ids::kChannelRed, command_ids::kChannelGreen, command_ids::kChannelBlue}) window->Command(id);
  EXPECT_EQ(Picture().pixel(r.x + 5, r.y + 5), Rgb(0, 0, 0));
  window->Command(command_ids::kChannelGreyscale);
  EXPECT_EQ(Picture().pixel(r.x + 5, r.y + 5), Rgb(0, 0, 0));

  // Red, green and blue stay as they are while alpha is shown.
  window->Command(command_ids::kChannelAlpha);
  // With alpha on, the command is ignored: red was switched off above and would read 1 if it had
  // been toggled.
  window->Command(command_ids::kChannelRed);
  EXPECT_EQ(window->GetLayout().channels[0], 0);
}

TEST_F(OutputWindowTest, HugePicturesAreFitted) {
  // Given before the window is open: the zoom lives in the layout, so it is in force when the 2400
  // wide picture arrives and has to be reset.
  window->Command(command_ids::kZoom100);
  Open(2400, 1800);
  EXPECT_EQ(window->GetZoom(), 0);
  window->Command(command_ids::kZoom100);
  // The command alone sets the zoom again; updating the menu is what returns it to fitted.
  window->MenuLoop();
  EXPECT_EQ(window->GetZoom(), 0);
}

TEST_F(OutputWindowTest, RedrawLineDrawsOnlyItsBand) {
  Open(100, 50);
  window->Command(command_ids::kZoom100);
  const OutputRect r = OutputZoomedRect(4, 100, 50, window->Width(), window->Height());
  // Paints the black picture completely first, so lines outside the band have a known colour.
  Picture();
  // Changes the bitmap and not the window; white can reach the window just through the band drawn
  // next.
  window->GetPicture()->Clear(255, 255, 255);
  // On the GUI thread the band is drawn before the call returns, so no events have to be processed
  // here.
  window->RedrawLine(10);
  const QImage shown = window->GetBackingImage()->copy();
  for (int32_t line = 0; line < 20; ++line) {
    const bool inBand = line >= 6 && line <= 10;
    EXPECT_EQ(shown.pixel(r.x + 3, r.y + line), inBand ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) << line;
  }
}

// A render thread writes each line and asks for its band while the GUI thread
// draws the bands it is posted: every line ends up shown, and the picture is
// never read where the render is writing (checked under ThreadSanitizer).
TEST_F(OutputWindowTest, ARenderWritingLinesWhileTheGuiDrawsBandsShowsEveryLine) {
  // 240 lines fit at 100 %, and each line number fits in a byte, so red alone identifies the line.
  constexpr int32_t kWidth = 64, kHeight = 240;
  Open(kWidth, kHeight);
  window->Command(command_ids::kZoom100);
  const OutputRect r = OutputZoomedRect(4, kWidth, kHeight, window->Width(), window->Height());
  Picture();
  Bitmap* picture = window->GetPicture();
  for (int32_t pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    std::atomic<bool> done{false};
    std::thread render([&] {
      for (int32_t y = 0; y < kHeight; ++y) {
        // Green is 0, 100 or 200 by pass, so a line left over from the previous pass is told from
        // a freshly drawn one.
        for (int32_t x = 0; x < kWidth; ++x) picture->SetPixel(x, y, uint8_t(y), uint8_t(pass * 100), uint8_t(x));
        window->RedrawLine(y);
        if (y % 8 == 0) std::this_thread::yield();
      }
      done = true;
    });
    while (!done) QCoreApplication::processEvents();
    render.join();
    // The last band may have been posted just before done was set, after the loop's final round of
    // events.
    QCoreApplication::processEvents();
    // Read straight from the backing image: Picture would redraw the whole picture and hide a line
    // whose band was lost.
    const QImage shown = window->GetBackingImage()->copy();
    int32_t wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x : {0, kWidth / 2, kWidth - 1}) wrong += shown.pixel(r.x + x, r.y + y) != Rgb(y, pass * 100, x);
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Only picture entries (400) are taken: they load without changing the title;
// scene (401) and material (402) entries are refused even when the file is a
// picture.
TEST_F(OutputWindowTest, DropsTakeOnlyPictureEntries) {
  InitPictureFormats();
  Open(30, 20);
  window->SetTitle("Output");
  const test::TempFolder temp("outdrop");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path folder = temp.Root();
  const std::string file = (folder / "shot.bmp").string();
  Bitmap source;
  ASSERT_EQ(source.Init(11, 5, 24), 1);
  source.Clear(10, 20, 30);
  ASSERT_EQ(source.Save(file.c_str(), 24, 0, FORMAT_BMP), 1);
  // Has a bitmap's name and first letters but no usable content, so the cursor accepts it and the
  // drop itself fails.
  std::ofstream(folder / "cut.bmp") << "BM\x36";

  struct Case {
    int32_t type, kind;
    std::string path;
    int32_t cursor, dropped, width;
  };
  // The drag type decides, not the entry's kind: the third case carries a picture entry under a
  // material drag and is refused. The good file comes last, since the earlier cases expect the 30
  // wide picture to be still there.
  const Case cases[] = {{LIST_DRAG_SCENE_FILE, CATALOG_KIND_SCENE, file, 0, 0, 30},
                        {LIST_DRAG_MATERIAL_FILE, CATALOG_KIND_MATERIAL, file, 0, 0, 30},
                        {LIST_DRAG_MATERIAL, CATALOG_KIND_PICTURE, file, 0, 0, 30},
                        {LIST_DRAG_PICTURE_FILE, CATALOG_KIND_PICTURE, (folder / "cut.bmp").string(), 105, 0, 30},
                        {LIST_DRAG_PICTURE_FILE, CATALOG_KIND_PICTURE, file, 105, 1, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CatalogEntry entry;
    entry.SetPath(c.path.c_str(), 0, nullptr);
    entry.kind = c.kind;
    EXPECT_EQ(window->DropQuery(5, 5, c.type, &entry), c.cursor);
    EXPECT_EQ(window->Drop(5, 5, c.type, &entry), c.dropped);
    EXPECT_EQ(window->GetPicture()->width, c.width);
  }
  int16_t red = 0, green = 0, blue = 0;
  window->GetPicture()->GetRgb(4, 2, &red, &green, &blue);
  EXPECT_EQ(blue, 30);
  EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), "Output");
  // A drag of the right type without an entry is refused rather than read.
  EXPECT_EQ(window->Drop(5, 5, LIST_DRAG_PICTURE_FILE, nullptr), 0);
}

TEST_F(OutputWindowTest, BadFilesAndOddSizesChangeNothing) {
  Open(30, 20);
  {
    const test::TempFolder temp("out");
    ASSERT_TRUE(temp.Made());
    const std::filesystem::path folder = temp.Root();
    std::ofstream(folder / "garbage.jpg") << "not a picture at all";
    std::ofstream(folder / "cut.bmp") << "BM\x36\x00";
    // Two files that exist but hold no picture, and one that does not exist; the width of 30 shows
    // that the old picture survived each of them.
    for (const char* name : {"garbage.jpg", "cut.bmp", "missing.tif"}) {
      EXPECT_EQ(window->LoadPicture((folder / name).c_str()), 0) << name;
      EXPECT_EQ(window->GetPicture()->width, 30);
    }
  }

  // The extremes of size: fitted into a 400 wide client, 16384 x 1 comes out 0 lines high, which
  // DrawPart has to skip. The channel flags carry over between the rounds: the first ends with
  // alpha on, and in the second greyscale is therefore ignored and alpha goes off again.
  for (auto size : {std::pair{1, 1}, std::pair{16384, 1}}) {
    Open(size.first, size.second);
    for (int32_t id : {command_ids::kFitToSize, command_ids::kZoom12_5, command_ids::kZoom800, command_ids::kChannelGreyscale, command_ids::kChannelAlpha}) window->Command(id);
    Picture();
  }
  delete window;
  // A window that was never opened and has no picture yet: the zoom and channel commands must work
  // on the layout alone.
  window = new OutputWindow(0, nullptr);
  for (int32_t id : {command_ids::kFitToSize, command_ids::kZoom800, command_ids::kChannelRed}) window->Command(id);
}

TEST_F(OutputWindowTest, PicturesOpenedByKindShowOnlyWithTheWindow) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(12, 7, 24), 1);
  picture.Clear(10, 20, 30);
  // No window is installed yet, so the picture is taken by none and the call reports 0.
  EXPECT_EQ(ShowPictureInOutput(&picture, "/tmp/a.tga"), 0);
  InstallOutputWindow(window);
  // The window was closed until now; showing the picture opens it. The path serves ShowPicture
  // merely as a title.
  EXPECT_EQ(ShowPictureInOutput(&picture, "/tmp/a.tga"), 1);
  // Removing the hook leaves the window open with its picture, as the checks below show.
  InstallOutputWindow(nullptr);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->GetPicture()->width, 12);
  int16_t r = 0, g = 0, b = 0;
  window->GetPicture()->GetRgb(3, 3, &r, &g, &b);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(ShowPictureInOutput(&picture, "/tmp/a.tga"), 0);
}

TEST_F(OutputWindowTest, TheLayoutRecordRoundTripsAndClampsTheZoom) {
  OutputLayout& layout = GetApplication()->layouts.output;
  layout.placement.valid = 1;
  layout.placement.x = 12;
  layout.channels[1] = 0;
  layout.channels[4] = 1;
  layout.zoom = 6;
  testing::Bytes bytes = testing::WrittenBytes([&](DataStream* s) { window->WriteLayout(s); });
  EXPECT_EQ(bytes.size(), 26u);
  // Back to the defaults, so the values checked after reading can have come only from the stream.
  layout = OutputLayout();
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { window->ReadLayout(s); }), 0);
  EXPECT_EQ(layout.placement.x, 12);
  EXPECT_EQ(layout.channels[1], 0);
  EXPECT_EQ(layout.channels[4], 1);
  EXPECT_EQ(layout.zoom, 6);

  // The zoom is written last, so this byte belongs to it; 9 there takes the zoom out of 0 to 7 and
  // it is read back as 0.
  bytes.back() = 9;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { window->ReadLayout(s); }), 0);
  EXPECT_EQ(layout.zoom, 0);
}

// Each save command's file read back by the Debian tool for its format: type,
// size and every pixel (JPEG within its loss, with the quality it names).
TEST_F(OutputWindowTest, SaveCommandsWriteFilesTheOutsideToolsRead) {
  if (!HaveTool("identify") || !HaveTool("tifftopnm") || !HaveTool("tgatoppm") || !HaveTool("bmptopnm") ||
      !HaveTool("ilbmtoppm") || !HaveTool("jpegtopnm")) {
    GTEST_SKIP() << "ImageMagick or netpbm missing";
  }
  InitPictureFormats();  // the program's start-up does this
  Open(7, 5);
  for (int32_t y = 0; y < 5; ++y) {
    // The values stay within a byte (red to 190, green to 205, blue down to 99). Red follows x and
    // green follows y, so swapped channels, mirrored rows or shifted columns show up as errors.
    for (int32_t x = 0; x < 7; ++x) window->GetPicture()->SetPixel(x, y, 30 * x + 10, 50 * y + 5, 255 - 20 * x - 9 * y);
  }
  struct Case {
    int32_t command;
    const char* name;
    const char* type;     // identify's %m
    const char* reader;   // netpbm's reader
    const char* quality;  // identify's %Q, JPEG only
    double meanError;     // per sample; a 7 x 5 picture of sharp colours is JPEG's worst case
  };
  const Case cases[] = {
      {command_ids::kSavePictureTiff, "out.tif", "TIFF", "tifftopnm", nullptr, 0}, {command_ids::kSavePictureTga, "out.tga", "TGA", "tgatoppm", nullptr, 0},
      {command_ids::kSavePictureBmp, "out.bmp", "BMP3", "bmptopnm", nullptr, 0},   {command_ids::kSavePictureIff, "out.iff", nullptr, "ilbmtoppm", nullptr, 0},
      {command_ids::kSavePictureJpegHigh, "out.jpg", "JPEG", "jpegtopnm", "75", 14},   {command_ids::kSavePictureJpegDefault, "out2.jpg", "JPEG", "jpegtopnm", "95", 10},
  };
  const test::TempFolder temp("outsave");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path folder = temp.Root();
  std::string chosen;
  // Stands in for the user: it selects the file named by chosen and accepts the dialog. The string
  // is passed by address, so each case just assigns a new name before its command.
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
        return int32_t(1);
      },
      &chosen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chosen = (folder / c.name).string();
    window->Command(c.command);
    ASSERT_TRUE(std::filesystem::exists(chosen));
    const std::string info = chosen + ".info";
    // The IFF case names no type, so it is checked by its pixels alone.
    if (c.type) {
      const std::string format = c.quality ? "%m %w %h %Q" : "%m %w %h";
      ASSERT_EQ(RunTool("identify -format '" + format + "' '" + chosen + "' > '" + info + "' 2>/dev/null"), 0);
      EXPECT_EQ(ReadFileText(info), std::string(c.type) + " 7 5" + (c.quality ? std::string(" ") + c.quality : ""));
    }
    const std::string ppm = chosen + ".ppm";
    // The reader's output goes through ppmtoppm, so ReadPpm gets a colour PPM for each format.
    ASSERT_EQ(RunTool(std::string(c.reader) + " '" + chosen + "' 2>/dev/null | ppmtoppm > '" + ppm + "' 2>/dev/null"), 0);
    const Ppm read = ReadPpm(ppm);
    ASSERT_EQ(read.width, 7);
    ASSERT_EQ(read.height, 5);
    double error = 0;
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        const int32_t want[3] = {30 * x + 10, 50 * y + 5, 255 - 20 * x - 9 * y};
        for (int32_t k = 0; k < 3; ++k) {
          error += std::abs(read.At(x, y)[k] - want[k]);
          // Formats without loss must match in each sample; for JPEG only the mean below counts.
          if (!c.quality) {
            EXPECT_EQ(read.At(x, y)[k], want[k]) << x << "," << y << "," << k;
          }
        }
      }
    }
    // The mean over 7 * 5 * 3 = 105 samples: a limit of 14 allows a total difference of 1470, and
    // a limit of 0 allows none.
    EXPECT_LE(error / (7 * 5 * 3), c.meanError);
  }
  // Put back because the answerer holds the address of the local string, which ends with this
  // test.
  SetFileDialogAnswerer(old, nullptr);
}

// Open... takes a picture at its own size and titles the window with its path;
// a file that is no picture leaves picture and title alone.
TEST_F(OutputWindowTest, OpenRetitlesWithThePathOnlyForAPicture) {
  InitPictureFormats();
  Open(30, 20);
  const test::TempFolder temp("outopen");
  ASSERT_TRUE(temp.Made());
  const std::filesystem::path folder = temp.Root();
  const std::string jpeg = (folder / "seen.jpg").string(), garbage = (folder / "bad.jpg").string();
  Bitmap source;
  ASSERT_EQ(source.Init(9, 4, 24), 1);
  source.Clear(200, 100, 50);
  ASSERT_EQ(source.Save(jpeg.c_str(), 24, 0, 5), 1);
  std::ofstream(garbage) << "no picture here";
  window->SetTitle("before");

  std::string chosen;
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        dialog->selectFile(QString::fromStdString(*static_cast<std::string*>(user)));
        return int32_t(1);
      },
      &chosen);
  struct Case {
    const std::string* file;
    int32_t width, height;
    std::string title;
  };
  // The garbage file goes first, while the 30 x 20 picture and the title "before" are still there
  // to be kept. The JPEG then replaces both: 9 x 4 and its own path as title.
  for (const Case& c : {Case{&garbage, 30, 20, "before"}, Case{&jpeg, 9, 4, jpeg}}) {
    SCOPED_TRACE(*c.file);
    chosen = *c.file;
    window->Command(command_ids::kOpen);
    EXPECT_EQ(window->GetPicture()->width, c.width);
    EXPECT_EQ(window->GetPicture()->height, c.height);
    EXPECT_EQ(window->GetHwnd()->windowTitle().toStdString(), c.title);
  }
  SetFileDialogAnswerer(old, nullptr);
}

}  // namespace output_window_test
}  // namespace
}  // namespace vorlan
