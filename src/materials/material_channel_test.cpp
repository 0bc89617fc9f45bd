/*
 * Pins down how material channels behave: which animation frame is shown, how values are clamped
 * and compared, what a stored record looks like in bytes, and how pictures and channel shaders are
 * bound, sampled and edited. The record tests send bytes through a file stream, either written by
 * a channel or put together by hand in LevelZeroRecord, so that damaged input can be tried too.
 * The binding tests use a picture and a shader file in a private folder and swap a small test
 * module in for shader 5801, giving the real one back afterwards. They go through the shared
 * resource cache, so lock counts are checked along with results.
 */
#include "materials/material_channel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "materials/shaders/shader_factory.h"
#include "materials/standard_material.h"
#include "materials/texture_binding.h"
#include "materials/texture_file_test_support.h"
#include "platform/gui/value_fields.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/frame_time.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {
namespace material_channel_test {

using testing::Bytes;

// Writes with fn through a file stream and answers the bytes.
Bytes WriteRecord(const std::string& path, const std::function<void(DataStream*)>& fn) {
  EXPECT_TRUE(WithFileStream(path, 1, 0, fn));
  return testing::ReadFileBytes(path);
}

// Reads the bytes with fn; the stream's error.
FileResult ReadRecord(const std::string& path, const Bytes& bytes, const std::function<void(DataStream*)>& fn) {
  testing::WriteFileBytes(path, bytes);
  // Stays in place when the stream cannot be opened and the callback does not run, so a missing
  // file cannot pass for a good read.
  FileResult error = FILE_RESULT_OPEN;
  WithFileStream(path, 0, int32_t(bytes.size()), [&](DataStream* stream) {
    fn(stream);
    error = stream->GetError();
  });
  return error;
}

FrameTime At(double seconds, int32_t fps = 30) {
  FrameTime t;
  t.time.SetSeconds(seconds);
  t.fps = fps;
  return t;
}

TextureAnimation Animation(int32_t from, int32_t to, int32_t mode, int32_t timing) {
  TextureAnimation a;
  a.from = from;
  a.to = to;
  a.mode = mode;
  a.timing = timing;
  return a;
}

// Animation and document both run at 30 fps here, so 0.5 s is 15 frames. Over 3..9 cyclic timing
// repeats after 7 frames (to - from + 1), but ping-pong after 12 (twice to - from), because the
// two end frames are shown once per round trip.
TEST(TextureAnimationFrameTest, ModesAndTimings) {
  struct Row {
    int32_t from, to, mode, timing;
    double seconds;
    int32_t expected;
  } rows[] = {
      {3, 9, 1, 1, 0.5, 4},        // 15 frames at 30 fps: cyclic 3 + 15 mod 7
      {3, 9, 1, 0, 0.5, 9},        // simple stops at the end
      {3, 9, 1, 2, 0.5, 6},        // ping-pong 3 + 15 mod 12
      {3, 9, 1, 2, 0.3, 6},        // 9 frames: 12 bounces back to 6
      {9, 3, 0, 0, 2.0 / 30, 7},   // backwards, document frame 2
      {4, 4, 1, 0, 0.5, -1},       // from = to: no animation
      {0, 10, 2, 0, 2.5, 5},       // area 0..5 s: half way
      {0, 10, 2, 0, 0.0, 0},       // at the start: from
      {0, 10, 2, 0, 7.0, 10},      // after the end: to
  };
  for (const Row& r : rows) {
    const TextureAnimation a = Animation(r.from, r.to, r.mode, r.timing);
    const FrameTime t = At(r.seconds);
    EXPECT_EQ(TextureAnimationFrame(&t, &a), r.expected) << r.from << ".." << r.to << " mode " << r.mode
                                                         << " timing " << r.timing << " at " << r.seconds;
  }
  const TextureAnimation a = Animation(3, 9, 1, 0);
  EXPECT_EQ(TextureAnimationFrame(nullptr, &a), -1);

  // Area, ping-pong with an odd number of loops ends where it began.
  TextureAnimation pingPong = Animation(2, 6, 2, 2);
  pingPong.loops = 1;
  // 9 s lies past the default end of the area at 5 s, so this asks for the state in which the
  // animation comes to rest.
  const FrameTime late = At(9.0);
  EXPECT_EQ(TextureAnimationFrame(&late, &pingPong), 2);
  // An area whose end is not after its start stays in range.
  pingPong.end = pingPong.start;
  EXPECT_EQ(TextureAnimationFrame(&late, &pingPong), 2);
}

// Runs 9450 combinations: 30 unequal pairs of limits, 3 modes, 3 timings, 5 loop counts and 7
// times. From INT_MIN to INT_MAX the span itself no longer fits 32 bits, so frame arithmetic done
// in int32_t would overflow here.
TEST(TextureAnimationFrameTest, EveryInputStaysInRange) {
  const int32_t limits[] = {INT_MIN, -7, 0, 3, 9, INT_MAX};
  const double times[] = {-1e9, -12.3, -0.5, 0.0, 0.5, 4.9, 1e9};
  for (int32_t from : limits) {
    for (int32_t to : limits) {
      // Equal limits mean no animation and give -1, which lies outside the range checked below.
      if (from == to) continue;
      for (int32_t mode = 0; mode < 3; ++mode) {
        for (int32_t timing = 0; timing < 3; ++timing) {
          for (int32_t loops : {INT_MIN, -1, 0, 1, INT_MAX}) {
            for (double seconds : times) {
              TextureAnimation a = Animation(from, to, mode, timing);
              a.loops = loops;
              a.fps = loops;  // any rate, 0 and negative ones too
              const FrameTime t = At(seconds, 25);
              const int32_t frame = TextureAnimationFrame(&t, &a);
              // The range may run backwards, so the bounds are the smaller and the larger of the
              // two limits. The assertion ends the test at the first bad combination and prints
              // its inputs.
              ASSERT_GE(frame, std::min(from, to)) << from << " " << to << " " << mode << timing << loops << seconds;
              ASSERT_LE(frame, std::max(from, to)) << from << " " << to << " " << mode << timing << loops << seconds;
            }
          }
        }
      }
    }
  }
}

TEST(MaterialChannelTest, ValuesAreClampedIntoTheirRanges) {
  HighlightChannel highlight;
  // Room for the largest set: 8 common values plus at most 5 extra reals make 13.
  float values[16] = {};
  highlight.GetValues(values);
  // Indices 0 to 7 are the common values: colour, brightness, texture strength and mean colour.
  // The extra reals start at 8, here width and then height.
  values[8] = 0.2f;
  values[9] = 0.9f;
  highlight.SetValues(values);
  EXPECT_EQ(highlight.width, 0.2f);
  EXPECT_EQ(highlight.height, 0.9f);

  DisplacementChannel displacement;
  displacement.GetValues(values);
  values[8] = 0.5f;
  // Far above 1, which shows that an extra value is held to its own range and not to the 0..1 of
  // the common ones.
  values[9] = 300.0f;
  displacement.SetValues(values);
  EXPECT_EQ(displacement.strength, 0.5f);
  EXPECT_EQ(displacement.height, 300.0f);

  TransparencyChannel transparency;
  transparency.GetValues(values);
  values[0] = -1.0f;
  values[1] = 2.0f;
  // NaN fails the test for being above the low limit, so it lands on that limit: 0 for a colour,
  // 0.25 for the refraction index.
  values[2] = NAN;
  values[8] = NAN;
  transparency.SetValues(values);
  EXPECT_EQ(transparency.col.x, 0.0f);
  EXPECT_EQ(transparency.col.y, 1.0f);
  EXPECT_EQ(transparency.col.z, 0.0f);
  EXPECT_EQ(transparency.n, 0.25f);
  // 8 common values and the refraction index. The fresnel flag is stored in the record but is not
  // counted among the values.
  EXPECT_EQ(transparency.GetValueCount(), 9);
}

TEST(MaterialChannelTest, EqualityUsesTheToleranceOnBrightenedColours) {
  ColorChannel a, b;
  // The two differences lie on either side of kChannelTolerance (0.0005): 0.0004 still counts as
  // equal, 0.001 does not.
  b.col.x = 1.0f - 0.0004f;
  EXPECT_EQ(a.Equals(&b), 1);
  b.col.x = 1.0f - 0.001f;
  EXPECT_EQ(a.Equals(&b), 0);
  // The product counts: half the colour at double brightness is the same.
  b.col = Vector(0.5f, 0.5f, 0.5f);
  b.col_s = 2.0f;
  EXPECT_EQ(a.Equals(&b), 1);
  // The filter mode is compared exactly, so this alone separates two channels whose colours still
  // match.
  b.inter = TEXTURE_SAT;
  EXPECT_EQ(a.Equals(&b), 0);
  // Mean colour, animation and blur are not compared.
  ColorChannel c;
  c.meanColor = Vector(0.1f, 0.2f, 0.3f);
  c.animation.to = 5;
  c.blurScale = 4.0f;
  EXPECT_EQ(a.Equals(&c), 1);
  GlowChannel g1, g2;
  g2.frequency = 2.0f;
  EXPECT_EQ(g1.Equals(&g2), 0) << "the glow frequency is compared";
}

// One of each channel class in index order.
std::vector<std::unique_ptr<MaterialChannel>> EveryChannel() {
  // The byte table in the record test relies on this order. It is not the order of the type ids:
  // glow (5912) stands at index 10, before displacement (5911) at 11.
  std::vector<std::unique_ptr<MaterialChannel>> all;
  all.emplace_back(new ColorChannel);
  all.emplace_back(new LuminanceChannel);
  all.emplace_back(new TransparencyChannel);
  all.emplace_back(new ReflectionChannel);
  all.emplace_back(new EnvironmentChannel);
  all.emplace_back(new FogChannel);
  all.emplace_back(new BumpChannel);
  all.emplace_back(new GenlockChannel);
  all.emplace_back(new HighlightChannel);
  all.emplace_back(new HighlightColorChannel);
  all.emplace_back(new GlowChannel);
  all.emplace_back(new DisplacementChannel);
  return all;
}

// Gives each record test a temporary folder for the files it writes and reads back.
class ChannelRecordTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
};

