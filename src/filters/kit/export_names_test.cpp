/*
 * Builds small documents, gives their objects export names and compares the result with names
 * worked out by hand. A test adds objects, calls MakeUniqueNames, reads names or marks, and then
 * calls RemoveExportNames; both live in the tag, so they have to be read or copied before that
 * last call. Table tests run their cases on the fixture's one document and empty it before each
 * case. Further down the tests also count the numbers tried, let allocations fail one after the
 * other, and use the marks to steer FindIdenticalMesh.
 */
#include "filters/kit/export_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "filters/kit/kit_test_support.h"
#include "platform/os/memory.h"
#include "scene/object_walk.h"

namespace vorlan {
namespace {
namespace export_names_test {

using testing::AddMesh;
using testing::AddThing;

// Memory tags whose block counts the allocation failure test compares. They must equal the tags
// the allocations are made with: under a tag nobody uses the counts would match whatever leaked.
constexpr int32_t kTagExportName = 567834;
constexpr int32_t kTagObjectArray = 456;

class ExportNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  std::multiset<std::string> Names() {
    std::multiset<std::string> names;
    WalkObjects(document.GetFirstObject(), [&](SceneObject* object) {
      const char* name = GetExportName(object);
      names.insert(name ? name : "<none>");
      return false;
    });
    return names;
  }
  // Counts objects that have at least one tag, not the tags: a second tag on the same object does
  // not show here.
  int32_t TaggedObjects() {
    int32_t tagged = 0;
    WalkObjects(document.GetFirstObject(), [&](SceneObject* object) {
      tagged += object->GetTag(kExportNameTag) != nullptr;
      return false;
    });
    return tagged;
  }

