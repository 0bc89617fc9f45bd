/*
 * Tests a scene document end to end: its settings record, naming of objects and materials, lookups
 * and active marks, copying, draw and texture choices, and the list that holds documents. The
 * shared fixture registers test node types and supplies a document with helpers that append
 * objects and materials. The record tests send bytes through a DataStream in memory, patch them at
 * fixed offsets and compare what is read or written back. Those offsets follow the field order of
 * WriteSettings, so a change to that order must be carried into them.
 */
#include "scene/documents/document.h"
#include "scene/object_matrices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scene/files/data_stream.h"
#include "scene/documents/document_list.h"
#include "scene/documents/document_test_support.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace document_test {

using testing::Bytes;
using testing::PutLong;
using testing::ReadFromBytes;
using testing::TestCamera;
using testing::TestMaterial;
using testing::WrittenBytes;

// gtest builds a new fixture for each test, so no test sees objects or materials added by another.
// The document member is constructed before SetUp registers the node types; allocating scene nodes
// has to wait until a test body runs.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterDocumentStandIns(); }

  // Appends behind the last sibling, so calls produce objects in tree order. With a sibling found,
  // the parent argument is null, since the position behind that sibling already fixes the parent.
  // The final 0 turns off unique naming: a test can place two objects called "Cube" side by side
  // and call MakeUniqueObjectName itself.
  SceneObject* Add(const char* name, SceneObject* parent = nullptr, int32_t type = OBJECT_POLYGON) {
    SceneObject* object = AllocObject(type);
    object->SetName(name);
    SceneObject* after = parent ? parent->GetDown() : document.GetFirstObject();
    while (after && after->GetNext()) after = after->GetNext();
    if (after) {
      document.InsertObject(object, nullptr, after, 0);
    } else {
      document.InsertObject(object, parent, nullptr, 0);
    }
    return object;
  }

  // The unchecked cast relies on SetUp having registered TestMaterial as the type AllocMaterial
  // creates. On an empty list last stays null, and the material becomes the first one. As in Add,
  // the 0 keeps the name exactly as given, duplicates included.
  TestMaterial* AddMaterial(const char* name, int32_t content) {
    auto* m = static_cast<TestMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    m->SetName(name);
    m->content = content;
    Material* last = document.GetFirstMaterial();
    while (last && last->GetNext()) last = last->GetNext();
    document.InsertMaterial(m, last, 0);
    return m;
  }

  Document document;
};