TEST_F(ChannelRecordTest, EveryClassWritesReadsAndWritesTheSameBytes) {
  auto written = EveryChannel();
  auto read = EveryChannel();
  // Bytes of the extra record by channel index: 4 for a real, 1 for a flag kept as a bool, 4 for
  // one kept as a long. Transparency has one real and a bool, 5 in all; highlight has two reals
  // and a long, 12; glow has five reals and a bool, 21.
  const int32_t extraBytes[] = {0, 0, 5, 0, 8, 4, 4, 12, 12, 0, 21, 8};
  for (size_t i = 0; i < written.size(); ++i) {
    MaterialChannel& channel = *written[i];
    StrCopyBounded(channel.tex, "wood.bmp", kTextureNameLength);
    float values[16];
    channel.GetValues(values);
    // Distinct values, from 0.25 to 0.46 for the common ones, so two of them swapped between
    // writing and reading would change the second file.
    for (int32_t v = 0; v < channel.GetValueCount(); ++v) values[v] = 0.25f + 0.03f * float(v);
    channel.SetValues(values);
    channel.animation.to = 12;
    channel.animation.end.Set(7, 2);
    const Bytes first = WriteRecord(folder.Path("a"), [&](DataStream* s) { channel.Write(s); });
    // In record order: colour 12, brightness 4, name 2 + 8, strength 4, filter 4, mean colour 12,
    // shader key and count 8, animation 20. Level 1 adds 4 for the rate and 16 for the range. That
    // makes 94 bytes before the extra record, so 115 for glow.
    EXPECT_EQ(first.size(), size_t(12 + 4 + 2 + 8 + 4 + 4 + 12 + 8 + 20 + 4 + 16 + extraBytes[i])) << i;
    // Has to be read as level 1, because Write stores the rate and the range as well; at level 0
    // those 20 bytes would be taken for what follows them.
    EXPECT_EQ(ReadRecord(folder.Path("a"), first, [&](DataStream* s) { read[i]->Read(s, 1); }), FILE_RESULT_OK);
    const Bytes second = WriteRecord(folder.Path("b"), [&](DataStream* s) { read[i]->Write(s); });
    // Comparing bytes covers what Equals passes over, such as the mean colour and the animation.
    EXPECT_EQ(first, second) << "channel " << channel.GetType();
    EXPECT_EQ(read[i]->Equals(&channel), 1) << channel.GetType();
    EXPECT_EQ(read[i]->animation.to, 12);
  }
}

