/*
 * Checks the TIFF loader with two kinds of input: files assembled byte by byte from a list of tags
 * and strips, and files made by the libtiff and netpbm tools or kept as samples. BuildTiff turns
 * tags and strips into bytes, the fixture's Load writes them to a temporary file and calls
 * LoadTiffDib, and the resulting DIB is compared through its RGB pixels or its depth. Refused
 * pictures must give -1, and several tests also look for the trace text that names the reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pictures/iff_tiff_test_support.h"
#include "platform/pictures/picture_registry.h"
#include "platform/pictures/tiff_module.h"

namespace vorlan {
namespace {
namespace tiff_reader_test {

// One directory entry before encoding. The type is the TIFF type code; a rational (type 5) takes
// two numbers in values, numerator then denominator, so {72, 1} is a single value.
struct TiffTag {
  uint32_t tag, type;
  std::vector<uint32_t> values;
};

// A TIFF file: header, the strips from offset 8, the directory (tags sorted,
// StripOffsets and StripByteCounts added unless given) and the values that do
// not fit into their entries.
std::string BuildTiff(bool little, std::vector<TiffTag> tags, const std::vector<std::string>& strips) {
  ByteWriter w;
  w.little = little;
  // The last four header bytes are a placeholder for the directory offset, which is known only
  // once the strips are in place.
  w.Text(little ? "II" : "MM").U16(42).U32(0);
  std::vector<uint32_t> offsets, counts;
  for (const std::string& s : strips) {
    offsets.push_back(uint32_t(w.bytes.size()));
    counts.push_back(uint32_t(s.size()));
    w.Text(s);
  }
  // A caller's own StripOffsets or StripByteCounts win over the computed ones. The tests use this
  // to plant false offsets and counts or an empty array.
  auto has = [&](uint32_t tag) {
    return std::any_of(tags.begin(), tags.end(), [&](const TiffTag& t) { return t.tag == tag; });
  };
  if (!has(273)) tags.push_back({273, 4, offsets});
  if (!has(279)) tags.push_back({279, 4, counts});
  // TIFF wants the entries in ascending tag order; sorting here lets callers append tags in
  // whatever order suits them.
  std::sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
  // The directory must begin at an even offset, so an odd end of the strips gets a filler byte.
  if (w.bytes.size() & 1) w.U8(0);
  const uint32_t ifd = uint32_t(w.bytes.size());
  // The offset is patched in with the file's own byte order, like the other numbers.
  w.bytes.replace(4, 4, ByteWriter{"", little}.U32(ifd).bytes);
  // First byte after the directory: 2 for the entry count, 12 per entry, 4 for the next
  // directory's offset. With the directory at 80 and seven tags this is 80 + 2 + 84 + 4 = 170.
  uint32_t extra = ifd + 2 + 12 * uint32_t(tags.size()) + 4;
  ByteWriter values;
  values.little = little;
  w.U16(uint32_t(tags.size()));
  for (const TiffTag& t : tags) {
    // Bytes per number in values. A rational has 4 here because its two halves are written one by
    // one; its count is halved below.
    const uint32_t size = t.type == 3 ? 2 : t.type == 5 ? 4 : t.type == 1 ? 1 : 4;
    ByteWriter v;
    v.little = little;
    for (uint32_t value : t.values) size == 2 ? v.U16(value) : size == 1 ? v.U8(value) : v.U32(value);
    const uint32_t count = uint32_t(t.type == 5 ? t.values.size() / 2 : t.values.size());
    w.U16(t.tag).U16(t.type).U32(count);
    // Up to four bytes stay in the entry, left-aligned and filled with zeros: a big-endian short 3
    // becomes 00 03 00 00. An empty list gives count 0 and four zero bytes.
    if (v.bytes.size() <= 4) {
      w.Text(v.bytes + std::string(4 - v.bytes.size(), '\0'));
    } else {
      // Offsets count from the start of the file. They hold because the collected values are
      // appended directly behind the directory on return.
      w.U32(extra + uint32_t(values.bytes.size()));
      values.Text(v.bytes);
    }
  }
  w.U32(0);
  return w.bytes + values.bytes;
}

// The smallest tag set the tests start from: no compression, no rows per strip and no resolution.
// BitsPerSample is repeated for each sample, so three samples take 6 bytes and land outside the
// entry.
std::vector<TiffTag> BaseTags(uint32_t width, uint32_t height, uint32_t photometric, uint32_t samples,
                              uint32_t bits) {
  return {{256, 3, {width}}, {257, 4, {height}}, {258, 3, std::vector<uint32_t>(samples, bits)},
          {262, 3, {photometric}}, {277, 3, {samples}}};
}

// Replaces in place or appends, so that a tag from BaseTags never appears twice in the directory.
void SetTag(std::vector<TiffTag>& tags, TiffTag tag) {
  for (TiffTag& t : tags) {
    if (t.tag == tag.tag) {
      t = tag;
      return;
    }
  }
  tags.push_back(tag);
}

void RemoveTag(std::vector<TiffTag>& tags, uint32_t tag) {
  tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const TiffTag& t) { return t.tag == tag; }),
             tags.end());
}

// RGB rows of a small picture: component c of pixel (x, y) is x * 40 + y * 7 + c * 90.
std::string RgbRows(int32_t width, int32_t firstRow, int32_t rows, int32_t samples = 3) {
  // Sums wrap at 256: blue of pixel (3, 2) is 120 + 14 + 180 = 314 and is stored as 58. Since y
  // counts from the picture's top, strips cut with firstRow join without a seam.
  std::string out;
  for (int32_t y = firstRow; y < firstRow + rows; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < samples; ++c) out += char(x * 40 + y * 7 + c * 90);
    }
  }
  return out;
}

// The same formula with the same wrap as RgbRows, for its default of three samples.
Rgb RgbExpected(int32_t x, int32_t y) {
  return {uint8_t(x * 40 + y * 7), uint8_t(x * 40 + y * 7 + 90), uint8_t(x * 40 + y * 7 + 180)};
}

class TiffReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureFormats(); }
  // LoadTiffDib's result; the DIB in *dib.
  int32_t Load(const std::string& bytes, DibPtr* dib = nullptr) {
    PictureFileRecord record;
    // The name t.tif is reused, so each call replaces the file of the one before.
    std::strcpy(record.path, folder.File("t.tif", bytes).c_str());
    uint8_t* out = nullptr;
    const int32_t result = LoadTiffDib(&record, &out);
    // Result 1 and an output DIB must go together; a refusal that still hands out a picture fails
    // the test.
    EXPECT_EQ(result == 1, out != nullptr);
    // Ownership is taken at once, so the picture is also released when the caller passes no dib.
    DibPtr owned(out);
    if (dib) *dib = std::move(owned);
    return result;
  }
  std::string Path(const std::string& name) const { return folder.path + "/" + name; }
  PictureTempFolder folder;
};

TEST_F(TiffReaderTest, BothByteOrdersLoadTheSameRgbPicture) {
  DibPtr dibs[2];
  for (bool little : {false, true}) {
    auto tags = BaseTags(5, 3, 2, 3, 8);
    // Two rows per strip in a picture of three rows: the second strip holds one row, and the
    // reader must accept that shorter strip.
    tags.push_back({278, 3, {2}});
    tags.push_back({282, 5, {72, 1}});
    tags.push_back({283, 5, {300, 2}});
    // The bool serves as the index: 0 is the big-endian picture, 1 the little-endian one.
    ASSERT_EQ(Load(BuildTiff(little, tags, {RgbRows(5, 0, 2), RgbRows(5, 2, 1)}), &dibs[little]), 1);
  }
  const Ppm mm = DibToPpm(dibs[0].get()), ii = DibToPpm(dibs[1].get());
  EXPECT_EQ(mm.rgb, ii.rgb);
  ASSERT_EQ(DibBitCount(dibs[0].get()), 24);
  // Checking one picture against the formula is enough, as both were just found equal.
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(RgbAt(ii, x, y), RgbExpected(x, y));
  }
  // The DIB holds pixels per metre: 72 / 0.0254 = 2834.6 rounds to 2835, and 300 / 2 = 150 gives
  // 5905.5, rounded to 5906.
  EXPECT_EQ(DibGetLong(dibs[0].get(), kDibXResolutionField), 2835);  // 72 per inch
  EXPECT_EQ(DibGetLong(dibs[0].get(), kDibYResolutionField), 5906);  // 150 per inch
}

TEST_F(TiffReaderTest, GreyPicturesFollowTheirPhotometric) {
  // 10 pixels of one bit: 1010000011.
  const std::string bits = {char(0xA0), char(0xC0)};
  for (uint32_t photometric : {0u, 1u}) {
    DibPtr dib;
    ASSERT_EQ(Load(BuildTiff(true, BaseTags(10, 1, photometric, 1, 1), {bits}), &dib), 1);
    EXPECT_EQ(DibBitCount(dib.get()), 1);
    const Ppm p = DibToPpm(dib.get());
    // Photometric 0 shows sample 0 as white, 1 shows it as black. Pixel 1 has a 0 bit, pixels 0
    // and 9 have a 1 bit, and pixel 9 sits in the second byte.
    const int32_t zero = photometric == 0 ? 255 : 0;
    EXPECT_EQ(RgbAt(p, 1, 0), (Rgb{zero, zero, zero}));
    EXPECT_EQ(RgbAt(p, 0, 0), (Rgb{255 - zero, 255 - zero, 255 - zero}));
    EXPECT_EQ(RgbAt(p, 9, 0), (Rgb{255 - zero, 255 - zero, 255 - zero}));
  }
  // Four bits: steps of 17; no BitsPerSample tag means one bit.
  DibPtr dib;
  // The high half of a byte is the left pixel: 1F 30 gives 1, 15 and 3, thus 17, 255 and 51. The
  // last half byte is row padding.
  ASSERT_EQ(Load(BuildTiff(false, BaseTags(3, 1, 1, 1, 4), {std::string{char(0x1F), char(0x30)}}), &dib), 1);
  const Ppm p = DibToPpm(dib.get());
  EXPECT_EQ(RgbAt(p, 0, 0), (Rgb{17, 17, 17}));
  EXPECT_EQ(RgbAt(p, 1, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(RgbAt(p, 2, 0), (Rgb{51, 51, 51}));
  auto noBits = BaseTags(8, 1, 1, 1, 1);
  RemoveTag(noBits, 258);
  ASSERT_EQ(Load(BuildTiff(true, noBits, {std::string(1, char(0x0F))}), &dib), 1);
  EXPECT_EQ(DibBitCount(dib.get()), 1);
}

TEST_F(TiffReaderTest, RowsPerStripMissingOrZeroMeansOneStrip) {
  // -1 leaves the tag out, and 100 is more than the picture's three rows.
  for (int32_t rowsPerStrip : {-1, 0, 100}) {
    auto tags = BaseTags(4, 3, 2, 3, 8);
    if (rowsPerStrip >= 0) tags.push_back({278, 4, {uint32_t(rowsPerStrip)}});
    DibPtr dib;
    ASSERT_EQ(Load(BuildTiff(false, tags, {RgbRows(4, 0, 3)}), &dib), 1) << rowsPerStrip;
    const Ppm p = DibToPpm(dib.get());
    // The last pixel of the last row shows that the single strip was read to its end.
    EXPECT_EQ(RgbAt(p, 3, 2), RgbExpected(3, 2));
  }
}

// PackBits of a row as one literal packet per row.
std::string Literal(const std::string& row) { return char(row.size() - 1) + row; }

TEST_F(TiffReaderTest, PackBitsWithTheHorizontalPredictor) {
  // Palette picture: rows 10, 12, 15, 15 and 200, 201, 202, 0 as differences.
  auto tags = BaseTags(4, 2, 3, 1, 8);
  std::vector<uint32_t> map(3 * 256);
  // The map stores all reds, then greens, then blues. Index i becomes (i, 255 - i, 128); blue
  // 0x80FF has to come out as its high byte 0x80, not rounded up to 129.
  for (uint32_t i = 0; i < 256; ++i) map[i] = i << 8, map[256 + i] = (255 - i) << 8, map[512 + i] = 0x80FF;
  tags.push_back({320, 3, map});
  tags.push_back({259, 3, {32773}});
  tags.push_back({317, 3, {2}});
  tags.push_back({278, 3, {1}});
  // Each byte adds to its left neighbour: 10, 2, 3, 0 gives 10, 12, 15, 15. In the second row 202
  // + 54 = 256 wraps to 0.
  const std::string row0 = {10, 2, 3, 0}, row1 = {char(200), 1, 1, 54};
  // A -128 no-op and a run inside the second row.
  const std::string strip1 = std::string(1, char(0x80)) + std::string{0, char(200), char(0xFF), 1, 0, 54};
  DibPtr dib;
  ASSERT_EQ(Load(BuildTiff(false, tags, {Literal(row0), strip1}), &dib), 1);
  EXPECT_EQ(DibBitCount(dib.get()), 8);
  const Ppm p = DibToPpm(dib.get());
  const int32_t expected[2][4] = {{10, 12, 15, 15}, {200, 201, 202, 0}};
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(RgbAt(p, x, y), (Rgb{expected[y][x], 255 - expected[y][x], 128}));
  }
  // RGBX with the predictor: each component adds to its own, the fourth is dropped.
  auto rgbx = BaseTags(2, 1, 2, 4, 8);
  rgbx.push_back({317, 3, {2}});
  // The second pixel adds to the first with a distance of four bytes: 10 + 1, 20 + 2, 30 + 3.
  const std::string row = {10, 20, 30, 99, 1, 2, 3, 99};
  ASSERT_EQ(Load(BuildTiff(true, rgbx, {row}), &dib), 1);
  EXPECT_EQ(RgbAt(DibToPpm(dib.get()), 1, 0), (Rgb{11, 22, 33}));

  // The same with 4-bit samples is refused.
  TraceCapture trace;
  // Only the sample depth changes to a refused value; the compression and the predictor stay as in
  // the picture that loaded.
  SetTag(tags, {258, 3, {4}});
  tags.back() = {278, 3, {1}};
  EXPECT_EQ(Load(BuildTiff(false, tags, {Literal(row0), Literal(row1)})), -1);
  EXPECT_TRUE(trace.Saw("The predictor is not supported for this colour format!"));
}

TEST_F(TiffReaderTest, UnsupportedLayoutsAreRefusedWithTheirTrace) {
  struct Case {
    TiffTag change;
    const char* trace;
  };
  // Each change is laid over an RGB picture that is otherwise loadable, so the expected trace can
  // come only from that tag. The last row keeps StripOffsets in the directory but with a count of
  // 0.
  const Case cases[] = {
      {{259, 3, {5}}, "LZW format is not supported!"},
      {{259, 3, {3}}, "Group 3 fax format is not supported!"},
      {{259, 3, {4}}, "Group 4 fax format is not supported!"},
      {{259, 3, {6}}, "JPEG format is not supported!"},
      {{259, 3, {8}}, "Unknown compression format!"},
      {{266, 3, {2}}, "This data layout (fill order != 1) is not supported!"},
      {{284, 3, {2}}, "Separate colour planes are not supported!"},
      {{338, 3, {2}}, "ExtraSamples are not supported!"},
      {{322, 3, {16}}, "This picture layout (tiled image) is not supported!"},
      {{262, 3, {5}}, "The CMYK colour format is not supported!"},
      {{262, 3, {6}}, "The YCbCr colour format is not supported!"},
      {{262, 3, {4}}, "The transparency mask colour format is not supported!"},
      {{262, 3, {8}}, "The CIE L*a*b* colour format is not supported!"},
      {{277, 3, {2}}, "Wrong colour format in the TIFF file!"},
      {{273, 4, {}}, "This picture layout (tiled image) is not supported!"},
  };
  for (const Case& c : cases) {
    auto tags = BaseTags(4, 2, 2, 3, 8);
    SetTag(tags, c.change);
    // A fresh capture per case keeps a message from an earlier case from satisfying a later one.
    TraceCapture trace;
    EXPECT_EQ(Load(BuildTiff(true, tags, {RgbRows(4, 0, 2)})), -1) << c.trace;
    EXPECT_TRUE(trace.Saw(c.trace)) << c.trace;
  }
  // CCITT only in bilevel pictures; several refusals are all traced.
  auto bilevel = BaseTags(8, 1, 0, 1, 1);
  bilevel.push_back({259, 3, {2}});
  TraceCapture trace;
  EXPECT_EQ(Load(BuildTiff(true, bilevel, {"x"})), -1);
  EXPECT_TRUE(trace.Saw("CCITT compression is not supported!"));
  // Two faults in one file: the reader must go on checking after the first refusal, or one of the
  // two messages would not appear.
  auto many = BaseTags(4, 2, 2, 3, 8);
  many.push_back({259, 3, {5}});
  many.push_back({284, 3, {2}});
  EXPECT_EQ(Load(BuildTiff(true, many, {RgbRows(4, 0, 2)})), -1);
  EXPECT_TRUE(trace.Saw("Separate colour planes are not supported!"));
  EXPECT_TRUE(trace.Saw("LZW format is not supported!"));
}

TEST_F(TiffReaderTest, OffsetsAndCountsOutsideTheFileRefuseThePicture) {
  const auto tags = BaseTags(6, 4, 2, 3, 8);
  const std::string good = BuildTiff(false, tags, {RgbRows(6, 0, 4)});
  // The uncut file has to load first, otherwise the refusals below would prove nothing.
  ASSERT_EQ(Load(good), 1);
  // Every cut of the file fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) ASSERT_EQ(Load(good.substr(0, n)), -1) << n;

  auto with = [&](TiffTag change) {
    auto t = tags;
    SetTag(t, change);
    return BuildTiff(false, t, {RgbRows(6, 0, 4)});
  };
  auto palette = BaseTags(2, 1, 3, 1, 8);
  palette.push_back({320, 3, std::vector<uint32_t>(768, 0)});
  std::string farMap = BuildTiff(true, palette, {std::string(2, '\0')});
  // The entry is found by its first eight bytes: tag 320, type 3, count 768, little-endian. The
  // explicit length is needed because the pattern contains zero bytes.
  const size_t mapEntry = farMap.find(std::string("\x40\x01\x03\x00\x00\x03\x00\x00", 8));
  ASSERT_NE(mapEntry, std::string::npos);
  // Behind those eight bytes lies the offset of the map, which now reads 0x7FFFFFF0, far outside
  // the file.
  farMap.replace(mapEntry + 8, 4, std::string("\xF0\xFF\xFF\x7F", 4));

  TraceCapture trace;
  // The byte patches on good are big-endian, as that file is. They hit the directory offset at 4,
  // the version at 2 (43 instead of 42) and the byte order mark at 0.
  const std::string cases[] = {
      with({273, 4, {0xFFFFFF00u}}),               // strip offset past the end
      with({279, 4, {0xFFFFFFF0u}}),               // byte count past the end
      with({256, 4, {0x7FFFFFFF}}),                 // huge sizes
      with({257, 4, {0x40000}}),
      farMap,
      std::string(good).replace(4, 4, std::string("\x7F\xFF\xFF\xF0", 4)),  // IFD offset
      std::string(good).replace(4, 4, std::string(4, '\0')),
      std::string(good).replace(2, 2, std::string("\0\x2B", 2)),
      std::string(good).replace(0, 2, "IM"),
  };
  // The pointer difference prints the index of the failing case.
  for (const std::string& c : cases) EXPECT_EQ(Load(c), -1) << &c - cases;
  // One capture spans all cases, so these lines prove that each message occurred, not which case
  // raised it.
  EXPECT_TRUE(trace.Saw("Error decoding the TIFF file!"));
  EXPECT_TRUE(trace.Saw("No IFD entry!"));
  EXPECT_TRUE(trace.Saw("Wrong TIFF identifier!"));
  EXPECT_TRUE(trace.Saw("Wrong byte order!\nNot a TIFF file!"));
}

// libtiff's tools make the samples from one picture.
class TiffLibtiffTest : public TiffReaderTest {
 protected:
  void SetUp() override {
    TiffReaderTest::SetUp();
    // An odd width and height, so that neither rows nor strips divide evenly.
    source = TestPattern(41, 23);
    WritePpm(Path("source.ppm"), source);
    ASSERT_EQ(RunTool("pamtotiff " + Path("source.ppm") + " > " + Path("plain.tif") + " 2>/dev/null"), 0);
  }
  // tiffcp with the options from the plain file.
  std::string Copy(const std::string& options, const std::string& name) {
    // The expectation checks the tool's exit status; without it a failed copy could pass for a
    // refused picture.
    EXPECT_EQ(RunTool("tiffcp " + options + " " + Path("plain.tif") + " " + Path(name) + " 2>/dev/null"), 0);
    return ReadFileText(Path(name));
  }
  Ppm source;
};

TEST_F(TiffLibtiffTest, LibtiffFilesLoadOrAreRefusedAsTheyShouldBe) {
  // The options vary compression, byte order and strip height. With 7 rows per strip the 23 rows
  // end in a strip of 2.
  for (const char* options : {"-c none", "-c packbits", "-B -c none", "-L -c packbits", "-r 1 -c none",
                              "-M -c packbits -r 7"}) {
    DibPtr dib;
    ASSERT_EQ(Load(Copy(options, "copy.tif"), &dib), 1) << options;
    EXPECT_EQ(DibToPpm(dib.get()).rgb, source.rgb) << options;
  }
  struct Refused {
    const char* options;
    const char* trace;
  };
  // A tiled file from tiffcp carries tile offsets in place of strip offsets, hence a different
  // message from the hand-made case that has both tile and strip tags.
  const Refused refused[] = {
      {"-c lzw", "LZW format is not supported!"},
      {"-c zip", "Unknown compression format!"},
      {"-p separate", "Separate colour planes are not supported!"},
      {"-t -w 16 -l 16", "The TIFF data area is missing!"},
  };
  for (const Refused& r : refused) {
    TraceCapture trace;
    EXPECT_EQ(Load(Copy(r.options, "refused.tif")), -1) << r.options;
    EXPECT_TRUE(trace.Saw(r.trace)) << r.options;
  }
}

TEST_F(TiffLibtiffTest, CommittedSamplesLoadOrFailCleanly) {
  const std::string folder = VORLAN_FIXTURES_DIR "/pictures/tiff/";
  struct Sample {
    const char* name;
    int32_t result;
  };
  const Sample samples[] = {
      {"rgb_packbits_mm.tif", 1}, {"grey_min_is_white.tif", 1}, {"palette4.tif", 1},
      {"rgb_lzw.tif", -1},        {"rgb_tiled.tif", -1},        {"rgb_planar.tif", -1},
      {"truncated.tif", -1},
  };
  for (const Sample& s : samples) {
    const std::string bytes = ReadFileText(folder + s.name);
    // An empty file is refused with -1 as well, so an unreadable sample would otherwise pass as
    // one of the expected refusals.
    ASSERT_FALSE(bytes.empty()) << s.name;
    EXPECT_EQ(Load(bytes), s.result) << s.name;
    // Only the compression is named as the reason a picture is refused.
    EXPECT_EQ(TiffCompressionUnsupported((folder + s.name).c_str()), std::string(s.name) == "rgb_lzw.tif")
        << s.name;
  }
  // A file that is no TIFF and a path without a file both give 0: neither is refused because of
  // its compression.
  EXPECT_EQ(TiffCompressionUnsupported((folder + "source.ppm").c_str()), 0);
  EXPECT_EQ(TiffCompressionUnsupported((folder + "missing.tif").c_str()), 0);
  DibPtr dib;
  ASSERT_EQ(Load(ReadFileText(folder + "rgb_packbits_mm.tif"), &dib), 1);
  EXPECT_EQ(DibToPpm(dib.get()).rgb, ReadPpm(folder + "source.ppm").rgb);
  ASSERT_EQ(Load(ReadFileText(folder + "palette4.tif"), &dib), 1);
  // The four-bit palette picture must stay at four bits and not be widened to eight; its colours
  // are compared with what tifftopnm makes of the same file.
  EXPECT_EQ(DibBitCount(dib.get()), 4);
  EXPECT_EQ(DibToPpm(dib.get()).rgb, ParsePpm(ToolOutput("tifftopnm " + folder + "palette4.tif")).rgb);
}

}  // namespace tiff_reader_test
}  // namespace
}  // namespace vorlan