// Joins four bytes, most significant first, the byte order of the record: 00 00 00 18 gives 24.
// There is no bounds check, so the caller has to make sure that at + 3 lies inside the buffer.
uint32_t LongAt(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST_F(DocumentTest, NewDocumentAndItsSettingsRecord) {
  EXPECT_EQ(document.GetDisplayInfo()->display, DISPLAY_AS_OBJECT);
  EXPECT_EQ(document.GetPreviousToolMode(), TOOL_MODEL);
  EXPECT_EQ(document.GetFps(), 30);
  EXPECT_EQ(document.GetDefaultCamera(), nullptr);
  // A new document starts with x, y and z switched on for each edit action and world switched off;
  // a sum of 3 leaves no room for a cleared axis.
  for (int32_t i = 0; i < kEditActionCount; ++i) {
    const AxisLocks* locks = document.GetAxisLocks(i);
    EXPECT_EQ(locks->x + locks->y + locks->z, 3);
    EXPECT_EQ(locks->world, 0);
  }

  ASSERT_EQ(document.CreateDefaultCamera(), 1);
  EXPECT_EQ(document.GetViewState()->GetDocument(), &document);
  EXPECT_EQ(document.GetActiveCamera(), document.GetDefaultCamera());
  const Bytes written = WrittenBytes([&](DataStream* s) { document.WriteSettings(s); });
  // An ASSERT rather than an EXPECT, because the checks below read up to byte 39 and must not run
  // on a shorter buffer.
  ASSERT_GE(written.size(), 40u);
  // Reals are compared by their IEEE bits, which catches a wrong byte order as well as a wrong
  // value. Offsets 0, 4 and 8 hold the camera position; offset 36 follows three vectors of 12
  // bytes and holds the focal length, 50.0.
  EXPECT_EQ(LongAt(written, 0), 0x44160002u);
  EXPECT_EQ(LongAt(written, 4), 0x43C80000u);
  EXPECT_EQ(LongAt(written, 8), 0xC4160000u);
  EXPECT_EQ(LongAt(written, 36), 0x42480000u);
  // 9 reals and vectors, 3 longs, the display record, bool, fps, time, 4 longs, 5 x 4 bools.
  EXPECT_EQ(written.size(), 36u + 4u + 12u + 4u + 12u + 15u + 1u + 4u + 8u + 16u + 20u);

  // Write, read into another document, write again: the same bytes.
  Document other;
  // Without a default camera the reader drops the position, scale and rotation, and the writer
  // puts zeros and ones in their place. The second set of bytes would then differ from the first.
  other.CreateDefaultCamera();
  EXPECT_EQ(ReadFromBytes(written, [&](DataStream* s) { EXPECT_EQ(other.ReadSettings(s, 0), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { other.WriteSettings(s); }), written);
}

void PutFloat(Bytes& out, float value) {
  testing::PutReal(out, value);
}

// Builds the record by hand, field by field, so that a mistake made alike in writer and reader
// can't hide behind a round trip. Each value differs from the default where it is checked, and
// writing the document again must give exactly these bytes.
TEST_F(DocumentTest, HandBuiltSettingsRecordReadsAndWritesBack) {
  Bytes b;
  // Ten reals in record order: position 1, 2, 3, scale 1, 1, 1, rotation 0.5, 0, 0 and focal
  // length 35.
  for (float v : {1.0f, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 35.0f}) PutFloat(b, v);
  // The two splits and the pane layout. 4 is the highest layout the reader accepts, so it has to
  // come through unchanged.
  for (uint32_t v : {120u, 240u, 4u}) PutLong(b, v);
  PutFloat(b, 2.5f);
  for (float v : {7.0f, 8.0f, 9.0f}) PutFloat(b, v);
  PutLong(b, 0);  // display record: Gouraud, then eleven bools
  // A true bool is stored as 0xFF, not 1; the byte comparison at the end depends on it. The single
  // set flag, the sixth, is the one that comes back as show_path.
  for (int i = 0; i < 11; ++i) b.push_back(i == 5 ? 0xFF : 0);
  b.push_back(0xFF);
  PutLong(b, 24);
  PutFloat(b, 2.0f);  // 2 s, in lowest terms as times are kept
  PutFloat(b, 1.0f);
  // Tool mode 3, edit action 2, a long the reader skips, and 5 as the number of axis lock sets
  // that follow.
  for (uint32_t v : {3u, 2u, 0u, 5u}) PutLong(b, v);
  // Five sets of four bools: x, y, z, world. Index i % 4 == 3 is a world flag and is cleared,
  // except at i = 19, which is the world flag of action 4. Two neighbouring actions thus differ,
  // and a shift by one set would show.
  for (int i = 0; i < 20; ++i) b.push_back(i == 19 ? 0xFF : (i % 4 == 3 ? 0 : 0xFF));

  document.CreateDefaultCamera();
  EXPECT_EQ(ReadFromBytes(b, [&](DataStream* s) { EXPECT_EQ(document.ReadSettings(s, 0), 1); }),
            FILE_RESULT_OK);
  EXPECT_FLOAT_EQ(document.GetDefaultCamera()->GetPosition().z, 3.0f);
  EXPECT_FLOAT_EQ(document.GetDefaultCamera()->GetRotation().x, 0.5f);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(document.GetDefaultCamera()), 35.0f);
  EXPECT_EQ(document.GetViewState()->paneLayout, 4);
  EXPECT_FLOAT_EQ(document.GetViewState()->GetZoom(), 2.5f);

  // A layout outside the five pane layouts would index past the panes.
  for (uint32_t bad : {5u, 0xFFFFFFFFu}) {
    Bytes changed = b;
    // The pane layout starts at byte 48: 36 for the vectors, 4 for the focal length and 8 for the
    // two splits. The loop overwrites it high byte first; 0xFFFFFFFF is read as -1, which tests
    // the lower bound while 5 tests the upper one.
    for (int i = 0; i < 4; ++i) changed[48 + i] = uint8_t(bad >> (24 - 8 * i));
    Document other;
    other.CreateDefaultCamera();
    ReadFromBytes(changed, [&](DataStream* s) { other.ReadSettings(s, 0); });
    EXPECT_EQ(other.GetViewState()->paneLayout, 3) << bad;
  }
  EXPECT_EQ(document.GetDisplayInfo()->display, DISPLAY_GOURAUD);
  EXPECT_EQ(document.GetDisplayInfo()->animation_effects, 0);
  EXPECT_EQ(document.GetDisplayInfo()->show_path, 1);
  EXPECT_EQ(document.GetFps(), 24);
  EXPECT_FLOAT_EQ(document.GetTime().Get(), 2.0f);
  EXPECT_EQ(document.GetToolMode(), 3);
  EXPECT_EQ(document.GetEditAction(), 2);
  EXPECT_EQ(document.GetAxisLocks(4)->world, 1);
  EXPECT_EQ(document.GetAxisLocks(3)->world, 0);
  EXPECT_EQ(WrittenBytes([&](DataStream* s) { document.WriteSettings(s); }), b);

  Document untouched;
  // A negative level makes ReadSettings return 1 before it touches the stream, so the document
  // keeps its 30 frames per second instead of taking the 24 in the record.
  ReadFromBytes(b, [&](DataStream* s) { EXPECT_EQ(untouched.ReadSettings(s, -1), 1); });
  EXPECT_EQ(untouched.GetFps(), 30);
}

TEST_F(DocumentTest, SettingsReaderBoundsWhatAFileAnnounces) {
  document.CreateDefaultCamera();
  // Marks the last lock set before writing. World flags start at 0, so a 1 found after reading
  // must have come from the record, which shows that the final set was still read.
  document.GetAxisLocks(4)->world = 1;
  Bytes record = WrittenBytes([&](DataStream* s) { document.WriteSettings(s); });
  // Behind the display record and the bool: fps, time, tool mode, action, 0, count.
  const size_t fpsAt = 36 + 4 + 12 + 4 + 12 + 15 + 1;
  // Skips fps (4), time (8) and three longs (12): 84 + 24 = 108, where the count of lock sets
  // begins.
  const size_t countAt = fpsAt + 4 + 8 + 12;
  struct Case {
    uint32_t fps;
    int32_t expectedFps;
  };
  // Frame rates are held within 1 to 1000: 0 and -1 (all bits set) become 1, 100000 becomes 1000,
  // and 24 passes as it is.
  for (const Case& c : {Case{0, 1}, Case{0xFFFFFFFF, 1}, Case{100000, 1000}, Case{24, 24}}) {
    Bytes changed = record;
    for (int i = 0; i < 4; ++i) changed[fpsAt + size_t(i)] = uint8_t(c.fps >> (24 - 8 * i));
    changed[fpsAt + 23] = 7;  // edit action out of range
    // Changes the low byte of the count, so the record announces 7 lock sets where the document
    // has 5.
    changed[countAt + 3] = 7;
    // Eight more bytes supply the two extra sets of four bools, so the announced count matches the
    // data. The reader stops after set 5 and leaves them unread, and the stream still reports
    // success.
    for (int i = 0; i < 8; ++i) changed.push_back(0);
    Document read;
    read.CreateDefaultCamera();
    EXPECT_EQ(ReadFromBytes(changed, [&](DataStream* s) { read.ReadSettings(s, 0); }),
              FILE_RESULT_OK);
    EXPECT_EQ(read.GetFps(), c.expectedFps);
    EXPECT_EQ(read.GetEditAction(), 0);
    EXPECT_EQ(read.GetAxisLocks(4)->world, 1);
  }

  // 50 bytes end in the middle of the pane layout, which covers bytes 48 to 51. The frame rate is
  // never reached, and the reader hands SetFps the document's own value, so 30 remains.
  // ReadSettings returns 1 even here: the failure shows in the stream's result, not in the return
  // value.
  Bytes truncated(record.begin(), record.begin() + 50);
  Document broken;
  broken.CreateDefaultCamera();
  EXPECT_NE(
      ReadFromBytes(truncated, [&](DataStream* s) { EXPECT_EQ(broken.ReadSettings(s, 0), 1); }),
      FILE_RESULT_OK);
  EXPECT_EQ(broken.GetFps(), 30);
}

TEST_F(DocumentTest, SetTimeClampsAndQuantizes) {
  document.SetFps(25);
  document.SetTime(testing::Seconds(-1), 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(document.GetTime().Get(), 0.0f);
  // With the second argument 1 the time is moved onto a frame: at 25 frames per second 0.05 s is
  // 1.25 frames, which becomes frame 1, or 0.04 s. The call above shows that a negative time ends
  // at 0.
  document.SetTime(testing::Seconds(0.05), 1, 0, 0, 0);
  EXPECT_FLOAT_EQ(document.GetTime().Get(), 0.04f);
  document.SetFps(0);
  EXPECT_EQ(document.GetFps(), 1);

  Time end;
  // In a document without objects the flag decides the answer: 0 gives a length of 5 seconds, 1
  // gives 0.
  EXPECT_FLOAT_EQ(document.GetMaxTime(end, 0).Get(), 5.0f);
  EXPECT_FLOAT_EQ(document.GetMaxTime(end, 1).Get(), 0.0f);
}

TEST_F(DocumentTest, UniqueNamesAmongSiblings) {
  SceneObject* parent = Add("Group");
  Add("Cube", parent);
  SceneObject* lone = Add("Cube.3");
  // A number of one or two digits at the end is dropped before the first free name is sought.
  // "Cube.3" therefore becomes "Cube" although nothing else used "Cube.3".
  document.MakeUniqueObjectName(lone);
  EXPECT_STREQ(lone->GetName(), "Cube");  // the Cube under the group is no sibling
  SceneObject* second = Add("Cube");
  document.MakeUniqueObjectName(second);
  EXPECT_STREQ(second->GetName(), "Cube.1");
  SceneObject* third = Add("Cube.12");
  document.MakeUniqueObjectName(third);
  EXPECT_STREQ(third->GetName(), "Cube.2");
  // Three digits count as part of the name itself, unlike the two of "Cube.12" above, so the name
  // stays whole.
  SceneObject* kept = Add("Cube.123");
  document.MakeUniqueObjectName(kept);
  EXPECT_STREQ(kept->GetName(), "Cube.123");

  const std::string longName(31, 'x');
  Add(longName.c_str());
  SceneObject* cut = Add(longName.c_str());
  document.MakeUniqueObjectName(cut);
  // A name holds at most 31 characters. The base gives way to the number: 29 characters plus ".1"
  // make 31 again.
  EXPECT_EQ(std::string(cut->GetName()), std::string(29, 'x') + ".1");

  AddMaterial("Red", 1);
  TestMaterial* red = AddMaterial("Red", 2);
  document.MakeUniqueMaterialName(red);
  EXPECT_STREQ(red->GetName(), "Red.1");
  EXPECT_EQ(document.FindMaterial("Red.1"), red);
  EXPECT_EQ(document.FindMaterial(""), nullptr);
}

// A reader inserting thousands of objects of one name under one parent, each
// placement a reader uses (first of the top level, first child, behind the
// last, and a child under each new object between): the Part's names for the
// first hundred, then on without a repeat, and the work stays a few steps per
// object instead of a walk over the siblings for each candidate.
TEST_F(DocumentTest, UniqueNamesOfManySiblingsComeInLinearWorkAndNeverRepeat) {
  constexpr int32_t kCount = 8192;
  enum Placement { kTopFirst, kUnderParent, kBehindLast, kWithGrandchildren };
  for (Placement placement : {kTopFirst, kUnderParent, kBehindLast, kWithGrandchildren}) {
    SCOPED_TRACE(placement);
    Document doc;
    SceneObject* group = AllocObject(OBJECT_POLYGON);
    group->SetName("Group");
    doc.InsertObject(group, nullptr, nullptr, 1);
    std::vector<std::string> names;
    SceneObject* last = nullptr;
    // The counter keeps running over the life of the document, so the cost of the loop is taken as
    // a difference.
    const int64_t before = doc.GetNameWork();
    for (int32_t i = 0; i < kCount; ++i) {
      SceneObject* object = AllocObject(OBJECT_POLYGON);
      // Both spellings reduce to the base "Cube" and share one sequence, so object i must be named
      // "Cube." plus i, with plain "Cube" for the first.
      object->SetName(i % 2 ? "Cube.7" : "Cube");
      if (placement == kTopFirst) doc.InsertObject(object, nullptr, nullptr, 1);
      if (placement == kUnderParent || placement == kWithGrandchildren) doc.InsertObject(object, group, nullptr, 1);
      // The first object has no sibling to follow and goes under the group; the later ones are
      // placed behind the previous one and get their parent from it.
      if (placement == kBehindLast) doc.InsertObject(object, last ? nullptr : group, last, 1);
      if (placement == kWithGrandchildren) {
        // The inner object has no siblings, so it keeps "Cube". Its insertion under another parent
        // falls between two insertions under the group, which must not make the naming under the
        // group start over.
        SceneObject* inner = AllocObject(OBJECT_POLYGON);
        inner->SetName("Cube");
        doc.InsertObject(inner, object, nullptr, 1);
        ASSERT_STREQ(inner->GetName(), "Cube");
      }
      last = object;
      names.push_back(object->GetName());
    }
    // Allows four steps per inserted object: 32768 for 8192 objects, and twice that when each one
    // also gets a child. Walking all siblings on each insertion would take about 33 million.
    EXPECT_LE(doc.GetNameWork() - before, 4 * int64_t(kCount) * (placement == kWithGrandchildren ? 2 : 1));
    EXPECT_EQ(names[0], "Cube");
    EXPECT_EQ(names[1], "Cube.1");
    EXPECT_EQ(names[99], "Cube.99");
    EXPECT_EQ(names[100], "Cube.100");
    EXPECT_EQ(names[kCount - 1], "Cube." + std::to_string(kCount - 1));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  }
}

// What the document knows of a parent's children holds only while nothing
// else changed them: a rename, an insertion without a unique name, a removal
// and a name set by hand are all seen, and the first free name is found again.
TEST_F(DocumentTest, UniqueNamesSeeEveryOtherChangeOfTheSiblings) {
  SceneObject* group = Add("Group");
  std::vector<SceneObject*> cubes;
  // The last argument 1 asks InsertObject for a unique name, and the lambda returns the name
  // actually given. New objects go in as the first child, so cubes follows the order of insertion,
  // not the order in the tree.
  auto insert = [&](const char* name) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetName(name);
    document.InsertObject(object, group, nullptr, 1);
    cubes.push_back(object);
    return std::string(object->GetName());
  };
  for (int i = 0; i < 6; ++i) insert("Cube");
  EXPECT_EQ(cubes[5]->GetName(), std::string("Cube.5"));
  // Renaming the third cube frees "Cube.2", the lowest gap, and the next insertion has to find it
  // rather than go on with "Cube.6".
  cubes[2]->SetName("Other");
  EXPECT_EQ(insert("Cube"), "Cube.2");
  Add("Cube.6", group);  // behind the last, no unique name
  EXPECT_EQ(insert("Cube"), "Cube.7");
  // The object is taken out of the tree before it is deleted, which frees plain "Cube" for the
  // next insertion. The vector still holds the old pointer, so cubes[0] must not be used after
  // this.
  cubes[0]->Unlink();
  cubes[0]->Delete(1);
  EXPECT_EQ(insert("Cube.3"), "Cube");
  EXPECT_EQ(insert("Other"), "Other.1");
  // A long name is cut to make room for the number, past .99 too.
  const std::string longName(31, 'x');
  for (int i = 0; i < 120; ++i) insert(longName.c_str());
  // The first of the 120 keeps the full 31 characters and the rest get .1 to .119. Four characters
  // of number leave 27 for the base.
  EXPECT_EQ(std::string(cubes.back()->GetName()), std::string(27, 'x') + ".119");
  std::set<std::string> seen;
  for (SceneObject* o = group->GetDown(); o; o = o->GetNext()) EXPECT_TRUE(seen.insert(o->GetName()).second);
}

TEST_F(DocumentTest, LookupsAndActiveMarks) {
  SceneObject* first = Add("First");
  SceneObject* nested = Add("Nested", first, OBJECT_CAMERA);
  SceneObject* camera = Add("Camera", nullptr, OBJECT_CAMERA);
  // The nested camera comes earlier in the tree, yet the search by type returns the one at the top
  // level. The search by name below does go down into children.
  EXPECT_EQ(document.FindObjectByType(OBJECT_CAMERA), camera);
  EXPECT_EQ(document.FindObject("Nested"), nested);
  EXPECT_EQ(document.FindObject(""), nullptr);
  EXPECT_EQ(document.FindObjectBestMatch("Nest"), nested);

  document.SetActiveObject(nested);
  EXPECT_EQ(document.GetActiveObject(), nested);
  Tag* texture = nested->MakeTag(TAG_TEXTURE, 0, nullptr);
  ASSERT_NE(texture, nullptr);
  // The active object's texture tag is found before any tag has been made active.
  EXPECT_EQ(document.GetActiveTextureTag(), texture);
  document.SetActiveTag(nested, texture);
  EXPECT_EQ(document.GetActiveTag(), texture);
  // Moving the active mark clears the flag on the previous object. The active tag belonged to that
  // object, so GetActiveTag has nothing to return any more.
  document.SetActiveObject(first);
  EXPECT_EQ(document.GetActiveObject(), first);
  EXPECT_EQ(nested->GetFlags() & NODE_ACTIVE_OBJECT, 0);
  EXPECT_EQ(document.GetActiveTag(), nullptr);

  document.SetActiveCamera(camera);
  EXPECT_EQ(document.GetActiveCamera(), camera);
  document.SetActiveCamera(nested);
  EXPECT_EQ(document.GetActiveCamera(), nested);
  EXPECT_EQ(camera->GetFlags() & NODE_ACTIVE_CAMERA, 0);

  static_cast<TestCamera*>(camera)->focal = 35.0f;
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 35.0f);
  // An object that is not a camera reports 50 and refuses a new focal length by returning 0.
  EXPECT_FLOAT_EQ(GetCameraFocalLength(first), 50.0f);
  EXPECT_EQ(SetCameraFocalLength(first, 20.0f), 0);
  EXPECT_EQ(SetCameraFocalLength(camera, 20.0f), 1);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 20.0f);
  // A protection tag makes the setter return 0 and leave the value alone, even on a real camera.
  ASSERT_NE(camera->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  EXPECT_EQ(SetCameraFocalLength(camera, 30.0f), 0);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 20.0f);
}