// A level-0 channel record with the texture name, mean colour and parameter count given.
Bytes LevelZeroRecord(const std::string& texture, float mean, int32_t key, uint32_t count,
                      const std::vector<float>& values = {}) {
  // The order of the fields is the file format, so it has to follow what Read expects at level 0.
  // The parameter count comes before the animation, but the values themselves come last.
  Bytes record;
  testing::PutVector(record, 1, 1, 1);
  testing::PutFloat(record, 1);
  testing::PutString(record, texture);
  testing::PutFloat(record, 1);
  testing::PutLong(record, TEXTURE_MIP);
  testing::PutVector(record, mean, mean, mean);
  testing::PutLong(record, uint32_t(key));
  testing::PutLong(record, count);
  // The animation's five longs. Two of them are negative frame numbers, which reading has to raise
  // to 0.
  for (uint32_t v : {uint32_t(-4), uint32_t(-2), 0u, 1u, 0u}) testing::PutLong(record, v);
  for (float v : values) testing::PutFloat(record, v);
  return record;
}

TEST_F(ChannelRecordTest, MeanColourFramesAndCountsFromFiles) {
  ColorChannel channel;
  ASSERT_EQ(ReadRecord(folder.Path("r"), LevelZeroRecord("", 0.3f, -1, 0),
                       [&](DataStream* s) { channel.Read(s, 0); }),
            FILE_RESULT_OK);
  EXPECT_EQ(channel.meanColor.x, 1.0f) << "no texture: white";
  EXPECT_EQ(channel.animation.from, 0) << "frame numbers below 0 become 0";
  EXPECT_EQ(channel.animation.to, 0);
  // Reads into the same channel again, so the white mean colour of the first record also has to
  // give way to the stored 0.3.
  ASSERT_EQ(ReadRecord(folder.Path("r"), LevelZeroRecord("x.bmp", 0.3f, 5801, 2, {7, 8}),
                       [&](DataStream* s) { channel.Read(s, 0); }),
            FILE_RESULT_OK);
  EXPECT_FLOAT_EQ(channel.meanColor.y, 0.3f);
  ASSERT_EQ(channel.data.count, 2);
  EXPECT_EQ(channel.data.values[1], 8.0f);

  // Counts that the file cannot hold: a read error, no values, no key.
  for (uint32_t count : {uint32_t(-1), uint32_t(INT_MAX), 3u}) {
    BumpChannel bump;
    Bytes record = LevelZeroRecord("x.bmp", 0.3f, 5801, count, {7, 8});
    EXPECT_EQ(ReadRecord(folder.Path("r"), record, [&](DataStream* s) { bump.Read(s, 0); }), FILE_RESULT_READ)
        << count;
    EXPECT_EQ(bump.data.values, nullptr);
    EXPECT_EQ(bump.data.count, 0);
    EXPECT_EQ(bump.data.key, -1);
  }
  // NaN from a file: colours become 0, extra values their lowest.
  Bytes nan = LevelZeroRecord("", 0.3f, -1, 0);
  // Numbers are stored with the high byte first, so these four bytes turn the first float of the
  // record, the red of the colour, into NaN.
  nan[0] = 0x7F, nan[1] = 0xC0, nan[2] = 0, nan[3] = 0;
  // Appends the extra record of a transparency channel: the fresnel flag as one byte first, then
  // the refraction index, given here as the bits of a NaN.
  nan.push_back(1);
  testing::PutLong(nan, 0x7FC00000);
  TransparencyChannel glass;
  ASSERT_EQ(ReadRecord(folder.Path("r"), nan, [&](DataStream* s) { glass.Read(s, 0); }), FILE_RESULT_OK);
  EXPECT_EQ(glass.col.x, 0.0f);
  EXPECT_EQ(glass.n, 0.25f);
  EXPECT_EQ(glass.fresnel != 0, true);

  // A record cut anywhere ends in the stream's error.
  const Bytes whole = LevelZeroRecord("x.bmp", 0.3f, 5801, 2, {7, 8});
  // The record is 79 bytes long, so steps of 3 reach from an empty file to a cut at 78, where a
  // single byte is missing.
  for (size_t cut = 0; cut < whole.size(); cut += 3) {
    GlowChannel glow;
    const Bytes part(whole.begin(), whole.begin() + long(cut));
    EXPECT_NE(ReadRecord(folder.Path("r"), part, [&](DataStream* s) { glow.Read(s, 0); }), FILE_RESULT_OK) << cut;
  }
}

