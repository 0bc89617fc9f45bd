/*
 * Tests the preferences and curve files down to their bytes, and the three recognisers. The
 * preferences tests change an application, write it, replace it by a new one and read the file
 * back, sometimes after damaging single numbers or cutting the file. The curve tests build chunks
 * by hand, read them into sequences of a track and compare keys and tangents; one compares the
 * writer's output with a file packed independently by Python. Search paths, editor switches, the
 * program folder and the environment outlive an application, so tests that touch them reset them
 * separately.
 */
#include "scene/files/own_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/editor_switches.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/settings/texture_search_paths.h"
#include "scene/tracks/track_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace own_files_test {

using testing::Bytes;
using testing::TempFolder;

// Where the stored record puts its parts, counted from the chunk's content.
constexpr size_t kChunkContent = 16 + 8;
// Comes to byte 86 of the file. BadCountsGiveMinus9AndChangeNothing overwrites the long there.
constexpr size_t kDisplayCount = kChunkContent + 7 + 13 + 8 + 22 + 12;
// Byte 484 of the file; the keys per second stand 8 bytes further on.
constexpr size_t kVrml2Factor = kChunkContent + 460;

// Puts four bytes together, the first being the highest. The position is not checked, so callers
// must keep at + 4 within the bytes.
uint32_t LongAt(const Bytes& bytes, size_t at) {
  return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
         (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

// The reverse of LongAt: the shifts run 24, 16, 8, 0, so 7 is stored as 00 00 00 07.
void SetLongAt(Bytes& bytes, size_t at, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// The position of the main window's palette counts (8, 512).
size_t PaletteCounts(const Bytes& bytes) {
  // Moves on byte by byte because the fields before the counts need not end on a multiple of four.
  // The search starts at 24, so the 0 returned when nothing matches cannot be mistaken for a
  // position.
  for (size_t i = kChunkContent; i + 8 <= bytes.size(); ++i) {
    if (LongAt(bytes, i) == 8 && LongAt(bytes, i + 4) == 512) return i;
  }
  return 0;
}

class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CreateApplication(), nullptr);
    // The search paths are not part of the application, so a new one does not empty them; without
    // this, a path from another test would get into the written file.
    for (int32_t i = 0; i < kTextureSearchPathCount; ++i) SetTextureSearchPath(i, "");
  }
  void TearDown() override {
    FreeApplication();
    for (int32_t i = 0; i < kTextureSearchPathCount; ++i) SetTextureSearchPath(i, "");
  }

  FileResult Write(const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    return PreferencesWriter(&context);
  }
  FileResult Read(const std::string& path) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    return PreferencesReader(&context);
  }
  FileResult ReadBytes(const Bytes& bytes) {
    testing::WriteFileBytes(folder.Path("read.prf"), bytes);
    return Read(folder.Path("read.prf"));
  }
  // An EXPECT is used because a function that returns a value cannot contain an ASSERT. After a
  // failed write the test is marked as failed but still goes on.
  Bytes Written() {
    EXPECT_EQ(Write(folder.Path("written.prf")), FILE_RESULT_OK);
    return testing::ReadFileBytes(folder.Path("written.prf"));
  }

  // Something other than the default in every part of the chunk.
  void Change(Application* app) {
    PreferencesRecord& p = app->preferences;
    p.hpb = p.backup = p.tablet = 1;
    p.units.lengthUnit = 4;
    p.viewThreshold = 12.5f;
    p.browser.width = 160;
    p.browser.relativePath = 1;
    p.display.redrawLimit = 700;
    p.display.colors[COLOR_FFD] = Vector(0.25f, 0.5f, 0.75f);
    p.filters.dxf.circles = 36;
    p.filters.vrml1.textures = 2;
    StrCopyBounded(p.filters.directX.suffix, "bmp", kSuffixLength);
    app->layouts.editor.placement = {};
    app->layouts.editor.placement.valid = 1;
    // The last slot of the 8 by 512 command table, so that a table read or written too short is
    // noticed.
    app->layouts.editor.commands[7][511] = command_ids::kPreferencesDirectX;
    app->layouts.editor.palettes[3].x = -20;
    app->layouts.spaceControl.offsets[2] = Vector(1, 2, 3);
    app->layouts.output.zoom = 6;
    app->layouts.timeLine.zoom = 0.5f;
    StrCopyBounded(app->batchPaths[4], "/scenes/batch.vlx", kMaxStoredString + 1);
    // The 255 characters make a long path that the round trip must give back uncut.
    SetTextureSearchPath(9, std::string(255, 't').c_str());
  }

  TempFolder folder;
};

