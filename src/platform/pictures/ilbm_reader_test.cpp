/*
 * Tests ReadIlbm on files composed in memory, on files made by ppmtoilbm and on stored samples.
 * IlbmBuilder turns pixel values into the bytes of a file, the fixture writes them to a temporary
 * folder and loads them back, and the tests compare palette entries or the pixels converted to a
 * Ppm. Malformed files must give a null DIB, and some of them a certain trace message. The tests
 * of the second fixture run the netpbm tools, so these must be installed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pictures/byte_run1.h"
#include "platform/pictures/iff_module.h"
#include "platform/pictures/iff_tiff_test_support.h"
#include "platform/pictures/picture_registry.h"

namespace vorlan {
namespace {
namespace ilbm_reader_test {

// An ILBM file from pixel values (top row first), plane by plane.
struct IlbmBuilder {
  // The tests lean on these defaults: 4 x 2 gives the eight values several of them assign, and the
  // six planes stand for HAM6 without being set.
  int32_t width = 4, height = 2, planes = 6, masking = 0, compression = 0;
  // One value per pixel, row by row; pixels beyond the end of the list count as 0.
  std::vector<uint32_t> values;
  std::vector<Rgb> cmap;
  int64_t camg = -1;  // -1: no CAMG chunk
  bool noOps = false;  // put -128 control bytes before every packet row
  std::string body;    // when set, the BODY as it stands

  // The size field holds the length without the pad byte, so 3 bytes of data store a size of 3 but
  // take 4 in the file.
  static void Chunk(ByteWriter& w, const std::string& id, const std::string& data) {
    w.Text(id).U32(uint32_t(data.size())).Text(data);
    if (data.size() & 1) w.U8(0);
  }
  std::string PlaneRow(int32_t y, int32_t plane) const {
    // Plane rows are padded to whole 16-bit words: a width of 4 takes 2 bytes, a width of 21 takes
    // 4.
    std::string row(size_t((width + 15) / 16 * 2), '\0');
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * width + x;
      // Plane -1 stands for the mask plane and sets the bit of every pixel, so a reader that took
      // it for picture data would give wrong colours.
      const uint32_t v = plane < 0 ? 1 : i < values.size() ? values[i] >> plane : 0;
      // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
      if (v & 1) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
    }
    if (!compression) return row;
    // The buffer starts at the packer's worst case and is then cut to the length the packer
    // returns.
    std::string packed(size_t(ByteRun1PackRoom(int64_t(row.size()))), '\0');
    packed.resize(size_t(ByteRun1Pack(reinterpret_cast<const uint8_t*>(row.data()),
                                      reinterpret_cast<uint8_t*>(packed.data()), int32_t(row.size()))));
    // A control byte of -128 produces no output, so the reader has to step over it without
    // counting it towards the row.
    return noOps ? std::string("\x80", 1) + packed : packed;
  }
  std::string Body() const {
    if (!body.empty()) return body;
    // From here on body is this local string, which hides the member of the same name.
    std::string body;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t p = 0; p < planes; ++p) body += PlaneRow(y, p);
      // The mask row follows the colour planes of each row, not the whole picture, so it has to be
      // skipped once per row.
      if (masking == 1) body += PlaneRow(y, -1);
    }
    return body;
  }
  std::string Bytes() const {
    ByteWriter bmhd;
    bmhd.U16(uint32_t(width)).U16(uint32_t(height)).U16(0).U16(0).U8(uint32_t(planes));
    // Completes the 20 bytes of the BMHD: 9 come from the line above, 11 from this one.
    bmhd.U8(uint32_t(masking)).U8(uint32_t(compression)).U8(0).U16(0).U8(10).U8(11).U16(320).U16(200);
    ByteWriter chunks;
    Chunk(chunks, "BMHD", bmhd.bytes);
    if (!cmap.empty()) {
      std::string data;
      for (const Rgb& c : cmap) data += {char(c.r), char(c.g), char(c.b)};
      Chunk(chunks, "CMAP", data);
    }
    if (camg >= 0) Chunk(chunks, "CAMG", ByteWriter().U32(uint32_t(camg)).bytes);
    // A chunk the reader has no use for, placed between the ones it needs, so that it must find
    // BODY by walking the sizes.
    Chunk(chunks, "ANNO", "made by hand");
    Chunk(chunks, "BODY", Body());
    ByteWriter file;
    // The FORM size counts the four bytes of the type and all the chunks, but not the eight bytes
    // of its own header.
    file.Text("FORM").U32(uint32_t(chunks.bytes.size() + 4)).Text("ILBM").Text(chunks.bytes);
    return file.bytes;
  }
};

class IlbmReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  // Gives null when the reader refuses the bytes. The path is a temporary string that lives until
  // ReadIlbm has returned.
  DibPtr Load(const std::string& bytes) {
    return DibPtr(ReadIlbm(folder.File("p.iff", bytes).c_str()));
  }
  PictureTempFolder folder;
};

std::vector<Rgb> Ramp(int32_t n) {
  std::vector<Rgb> colors;
  // The last component, i * 7 mod 256, differs for each i below 256, so no two entries are equal
  // and a wrong index shows. Entry 5 is {20, 240, 35}.
  for (int32_t i = 0; i < n; ++i) colors.push_back({i * 4 % 256, 255 - i * 3 % 256, i * 7 % 256});
  return colors;
}

TEST_F(IlbmReaderTest, PlaneCountsPickTheDibAndItsPalette) {
  struct Case {
    int32_t planes, bits, colors;
  };
  for (const Case c : {Case{1, 4, 16}, Case{4, 4, 16}, Case{5, 8, 256}, Case{8, 8, 256}}) {
    for (int32_t compression : {0, 1}) {
      IlbmBuilder b;
      // A width of 21 leaves 11 padding bits in each 32-bit plane row, which must not turn into
      // pixels.
      b.width = 21, b.height = 3, b.planes = c.planes, b.compression = compression;
      // Multiplying by the odd number 5 runs through all values before repeating: with five planes
      // the 63 pixels take each of the 32 indices.
      for (int32_t i = 0; i < b.width * b.height; ++i) b.values.push_back(uint32_t(i * 5) % (1u << c.planes));
      b.cmap = Ramp(1 << c.planes);
      DibPtr dib = Load(b.Bytes());
      ASSERT_TRUE(dib) << c.planes;
      EXPECT_EQ(DibBitCount(dib.get()), c.bits);
      EXPECT_EQ(DibGetLong(dib.get(), kDibColorsUsedField), c.colors);
      const Ppm picture = DibToPpm(dib.get());
      for (int32_t i = 0; i < b.width * b.height; ++i) {
        ASSERT_EQ(RgbAt(picture, i % b.width, i / b.width), b.cmap[b.values[size_t(i)]]) << c.planes << " " << i;
      }
    }
  }
  // Five planes: the CMAP fills 32 of the 256 entries, the rest stay black.
  IlbmBuilder five;
  five.planes = 5, five.values.assign(8, 3), five.cmap = Ramp(32);
  DibPtr dib = Load(five.Bytes());
  ASSERT_TRUE(dib);
  EXPECT_EQ(PaletteEntry(dib.get(), 31), five.cmap[31]);
  EXPECT_EQ(PaletteEntry(dib.get(), 32), (Rgb{0, 0, 0}));
}

TEST_F(IlbmReaderTest, TwentyFourPlanesAreRedGreenBlueAndAMaskPlaneIsSkipped) {
  IlbmBuilder b;
  // The 17th pixel stands alone in a second word, so each plane row has 4 bytes and 15 unused
  // bits.
  b.width = 17, b.height = 2, b.planes = 24;
  // Planes 0-7 hold red, 8-15 green and 16-23 blue: the first value, 0x102030, is red 0x30, green
  // 0x20, blue 0x10. The last one, 0x73C617, still fits in 24 bits.
  for (int32_t i = 0; i < b.width * b.height; ++i) b.values.push_back(uint32_t(i * 0x030507 + 0x102030));
  for (int32_t masking : {0, 1}) {
    for (int32_t compression : {0, 1}) {
      b.masking = masking, b.compression = compression, b.noOps = compression;
      DibPtr dib = Load(b.Bytes());
      ASSERT_TRUE(dib) << masking << compression;
      ASSERT_EQ(DibBitCount(dib.get()), 24);
      const Ppm picture = DibToPpm(dib.get());
      for (int32_t i = 0; i < b.width * b.height; ++i) {
        const uint32_t v = b.values[size_t(i)];
        ASSERT_EQ(RgbAt(picture, i % b.width, i / b.width), (Rgb{int32_t(v & 255), int32_t(v >> 8 & 255), int32_t(v >> 16)}));
      }
    }
  }
}

TEST_F(IlbmReaderTest, HoldAndModifyCarriesTheColourAlongEachRow) {
  IlbmBuilder ham6;
  // CAMG 0x800 selects hold-and-modify. Of the six bits the upper two choose the action (0
  // palette, 1 blue, 2 red, 3 green) and the lower four are the data: 20 is 01 0100, which sets
  // blue to 4 << 4 = 64.
  ham6.width = 4, ham6.height = 2, ham6.camg = 0x800, ham6.cmap = Ramp(16);
  // Row 1: blue 4, red 3, green 15, palette 2. Row 2 starts black again: red 1.
  ham6.values = {20, 0x23, 0x3F, 2, 0x21, 0x15, 5, 0x1A};
  DibPtr dib = Load(ham6.Bytes());
  ASSERT_TRUE(dib);
  ASSERT_EQ(DibBitCount(dib.get()), 24);
  Ppm p = DibToPpm(dib.get());
  EXPECT_EQ(RgbAt(p, 0, 0), (Rgb{0, 0, 64}));
  EXPECT_EQ(RgbAt(p, 1, 0), (Rgb{48, 0, 64}));
  EXPECT_EQ(RgbAt(p, 2, 0), (Rgb{48, 240, 64}));
  EXPECT_EQ(RgbAt(p, 3, 0), ham6.cmap[2]);
  EXPECT_EQ(RgbAt(p, 0, 1), (Rgb{16, 0, 0}));
  EXPECT_EQ(RgbAt(p, 1, 1), (Rgb{16, 0, 80}));
  EXPECT_EQ(RgbAt(p, 2, 1), ham6.cmap[5]);
  // 0x1A is 01 1010: blue becomes 10 << 4 = 160 while red and green stay as palette entry 5 left
  // them.
  Rgb last = ham6.cmap[5];
  last.b = 160;
  EXPECT_EQ(RgbAt(p, 3, 1), last);

  // The copy keeps the size and the CAMG mode. With eight planes the lower six bits are the data,
  // so the palette index reaches 63.
  IlbmBuilder ham8 = ham6;
  ham8.planes = 8, ham8.cmap = Ramp(64);
  // Blue 63 << 2, red 1 << 2, green 2 << 2, palette 40.
  ham8.values = {64 + 63, 128 + 1, 192 + 2, 40, 0, 0, 0, 0};
  dib = Load(ham8.Bytes());
  ASSERT_TRUE(dib);
  p = DibToPpm(dib.get());
  EXPECT_EQ(RgbAt(p, 2, 0), (Rgb{4, 8, 252}));
  EXPECT_EQ(RgbAt(p, 3, 0), ham8.cmap[40]);
}

TEST_F(IlbmReaderTest, ExtraHalfBriteHalvesTheFirstThirtyTwoEntries) {
  IlbmBuilder b;
  b.planes = 6, b.camg = 0x80, b.values = {0, 31, 32, 63, 1, 33, 2, 34};
  // Whether the CMAP holds 32 or 64 entries, 32-63 follow 0-31.
  for (int32_t entries : {32, 64}) {
    // With 64 entries in the file, the upper half of the ramp must give way to the halved colours.
    b.cmap = Ramp(entries);
    // Odd components show that halving rounds down: 255, 129 and 7 become 127, 64 and 3.
    b.cmap[1] = {255, 129, 7};
    DibPtr dib = Load(b.Bytes());
    ASSERT_TRUE(dib);
    for (int32_t i = 0; i < 32; ++i) {
      const Rgb c = PaletteEntry(dib.get(), i);
      EXPECT_EQ(PaletteEntry(dib.get(), 32 + i), (Rgb{c.r / 2, c.g / 2, c.b / 2})) << i;
    }
    // Pixel (1, 1) is the sixth value, 33, which is entry 1 at half brightness.
    EXPECT_EQ(RgbAt(DibToPpm(dib.get()), 1, 1), (Rgb{127, 64, 3}));
  }
  b.planes = 5, b.values.assign(8, 1);
  EXPECT_FALSE(Load(b.Bytes())) << "half-brite needs six planes";
}

TEST_F(IlbmReaderTest, BrokenFilesFailWithoutReadingPastTheirData) {
  IlbmBuilder good;
  good.width = 40, good.height = 5, good.planes = 8, good.compression = 1, good.cmap = Ramp(256);
  // Mixes the packets: in the first row plane 7 is one run of zeros, while the bytes of plane 0
  // vary.
  for (int32_t i = 0; i < 200; ++i) good.values.push_back(uint32_t(i % 7 == 0 ? i : 3));
  const std::string bytes = good.Bytes();
  // The whole file has to load, or the failures below would prove nothing.
  ASSERT_TRUE(Load(bytes));
  // Every cut of the file fails: the BODY runs out or is missing.
  for (size_t n = 0; n < bytes.size(); ++n) ASSERT_FALSE(Load(bytes.substr(0, n))) << n;

  // Each case is a fresh copy of the good file with one thing changed.
  auto with = [&](auto change) {
    IlbmBuilder b = good;
    change(b);
    return b.Bytes();
  };
  // Made after the loop over the cuts, so the messages checked below come from the cases.
  TraceCapture trace;
  // The handwritten headers pass their length explicitly because they contain zero bytes, at which
  // a plain C string would end.
  const std::string cases[] = {
      with([](IlbmBuilder& b) { b.planes = 9; }),
      with([](IlbmBuilder& b) { b.planes = 0; }),
      with([](IlbmBuilder& b) { b.width = 0; }),
      with([](IlbmBuilder& b) { b.camg = 0x800, b.planes = 4; }),     // HAM without a byte per pixel
      with([](IlbmBuilder& b) { b.compression = 0; }).substr(0, 400),  // raw rows run out
      // Huge sizes with a tiny BODY are refused before the picture is made.
      with([&](IlbmBuilder& b) { b.width = 65535, b.height = 65535, b.body = good.Body(); }),
      std::string("FORM\0\0\0\4ILBM", 12) + std::string("BODY\0\0\0\2ab", 10),
      std::string("FORM\0\0\0\4ILBM", 12) + std::string("CMAP\0\0\0\3abc", 11),
      std::string("FORM\0\0\0\4ILBM", 12) + std::string("CAMG\0\0\0\3abc", 11),
      std::string("FORM\0\0\0\4ILBM", 12) + std::string("JUNK\0\0\0\0", 8),
      std::string("FORM\0\0\0\4ILBX", 12),
      std::string("FROM\0\0\0\4ILBM", 12),
      std::string(bytes).replace(bytes.find("CMAP") + 4, 4, "\xFF\xFF\xFF\xF0"),
  };
  // The address difference prints the index of the failing case.
  for (const std::string& c : cases) EXPECT_FALSE(Load(c)) << &c - cases;
  EXPECT_TRUE(trace.Saw("Planes not supported"));
  EXPECT_TRUE(trace.Saw("BODY found, but where is BMHD?"));
  EXPECT_TRUE(trace.Saw("CMAP found, but where is BMHD?"));
  EXPECT_TRUE(trace.Saw("No ILBM"));
  EXPECT_TRUE(trace.Saw("No FORM"));
  EXPECT_TRUE(trace.Saw("Error in IFF"));
}

TEST_F(IlbmReaderTest, LoadsByContentThroughTheRegistry) {
  IlbmBuilder b;
  // A low byte of 0xFF sets planes 0-7, which makes the pixels pure red.
  b.planes = 24, b.values.assign(8, 0x0000FF);
  PictureFileRecord record;
  std::strcpy(record.path, folder.File("by-content.pic", b.Bytes()).c_str());
  ASSERT_EQ(LoadPictureDib(&record), 1);
  EXPECT_EQ(record.depth, 24);
  EXPECT_EQ(GetDibRgb(record.dib, 0, 0), (Rgb{255, 0, 0}));
  FreePictureRecord(&record);
  // A FORM that ends right after its type: there is no BODY to load, so the registry reports -1.
  std::strcpy(record.path, folder.File("bad.pic", std::string("FORM\0\0\0\0ILBM", 12)).c_str());
  EXPECT_EQ(LoadPictureDib(&record), -1);
}

// Adds files made by netpbm, so that the reader is also checked against an encoder and a decoder
// that share no code with IlbmBuilder.
class IlbmOutsideTest : public IlbmReaderTest {
 protected:
  // ppmtoilbm's file of the picture with the options, and ilbmtoppm's reading of it.
  DibPtr MakeWithNetpbm(const Ppm& source, const std::string& options, Ppm* decoded) {
    const std::string ppm = folder.path + "/source.ppm";
    WritePpm(ppm, source);
    const std::string iff = folder.path + "/netpbm.iff";
    // The tool writes the picture to standard output, hence the redirection. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(RunTool("ppmtoilbm " + options + " " + ppm + " > " + iff + " 2>/dev/null"), 0) << options;
    if (decoded) *decoded = ParsePpm(ToolOutput("ilbmtoppm " + iff));
    return DibPtr(ReadIlbm(iff.c_str()));
  }
};

TEST_F(IlbmOutsideTest, NetpbmFilesLoadEqualToTheirPictures) {
  // Few colours for palette files, many for 24 planes.
  const Ppm palette = LevelPicture(45, 7, 3);
  const Ppm full = LevelPicture(33, 9, 256);
  struct Case {
    const Ppm* source;
    std::string options;
  };
  const Case cases[] = {
      {&palette, ""},
      {&palette, "-cmethod none"},
      {&palette, "-fixplanes 8"},
      {&full, "-24force"},
      {&full, "-24force -cmethod none"},
  };
  for (const Case& c : cases) {
    DibPtr dib = MakeWithNetpbm(*c.source, c.options, nullptr);
    ASSERT_TRUE(dib) << c.options;
    EXPECT_EQ(DibToPpm(dib.get()).rgb, c.source->rgb) << c.options;
  }
}

TEST_F(IlbmOutsideTest, NetpbmHoldAndModifyFilesLoadAsNetpbmReadsThem) {
  const Ppm source = LevelPicture(40, 6, 256);
  for (const std::string options : {"-ham6", "-ham8", "-ham6 -cmethod none"}) {
    Ppm theirs;
    DibPtr dib = MakeWithNetpbm(source, options, &theirs);
    ASSERT_TRUE(dib) << options;
    ASSERT_EQ(DibBitCount(dib.get()), 24);
    const Ppm ours = DibToPpm(dib.get());
    // Equal sizes are required first, since the loop below indexes both arrays with one counter.
    ASSERT_EQ(theirs.rgb.size(), ours.rgb.size());
    // netpbm scales the modified component to the full range (v x 17 for
    // four bits); this reader shifts it, so they differ by less than one step.
    const int32_t step = options.find("ham8") != std::string::npos ? 4 : 16;
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
      // The gap is widest at the largest value: four bits of 15 give 255 against 240, six bits of
      // 63 give 255 against 252. Both stay below the step.
      ASSERT_LT(std::abs(ours.rgb[i] - theirs.rgb[i]), step) << options << " " << i;
    }
  }
}

TEST_F(IlbmOutsideTest, CommittedSamplesLoadAsNetpbmReadsThem) {
  const std::string samples = VORLAN_FIXTURES_DIR "/pictures/iff/";
  DibPtr dib(ReadIlbm((samples + "rgb24.iff").c_str()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibToPpm(dib.get()).rgb, ReadPpm(VORLAN_FIXTURES_DIR "/pictures/tiff/source.ppm").rgb);
  // Resetting the pointer frees the previous DIB before the next sample is checked.
  dib.reset(ReadIlbm((samples + "cmap5_raw.iff").c_str()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibBitCount(dib.get()), 8);
  EXPECT_EQ(DibToPpm(dib.get()).rgb, ParsePpm(ToolOutput("ilbmtoppm " + samples + "cmap5_raw.iff")).rgb);
  dib.reset(ReadIlbm((samples + "ham6.iff").c_str()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibBitCount(dib.get()), 24);
  EXPECT_FALSE(ReadIlbm((samples + "truncated.iff").c_str()));
}

}  // namespace ilbm_reader_test
}  // namespace
}  // namespace vorlan