// Pictures in a private folder and test shaders: 5801 with 17 parameters whose
// defaults are 0, 1, 2, ... and an Edit that doubles them (refused on a negative first value).
int32_t Size17(ShaderData*, ShaderCallRecord*) { return 17; }
void Ramp(ShaderData* data, ShaderCallRecord*) {
  for (int32_t i = 0; i < data->count; ++i) data->values[i] = float(i);
}
ShaderCallRecord* g_editCall = nullptr;
// Doubles the values in place before it decides, so even a refused edit has changed the block.
// EditShader has to undo that, and the tests check that it does.
int32_t DoubleOrRefuse(ShaderData* data, ShaderCallRecord* call) {
  g_editCall = call;
  for (int32_t i = 0; i < data->count; ++i) data->values[i] *= 2.0f;
  return data->values[0] >= 0.0f ? 1 : 0;
}
// The same colour everywhere, so both the mean colour and any sample of this shader are known to
// be 0.25.
void Grey(ShaderData*, ChannelSample* s, ShaderCallRecord*) { s->color = Vector(0.25f, 0.25f, 0.25f); }
int32_t RegisterTestModule(ChannelShaderTable* table) {
  *table = ChannelShaderTable();
  // The table has just been reset, so functions not set here keep their default entries.
  table->DataSize = Size17;
  table->Defaults = Ramp;
  table->Edit = DoubleOrRefuse;
  table->Sample = Grey;
  return TypeRegistry::Register(5801, TYPE_CHANNELSHADER, 0, table);
}

