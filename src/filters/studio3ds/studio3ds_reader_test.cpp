/*
 * Feeds small hand-built 3D Studio files, and the installed assimp samples, to the loader and
 * checks the result code and what ends up in the document. The table-driven load tests write a
 * case's bytes to a temporary file, load it into a new Document and print the case label on
 * failure. Damaged input must return a defined code, keep what was read before the damage and
 * leave no reader memory behind. The last part counts a loaded scene with CountTree and compares
 * it with what the assimp command line tool reports through AskAssimp.
 */
#include "filters/studio3ds/studio3ds_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "filters/studio3ds/studio3ds_test_support.h"
#include "materials/standard_material.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_type.h"
#include "scene/files/file_type_hook.h"
#include "scene/material.h"

namespace vorlan {
namespace {
namespace studio3ds_reader_test {

using namespace testing;

// The reader's own blocks: itself, its read buffer, group index arrays and the
// renumbering table. None may stay behind a load, whatever the file held.
void ExpectNoReaderBlocks() {
  for (int32_t tag : {97530, 97531, 234, 124578}) EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
}

TEST(Studio3dsRecognizeTest, TheSixFileChunkIdsAreRecognised) {
  const struct {
    uint32_t id;
    int32_t expected;
  } cases[] = {{0x4D4D, 1}, {0x3D3D, 1}, {0xC23D, 1}, {0x3DAA, 1}, {0x3DC2, 1},
               {0x3DFF, 1}, {0x4D4C, 0}, {0x4D3D, 0}, {0x0000, 0}};
  for (const auto& c : cases) {
    // Six bytes, id and length, are a complete empty chunk. The rejected ids 4D4C and 4D3D share a
    // high byte with 4D4D and differ only in the low one, so a check of one byte would not pass.
    const std::string head = U16(c.id) + U32(6);
    EXPECT_EQ(RecognizeStudio3ds("x.3ds", reinterpret_cast<const uint8_t*>(head.data()), int32_t(head.size()), 0),
              c.expected)
        << std::hex << c.id;
  }
  // One byte cannot hold the two-byte id, although 4D is how a main chunk starts. The null buffer
  // of size 0 must be turned down as well.
  const uint8_t one[] = {0x4D};
  EXPECT_EQ(RecognizeStudio3ds("x.3ds", one, 1, 0), 0);
  EXPECT_EQ(RecognizeStudio3ds("x.3ds", nullptr, 0, 0), 0);
}

TEST_F(Studio3dsTest, TheFileChunkDecidesWhatIsRead) {
  const std::string editor = QuadMesh("Box") + MaterialChunk("Red", Chunk(0xA020, Chunk(0x0011, Rgb(0xFF, 0, 0))));
  // An editor section alone loads its objects and materials.
  ASSERT_EQ(Load(Chunk(0x3D3D, editor)), 0);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_STREQ(Objects()[0]->GetName(), "Box");
  EXPECT_EQ(document.GetActiveObject(), Objects()[0]);
  EXPECT_EQ(MaterialCount(), 1);
  // 3DC2 is accepted and everything inside passed over; an unknown head reads nothing.
  for (uint32_t head : {0x3DC2u, 0x1234u}) {
    // A new document for every head, so that a null first object or material proves that this load
    // inserted nothing.
    Document other;
    const std::string path = Path("other.3ds");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // loader opens the file. A named stream would still hold the bytes in its buffer.
    std::ofstream(path, std::ios::binary) << Chunk(head, Chunk(0x3D3D, editor));
    EXPECT_EQ(LoadFile(path, &other), 0) << head;
    EXPECT_EQ(other.GetFirstObject(), nullptr) << head;
    EXPECT_EQ(other.GetFirstMaterial(), nullptr) << head;
  }
  // The three alternatives of the editor and file chunk.
  for (uint32_t head : {0x3DAAu, 0x3DFFu}) {
    Document other;
    // These two heads hold the objects and materials directly, as 3D3D does, while C23D below
    // holds a 3D3D chunk, as 4D4D does.
    std::ofstream(Path("alt.3ds"), std::ios::binary) << Chunk(head, editor);
    EXPECT_EQ(LoadFile(Path("alt.3ds"), &other), 0);
    EXPECT_NE(other.GetFirstObject(), nullptr) << head;
  }
  Document main;
  std::ofstream(Path("c23d.3ds"), std::ios::binary) << Chunk(0xC23D, Chunk(0x3D3D, editor));
  EXPECT_EQ(LoadFile(Path("c23d.3ds"), &main), 0);
  EXPECT_NE(main.GetFirstObject(), nullptr);
  ExpectNoReaderBlocks();
}

TEST_F(Studio3dsTest, ABadChunkLengthEndsTheLoadAndKeepsWhatWasInserted) {
  const std::string first = QuadMesh("First") + MaterialChunk("Kept", "");
  const std::string tail = QuadMesh("Later");
  const struct {
    const char* what;
    uint32_t length;
  } cases[] = {{"0", 0}, {"3", 3}, {"5", 5}, {"beyond the container", 1000}, {"0xFFFFFFFF", 0xFFFFFFFFu}};
  // Lengths 0, 3 and 5 are smaller than the 6-byte header they should include. The length 1000
  // runs past the editor chunk, which has 128 bytes left here: 30 for the bad chunk and 98 for the
  // mesh "Later".
  for (const auto& c : cases) {
    Document fresh;
    const std::string bad = ChunkWithLength(0x4000, c.length, Text("Bad") + std::string(20, '\0'));
    std::ofstream(Path("bad.3ds"), std::ios::binary) << File(first + bad + tail);
    EXPECT_EQ(LoadFile(Path("bad.3ds"), &fresh), FILE_RESULT_READ) << c.what;
    ASSERT_NE(fresh.GetFirstObject(), nullptr) << c.what;
    EXPECT_STREQ(fresh.GetFirstObject()->GetName(), "First") << c.what;
    // The length is the only way to the next chunk, so once it is bad "Later" must not be read,
    // intact as its bytes are.
    EXPECT_EQ(fresh.GetFirstObject()->GetNext(), nullptr) << c.what;
    EXPECT_NE(fresh.GetFirstMaterial(), nullptr) << c.what;
  }
  // So does the file chunk's own length below 6, and an empty file.
  EXPECT_EQ(Load(U16(0x4D4D) + U32(3)), FILE_RESULT_READ);
  EXPECT_EQ(Load(""), FILE_RESULT_READ);
  // A file that cannot be opened has its own code, distinct from the empty file, which opens and
  // then fails to read.
  EXPECT_EQ(LoadFile(Path("missing.3ds"), &document), FILE_RESULT_OPEN);
  ExpectNoReaderBlocks();
}

// A file cut at a chunk boundary (a scene without its keyframer section) keeps
// and places what it holds, but tells the user with the short-read code.
TEST_F(Studio3dsTest, AFileChunkClaimingMoreThanTheFileIsAShortRead) {
  const std::string editor = Chunk(0x0002, U32(3)) + Chunk(0x3D3D, QuadMesh("Kept"));
  // The true length includes the chunk's own header: 113 bytes of content and 6 of header make
  // 119, so the second case claims 619.
  const uint32_t whole = uint32_t(editor.size() + 6);
  const struct {
    const char* what;
    uint32_t length;
    FileResult expected;
  } cases[] = {{"whole", whole, FILE_RESULT_OK},
               {"cut before the keyframer", whole + 500, FILE_RESULT_READ},
               {"2^31 - 1", 0x7FFFFFFFu, FILE_RESULT_READ},
               {"0xFFFFFFFF", 0xFFFFFFFFu, FILE_RESULT_READ}};
  for (const auto& c : cases) {
    Document fresh;
    std::ofstream(Path("cut.3ds"), std::ios::binary) << ChunkWithLength(0x4D4D, c.length, editor);
    EXPECT_EQ(LoadFile(Path("cut.3ds"), &fresh), c.expected) << c.what;
    ASSERT_NE(fresh.GetFirstObject(), nullptr) << c.what;
    EXPECT_STREQ(fresh.GetFirstObject()->GetName(), "Kept") << c.what;
    // All four points show that the mesh was read in full despite the short-read code.
    EXPECT_EQ(fresh.GetFirstObject()->GetPointCount(), 4) << c.what;
  }
  ExpectNoReaderBlocks();
}

TEST_F(Studio3dsTest, TheLastColourChunkWinsAndPercentagesFillAllComponents) {
  const struct {
    const char* what;
    std::string content;
    Vector expected;
  } cases[] = {
      {"0011 then 0012", Chunk(0x0011, Rgb(0x33, 0x66, 0x99)) + Chunk(0x0012, Rgb(0xFF, 0, 0x33)), {1.0f, 0.0f, 0.2f}},
      {"0010", Chunk(0x0010, Floats({0.25f, 0.5f, 0.75f})), {0.25f, 0.5f, 0.75f}},
      {"0013", Chunk(0x0013, Floats({0.5f, 0.25f, 0.0f})), {0.5f, 0.25f, 0.0f}},
      {"an empty 0010 leaves the colour", Chunk(0x0011, Rgb(0, 0xFF, 0)) + Chunk(0x0010, ""), {0.0f, 1.0f, 0.0f}},
      {"a short 0010 is passed over", Chunk(0x0011, Rgb(0, 0, 0xFF)) + Chunk(0x0010, "\x01\x02"), {0.0f, 0.0f, 1.0f}},
      {"other chunks are skipped", Chunk(0x0011, Rgb(0xFF, 0xFF, 0xFF)) + Chunk(0x0099, "xyz"), {1.0f, 1.0f, 1.0f}},
  };
  // In the first case the bytes FF 00 33 of the later chunk win, and 0x33 is 51, so 51 / 255 gives
  // the 0.2 expected. The short 0010 chunk has 2 bytes where three floats need 12, so the blue set
  // before it stays.
  for (const auto& c : cases) {
    Document fresh;
    std::ofstream(Path("colour.3ds"), std::ios::binary) << File(MaterialChunk("M", Chunk(0xA020, c.content)));
    ASSERT_EQ(LoadFile(Path("colour.3ds"), &fresh), 0) << c.what;
    auto* m = static_cast<StandardMaterial*>(fresh.GetFirstMaterial());
    // Stops the test before the colour is read through a null pointer; the cast above leaves null
    // as null.
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_FLOAT_EQ(m->color.col.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(m->color.col.y, c.expected.y) << c.what;
    EXPECT_FLOAT_EQ(m->color.col.z, c.expected.z) << c.what;
  }
}

TEST_F(Studio3dsTest, CutAndDamagedFilesEndWithZeroOrReadError) {
  const std::string sample = std::string(kAssimpModels) + "/3DS/test1.3ds";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const std::string bytes = vorlan::ReadFileText(sample);
  // Every cut, so every chunk ends short at every place once; shortening the
  // one file writes nothing.
  std::ofstream(Path("cut.3ds"), std::ios::binary) << bytes;
  // The test comes before the decrement, so a file of 3 bytes is tried at 2, 1 and 0. The order
  // must be downwards: resize_file fills a grown file with zeros instead of bringing the cut bytes
  // back.
  for (size_t cut = bytes.size(); cut-- > 0;) {
    Document fresh;
    std::filesystem::resize_file(Path("cut.3ds"), cut);
    const FileResult result = LoadFile(Path("cut.3ds"), &fresh);
    ASSERT_TRUE(result == 0 || result == FILE_RESULT_READ) << cut << ": " << result;
  }
  ExpectNoReaderBlocks();
}

// Counts beyond their chunk: the chunk is passed over and the reader keeps its place.
TEST_F(Studio3dsTest, CountsBeyondTheirChunkSkipIt) {
  const std::string points = Points({0, 0, 0, 1, 0, 0, 1, 1, 0});
  const std::string faces = Faces({0, 1, 2});
  const struct {
    const char* what;
    std::string mesh;
    int32_t triangles;
  } cases[] = {
      {"points", Chunk(0x4110, U16(500) + Floats({0, 0, 0})) + points + faces, 1},
      {"faces", points + Chunk(0x4120, U16(100) + U16(0) + U16(1) + U16(2) + U16(0)) + faces, 1},
      {"mapping", points + Chunk(0x4140, U16(9) + Floats({0, 0})) + faces, 1},
      {"group", points + Faces({0, 1, 2}, Chunk(0x4130, Text("M") + U16(40) + U16(0))), 1},
      {"group index beyond the faces", points + Faces({0, 1, 2}, Group("M", {0, 7}) + Group("N", {9})), 1},
      {"faces before points", faces + points, 0},
  };
  // The first four cases claim more than they hold, such as 500 points with the 12 bytes of one.
  // Where a good chunk of the same kind follows, it must still take effect, hence one triangle.
  // Faces that come before the points have nothing to refer to and give none.
  for (const auto& c : cases) {
    Document fresh;
    std::ofstream(Path("count.3ds"), std::ios::binary)
        << File(MaterialChunk("M", "") + Named("Mesh", Chunk(0x4100, c.mesh)) + QuadMesh("After"));
    ASSERT_EQ(LoadFile(Path("count.3ds"), &fresh), 0) << c.what;
    SceneObject* mesh = fresh.GetFirstObject();
    ASSERT_NE(mesh, nullptr) << c.what;
    // "After" is the sibling behind the damaged mesh. Finding it with its name and both triangles
    // shows that the reader went on at the right byte.
    SceneObject* after = mesh->GetNext();
    ASSERT_NE(after, nullptr) << c.what;
    EXPECT_STREQ(after->GetName(), "After") << c.what;
    EXPECT_EQ(after->GetTriangleCount(), 2) << c.what;
    // Adds the direct children to the mesh itself, so the expected total holds whether or not
    // faces of a material group end up in an object of their own.
    int32_t triangles = mesh->GetTriangleCount();
    for (SceneObject* child = mesh->GetDown(); child; child = child->GetNext()) triangles += child->GetTriangleCount();
    EXPECT_EQ(triangles, c.triangles) << c.what;
  }
  ExpectNoReaderBlocks();
}

TEST_F(Studio3dsTest, AThreeDsFileOpensThroughItsHook) {
  std::ofstream(Path("scene.3ds"), std::ios::binary) << File(QuadMesh("Quad"));
  const FileTypeHook* hook = FindFileType(Path("scene.3ds").c_str(), 0xFF);
  ASSERT_NE(hook, nullptr);
  // The hook must lead to the same two functions that the other tests call directly, so their
  // results also hold for a file opened by its type.
  EXPECT_EQ(hook->Load, &LoadStudio3ds);
  EXPECT_EQ(hook->Recognize, &RecognizeStudio3ds);
}

// What `assimp info -r` reports of a file, in the counts it gives.
struct AssimpCounts {
  // A real count is never negative, so a count that stays at -1, because the tool failed or
  // printed no such line, differs from ours and fails the comparison.
  int32_t meshes = -1, faces = -1, cameras = -1, lights = -1;
  std::multiset<std::string> materials;
};

// Runs the tool with its output sent to the scratch file, then goes through that line by line. If
// the tool fails, the counts come back as they were initialised.
AssimpCounts AskAssimp(const std::string& file, const std::string& scratch) {
  AssimpCounts counts;
  if (RunTool("assimp info '" + file + "' -r > '" + scratch + "' 2>/dev/null") != 0) return counts;
  std::istringstream lines(vorlan::ReadFileText(scratch));
  std::string line;
  bool named = false;
  while (std::getline(lines, line)) {
    auto value = [&](const char* key, int32_t* out) {
      // The key must start the line, and stoi skips the blanks after it, so "Faces:   12" gives
      // 12. A line with a parenthesis is a heading that reuses the key; it must not reach stoi,
      // which throws where it finds no number.
      if (line.rfind(key, 0) == 0 && line.find('(') == std::string::npos) *out = std::stoi(line.substr(std::strlen(key)));
    };
    value("Meshes:", &counts.meshes);
    value("Faces:", &counts.faces);
    value("Cameras:", &counts.cameras);
    value("Lights:", &counts.lights);
    // The names follow this heading, indented by four spaces and quoted: in "    'Red'" the name
    // starts at 5 and the closing quote is at 8, which leaves 3 characters. The first line that is
    // neither empty nor indented ends the list.
    if (line.rfind("Named Materials:", 0) == 0) named = true;
    else if (named && line.rfind("    '", 0) == 0) counts.materials.insert(line.substr(5, line.find('\'', 5) - 5));
    else if (named && !line.empty() && line[0] != ' ') named = false;
  }
  // Erasing by key removes every entry of this name, which assimp gives to a default material of
  // its own.
  counts.materials.erase("%%%DEFAULT");
  return counts;
}

struct OurCounts {
  int32_t meshes = 0, faces = 0, cameras = 0, lights = 0;
  bool triangles = true;
};

// Walks siblings in the loop and children by recursion, adding to the same counts throughout; a
// null object ends a branch. Objects without triangles are not counted as meshes, and one
// quadrangle anywhere clears the triangles flag for good.
void CountTree(SceneObject* object, OurCounts* counts) {
  for (; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_CAMERA) ++counts->cameras;
    if (object->GetType() == OBJECT_LIGHT) ++counts->lights;
    if (object->GetTriangleCount() > 0) ++counts->meshes;
    counts->faces += object->GetTriangleCount();
    counts->triangles = counts->triangles && object->GetQuadrangleCount() == 0;
    CountTree(object->GetDown(), counts);
  }
}

TEST_F(Studio3dsTest, EveryPublicSampleLoadsAsAssimpReadsIt) {
  const std::filesystem::path folder3ds = std::filesystem::path(kAssimpModels) / "3DS";
  if (!std::filesystem::exists(folder3ds)) GTEST_SKIP() << "assimp-testmodels is not installed";
  // Without the tool the samples must still load and consist of triangles; only the comparison is
  // left out.
  const bool assimp = HaveTool("assimp");
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder3ds)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".3ds" && extension != ".3DS") continue;
    ++files;
    const std::string path = entry.path().string();
    Document loaded;
    ASSERT_EQ(LoadFile(path, &loaded), 0) << path;
    OurCounts ours;
    CountTree(loaded.GetFirstObject(), &ours);
    // The face total counts triangles alone, so it can match assimp's only if no quadrangles were
    // made.
    EXPECT_TRUE(ours.triangles) << path;
    std::multiset<std::string> materials;
    // A multiset ignores the order of the materials but keeps repeated names, so a lost duplicate
    // shows.
    for (Material* m = loaded.GetFirstMaterial(); m; m = m->GetNext()) materials.insert(m->GetName());
    if (!assimp) continue;
    const AssimpCounts theirs = AskAssimp(path, Path("info.txt"));
    EXPECT_EQ(ours.meshes, theirs.meshes) << path;
    EXPECT_EQ(ours.faces, theirs.faces) << path;
    EXPECT_EQ(ours.cameras, theirs.cameras) << path;
    EXPECT_EQ(ours.lights, theirs.lights) << path;
    EXPECT_EQ(materials, theirs.materials) << path;
  }
  // Pins the number of samples, so a folder that is empty or has changed cannot pass unnoticed.
  EXPECT_EQ(files, 9);
  Document empty;
  EXPECT_EQ(LoadFile(std::string(kAssimpModels) + "/invalid/empty.3ds", &empty), FILE_RESULT_READ);
  ExpectNoReaderBlocks();
}

}  // namespace studio3ds_reader_test
}  // namespace
}  // namespace vorlan