  Document document;
};

// A number takes five characters, '.' and four digits, so at limit 10 a copy keeps five of its
// stem. Three times "LongObjectName" gives "LongObject" for the first, then the cut stem "LongO",
// which is still free and needs no number, then "LongO.0001".
TEST_F(ExportNamesTest, EqualNamesAreCutAndNumberedWithinTheLimit) {
  // With ".0001" behind it this name has 36 characters, within the text limit of 37, so its copy
  // is numbered without being cut; at limit 10 the same name is cut to ten and five characters.
  const std::string name31(31, 'n');
  // Bytes above 0x7f, which are negative where char is signed; they have to pass through stripping
  // and cutting unchanged.
  const std::string high = "\x80\xe4\xff";
  struct Case {
    std::vector<std::string> objects;
    int32_t limit;
    std::multiset<std::string> expected;
  } cases[] = {
      {{"Cube", "Cube", "Cube.1"}, 37, {"Cube", "Cube.0001", "Cube.0002"}},
      {{"Box.5", "Box"}, 37, {"Box", "Box.0001"}},
      {{"LongObjectName"}, 10, {"LongObject"}},
      {{"LongObjectName", "LongObjectName"}, 10, {"LongObject", "LongO"}},
      {{"LongObjectName", "LongObjectName", "LongObjectName"}, 10, {"LongO", "LongO.0001", "LongObject"}},
      {{"12", "Cube.", "Cube12"}, 37, {"12", "Cube", "Cube12"}},
      {{"", ""}, 37, {"Teil", "Teil.0001"}},
      {{"", ".12", "Teil"}, 37, {"Teil", "Teil.0001", "Teil.0002"}},
      {{name31, name31}, 37, {name31, name31 + ".0001"}},
      {{name31, name31}, 10, {std::string(10, 'n'), std::string(5, 'n')}},
      {{high, high}, 37, {high, high + ".0001"}},
      {{"Sphere", "Sphere"}, 0, {"S", ""}},
      {{"Sphere", "Sphere", "Sphere"}, 0, {"S", "", ".0001"}},
      // A copy's number that makes a name another object has is skipped.
      {{"A", "A.0001", "A.0001.0001"}, 37, {"A", "A.0001", "A.0002"}},
      {{"B.0001.0001", "B.0001.0002"}, 37, {"B.0001", "B.0002"}},
  };
  for (const Case& c : cases) {
    document.FreeContents();
    for (const std::string& name : c.objects) AddThing(&document, name.c_str());
    // Starts at a value no count can have, so a call that leaves it alone fails the next check.
    int32_t count = -1;
    EXPECT_EQ(MakeUniqueNames(&document, c.limit, &count), 1);
    EXPECT_EQ(count, int32_t(c.objects.size()));
    EXPECT_EQ(Names(), c.expected) << c.objects[0] << " limit " << c.limit;
    RemoveExportNames(&document);
    EXPECT_EQ(TaggedObjects(), 0);
  }
}

// A file read back holds the numbered names its export gave: written again,
// each object must keep its name, whatever the order a sort meets them in.
TEST_F(ExportNamesTest, CopiesKeepTheirNumbersWhenTheirNamesAreExportedAgain) {
  // Three of the names differ in full but share their first ten characters, and so clash once cut
  // to the limit of 10. They stand between the equal "Cube" names, so the groups are not
  // contiguous in the document.
  const std::vector<std::string> names = {"LongNameOfTheFirst_1", "Cube", "LongNameOfTheFirst_2", "Cube",
                                          "LongNameOfTheFirst_1 copy", "Cube", "Other"};
  for (const std::string& name : names) AddThing(&document, name.c_str());
  // Names in walk order, so entry i belongs to the same object as entry i of the objects collected
  // below. To be called only while the tags exist: a null name would go straight into a
  // std::string.
  auto exported = [&] {
    std::vector<std::string> out;
    WalkObjects(document.GetFirstObject(), [&](SceneObject* object) {
      out.emplace_back(GetExportName(object));
      return false;
    });
    return out;
  };
  ASSERT_EQ(MakeUniqueNames(&document, kExportNameLimit3ds, nullptr), 1);
  const std::vector<std::string> first = exported();
  RemoveExportNames(&document);
  // The earlier of equal names keeps the name.
  std::vector<std::string> cubes;
  // With a start position of 0 rfind can match at the beginning only, which makes this a prefix
  // test.
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i].rfind("Cube", 0) == 0) cubes.push_back(first[i]);
  std::vector<SceneObject*> objects;
  WalkObjects(document.GetFirstObject(), [&](SceneObject* object) {
    objects.push_back(object);
    return false;
  });
  EXPECT_EQ(cubes, (std::vector<std::string>{"Cube", "Cube.0001", "Cube.0002"}));
  // Without keepNumbered "Cube.0001" is stripped to "Cube" again before numbering. The objects get
  // their old numbers back because a group is numbered in document order, and a trip that swapped
  // two of them would fail the comparison by position.
  for (int32_t trip = 0; trip < 3; ++trip) {
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->SetName(first[i].c_str());
    ASSERT_EQ(MakeUniqueNames(&document, kExportNameLimit3ds, nullptr), 1);
    EXPECT_EQ(exported(), first) << "trip " << trip;
    RemoveExportNames(&document);
  }
}