// Puts a known picture, a shader file and the test module in place for each binding test. The
// module is registered for the whole process, so TearDown has to put the real one back or later
// tests would run with the test functions.
class ChannelBindingTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    marbleModule = SetChannelShaderModule(5801, RegisterTestModule);
    document = P("scene.vlx");
    // 153 of 255 is 0.6, the mean colour and the sample value that the tests expect.
    SavePicture("grey.bmp", 8, 8, 153, 153, 153);
    WriteBytes("test.shd", "SHADER2D 5801");
  }
  void TearDown() override {
    // Emptied while the test module is still registered, so no shader bound through it is left in
    // the cache when the real module returns.
    FreeResourceCache();
    SetChannelShaderModule(5801, marbleModule);
    TextureFileTest::TearDown();
  }
  static void Name(MaterialChannel* channel, const char* texture) {
    StrCopyBounded(channel->tex, texture, kTextureNameLength);
  }
  std::string document;
  ChannelShaderRegistration marbleModule = nullptr;  // the real one, given back
};

TEST_F(ChannelBindingTest, BindsPicturesAndShadersAndRefusesForeignParameters) {
  ColorChannel channel;
  EXPECT_EQ(channel.InitTexture(document.c_str(), nullptr), 0) << "nothing to bind";
  EXPECT_EQ(channel.resource, nullptr);
  Name(&channel, "nowhere.bmp");
  EXPECT_EQ(channel.InitTexture(document.c_str(), nullptr), TEXTURE_NOT_FOUND);
  EXPECT_EQ(channel.resource, nullptr);

  Name(&channel, "grey.bmp");
  ASSERT_EQ(channel.InitTexture(document.c_str(), nullptr), 0);
  ASSERT_NE(channel.resource, nullptr);
  // A picture has no shader parameters, and its key becomes 0 instead of -1.
  EXPECT_EQ(channel.data.key, 0);
  EXPECT_NEAR(channel.meanColor.x, 0.6f, 0.001f);
  CachedResource* first = channel.resource;
  EXPECT_EQ(channel.InitTexture(document.c_str(), nullptr), 0);
  EXPECT_EQ(channel.resource, first);
  EXPECT_EQ(first->lockCount, 1) << "a second bind takes no second lock";
  channel.FreeTexture();
  EXPECT_EQ(channel.resource, nullptr);
  // The entry stays in the cache without a lock, which is why it can still be looked at through
  // first.
  EXPECT_EQ(first->lockCount, 0);

  // Parameters of another shader on a picture.
  channel.data.key = 5804;
  EXPECT_EQ(channel.InitTexture(document.c_str(), nullptr), -103);
  EXPECT_EQ(channel.resource, nullptr);
  // The picture itself loads, so a lock taken before the refusal has to be given back.
  EXPECT_EQ(first->lockCount, 0);
}