TEST_F(PreferencesFileTest, ANewRecordHoldsTheDefaults) {
  const PreferencesRecord p;
  EXPECT_EQ(p.help, 1);
  for (int32_t flag : {p.hpb, p.center, p.backup, p.tolerance, p.renderMaterials, p.tablet})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(p.browser.width, 80);
  EXPECT_EQ(p.browser.height, 60);
  EXPECT_EQ(p.filters.dxf.circles, 72);
  EXPECT_STREQ(p.filters.studio3ds.suffix, "tif");
  EXPECT_STREQ(p.filters.directX.suffix, "ppm");
  EXPECT_EQ(p.viewThreshold, 200.0f);
  EXPECT_EQ(p.viewCount, 3);
}

// A fresh start shows pictures at 100 %; a file that stored another zoom,
// the smallest step included, keeps it.
TEST_F(PreferencesFileTest, PicturesShowAtFullSizeUnlessTheFileSaysOtherwise) {
  EXPECT_EQ(GetApplication()->layouts.output.zoom, 4);
  GetApplication()->layouts.output.zoom = 1;
  const Bytes file = Written();
  ASSERT_NE(CreateApplication(), nullptr);
  // The new application is back at 4, so the 1 found after reading can only come from the file.
  EXPECT_EQ(GetApplication()->layouts.output.zoom, 4);
  ASSERT_EQ(ReadBytes(file), FILE_RESULT_OK);
  EXPECT_EQ(GetApplication()->layouts.output.zoom, 1);
}

TEST_F(PreferencesFileTest, Vrml2FactorStandsAfterTheThreeFlags) {
  GetApplication()->preferences.filters.vrml2.keysPerSecond = 12;
  GetApplication()->preferences.filters.vrml2.factor = 2.5f;
  const Bytes file = Written();
  // 2.5 is 1.25 * 2, which as a float has the bits 40200000. Looking at the raw long pins the
  // place of the field, which a round trip alone would not: a writer and a reader that agree on a
  // wrong place would still pass it.
  EXPECT_EQ(LongAt(file, kVrml2Factor), 0x40200000u);
  EXPECT_EQ(LongAt(file, kVrml2Factor + 8), 12u);
  ASSERT_NE(CreateApplication(), nullptr);
  ASSERT_EQ(ReadBytes(file), FILE_RESULT_OK);
  EXPECT_EQ(GetApplication()->preferences.filters.vrml2.keysPerSecond, 12);
  EXPECT_EQ(GetApplication()->preferences.filters.vrml2.factor, 2.5f);
}

TEST_F(PreferencesFileTest, TheWholeChunkRoundTripsByteForByte) {
  Change(GetApplication());
  SetEditorSwitch(SWITCH_OPENGL, 1);
  const Bytes first = Written();
  ASSERT_NE(CreateApplication(), nullptr);
  // The paths and the switch are set back by hand because they do not belong to the application.
  // If they kept their values, the checks below would pass without anything having been read.
  for (int32_t i = 0; i < kTextureSearchPathCount; ++i) SetTextureSearchPath(i, "");
  SetEditorSwitch(SWITCH_OPENGL, 0);
  ASSERT_EQ(ReadBytes(first), FILE_RESULT_OK);
  EXPECT_EQ(GetApplication()->layouts.editor.commands[7][511], command_ids::kPreferencesDirectX);
  // A slot that Change did not touch still holds -1, the value for no command.
  EXPECT_EQ(GetApplication()->layouts.editor.commands[0][0], -1);
  EXPECT_EQ(GetEditorSwitch(SWITCH_OPENGL), 1);
  // Expected on because Change stored the tablet preference as 1, and reading passes it on to the
  // switch.
  EXPECT_EQ(GetEditorSwitch(SWITCH_TABLET), 1);
  char path[kTextureSearchPathBytes];
  GetTextureSearchPath(9, path, kTextureSearchPathBytes);
  EXPECT_EQ(std::string(path), std::string(255, 't'));
  // Writing again compares every stored field at once, including those with no check of their own
  // above.
  EXPECT_EQ(Written(), first);
  SetEditorSwitch(SWITCH_OPENGL, 0);
}