// The view-draw thread asks for the active object while the GUI thread reads
// the same document: reading writes nothing the other reader could lose, and
// every visit is still counted.
TEST_F(DocumentTest, ActiveObjectIsReadFromTwoThreadsAtOnce) {
  constexpr int32_t kObjects = 500, kRounds = 2000;
  // None of the objects is made active, so each GetActiveObject call has to walk all 500 before it
  // returns null. That makes the total work exact.
  for (int32_t i = 0; i < kObjects; ++i) Add(("O" + std::to_string(i)).c_str());
  const int64_t before = document.GetActiveWork();
  std::atomic<int32_t> wrong{0}, ready{0};
  auto read = [&] {
    // Both start together, so that the walks overlap.
    ++ready;
    while (ready.load() < 2) {
    }
    for (int32_t r = 0; r < kRounds; ++r) {
      if (document.GetActiveObject() != nullptr) ++wrong;
    }
  };
  std::thread drawing(read);
  // This thread has to run the same function: the other one spins until ready reaches 2 and would
  // never get past the wait alone.
  read();
  drawing.join();
  EXPECT_EQ(wrong.load(), 0);
  // 2 threads x 500 objects x 2000 rounds make 2,000,000 visits. A counter updated without
  // synchronisation could lose some of them and fall short.
  EXPECT_EQ(document.GetActiveWork() - before, 2 * int64_t(kObjects) * kRounds);
}

