/*
 * Builds scene files byte by byte, loads them into fresh documents and checks the result code, the
 * object tree, tags, keys and the warnings shown. The chunk helpers nest records the way a file
 * does, and PromptLog collects message texts in place of a dialog. The fixture registers small
 * object and tag types whose behavior sets off single paths of the loader, such as an old file
 * version or dropped elements. Many cases are damaged on purpose and check that everything before
 * the damage survives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/type_registry.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document_chunks.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/object_walk.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace document_reader_test {

using testing::Bytes;
using testing::DocumentFile;
using testing::LoadBytes;
using testing::ObjectChunk;
using testing::PromptLog;
using testing::PutChunk;
using testing::PutEndChunk;
using testing::PutLong;
using testing::PutVector;
using testing::PutWord;
using testing::TagChunk;

constexpr int32_t kThing = 5100;
constexpr int32_t kEnvironment = OBJECT_ENVIROMENT;
// An object type whose record marks the file as older than the environment object.
constexpr int32_t kOldThing = 5121;
// An object type that finds elements to drop after loading.
constexpr int32_t kDroppingThing = 5122;

// An object that answers its registered type.
template <int32_t Type>
class TypedThing : public testing::TestThing {
 public:
  TypedThing() { type = Type; }
  // Reading a record of kOldThing lowers the stream's version, which the loader looks at once all
  // chunks are read. That is how a test file becomes an old one.
  int32_t ReadData(DataStream* stream, int32_t level, RemapTable*) override {
    if (level >= 0 && Type == kOldThing) stream->fileVersion = 5000;
    return 1;
  }
  void WriteData(DataStream*, RemapTable*) override {}
  // A nonzero answer makes the loader mark the file as not fully converted while it still keeps
  // the object.
  int32_t CheckLoadedElements() override { return Type == kDroppingThing ? 1 : 0; }
};

// Polygon tags for the conversion: 16-bit forms and the 32-bit ones they become.
template <int32_t Type, typename Index, int32_t Count>
class IndexTag : public Tag {
 public:
  TagInfo* GetInfo(TagInfo* info) override {
    *info = TagInfo{};
    return info;
  }
  int32_t GetType() override { return Type; }
  int32_t GetElementSize() override { return int32_t(sizeof(Index)) * Count; }
  // Elements take as many bytes in the file as in memory: 6 for a 16-bit triangle, 12 for a 32-bit
  // one.
  int32_t GetStoredElementBytes() const override { return int32_t(sizeof(Index)) * Count; }
  int32_t Read(DataStream* stream, int32_t level, RemapTable*) override {
    // A negative level is accepted without reading, and the elements stay as they are.
    if (level < 0) return 1;
    auto* values = static_cast<Index*>(data_);
    // The product is formed in 64 bits, since a large count times 4 would not fit in 32.
    for (int64_t i = 0; i < int64_t(count_) * Count; ++i) {
      if constexpr (sizeof(Index) == 2) {
        int16_t v = 0;
        stream->ReadWord(&v);
        // The word arrives signed. The cast to the unsigned index brings 65535 back from -1.
        values[i] = Index(v);
      } else {
        stream->ReadLong(reinterpret_cast<int32_t*>(&values[i]));
      }
    }
    return 1;
  }
};

// The environment as the loader sees it: a type whose record is an EnviromentInfo.
class TestEnvironment : public TypedThing<OBJECT_ENVIROMENT> {
 public:
  // Hands out the record itself, so the loader's change to the diffuse strength can be seen in it.
  void* GetData() override { return &info; }
  EnviromentInfo info;
};

// Takes no arguments, so that its address can be registered as the allocator of a type.
template <class Made>
SceneObject* MakeObject() {
  return new (testing::kDocumentTestMemoryTag) Made();
}
template <class Made>
Tag* MakeTag() {
  return new (testing::kDocumentTestMemoryTag) Made();
}

// SetUp runs before each test while registered types stay, so an id already taken for that kind is
// left as it is.
void RegisterIfFree(int32_t id, int32_t kind, void* allocator) {
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(id, &entry, kind)) TypeRegistry::Register(id, kind, 0, allocator);
}

class DocumentReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterDocumentStandIns();
    testing::RegisterStandInTypes();
    RegisterIfFree(kEnvironment, TYPE_OBJECT, reinterpret_cast<void*>(&MakeObject<TestEnvironment>));
    RegisterIfFree(kOldThing, TYPE_OBJECT, reinterpret_cast<void*>(&MakeObject<TypedThing<kOldThing>>));
    RegisterIfFree(kDroppingThing, TYPE_OBJECT, reinterpret_cast<void*>(&MakeObject<TypedThing<kDroppingThing>>));
    RegisterIfFree(TAG_TRIANGLE16, TYPE_TAG,
                   reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_TRIANGLE16, uint16_t, 3>>));
    RegisterIfFree(TAG_QUADRANGLE16, TYPE_TAG,
                   reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_QUADRANGLE16, uint16_t, 4>>));
    RegisterIfFree(TAG_EDGE16, TYPE_TAG,
                   reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_EDGE16, uint16_t, 2>>));
    RegisterIfFree(TAG_TRIANGLE, TYPE_TAG, reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_TRIANGLE, int32_t, 3>>));
    RegisterIfFree(TAG_QUADRANGLE, TYPE_TAG, reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_QUADRANGLE, int32_t, 4>>));
    RegisterIfFree(TAG_EDGE, TYPE_TAG, reinterpret_cast<void*>(&MakeTag<IndexTag<TAG_EDGE, int32_t, 2>>));
    document.CreateDefaultCamera();
  }

  // Collects names in walk order; the callback returns false so that the walk goes on to the end.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    WalkObjects(document.GetFirstObject(), [&names](SceneObject* o) {
      names.push_back(o->GetName());
      return false;
    });
    return names;
  }

  Document document;
};

// Makes one object chunk per depth and names them A, B, C and so on, so a test can tell from a
// name which depth entry made the object.
Bytes Objects(const std::vector<int32_t>& depths) {
  std::vector<Bytes> chunks;
  for (size_t i = 0; i < depths.size(); ++i) chunks.push_back(ObjectChunk(kThing, depths[i], std::string(1, char('A' + i))));
  return DocumentFile(chunks);
}

TEST_F(DocumentReaderTest, DepthsBuildTheTree) {
  // B goes under A and C under B. D climbs one level from C to stand beside B, and E climbs from D
  // to stand beside A.
  ASSERT_EQ(LoadBytes(Objects({0, 1, 2, 1, 0}), &document), FILE_RESULT_OK);
  SceneObject* a = document.GetFirstObject();
  ASSERT_NE(a, nullptr);
  SceneObject* b = a->GetDown();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->GetDown(), nullptr);
  ASSERT_NE(b->GetNext(), nullptr);
  ASSERT_NE(a->GetNext(), nullptr);
  EXPECT_STREQ(a->GetName(), "A");
  EXPECT_STREQ(b->GetName(), "B");
  EXPECT_STREQ(b->GetDown()->GetName(), "C");
  EXPECT_STREQ(b->GetNext()->GetName(), "D");
  EXPECT_STREQ(a->GetNext()->GetName(), "E");
  EXPECT_EQ(a->GetNext()->GetNext(), nullptr);
}

TEST_F(DocumentReaderTest, BrokenHierarchiesStopWithTheObjectsBefore) {
  struct Case {
    std::vector<int32_t> depths;
    size_t kept;
  } cases[] = {
      {{0, 2}, 1},        // a jump of two
      {{1}, 0},           // a first object without a parent
      {{0, 1, -1}, 2},    // above the first level
      {{0, 1, 0, 2}, 3},
  };
  // Each case ends with the depth that breaks the rules, so all objects before it are kept. In the
  // last one the third object is back at 0, and 2 is again a jump of two.
  for (const Case& c : cases) {
    Document fresh;
    EXPECT_EQ(LoadBytes(Objects(c.depths), &fresh), FILE_RESULT_STRUCTURE);
    size_t count = 0;
    // The comma counts the object and still returns false, which keeps the walk going.
    WalkObjects(fresh.GetFirstObject(), [&count](SceneObject*) { return ++count, false; });
    EXPECT_EQ(count, c.kept) << c.depths.size();
  }
}

TEST_F(DocumentReaderTest, AnObjectWithoutBaseDataKeepsTheLastDepth) {
  // An object chunk with the type record but no base chunk, so it has neither a name nor a depth
  // of its own.
  Bytes bare;
  Bytes record;
  PutChunk(record, kThing, {});
  PutEndChunk(record);
  PutChunk(bare, 5020, record);
  PromptLog prompts;
  const Bytes file = DocumentFile({ObjectChunk(kThing, 0, "A"), ObjectChunk(kThing, 1, "B"), bare});
  ASSERT_EQ(LoadBytes(file, &document), FILE_RESULT_OK);
  // The object handler still holds depth 1 from B, so the bare object becomes B's sibling and
  // raises no warning.
  SceneObject* b = document.GetFirstObject()->GetDown();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->GetNext(), nullptr) << "a sibling of B";
  EXPECT_TRUE(prompts.texts.empty());
  // An object that drops elements it cannot use raises the warning.
  Document dropping;
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kDroppingThing, 0, "D")}), &dropping), FILE_RESULT_OK);
  EXPECT_NE(dropping.GetFirstObject(), nullptr);
  EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST_F(DocumentReaderTest, TreesDeeperThanTheLimitAreRefused) {
  std::vector<int32_t> depths;
  // Each object is one deeper than the last, from 0 to one past the limit. Only the final one is
  // refused, so the chain keeps kMaxObjectDepth + 1 objects.
  for (int32_t d = 0; d <= kMaxObjectDepth + 1; ++d) depths.push_back(d);
  EXPECT_EQ(LoadBytes(Objects(depths), &document), FILE_RESULT_STRUCTURE);
  int32_t deepest = 0;
  for (SceneObject* o = document.GetFirstObject(); o; o = o->GetDown()) ++deepest;
  EXPECT_EQ(deepest, kMaxObjectDepth + 1);
}

TEST_F(DocumentReaderTest, OldTriangleTagsBecomeLongs) {
  Bytes words;
  // Two triangles of three corners each. The 65535 shows that widening treats words as unsigned; a
  // signed reading would give -1.
  for (uint16_t v : {0, 1, 65535, 2, 3, 4}) PutWord(words, v);
  Bytes point;
  PutVector(point, 1, 2, 3);
  Bytes tags = TagChunk(TAG_TRIANGLE16, 2, words);
  Bytes points = TagChunk(TAG_POINT, 1, point);
  // The point tag follows the triangles, so the test can see that the converted tag does not move
  // behind it.
  tags.insert(tags.end(), points.begin(), points.end());
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kThing, 0, "Mesh", tags)}), &document), FILE_RESULT_OK);
  SceneObject* mesh = document.GetFirstObject();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTag(TAG_TRIANGLE16), nullptr);
  Tag* triangles = mesh->GetFirstTag();
  ASSERT_EQ(triangles->GetType(), TAG_TRIANGLE) << "the new tag takes the old one's place";
  EXPECT_EQ(triangles->GetNext()->GetType(), TAG_POINT);
  ASSERT_EQ(triangles->GetCount(), 2);
  const auto* longs = static_cast<const int32_t*>(triangles->GetData());
  EXPECT_EQ(std::vector<int32_t>(longs, longs + 6), (std::vector<int32_t>{0, 1, 65535, 2, 3, 4}));
}

TEST_F(DocumentReaderTest, UnknownObjectsAreSkippedWithOneWarning) {
  Bytes point;
  PutVector(point, 1, 2, 3);
  // The first unknown object carries a tag, so its inner chunks have to be skipped as well before
  // Known can be read.
  const Bytes file = DocumentFile({ObjectChunk(5199, 0, "Unknown", TagChunk(TAG_POINT, 1, point)),
                                   ObjectChunk(kThing, 0, "Known"), ObjectChunk(5198, 0, "Other")});
  // With mode 0 the same file loads the same way, but the loader shows nothing.
  for (int32_t mode : {1, 0}) {
    Document fresh;
    PromptLog prompts;
    ASSERT_EQ(LoadBytes(file, &fresh, mode), FILE_RESULT_OK);
    EXPECT_EQ(fresh.GetFirstObject() ? std::string(fresh.GetFirstObject()->GetName()) : "", "Known");
    EXPECT_EQ(fresh.GetFirstObject()->GetNext(), nullptr);
    if (mode == 0) {
      EXPECT_TRUE(prompts.texts.empty());
      continue;
    }
    // Two objects were left out, yet the warning comes once, because the stream keeps a single
    // mark for the whole file.
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("damaged or holds data of a newer version"), std::string::npos);
    EXPECT_NE(prompts.texts[0].find("Not all data has been converted."), std::string::npos);
  }
  // Cut inside the last object: the load fails and its caller reports that;
  // the loader adds no message of its own.
  const Bytes cut(file.begin(), file.end() - 6);
  Document damaged;
  PromptLog prompts;
  // The unknown object at the start has already set the mark, but a stream error keeps
  // DocumentReader from showing the warning.
  EXPECT_NE(LoadBytes(cut, &damaged, 1), FILE_RESULT_OK);
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(DocumentReaderTest, TagCountsTheChunkCannotHoldAreSkipped) {
  Bytes two;
  PutVector(two, 1, 2, 3);
  PutVector(two, 4, 5, 6);
  Bytes point;
  PutVector(point, 7, 8, 9);
  // The data holds two points. A negative count, one far too large and one just a single element
  // too high must all be turned down.
  for (int32_t count : {-1, 0x7fffffff, 3}) {
    Document fresh;
    PromptLog prompts;
    Bytes tags = TagChunk(TAG_POINT, count, two);
    // An empty tag behind the bad one shows that reading goes on at the right place within the
    // same object.
    Bytes good = TagChunk(TAG_TANGENT, 0, {});
    tags.insert(tags.end(), good.begin(), good.end());
    const Bytes file = DocumentFile({ObjectChunk(kThing, 0, "A", tags), ObjectChunk(kThing, 0, "B", TagChunk(TAG_POINT, 1, point))});
    ASSERT_EQ(LoadBytes(file, &fresh), FILE_RESULT_OK) << count;
    SceneObject* a = fresh.GetFirstObject();
    EXPECT_EQ(a->GetTag(TAG_POINT), nullptr) << count;
    EXPECT_NE(a->GetTag(TAG_TANGENT), nullptr) << "the rest of the object loads";
    ASSERT_NE(a->GetNext(), nullptr);
    // The next object is read in full too, with its one point.
    EXPECT_EQ(a->GetNext()->GetPointCount(), 1);
    EXPECT_EQ(prompts.texts.size(), 1u) << count;
  }
  // A tag whose record stores no elements gets none, whatever the count.
  Document fresh;
  // The huge count does no harm here, because nothing is stored per element: the tag exists with
  // count 0 and the load succeeds.
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kThing, 0, "A", TagChunk(TAG_SURFACE_INDEX, 0x7fffffff, {}))}),
                      &fresh),
            FILE_RESULT_OK);
  Tag* surface = fresh.GetFirstObject()->GetTag(TAG_SURFACE_INDEX);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetCount(), 0);
}

// A track chunk of the stand-in position track with one sequence holding the chunks given.
Bytes TrackWithSequence(const Bytes& sequenceChunks) {
  Bytes record;
  // Each time takes two floats, a value and a divisor of 1: 0 and 1 for the start, 10 and 1 for
  // the end.
  for (float v : {0.0f, 1.0f, 10.0f, 1.0f}) testing::PutFloat(record, v);  // start 0, end 10 s
  PutLong(record, 0);                                                      // loops
  record.push_back(0);                                                     // soft
  PutLong(record, 0);                                                      // time keys
  Bytes sequence;
  PutChunk(sequence, TRACK_POSITION + 100, record);
  sequence.insert(sequence.end(), sequenceChunks.begin(), sequenceChunks.end());
  PutEndChunk(sequence);
  Bytes track;
  // The track holds its own empty record first, then the sequence chunk, then the end mark, the
  // same nesting the sequence uses for its content.
  PutChunk(track, TRACK_POSITION, {});
  PutChunk(track, 5501, sequence);
  PutEndChunk(track);
  Bytes chunk;
  PutChunk(chunk, 5500, track);
  return chunk;
}

// A key chunk: the time as a float pair, the value in x of the first vector, and two further
// vectors left at zero.
Bytes KeyAt(float seconds, float value) {
  Bytes content;
  testing::PutFloat(content, seconds);
  testing::PutFloat(content, 1.0f);
  PutVector(content, value, 0, 0);
  PutVector(content, 0, 0, 0);
  PutVector(content, 0, 0, 0);
  Bytes chunk;
  PutChunk(chunk, TRACK_POSITION + 200, content);
  return chunk;
}

TEST_F(DocumentReaderTest, OfTwoKeysAtOneTimeTheLaterRemains) {
  Bytes keys = KeyAt(1, 5);
  Bytes later = KeyAt(1, 7);
  Bytes other = KeyAt(2, 9);
  keys.insert(keys.end(), later.begin(), later.end());
  keys.insert(keys.end(), other.begin(), other.end());
  // Keys with values 5 and 7 both lie at 1 s and one with 9 at 2 s. Two keys are left, and the
  // first holds 7, the later of the pair.
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kThing, 0, "A", TrackWithSequence(keys))}), &document), FILE_RESULT_OK);
  Track* track = document.GetFirstObject()->GetFirstTrack();
  ASSERT_NE(track, nullptr);
  Sequence* sequence = track->GetFirstSequence();
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->GetKeyCount(), 2);
  EXPECT_EQ(PSRKeyData::Of(sequence->GetFirstKey())->value.x, 7.0f);
}

TEST_F(DocumentReaderTest, TimeCurveCountsBeyondTheChunkAreStructureErrors) {
  // The chunk has room for one value. The counts try the largest signed number, one value too
  // many, and all bits set, which is -1 when read as signed.
  for (uint32_t count : {0x7fffffffu, 2u, 0xffffffffu}) {
    Document fresh;
    Bytes curve;
    PutLong(curve, count);
    PutVector(curve, 0.5f, 0.5f, 0);  // room for one value only
    Bytes chunk;
    PutChunk(chunk, 8000, curve);
    const Bytes file = DocumentFile({ObjectChunk(kThing, 0, "Before"), ObjectChunk(kThing, 0, "A", TrackWithSequence(chunk))});
    // Unlike a bad tag count, this ends the load. The object being read is deleted, so Before is
    // the one that remains.
    EXPECT_EQ(LoadBytes(file, &fresh), FILE_RESULT_STRUCTURE) << count;
    ASSERT_NE(fresh.GetFirstObject(), nullptr);
    EXPECT_STREQ(fresh.GetFirstObject()->GetName(), "Before");
  }
}

TEST_F(DocumentReaderTest, OldFilesGetAnEnvironmentFirst) {
  // The old record comes in the second object, after A is already placed, and still the
  // environment ends up in front of both.
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kThing, 0, "A"), ObjectChunk(kOldThing, 0, "Old")}), &document),
            FILE_RESULT_OK);
  SceneObject* first = document.GetFirstObject();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), kEnvironment);
  EXPECT_STREQ(first->GetName(), "Environment");
  // Exact comparison works because both sides are the same float constant, stored without any
  // arithmetic.
  EXPECT_EQ(static_cast<EnviromentInfo*>(first->GetData())->diffuse_strength, 0.1f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Environment", "A", "Old"}));

  // Without a record that lowers the version the file counts as current and gets no environment.
  Document current;
  ASSERT_EQ(LoadBytes(DocumentFile({ObjectChunk(kThing, 0, "A")}), &current), FILE_RESULT_OK);
  EXPECT_EQ(current.FindObjectByType(kEnvironment), nullptr);
}

TEST_F(DocumentReaderTest, ActiveMarkAndHeaderErrors) {
  Bytes content = ObjectChunk(kThing, 0, "A");
  Bytes active;
  Bytes inner;
  PutChunk(inner, kThing, {});
  // Built by hand so that the base chunk can carry the active mark. The loader has to turn that
  // mark into the document's active object.
  Bytes base = testing::BaseChunk(0, "B", NODE_ACTIVE_OBJECT);
  inner.insert(inner.end(), base.begin(), base.end());
  PutEndChunk(inner);
  PutChunk(active, 5020, inner);
  ASSERT_EQ(LoadBytes(DocumentFile({content, active}), &document), FILE_RESULT_OK);
  ASSERT_NE(document.GetActiveObject(), nullptr);
  EXPECT_STREQ(document.GetActiveObject()->GetName(), "B");

  Document other;
  // Three ways to fail at the head, each with its own result: another form name, a file that ends
  // after the first four bytes, and the right form with nothing behind it.
  EXPECT_EQ(LoadBytes(testing::FileWithBody("PRF5", {0, 0, 0, 0, 0, 0, 0, 0}), &other), FILE_RESULT_FORMAT);
  EXPECT_EQ(LoadBytes({'R', 'X', '5', '0'}, &other), FILE_RESULT_STRUCTURE);
  EXPECT_EQ(LoadBytes(testing::FileWithBody("DOK5", {}), &other), FILE_RESULT_READ);
}

// Reads a stored file below the fixtures folder that the build passes in as VORLAN_FIXTURES_DIR.
Bytes Fixture(const char* name) {
  return testing::ReadFileBytes(std::string(VORLAN_FIXTURES_DIR) + "/fileformat/" + name);
}

// Files encoded independently of the program agree with the tests' own bytes and load.
TEST_F(DocumentReaderTest, HandBuiltFixtures) {
  // Compares whole files, so a helper that wrote a wrong length or order would show here even if
  // the loader accepted it.
  EXPECT_EQ(Fixture("depths.vlx"), Objects({0, 1, 2, 1, 0}));
  Bytes words;
  for (uint16_t v : {0, 1, 65535, 2, 3, 4}) PutWord(words, v);
  const Bytes triangles = Fixture("old_triangles.vlx");
  EXPECT_EQ(triangles,
            DocumentFile({ObjectChunk(kThing, 0, "Mesh", TagChunk(TAG_TRIANGLE16, 2, words))}));
  ASSERT_EQ(LoadBytes(triangles, &document), FILE_RESULT_OK);
  Tag* tag = document.GetFirstObject()->GetTag(TAG_TRIANGLE);
  ASSERT_NE(tag, nullptr);
  // The third index is the one above the signed 16-bit range.
  EXPECT_EQ(static_cast<const int32_t*>(tag->GetData())[2], 65535);

  Document overflow;
  PromptLog prompts;
  ASSERT_EQ(LoadBytes(Fixture("point_count_overflow.vlx"), &overflow), FILE_RESULT_OK);
  // Names looks at the fixture's document, which still holds just the mesh: the second load went
  // into its own document alone.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mesh"}));
  SceneObject* a = overflow.GetFirstObject();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTag(TAG_POINT), nullptr);
  ASSERT_NE(a->GetNext(), nullptr);
  // Element 2 is z of the first point. The object after the bad tag therefore has its data intact.
  EXPECT_EQ(static_cast<const float*>(a->GetNext()->GetTag(TAG_POINT)->GetData())[2], 9.0f);
  EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST(RecognizeDocumentTest, NeedsMagicAndForm) {
  // The magic fills the first four bytes and the form name bytes 8 to 11, so index 11 is the last
  // letter of the form.
  uint8_t head[16] = {'R', 'X', '5', '0', 0, 0, 0, 8, 'D', 'O', 'K', '5'};
  EXPECT_EQ(RecognizeDocument("a", head, 16, 0), 1);
  head[11] = '4';
  EXPECT_EQ(RecognizeDocument("a", head, 16, 0), 0);
  // Eight bytes end before the form name, so the head cannot be recognized.
  EXPECT_EQ(RecognizeDocument("a", head, 8, 0), 0);
}

}  // namespace document_reader_test
}  // namespace
}  // namespace vorlan