TEST_F(PreferencesFileTest, BadCountsGiveMinus9AndChangeNothing) {
  Change(GetApplication());
  const Bytes good = Written();
  const size_t palettes = PaletteCounts(good);
  // PaletteCounts answers 0 when it finds no match, and the cases below would then damage the
  // file's header instead of the counts.
  ASSERT_GT(palettes, 0u);
  struct Case {
    size_t at;
    // Each case replaces one count in an otherwise good file: 7 in place of 8 palettes, 511 in
    // place of 512 commands, and 23 as the display count.
    uint32_t value;
  } cases[] = {{palettes, 7}, {palettes + 4, 511}, {kDisplayCount, 23}};
  for (const Case& c : cases) {
    Bytes bad = good;
    SetLongAt(bad, c.at, c.value);
    ASSERT_NE(CreateApplication(), nullptr);
    // Not the path stored in the file, so it shows whether a refused file got as far as setting
    // the search paths.
    SetTextureSearchPath(9, "kept");
    EXPECT_EQ(ReadBytes(bad), FILE_RESULT_CHUNK_SIZE) << c.at;
    // A default application to compare with. The record is compared as raw bytes, so a change in
    // any field is caught without naming it.
    const Application fresh;
    EXPECT_EQ(
        std::memcmp(&GetApplication()->preferences, &fresh.preferences, sizeof fresh.preferences),
        0);
    EXPECT_EQ(GetApplication()->layouts.editor.commands[7][511], -1);
    char path[kTextureSearchPathBytes];
    GetTextureSearchPath(9, path, kTextureSearchPathBytes);
    EXPECT_STREQ(path, "kept");
  }
}

TEST_F(PreferencesFileTest, CutOrForeignFilesEndWithAnErrorAndChangeNothing) {
  Change(GetApplication());
  const Bytes good = Written();
  // The lengths 0, 211, 422 and so on put the cuts in different parts of the chunk. The error
  // depends on where the cut falls: an empty file has no header at all, while later cuts run out
  // of content.
  for (size_t length = 0; length < good.size(); length += 211) {
    Bytes cut(good.begin(), good.begin() + length);
    ASSERT_NE(CreateApplication(), nullptr);
    const FileResult result = ReadBytes(cut);
    EXPECT_TRUE(result == FILE_RESULT_STRUCTURE || result == FILE_RESULT_READ ||
                result == FILE_RESULT_CHUNK_SIZE)
        << length << " " << result;
    // The uncut file holds 1 here, so 0 shows that the part read before the cut was not applied.
    EXPECT_EQ(GetApplication()->preferences.hpb, 0) << length;
  }
  // Only an end chunk, or another first chunk: accepted, nothing changed.
  Bytes endOnly;
  testing::PutEndChunk(endOnly);
  Bytes other;
  // Takes the real content without the 24 bytes of headers before it and the 8-byte end chunk
  // after it, and stores it under the id next to 1607. The content would be acceptable, so only
  // the id can keep it from being applied.
  testing::PutChunk(other, 1608, Bytes(good.begin() + kChunkContent, good.end() - 8));
  testing::PutEndChunk(other);
  for (const Bytes& body : {endOnly, other}) {
    ASSERT_NE(CreateApplication(), nullptr);
    EXPECT_EQ(ReadBytes(testing::FileWithBody("PRF5", body)), FILE_RESULT_OK);
    EXPECT_EQ(GetApplication()->preferences.hpb, 0);
  }
  EXPECT_EQ(ReadBytes(testing::FileWithBody("DOK5", endOnly)), FILE_RESULT_FORMAT);
  EXPECT_EQ(Read(folder.Path("missing.prf")), FILE_RESULT_OPEN);
}