// The stored key matches the shader, but the block holds 3 values where Size17 asks for 17.
// Binding then replaces the whole block with the defaults 0 to 16 instead of refusing it.
TEST_F(ChannelBindingTest, ADamagedBlockOfTheShadersOwnIdGetsDefaults) {
  testing::TempFolder records;
  ColorChannel channel;
  ASSERT_EQ(ReadRecord(records.Path("r"), LevelZeroRecord("test.shd", 0.5f, 5801, 3, {9, 9, 9}),
                       [&](DataStream* s) { channel.Read(s, 0); }),
            FILE_RESULT_OK);
  ASSERT_EQ(channel.data.count, 3);
  ASSERT_EQ(channel.InitTexture(document.c_str(), nullptr), 0);
  ASSERT_EQ(channel.data.count, 17);
  EXPECT_EQ(channel.data.key, 5801);
  EXPECT_EQ(channel.data.values[16], 16.0f);
  // Comes from the shader's own samples; the record had stored 0.5.
  EXPECT_NEAR(channel.meanColor.x, 0.25f, 1e-6f);
  Vector out, uvw(0.5f, 0.5f, 0.0f);
  ASSERT_NE(channel.Sample(&out, &uvw, nullptr, nullptr, 0.0f, 0), nullptr);
  EXPECT_EQ(out.y, 0.25f);

  // Accepted edits keep the new values; refused ones give the old back.
  UnitSettings settings;
  UnitSettings* units = &settings;
  EXPECT_EQ(channel.EditShader(25, units, nullptr), 1);
  EXPECT_EQ(channel.data.values[3], 6.0f);
  ASSERT_NE(g_editCall, nullptr);
  EXPECT_EQ(g_editCall->fps, 25);
  EXPECT_EQ(g_editCall->units, units);
  // The edit turns this into -2 and value 3 into 12 before it refuses; afterwards -1 and 6 have to
  // be back.
  channel.data.values[0] = -1.0f;
  EXPECT_EQ(channel.EditShader(25, units, nullptr), 0);
  EXPECT_EQ(channel.data.values[0], -1.0f);
  EXPECT_EQ(channel.data.values[3], 6.0f);
  channel.FreeTexture();
  EXPECT_EQ(channel.EditShader(25, units, nullptr), 0) << "only a bound shader is edited";
}