TEST_F(DocumentTest, CopyGivesAWorkerItsOwnScene) {
  document.CreateDefaultCamera();
  document.GetDefaultCamera()->SetPosition(1, 2, 3);
  document.GetDisplayInfo()->animation_effects = 0;
  document.SetToolMode(5);
  document.GetRenderSettings()->width = 800;
  document.GetViewState()->SetZoom(3.0f);
  TestMaterial* wood = AddMaterial("Wood", 4);
  AddMaterial("Stone", 5);
  SceneObject* cube = Add("Cube");
  Add("Child", cube);
  ASSERT_EQ(cube->SetTextureMaterial(wood), 1);

  Document copy;  // no default camera yet
  SceneObject* old = AllocObject(OBJECT_POLYGON);
  old->SetName("Old");
  copy.InsertObject(old, nullptr, nullptr, 0);
  // CopyTo replaces the scene of the destination, so "Old" disappears. Not everything is taken
  // over as it is: animation effects come out as 1 although the source has 0, and the tool mode
  // becomes 0 while the source's 5 moves to the previous tool mode.
  ASSERT_EQ(document.CopyTo(&copy), 1);
  EXPECT_EQ(copy.FindObject("Old"), nullptr);
  EXPECT_EQ(copy.GetDisplayInfo()->animation_effects, 1);
  EXPECT_EQ(copy.GetToolMode(), 0);
  EXPECT_EQ(copy.GetPreviousToolMode(), 5);
  EXPECT_EQ(copy.GetRenderSettings()->width, 800);
  EXPECT_FLOAT_EQ(copy.GetViewState()->GetZoom(), 3.0f);
  ASSERT_NE(copy.GetDefaultCamera(), nullptr);
  EXPECT_FLOAT_EQ(copy.GetDefaultCamera()->GetPosition().y, 2.0f);

  Material* copiedWood = copy.GetFirstMaterial();
  ASSERT_NE(copiedWood, nullptr);
  EXPECT_NE(copiedWood, wood);
  EXPECT_STREQ(copiedWood->GetName(), "Wood");
  EXPECT_STREQ(copiedWood->GetNext()->GetName(), "Stone");
  SceneObject* copiedCube = copy.FindObject("Cube");
  ASSERT_NE(copiedCube, nullptr);
  // The copied cube must point at the copied material. A link back to the source's "Wood" would
  // tie the two documents together.
  EXPECT_EQ(copiedCube->GetTextureMaterial(0), copiedWood);
  EXPECT_NE(copy.FindObject("Child"), nullptr);

  // A source without a camera leaves the destination's as it is.
  Document bare;
  SceneObject* kept = copy.GetDefaultCamera();
  ASSERT_EQ(bare.CopyTo(&copy), 1);
  EXPECT_EQ(copy.GetDefaultCamera(), kept);
  EXPECT_EQ(copy.GetFirstObject(), nullptr);
  EXPECT_EQ(copy.GetFirstMaterial(), nullptr);
}