TEST_F(PreferencesFileTest, AProgramFolderThatCannotBeWrittenSendsThemToTheUserFolder) {
  const std::string oldProgramDir = GetProgramDir();
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  const std::string keptConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
  // The argument is the path of a program, and its folder does not exist. Writing there must fail,
  // which forces the other location.
  InitProgramDirFrom(folder.Path("no such folder/vorlan").c_str());
  GetApplication()->preferences.center = 1;
  EXPECT_EQ(WritePreferences(), FILE_RESULT_OK);
  char user[kMaxPath];
  UserPreferencesPath(user);
  EXPECT_EQ(std::string(user), folder.Path("config/vorlan/VorlanQM.prf"));
  // A new application has lost the changed flag, so finding it again proves that the start-up
  // reading looks in the user folder too.
  ASSERT_NE(CreateApplication(), nullptr);
  EXPECT_EQ(ReadStartupPreferences(), FILE_RESULT_OK);
  EXPECT_EQ(GetApplication()->preferences.center, 1);
  // A program name is added to the kept folder because InitProgramDirFrom expects a program's
  // path.
  InitProgramDirFrom((oldProgramDir + "vorlan").c_str());
  // A variable that was not set must be removed again, since an empty value is not the same as
  // none.
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(OwnFileRecognizersTest, NeedMagicAndTheirForm) {
  const Bytes prefs = testing::FileWithBody("PRF5", {});
  const Bytes catalog = testing::FileWithBody("CAT5", {});
  const Bytes curve = testing::FileWithBody("FCV5", {});
  EXPECT_EQ(RecognizePreferences("", prefs.data(), int32_t(prefs.size()), 0), 1);
  EXPECT_EQ(RecognizePreferences("", catalog.data(), int32_t(catalog.size()), 0), 0);
  EXPECT_EQ(RecognizeCatalog("", catalog.data(), int32_t(catalog.size()), 0), 1);
  EXPECT_EQ(RecognizeCurveFile("", curve.data(), int32_t(curve.size()), 0), 1);
  // The form name fills bytes 8 to 11 of the header, so a head of 11 bytes ends one short of it
  // and must not be recognised.
  EXPECT_EQ(RecognizeCurveFile("", curve.data(), 11, 0), 0);
}

// A time curve chunk: count values, then count pairs of tangents.
Bytes CurveChunk(const std::vector<float>& values) {
  Bytes content;
  testing::PutLong(content, uint32_t(values.size()));
  // All three parts get the same number, so 0.5 becomes the value (0.5, 0.5, 0.5) with the
  // tangents (-0.5, 0, 0) and (0.5, 0, 0), and a test can tell which value a tangent belongs to.
  for (float v : values) testing::PutVector(content, v, v, v);
  for (float v : values) {
    testing::PutVector(content, -v, 0, 0);
    testing::PutVector(content, v, 0, 0);
  }
  Bytes chunk;
  // The first long of a chunk holds its level in the top byte and its id below, here level 1 and
  // id 8000. No end chunk is added, so that several chunks can be joined.
  testing::PutChunk(chunk, 8000u | (1u << 24), content);
  return chunk;
}

class CurveFileTest : public testing::TrackFixture {
 protected:
  std::vector<float> Curve(Sequence* s) {
    std::vector<float> values;
    for (Key* key = s->GetFirstTimeKey(); key; key = key->GetNext())
      values.push_back(PSRKeyData::Of(key)->value.x);
    return values;
  }
  TempFolder folder;
};

TEST_F(CurveFileTest, TheLastCurveOfTheFileWinsAndAFailedFileKeepsTheOld) {
  Sequence* sequence = AddSequence(position, 0, 50);
  Bytes body = CurveChunk({0.0f, 0.2f, 1.0f});
  // An unknown chunk between the two curves. The reader has to pass over its three bytes to find
  // the second curve.
  testing::PutChunk(body, 9999, {1, 2, 3});
  const Bytes second = CurveChunk({0.0f, 0.5f, 0.7f, 1.0f});
  body.insert(body.end(), second.begin(), second.end());
  testing::PutEndChunk(body);
  const std::string path = folder.Path("curve.fcv");
  testing::WriteFileBytes(path, testing::FileWithBody("FCV5", body));
  ASSERT_EQ(CurveFileReader(path.c_str(), nullptr, sequence), FILE_RESULT_OK);
  EXPECT_EQ(Curve(sequence), (std::vector<float>{0.0f, 0.5f, 0.7f, 1.0f}));
  // The second key has the value 0.5, so its left tangent is -0.5; the first curve would have
  // given -0.2.
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstTimeKey()->GetNext())->left.x, -0.5f);

  // Written and read back into another sequence: the same curve and tangents.
  const std::string copy = folder.Path("copy.fcv");
  ASSERT_EQ(CurveFileWriter(copy.c_str(), nullptr, sequence), FILE_RESULT_OK);
  Sequence* other = AddSequence(position, 60, 80);
  ASSERT_EQ(CurveFileReader(copy.c_str(), nullptr, other), FILE_RESULT_OK);
  EXPECT_EQ(Curve(other), Curve(sequence));
  EXPECT_EQ(PSRKeyData::Of(other->GetFirstTimeKey()->GetNext())->right.x, 0.5f);

  // Cut inside the second curve: an error, the curve read before stays.
  const Bytes whole = testing::ReadFileBytes(copy);
  // A length of 20 ends inside the first chunk's own header. Leaving off 20 bytes removes the end
  // chunk (8) and the last tangent (12). Leaving off a single byte damages only the end chunk, and
  // even then the complete curve must not be taken over.
  for (size_t length : {size_t(20), whole.size() - 20, whole.size() - 1}) {
    testing::WriteFileBytes(copy, Bytes(whole.begin(), whole.begin() + length));
    EXPECT_LT(CurveFileReader(copy.c_str(), nullptr, other), 0) << length;
    EXPECT_EQ(Curve(other), (std::vector<float>{0.0f, 0.5f, 0.7f, 1.0f}));
  }
}

