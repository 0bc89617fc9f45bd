// Files in our own VRML 2 form, read and written twice: the second file is the
// first, and the first read keeps what the file says (each case's check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/material.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_test_support.h"
#include "vrml/vrml2/vrml2_writer_test_support.h"
#include "vrml/vrml_own_files.h"

namespace vorlan::testing {
namespace {
namespace vrml2_file_again_test {

std::string Shape(const char* name, const char* appearance, const char* points, const char* faces) {
  return std::string("DEF ") + name + " Transform { children [ Shape { appearance " + appearance +
         " geometry DEF FACESET_" + name + " IndexedFaceSet { ccw FALSE solid FALSE coord Coordinate { point [ " +
         points + " ] } coordIndex [ " + faces + " ] } } ] }\n";
}
const char* const kRed = "DEF MAT_Red Appearance { material Material { diffuseColor 1 0 0 } }";
const char* const kTriangle = "0 0 0, 1 0 0, 0 1 0";

std::vector<std::string> Names(SceneObject* first) {
  std::vector<std::string> names;
  for (SceneObject* o = first; o; o = o->GetNext()) names.push_back(o->GetName());
  return names;
}

struct Case {
  const char* name;
  std::string body;  // after the header and our marker
  std::function<void(Document*, const std::string& written)> check;
};

std::vector<Case> Cases() {
  return {
      {"SiblingsInTheFilesOrder",
       Shape("C", kRed, kTriangle, "0 1 2 -1") + Shape("A", "USE MAT_Red", kTriangle, "0 1 2 -1") +
           "DEF B Transform { children [ " + Shape("B2", "USE MAT_Red", kTriangle, "0 1 2 -1") +
           Shape("B1", "USE MAT_Red", kTriangle, "0 1 2 -1") + " ] }\n",
       [](Document* d, const std::string&) {
         EXPECT_EQ(Names(d->GetFirstObject()), (std::vector<std::string>{"C", "A", "B"}));
         EXPECT_EQ(Names(d->FindObject("B")->GetDown()), (std::vector<std::string>{"B2", "B1"}));
       }},
      // Points out of their first use, one unused, faces turned against each
      // other and a double point: as written.
      {"PointsAndFacesAsWritten",
       Shape("Mesh", kRed, "5 5 5, 0 1 0, 1 0 0, 0 0 0, 1 1 0, 1 0 0", "3 2 1 -1, 2 1 4 -1, 1 5 4 -1"),
       [](Document* d, const std::string& written) {
         SceneObject* mesh = d->FindObject("Mesh");
         ASSERT_NE(mesh, nullptr);
         ASSERT_EQ(mesh->GetPointCount(), 5);
         // Scene order is the file's z, y, x, times the factor.
         const Vector* p = mesh->GetPoints();
         EXPECT_GT(p[0].y, 0.0f);
         EXPECT_EQ(p[1].z, p[0].y);
         EXPECT_EQ(Vector::Length(p[2]), 0.0f);
         EXPECT_EQ(p[4].z, p[1].z);
         EXPECT_NE(written.find("coordIndex [ 2,1,0,-1,1,0,3,-1,0,4,3,-1"), std::string::npos) << written;
       }},
      {"EqualMaterialsOfOtherNamesStayApart",
       Shape("One", kRed, kTriangle, "0 1 2 -1") +
           Shape("Two", "DEF MAT_Scarlet Appearance { material Material { diffuseColor 1 0 0 } }", kTriangle,
                 "0 1 2 -1") +
           Shape("Three", "USE MAT_Red", kTriangle, "0 1 2 -1"),
       [](Document* d, const std::string& written) {
         std::vector<std::string> names;
         for (Material* m = d->GetFirstMaterial(); m; m = m->GetNext()) names.push_back(m->GetName());
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, (std::vector<std::string>{"Red", "Scarlet"}));
         EXPECT_NE(written.find("DEF MAT_Scarlet"), std::string::npos);
       }},
      // Keys off the document's frames: the sequence reaches past the last
      // key to the next frame, and the cycle stays there.
      {"KeysOffTheFramesKeepTheirCycle",
       Shape("Mover", kRed, kTriangle, "0 1 2 -1") +
           "DEF Timer TimeSensor { cycleInterval 7.24 loop TRUE }\n"
           "DEF POSKEY_Mover PositionInterpolator { key [ 0, 0.5, 1 ] keyValue [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
           "ROUTE Timer.fraction_changed TO POSKEY_Mover.set_fraction\n"
           "ROUTE POSKEY_Mover.value_changed TO Mover.set_translation\n",
       [](Document* d, const std::string& written) {
         Track* track = d->FindObject("Mover")->GetFirstTrack();
         ASSERT_NE(track, nullptr);
         Sequence* s = track->GetFirstSequence();
         EXPECT_FLOAT_EQ(s->GetStart().Get(), 0.0f);
         const double fps = d->GetFps();
         const double end = std::ceil(7.24 * fps - 0.05) / fps;
         EXPECT_NEAR(s->GetEnd().Get(), end, 1e-5);
         char cycle[64];
         std::snprintf(cycle, sizeof cycle, "cycleInterval %.6f", end);
         EXPECT_NE(written.find(cycle), std::string::npos) << written;
       }},
      // Lengths beside a turn stay the file's, not the product's.
      {"ScaleBesideATurn",
       "DEF Big Transform { rotation 0.577284 0.577384 -0.577384 -2.094 scale 25.000004 40 25.000004 children [ " +
           Shape("Inner", kRed, kTriangle, "0 1 2 -1") + " ] }\n",
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("scale 25.000004 40 25.000004"), std::string::npos) << written;
       }},
      // A half turn about either sense of an axis is written about one.
      {"HalfTurnsTakeOneSense",
       "DEF Turned Transform { rotation 0 -1 0 -3.141593 children [ " + Shape("In", kRed, kTriangle, "0 1 2 -1") +
           " ] }\n",
       [](Document*, const std::string& written) {
         EXPECT_NE(written.find("rotation 0 1 0 -3.141593"), std::string::npos) << written;
       }},
  };
}