// With keepNumbered a numbered name that fits and is no other object's stays:
// a file read back whose numbers have gaps, or whose stem went to an object
// that writes nothing or was cut, writes its names again.
TEST_F(ExportNamesTest, KeptNumberedNamesStayAndNoCopyTakesThem) {
  // All cases run at limit 10. "LongN.0001" has exactly ten characters and stays, while
  // "LongNameOfIt.0001" has 17, loses its number and is cut to "LongNameOf". "ABCDEFGH.1x" cut to
  // ten would be "ABCDEFGH.1", which the other object keeps, so it becomes "ABCDE.0001".
  struct Case {
    std::vector<std::string> objects;
    std::multiset<std::string> expected;
  } cases[] = {
      {{"Cube.0002", "Cube.0001"}, {"Cube.0001", "Cube.0002"}},
      {{"Cube", "Cube.0002"}, {"Cube", "Cube.0002"}},
      {{"LongNameOf", "LongN.0001"}, {"LongNameOf", "LongN.0001"}},
      // Copies pass over the kept numbers.
      {{"Cube", "Cube", "Cube.0001"}, {"Cube", "Cube.0001", "Cube.0002"}},
      // Beyond the limit, twice, or no number: as without.
      {{"LongNameOfIt.0001"}, {"LongNameOf"}},
      {{"A.0001", "A.0001"}, {"A", "A.0001"}},
      {{"A.", "B"}, {"A", "B"}},
      // A name cut to the limit that meets a kept one is numbered.
      {{"ABCDEFGH.1x", "ABCDEFGH.1"}, {"ABCDEFGH.1", "ABCDE.0001"}},
  };
  for (const Case& c : cases) {
    document.FreeContents();
    for (const std::string& name : c.objects) AddThing(&document, name.c_str());
    // The null picks no object as unnamed, so all of them compete for names; the last argument
    // turns the keeping on.
    EXPECT_EQ(MakeUniqueNames(&document, kExportNameLimit3ds, nullptr, nullptr, true), 1);
    EXPECT_EQ(Names(), c.expected) << c.objects[0];
    RemoveExportNames(&document);
  }
}

// A name a reader takes back from the file writes itself again: no written
// name ends in '.', which the next write would strip ("Cube." from a copy of
// "Cube.1_0001" cut for its number, or from a name cut at its dot).
TEST_F(ExportNamesTest, NamesReadBackAreWrittenAgain) {
  // "Cube.1_0001" has 11 characters and is cut to "Cube.1_000". Its copy keeps five, "Cube.", and
  // loses the dot at the end, which leaves "Cube". The copy of "......x" is cut to dots alone, of
  // which nothing remains, so it is called "Teil".
  struct Case {
    std::vector<std::string> objects;
    int32_t limit;
    bool keepNumbered;
    std::multiset<std::string> expected;
  } cases[] = {
      {{"Cube.1_0001", "Cube.1_0001"}, kExportNameLimit3ds, true, {"Cube.1_000", "Cube"}},
      {{"Cube.1_0001", "Cube.1_0001", "Cube"}, kExportNameLimit3ds, true, {"Cube.1_000", "Cube", "Cube.0001"}},
      {{"Abcdefghi.x"}, kExportNameLimit3ds, true, {"Abcdefghi"}},
      {{"Ab.12_x", "Ab.12_x"}, kExportNameLimit3ds, true, {"Ab.12_x", "Ab.12"}},
      {{"Cube..", "B..7"}, kExportNameLimitText, false, {"Cube", "B"}},
      {{"......x", "......x"}, kExportNameLimit3ds, true, {"......x", "Teil"}},
      {{"...", "..."}, kExportNameLimitText, false, {"Teil", "Teil.0001"}},
  };
  for (const Case& c : cases) {
    document.FreeContents();
    for (const std::string& name : c.objects) AddThing(&document, name.c_str());
    // The objects are remembered so that the second write can be checked object by object;
    // comparing sets would miss two objects that swapped names.
    std::vector<SceneObject*> objects;
    WalkObjects(document.GetFirstObject(), [&](SceneObject* object) {
      objects.push_back(object);
      return false;
    });
    ASSERT_EQ(MakeUniqueNames(&document, c.limit, nullptr, nullptr, c.keepNumbered), 1);
    EXPECT_EQ(Names(), c.expected) << c.objects[0];
    std::vector<std::string> written;
    // Copied into strings here, as the next call deletes the tags that hold the characters.
    for (SceneObject* object : objects) written.emplace_back(GetExportName(object));
    RemoveExportNames(&document);
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->SetName(written[i].c_str());
    ASSERT_EQ(MakeUniqueNames(&document, c.limit, nullptr, nullptr, c.keepNumbered), 1);
    for (size_t i = 0; i < objects.size(); ++i)
      EXPECT_STREQ(GetExportName(objects[i]), written[i].c_str()) << c.objects[0] << " read back";
    RemoveExportNames(&document);
  }
}