// A curve chunk of any level and count: the values' x (y = x), then the given
// number of tangent pairs, the n-th being (-n-1, 0, 0) and (n+1, 0, 0).
Bytes RawCurveChunk(int32_t level, int32_t count, const std::vector<float>& xs, int32_t pairs) {
  Bytes content;
  // The count is written as given, whatever the number of values that follow, so a case can claim
  // more keys than it holds.
  testing::PutLong(content, uint32_t(count));
  for (float x : xs) testing::PutVector(content, x, x, 0);
  for (int32_t n = 1; n <= pairs; ++n) {
    testing::PutVector(content, float(-n), 0, 0);
    testing::PutVector(content, float(n), 0, 0);
  }
  Bytes chunk;
  testing::PutChunk(chunk, 8000u | (uint32_t(level) << 24), content);
  // The end chunk is included here, unlike in CurveChunk, so the result is a whole body.
  testing::PutEndChunk(chunk);
  return chunk;
}

// Values that are replaced or refused leave fewer keys than stored pairs: the
// pairs go to the keys in list order. A count the chunk cannot hold, with its
// tangents where the level has them, is refused before anything is made.
TEST_F(CurveFileTest, KeysAndTangentsNeverComeFromBeyondTheChunk) {
  struct Case {
    const char* what;
    int32_t level, count;
    std::vector<float> xs;
    int32_t pairs;
    bool ok;
    std::vector<float> keys;  // the curve afterwards
    std::vector<float> rights;  // right tangents' x, when pairs were read
  };
  const std::vector<float> old = {0.0f, 0.5f, 0.7f, 1.0f};
  // In the row with a repeated t, four values leave three keys, which take the first three pairs
  // (1, 2, 3). In the row with t = 2, the last key gets pair 2 and not its own pair 3. With three
  // values at level 1 the content needs 4 + 3 * 12 + 3 * 24 = 112 bytes; two pairs give only 88,
  // so that file is refused.
  const Case cases[] = {
      {"level 0: values alone", 0, 3, {0.0f, 0.4f, 1.0f}, 0, true, {0.0f, 0.4f, 1.0f}, {}},
      {"a repeated t replaces", 1, 4, {0.0f, 0.5f, 0.5f, 1.0f}, 4, true, {0.0f, 0.5f, 1.0f}, {1, 2, 3}},
      {"t outside 0..1 is refused", 1, 3, {0.0f, 2.0f, 1.0f}, 3, true, {0.0f, 1.0f}, {1, 2}},
      {"values without their tangents", 1, 3, {0.0f, 0.5f, 1.0f}, 0, false, old, {}},
      {"fewer pairs than values", 1, 3, {0.0f, 0.0f, 1.0f}, 2, false, old, {}},
      {"a negative count", 1, -1, {0.0f}, 1, false, old, {}},
      {"a huge count", 1, 0x7FFFFFFF, {0.0f, 1.0f}, 2, false, old, {}},
  };
  const std::string oldPath = folder.Path("old.fcv");
  testing::WriteFileBytes(oldPath, testing::FileWithBody("FCV5", RawCurveChunk(1, 4, old, 4)));
  const std::string path = folder.Path("case.fcv");
  for (const Case& c : cases) {
    // Each round starts with the four old keys in a new sequence, so a refused file can be seen to
    // leave them alone and an accepted one to replace them.
    Sequence* sequence = AddSequence(position, 0, 50);
    ASSERT_EQ(CurveFileReader(oldPath.c_str(), nullptr, sequence), FILE_RESULT_OK);
    testing::WriteFileBytes(path, testing::FileWithBody("FCV5", RawCurveChunk(c.level, c.count, c.xs, c.pairs)));
    const FileResult result = CurveFileReader(path.c_str(), nullptr, sequence);
    EXPECT_EQ(result == FILE_RESULT_OK, c.ok) << c.what << ": " << result;
    EXPECT_EQ(Curve(sequence), c.keys) << c.what;
    std::vector<float> rights;
    // For rows that list no tangents the loop does not run, and two empty vectors are compared.
    for (Key* key = sequence->GetFirstTimeKey(); key && !c.rights.empty(); key = key->GetNext())
      rights.push_back(PSRKeyData::Of(key)->right.x);
    EXPECT_EQ(rights, c.rights) << c.what;
    // Level 0 stores no tangents, so the reader has to provide them. The first key's right one
    // must at least point forward in time.
    if (c.level == 0) {
      EXPECT_GT(PSRKeyData::Of(sequence->GetFirstTimeKey())->right.x, 0.0f) << c.what;
    }
    // Removes this round's sequence so that the next one can take the same range from 0 to 50.
    position->GetFirstSequence()->Delete(1);
  }
}