class Vrml2FileAgainTest : public Vrml2WriterTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Vrml2FileAgainTest, TheSecondFileIsTheFirst) {
  const Case& c = GetParam();
  settings.vrml2.saveAnimation = 1;
  const std::string given = folder.Path("given.wrl");
  std::ofstream(given, std::ios::binary) << kVrml2Header << kVrmlOwnComment << "\n" << c.body;
  Document once, twice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, given, &once, &settings), 0);
  const std::string first = Save(&once, "first.wrl");
  ASSERT_FALSE(first.empty());
  c.check(&once, first);
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("first.wrl"), &twice, &settings), 0);
  const std::string second = Save(&twice, "second.wrl");
  if (const char* keep = std::getenv("ROUND_TRIP_KEEP")) RunTool(std::string("cp ") + folder.Path("*.wrl") + " " + keep);
  EXPECT_EQ(second, first);
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, Vrml2FileAgainTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Our writer writes no Inline: a world inlining our files is written whole,
// and that file read back writes the same again.
TEST_F(Vrml2WriterTest, AnInlinedWorldIsWrittenWholeAndStays) {
  const std::string own = std::string(kVrml2Header) + kVrmlOwnComment + "\n";
  std::ofstream(folder.Path("room.wrl"), std::ios::binary)
      << own << Shape("Chair", kRed, kTriangle, "0 1 2 -1") << Shape("Table", "USE MAT_Red", kTriangle, "0 1 2 -1");
  const std::string world = folder.Path("world.wrl");
  std::ofstream(world, std::ios::binary) << own << "DEF Floor Transform { translation 0 3 0 children [ Inline { url \""
                                         << folder.Path("room.wrl") << "\" } ] }\n"
                                         << "DEF Other Transform { children [ Inline { url \"" << folder.Path("room.wrl")
                                         << "\" } ] }\n";
  Document once, twice;
  ASSERT_EQ(LoadSceneFile(LoadVrml2, world, &once, &settings), 0);
  const std::string first = Save(&once, "first.wrl");
  // Each Inline's room under its own group; the same faces written once.
  EXPECT_NE(first.find("DEF Table_0001 Transform"), std::string::npos) << first;
  EXPECT_EQ(Count(first, "IndexedFaceSet {"), 1) << first;
  EXPECT_EQ(Count(first, "DEF MAT_Red"), 1) << "both rooms share the room's material";
  ASSERT_EQ(LoadSceneFile(LoadVrml2, folder.Path("first.wrl"), &twice, &settings), 0);
  EXPECT_EQ(Save(&twice, "second.wrl"), first);
}

// tovrmlx3d writes the amendment's "global" field on its lights.
class Vrml2AmendmentTest : public Vrml2Test {};

TEST_F(Vrml2AmendmentTest, LightsTakeTheGlobalField) {
  Document document;
  EXPECT_EQ(LoadText("DirectionalLight { global FALSE }\nPointLight { global TRUE }\nSpotLight { global TRUE }\n",
                     &document, 1.0f),
            FILE_RESULT_OK);
}

}  // namespace vrml2_file_again_test
}  // namespace
}  // namespace vorlan::testing