TEST_F(ChannelBindingTest, MaterialTexturesAreListedOncePerTextureAndMaterial) {
  StandardMaterial material;
  material.SetName("Stone");
  for (int32_t i : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_TRANSPARENCY, CHANNEL_BUMP}) material.used[i] = 1;
  Name(&material.color, "missing.bmp");
  Name(&material.luminance, "missing.bmp");
  Name(&material.transparency, "grey.bmp");
  // Makes this channel fail with -103 although its picture exists, while the bump channel binds
  // the same file.
  material.transparency.data.key = 5804;
  Name(&material.bumpChannel, "grey.bmp");
  Name(&material.fog, "unused.bmp");

  MissingTextureList errors;
  const FrameTime time = At(0.0);
  // Two channels fail for the missing file, then transparency for its key. The bump channel binds
  // after them, but its success does not clear the code.
  EXPECT_EQ(material.InitTextures(document.c_str(), const_cast<FrameTime*>(&time), &errors), -103)
      << "the last failure";
  ASSERT_EQ(errors.Count(), 2);
  // The newest entry stands first, so the order is the reverse of the failures.
  EXPECT_STREQ(errors.GetFirst()->textureName, "grey.bmp");
  EXPECT_STREQ(errors.GetFirst()->materialName, "Stone");
  EXPECT_STREQ(errors.GetFirst()->next->textureName, "missing.bmp");
  ASSERT_NE(material.bumpChannel.resource, nullptr) << "bound channels stay bound";
  // Only the bump channel holds the picture; the refused transparency channel has kept no lock on
  // it.
  EXPECT_EQ(material.bumpChannel.resource->lockCount, 1);
  material.FreeTextures();
  EXPECT_EQ(material.bumpChannel.resource, nullptr);

  MissingTextureList names;
  EXPECT_EQ(material.CollectTextureNames(&names), 1);
  EXPECT_EQ(names.Count(), 2) << "missing.bmp once, grey.bmp once, the unused fog not at all";
  EXPECT_EQ(material.CollectTextureNames(nullptr), 0);
}

TEST_F(ChannelBindingTest, EditorTextureOfColourAndLuminance) {
  StandardMaterial material;
  material.color.col = Vector(1.0f, 0.0f, 0.0f);
  Bitmap* texture = material.BuildEditorTexture(64, 64, document.c_str());
  ASSERT_NE(texture, nullptr);
  // Checks 80 pixels spread over the picture, from 0 to 63 in both directions.
  for (int32_t y = 0; y < 64; y += 9) {
    for (int32_t x = 0; x < 64; x += 7) {
      int16_t r, g, b;
      texture->GetRgb(x, y, &r, &g, &b);
      ASSERT_EQ(r, 255);
      ASSERT_EQ(g, 0);
      ASSERT_EQ(b, 0);
    }
  }
  // A changed colour does not reach a picture already built; it shows only after FreeEditorTexture
  // and a new build.
  material.color.col = Vector(0.0f, 1.0f, 0.0f);
  EXPECT_EQ(material.BuildEditorTexture(64, 64, document.c_str()), texture) << "built once";
  material.FreeEditorTexture();
  Bitmap* green = material.BuildEditorTexture(64, 64, document.c_str());
  ASSERT_NE(green, nullptr);
  int16_t r, g, b;
  green->GetRgb(3, 3, &r, &g, &b);
  EXPECT_EQ(g, 255);
  material.FreeEditorTexture();

  // A picture sampled: half white colour plus a grey texture of 0.6.
  material.color.col = Vector(0.2f, 0.2f, 0.2f);
  Name(&material.color, "grey.bmp");
  green = material.BuildEditorTexture(16, 16, document.c_str());
  ASSERT_NE(green, nullptr);
  green->GetRgb(5, 5, &r, &g, &b);
  // 0.2 + 0.6 = 0.8, and 0.8 of 255 is 204.
  EXPECT_NEAR(r, 204, 1);
  material.FreeEditorTexture();

  // The luminance cannot be bound: nothing built, the colour's lock given back.
  material.used[CHANNEL_LUMINANCE] = 1;
  Name(&material.luminance, "missing.bmp");
  EXPECT_EQ(material.BuildEditorTexture(64, 64, document.c_str()), nullptr);
  CachedResource* grey = FindAndLockResource(P("grey.bmp").c_str(), TEXTURE_MIP, -1);
  ASSERT_NE(grey, nullptr);
  // The lookup itself takes one lock, so a count of 1 means that the failed build has left none
  // behind.
  EXPECT_EQ(grey->lockCount, 1);
  UnlockResource(&grey);
  EXPECT_EQ(material.color.resource, nullptr);
}

}  // namespace material_channel_test
}  // namespace
}  // namespace vorlan