// The file as the format's table lays it out, made by Python's struct from the
// keys (t s z, left, right; one key a line) and given back as hex.
constexpr char kCurveFileScript[] = R"(
import struct, sys
keys = [[float(v) for v in line.split()] for line in sys.stdin if line.strip()]
content = struct.pack('>i', len(keys))
for k in keys: content += struct.pack('>3f', *k[0:3])
for k in keys: content += struct.pack('>6f', *k[3:9])
body = struct.pack('>II', (1 << 24) | 8000, len(content)) + content + struct.pack('>II', 0, 0)
sys.stdout.write((b'RX50' + struct.pack('>I', len(body)) + b'FCV5' + struct.pack('>I', 0) + body).hex())
)";

TEST_F(CurveFileTest, PythonsFileReadsAndOursWritesTheSameBytes) {
  const float keys[][9] = {{0.0f, 0.0f, 0.0f, -0.1f, -0.2f, 0.0f, 0.1f, 0.2f, 0.0f},
                           {0.3f, 0.65f, 0.5f, -0.05f, 0.01f, 0.0f, 0.05f, -0.01f, 0.25f},
                           {1.0f, 1.0f, 0.0f, -0.3f, -0.1f, 0.0f, 0.3f, 0.1f, 0.0f}};
  std::string input;
  for (const auto& k : keys) {
    for (float v : k) {
      char text[32];
      // Nine significant digits are enough to bring a float back exactly from its decimal text.
      // With fewer, the bytes from Python could differ in the last bit.
      std::snprintf(text, sizeof text, "%.9g ", double(v));
      input += text;
    }
    input += "\n";
  }
  const test::PythonResult python = test::RunPythonScript(kCurveFileScript, input);
  ASSERT_TRUE(python.ran) << python.problem;
  Bytes theirs;
  // Two hex digits make one byte; the bound i + 1 < size leaves out a single digit or line end at
  // the tail.
  for (size_t i = 0; i + 1 < python.output.size(); i += 2)
    theirs.push_back(uint8_t(std::stoi(python.output.substr(i, 2), nullptr, 16)));
  // Header 16, chunk header 8, count 4, nine floats or 36 bytes for each of three keys, end chunk
  // 8: 144 bytes. Checked first, so that broken script output is not taken for a fault of the
  // reader.
  ASSERT_EQ(theirs.size(), 16u + 8 + 4 + 36 * 3 + 8);

  const std::string path = folder.Path("python.fcv");
  testing::WriteFileBytes(path, theirs);
  Sequence* sequence = AddSequence(position, 0, 50);
  ASSERT_EQ(CurveFileReader(path.c_str(), nullptr, sequence), FILE_RESULT_OK);
  // An ASSERT, because the loop below uses the key's number as an index into the three rows of
  // keys.
  ASSERT_EQ(sequence->GetTimeKeyCount(), 3);
  int32_t i = 0;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext(), ++i) {
    const PSRKeyData& d = *PSRKeyData::Of(key);
    const float read[9] = {d.value.x, d.value.y, d.value.z, d.left.x, d.left.y, d.left.z,
                           d.right.x, d.right.y, d.right.z};
    // Compared exactly, with no tolerance: the floats are only stored and fetched, not calculated
    // with.
    for (int32_t c = 0; c < 9; ++c) EXPECT_EQ(read[c], keys[i][c]) << i << "," << c;
  }

  const std::string ours = folder.Path("ours.FCV");
  ASSERT_EQ(CurveFileWriter(ours.c_str(), nullptr, sequence), FILE_RESULT_OK);
  // Equal bytes show that the writer also chooses the same chunk level, sizes and end chunk, which
  // reading the values back would not reveal.
  EXPECT_EQ(testing::ReadFileBytes(ours), theirs);
}

}  // namespace own_files_test
}  // namespace
}  // namespace vorlan