TEST_F(DocumentTest, ACopysMeshIsSharedUntilEitherSideWritesIt) {
  SceneObject* mesh = Add("Mesh");
  ASSERT_NE(mesh->MakeTag(TAG_POINT, 3, nullptr), nullptr);
  mesh->GetPoints()[1] = Vector(1.0f, 2.0f, 3.0f);
  Document first;
  Document second;
  ASSERT_EQ(document.CopyTo(&first), 1);
  ASSERT_EQ(document.CopyTo(&second), 1);
  SceneObject* firstMesh = first.FindObject("Mesh");
  SceneObject* secondMesh = second.FindObject("Mesh");
  ASSERT_NE(firstMesh, nullptr);
  ASSERT_NE(secondMesh, nullptr);
  // These comparisons have to come before the GetPoints calls below, through which the points are
  // changed.
  EXPECT_EQ(ReadTagElements(firstMesh->GetTag(TAG_POINT)), ReadTagElements(mesh->GetTag(TAG_POINT)));
  EXPECT_EQ(ReadTagElements(secondMesh->GetTag(TAG_POINT)), ReadTagElements(mesh->GetTag(TAG_POINT)));

  // An edit of the document after the copy reaches neither copy; a copy that
  // moves its points (as the renderer does) leaves the document and the other copy.
  mesh->GetPoints()[1].x = 10.0f;
  firstMesh->GetPoints()[1].y = 20.0f;
  auto xyz = [](SceneObject* o) {
    const Vector& p = o->GetPoints()[1];
    return std::vector<float>{p.x, p.y, p.z};
  };
  EXPECT_EQ(xyz(mesh), (std::vector<float>{10.0f, 2.0f, 3.0f}));
  EXPECT_EQ(xyz(firstMesh), (std::vector<float>{1.0f, 20.0f, 3.0f}));
  EXPECT_EQ(xyz(secondMesh), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  // A deleted point in the document leaves the copies' counts.
  EXPECT_EQ(mesh->GetTag(TAG_POINT)->Resize(2, 3, nullptr), 1);
  EXPECT_EQ(secondMesh->GetPointCount(), 3);
}


TEST_F(DocumentTest, DrawObjectFollowsToolAndAnimationEffects) {
  SceneObject* object = Add("Deformed");
  SceneObject* cache = AllocObject(OBJECT_POLYGON);
  object->SetCache(cache);
  // The cache is drawn while the object is not active; tool and effects start to matter once
  // SetActiveObject has been called.
  EXPECT_EQ(object->GetDrawObject(), cache);  // not active
  document.SetActiveObject(object);
  struct Case {
    int32_t effects, tool;
    bool self;
  };
  // With animation effects on, the active object is drawn as itself for tools 5 and 12 and through
  // its cache for 0 and 3. With effects off it is drawn as itself for both tools tried.
  for (const Case& c : {Case{1, 5, true}, Case{1, 0, false}, Case{1, 12, true}, Case{1, 3, false},
                        Case{0, 0, true}, Case{0, 3, true}}) {
    document.GetDisplayInfo()->animation_effects = c.effects;
    document.SetToolMode(c.tool);
    EXPECT_EQ(object->GetDrawObject(), c.self ? object : cache) << c.effects << " " << c.tool;
  }
  SceneObject* plain = Add("Plain");
  EXPECT_EQ(plain->GetDrawObject(), plain);
}

TEST_F(DocumentTest, TransformObjectTreeBringsTheFirstTextureIntoTheObjectsFrame) {
  auto* object = static_cast<testing::TestThing*>(AllocObject(OBJECT_POLYGON));
  ASSERT_NE(object, nullptr);
  object->SetPosition(10.0f, 0.0f, 0.0f);
  object->SetRotation(0.5f, 0.0f, 0.0f);
  ASSERT_NE(object->AddTextureTag(), nullptr);
  ASSERT_NE(object->AddTextureTag(), nullptr);
  auto* first = static_cast<TextureTagData*>(object->GetTextureTagData(0));
  auto* second = static_cast<TextureTagData*>(object->GetTextureTagData(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both textures sit in the world where the object's frame is.
  first->SetPosition(10.0f, 0.0f, 0.0f);
  first->SetRotation(0.5f, 0.0f, 0.0f);
  second->SetPosition(10.0f, 0.0f, 0.0f);

  // The first texture has the same position and rotation as the object, so expressed in the
  // object's frame both become zero: 10 - 10 = 0 and 0.5 - 0.5 = 0.
  TransformObjectTree(object, Matrix(), 0);

  EXPECT_NEAR(first->position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(first->position.z, 0.0f, 1e-5f);
  EXPECT_NEAR(first->angles.x, 0.0f, 1e-5f);
  EXPECT_NEAR(first->angles.y, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(second->position.x, 10.0f) << "only the first texture follows";
  // The object was never inserted into a document, so the test has to delete it itself.
  object->Delete(1);
}

TEST_F(DocumentTest, TextureTagsFitTheObjectType) {
  struct Case {
    int32_t type, projection, tile;
    float sizeX, pitch;
  };
  for (const Case& c : {Case{OBJECT_FLOOR, PROJECTION_FLAT, 1, 100.0f, -1.5707964f},
                        Case{OBJECT_SKY, PROJECTION_SPHERICAL, 1, 500.0f, 0.0f},
                        Case{OBJECT_BACKGROUND, PROJECTION_FRONTAL, 0, 100.0f, 0.0f},
                        Case{5100, PROJECTION_SPHERICAL, 1, 100.0f, 0.0f}}) {
    auto* object = static_cast<testing::TestThing*>(AllocObject(OBJECT_POLYGON));
    // The type is overwritten before AddTextureTag, because the projection, tiling, size and
    // angles of the new tag are chosen from it. The floor's pitch of -1.5707964 is a quarter turn.
    object->type = c.type;
    TextureTagData* data = object->AddTextureTag();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->projection, c.projection) << c.type;
    EXPECT_EQ(data->tile, c.tile) << c.type;
    EXPECT_FLOAT_EQ(data->size.x, c.sizeX) << c.type;
    EXPECT_FLOAT_EQ(data->angles.y, c.pitch) << c.type;
    object->AddTextureTag();
    EXPECT_NE(object->GetTag(TAG_TEXTURE, 1), nullptr) << "several texture tags are allowed";
    // Display info comes from a display tag: null without one, wireframe once a fresh tag has been
    // made.
    EXPECT_EQ(object->GetDisplayInfo(), nullptr);
    object->MakeTag(TAG_DISPLAY, 0, nullptr);
    ASSERT_NE(object->GetDisplayInfo(), nullptr);
    EXPECT_EQ(object->GetDisplayInfo()->display, DISPLAY_WIREFRAME);
    object->Delete(1);
  }
}

TEST_F(DocumentTest, DocumentListOwnsItsDocuments) {
  DocumentList list;
  EXPECT_EQ(list.IsHead(), 1);
  // Documents given to the list live on the heap, because FreeAll destroys the ones it still
  // holds.
  auto* a = new (testing::kDocumentTestMemoryTag) Document();
  auto* b = new (testing::kDocumentTestMemoryTag) Document();
  list.Append(a);
  list.InsertFirst(b);
  // Appending null is accepted and changes nothing; the order stays b, a.
  list.Append(nullptr);
  EXPECT_EQ(list.GetFirst(), b);
  EXPECT_EQ(b->GetNext(), a);
  // Deleting a document also unlinks it, so b has no successor afterwards and FreeAll does not
  // meet a again.
  a->Delete(1);
  EXPECT_EQ(b->GetNext(), nullptr);
  list.FreeAll();
  EXPECT_EQ(list.GetFirst(), nullptr);
}

}  // namespace document_test
}  // namespace
}  // namespace vorlan