TEST_F(ExportNamesTest, FiveDigitNumbersStillFitTheLimit) {
  // The smallest count that needs a fifth digit: one "LongObject", one "LongO" and 9999 names from
  // "LongO.0001" to "LongO.9999" serve 10001 objects. The last one gets "Long.10000", its stem one
  // character shorter to stay at ten.
  constexpr int32_t kObjects = 10002;
  for (int32_t i = 0; i < kObjects; ++i) {
    auto* object = new (testing::kKitTestMemoryTag) testing::KitThing();
    object->SetName("LongObjectName");
    document.InsertObject(object, nullptr, nullptr, 0);
  }
  int32_t count = 0;
  ASSERT_EQ(MakeUniqueNames(&document, kExportNameLimit3ds, &count), 1);
  EXPECT_EQ(count, kObjects);
  const std::multiset<std::string> names = Names();
  // A set drops duplicates, so equal sizes prove that no name was given twice.
  const std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& name : names) EXPECT_LE(name.size(), 10u) << name;
  EXPECT_EQ(distinct.count("Long.10000"), 1u);
  RemoveExportNames(&document);
}

// Groups whose copies are cut to names of one stem ("P.0001", "P.0002") are
// numbered past each other's names: each goes on from the number the last
// group of the stem stopped at instead of counting from 1 again.
TEST_F(ExportNamesTest, GroupsOfOneNumberedStemPassEachNumberOnce) {
  // A group's name is this stem, '.', four digits and an 'x', 33 characters. A copy may keep 32 of
  // them, which cuts off just the 'x' and leaves a numbered name of the common stem, so the copies
  // of all groups compete for the same numbers.
  const std::string stem(27, 'p');
  auto work = [&](int32_t groups) {
    document.FreeContents();
    char own[48];
    for (int32_t i = 1; i <= groups; ++i) {
      std::snprintf(own, sizeof own, "%s.%04dx", stem.c_str(), i);
      for (int32_t copy = 0; copy < 3; ++copy) AddThing(&document, own);
    }
    // The counter runs on for the whole process, so the work of one call is a difference.
    const int64_t before = GetExportNumberingWork();
    EXPECT_EQ(MakeUniqueNames(&document, kExportNameLimitText, nullptr), 1);
    const int64_t spent = GetExportNumberingWork() - before;
    const std::multiset<std::string> names = Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Each group has two copies, so together they take the numbers 1 to 2 * groups. Both ends of
    // each half are looked up: for 500 groups 1, 500, 501 and 1000.
    for (int32_t i : {1, groups}) {
      std::snprintf(own, sizeof own, "%s.%04d", stem.c_str(), groups + i);
      EXPECT_EQ(names.count(own), 1u) << own;
      std::snprintf(own, sizeof own, "%s.%04d", stem.c_str(), i);
      EXPECT_EQ(names.count(own), 1u) << own;
    }
    RemoveExportNames(&document);
    return spent;
  };
  const int64_t small = work(500), large = work(1000);
  // At most three tries per group. The next check lets twice the groups cost twice the work and a
  // little more, where counting from 1 for each group would cost about four times as much.
  EXPECT_LE(large, 3 * 1000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// A document without objects is a success with a count of 0, while a null document returns 0. The
// three "Part" objects sit on different levels, so their names are unique only if the numbering
// spans the tree.
TEST_F(ExportNamesTest, EveryLevelIsNamedAndAnEmptyDocumentGivesNone) {
  int32_t count = -1;
  EXPECT_EQ(MakeUniqueNames(&document, 37, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(MakeUniqueNames(nullptr, 37, &count), 0);

  SceneObject* group = AddThing(&document, "Group");
  SceneObject* child = AddThing(&document, "Part", group);
  AddThing(&document, "Part", child);
  AddThing(&document, "Part");
  ASSERT_EQ(MakeUniqueNames(&document, 37, &count), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Names(), (std::multiset<std::string>{"Group", "Part", "Part.0001", "Part.0002"}));
  auto* tag = static_cast<ExportNameTag*>(child->GetTag(kExportNameTag));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->owner, child);
  TagInfo info;
  tag->GetInfo(&info);
  EXPECT_EQ(info.shownInManagers, 0);

  // A second run replaces each object's tag rather than adding one.
  ASSERT_EQ(MakeUniqueNames(&document, 37, &count), 1);
  // Index 1 asks for a second tag of the type on the object, which TaggedObjects could not tell
  // from one.
  EXPECT_EQ(child->GetTag(kExportNameTag, 1), nullptr);
  RemoveExportNames(&document);
  EXPECT_EQ(TaggedObjects(), 0);
}

TEST_F(ExportNamesTest, MarksLiveInTheTagAndCopiesTakeOnlyOwnerAndName) {
  SceneObject* cube = AddThing(&document, "Cube");
  EXPECT_EQ(GetExportName(cube), nullptr);
  EXPECT_EQ(GetExportName(nullptr), nullptr);
  // Before MakeUniqueNames there is no tag to hold the mark, so setting it has no effect and
  // reading gives 0.
  SetExportMark(cube, 5);
  SetExportMark2(nullptr, 5);
  EXPECT_EQ(GetExportMark(cube), 0);
  EXPECT_EQ(GetExportMark2(nullptr), 0);

  ASSERT_EQ(MakeUniqueNames(&document, 37, nullptr), 1);
  SetExportMark(cube, 7);
  SetExportMark2(cube, -3);
  EXPECT_EQ(GetExportMark(cube), 7);
  EXPECT_EQ(GetExportMark2(cube), -3);
  // The copy's marks come out as 0, the value a new tag starts with, although the source holds 7
  // and -3.
  Tag* copy = cube->GetTag(kExportNameTag)->Clone(nullptr, 0);
  ASSERT_NE(copy, nullptr);
  auto* copied = static_cast<ExportNameTag*>(copy);
  EXPECT_STREQ(copied->name, "Cube");
  EXPECT_EQ(copied->owner, cube);
  EXPECT_EQ(copied->mark, 0);
  EXPECT_EQ(copied->mark2, 0);
  // The test deletes the clone itself, since RemoveExportNames deletes the tags that sit on
  // objects.
  copy->Delete(1);
  RemoveExportNames(&document);
}

TEST_F(ExportNamesTest, NoTagOutlivesAnAllocationFailureAnywhere) {
  for (const char* name : {"A", "B", "A", "C"}) AddThing(&document, name);
  // The fifth object lies below the first, so a failed run can also leave tags on a deeper level.
  AddThing(&document, "A", document.GetFirstObject());
  const int64_t tagsBefore = MemGetTagUsage(kTagExportName).blocks;
  const int64_t arraysBefore = MemGetTagUsage(kTagObjectArray).blocks;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return MakeUniqueNames(&document, 37, nullptr); },
      [&](int32_t n, int32_t result) {
        // Runs after failed and successful calls alike: a failed call leaves the tags it has made,
        // and the block counts can return to their start values only once these are deleted.
        RemoveExportNames(&document);
        EXPECT_EQ(TaggedObjects(), 0) << n;
        EXPECT_EQ(MemGetTagUsage(kTagExportName).blocks, tagsBefore) << n;
        EXPECT_EQ(MemGetTagUsage(kTagObjectArray).blocks, arraysBefore) << n;
        return result == 1;
      });
  EXPECT_TRUE(runs.succeeded);
  // One failure for each of the five objects' tags and one for the array, so the number has to
  // change with the objects added above.
  EXPECT_EQ(runs.failed, 6) << "five tags and the array can each fail";
}

TEST_F(ExportNamesTest, IdenticalMeshesAreFoundOnlyBeforeTheObjectAndMarked) {
  // 0.5 and 0.5078125 differ by 0.0078125, which float holds exactly, so rounding cannot push the
  // pair over the limit of 0.01. A difference of 0.01 itself no longer counts as identical.
  struct Case {
    const char* what;
    Vector candidatePoint;
    Vector objectPoint;
    int32_t mark;
    bool candidateFirst;
    bool nested;
    bool found;
  } cases[] = {
      {"close points", {0.5f, 1, 2}, {0.5078125f, 1, 2}, 1, true, false, true},
      {"in a subtree", {0.5f, 1, 2}, {0.5078125f, 1, 2}, 1, true, true, true},
      {"difference of 0.01", {0, 1, 2}, {0.01f, 1, 2}, 1, true, false, false},
      {"not marked", {0.5f, 1, 2}, {0.5f, 1, 2}, 0, true, false, false},
      {"after the object", {0.5f, 1, 2}, {0.5f, 1, 2}, 1, false, false, false},
  };
  for (const Case& c : cases) {
    document.FreeContents();
    SceneObject* holder = c.nested ? AddThing(&document, "Group") : nullptr;
    SceneObject* candidate = nullptr;
    SceneObject* object = nullptr;
    // Just one of the two candidate lines runs, before or after the object is added, which decides
    // on which side of it the candidate stands in the walk.
    if (c.candidateFirst) candidate = AddMesh(&document, "Mesh", {c.candidatePoint, {0, 0, 0}, {1, 0, 0}}, holder);
    object = AddMesh(&document, "Mesh", {c.objectPoint, {0, 0, 0}, {1, 0, 0}});
    if (!c.candidateFirst) candidate = AddMesh(&document, "Mesh", {c.candidatePoint, {0, 0, 0}, {1, 0, 0}});
    // The marks need the tags made here; without them SetExportMark would do nothing and no
    // candidate could be found.
    ASSERT_EQ(MakeUniqueNames(&document, 37, nullptr), 1);
    SetExportMark(candidate, c.mark);
    // The object is marked as well, so the cases that expect null also show that it is not taken
    // for its own match.
    SetExportMark(object, 1);
    int32_t stop = 0;
    SceneObject* found = FindIdenticalMesh(document.GetFirstObject(), object, &stop);
    EXPECT_EQ(found, c.found ? candidate : nullptr) << c.what;
    EXPECT_EQ(stop, 1) << c.what;
    RemoveExportNames(&document);
  }
}

TEST_F(ExportNamesTest, MeshesWithOtherFacesOrOfAnotherTypeAreNotIdentical) {
  // Same points as the object searched for; below, its triangle first names the same corners in
  // another order, so the faces alone keep the two apart.
  SceneObject* other = AddMesh(&document, "Other", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddThing(&document, "Light");
  SceneObject* fewer = AddMesh(&document, "Fewer", {{0, 0, 0}, {1, 0, 0}});
  SceneObject* object = AddMesh(&document, "Mesh", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  *other->GetTriangles() = Triangle{0, 2, 1};
  ASSERT_EQ(MakeUniqueNames(&document, 37, nullptr), 1);
  // Marks everything, so that a missing mark cannot be the reason why nothing is found.
  WalkObjects(document.GetFirstObject(), [](SceneObject* o) {
    SetExportMark(o, 1);
    return false;
  });
  int32_t stop = 0;
  EXPECT_EQ(FindIdenticalMesh(document.GetFirstObject(), object, &stop), nullptr);
  EXPECT_EQ(stop, 1);
  *other->GetTriangles() = Triangle{0, 1, 2};
  stop = 0;
  // With the triangle set back the mesh is found, which shows that the order of its corners was
  // the sole obstacle before.
  EXPECT_EQ(FindIdenticalMesh(document.GetFirstObject(), object, &stop), other);
  EXPECT_EQ(FindIdenticalMesh(document.GetFirstObject(), nullptr, nullptr), nullptr);
  (void)fewer;
  RemoveExportNames(&document);
}

}  // namespace export_names_test
}  // namespace
}  // namespace vorlan
