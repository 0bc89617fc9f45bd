#pragma once
// Documents saved as VRML 2 text for the writer's tests, and what the outside
// reader tovrmlx3d makes of a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>
#include <string>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "filters/kit/material_routines.h"
#include "geometry/primitives/primitive_meshes.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/element_factories.h"
#include "scene/settings/preferences_record.h"
#include "scene/time.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "vrml/vrml2/vrml2_writer.h"

namespace vorlan::testing {

// A PSR track of the given type on the object, keyed at 0, 1 and 2 seconds along
// the line from one value to another.
inline void AddLinearPsrKeys(SceneObject* object, int32_t type, const Vector& from, const Vector& to) {
  Time start, end;
  Track* track = AllocTrack(type);
  Sequence* sequence = AllocSequence(track);
  sequence->SetStart(start.SetSeconds(0));
  sequence->SetEnd(end.SetSeconds(2));
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  for (double t : {0.0, 1.0, 2.0}) {
    Time at;
    Key* key = AllocKey(track);
    key->SetTime(at.SetSeconds(t));
    const float f = float(t / 2);
    static_cast<PSRKey*>(key)->data.value = Vector(
        from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), from.z + f * (to.z - from.z));
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  ASSERT_EQ(AddImportedTrack(object, track), 1);
}

class Vrml2WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    RegisterObjectTypes();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    settings.vrml2.saveAnimation = 0;
  }
  std::string Path(const char* name) { return folder.Path(name); }
  FileResult SaveFile(const std::string& path, Document* from) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    return SaveVrml2(&context);
  }
  // The file written, or "" when the save failed.
  std::string Save(Document* from, const char* name = "out.wrl") {
    const std::string path = Path(name);
    if (SaveFile(path, from) != 0) return std::string();
    return vorlan::ReadFileText(path);
  }
  SceneObject* AddBox(const char* name, SceneObject* parent = nullptr, float size = 2) {
    SceneObject* box = MakeBoxMesh(name, size, size, size);
    box->Update();
    return Place(&document, box, parent);
  }

  TempFolder folder;
  FilterSettings settings;
  Document document;
};

inline int32_t Count(const std::string& text, const std::string& what) {
  int32_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Every DEF name of the text once, and every USE and ROUTE end one of them.
inline void ExpectDefsUniqueAndFound(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> defined;
  std::vector<std::string> referred;
  std::string word, previous;
  while (in >> word) {
    if (previous == "DEF") {
      EXPECT_TRUE(defined.insert(word).second) << "DEF " << word << " twice";
    }
    if (previous == "USE") referred.push_back(word);
    if (previous == "ROUTE" || previous == "TO") referred.push_back(word.substr(0, word.find('.')));
    previous = word;
  }
  for (const std::string& name : referred) EXPECT_TRUE(defined.count(name)) << name << " is not defined";
}

// tovrmlx3d reads the file without a word on stderr and writes as many
// Transforms, Shapes, interpolators and ROUTEs as the file holds. Nothing
// happens without the tool.
inline void ExpectOutsideReaderAgrees(const std::string& path) {
  if (!HaveTool("tovrmlx3d")) return;
  const std::string out = path + ".x3dv", err = path + ".err";
  ASSERT_EQ(RunTool("tovrmlx3d '" + path + "' > '" + out + "' 2> '" + err + "'"), 0) << path;
  EXPECT_EQ(vorlan::ReadFileText(err), "") << path;
  const std::string ours = vorlan::ReadFileText(path), theirs = vorlan::ReadFileText(out);
  for (const char* what : {"Transform {", "Shape {", "Interpolator {", "ROUTE ", "USE "})
    EXPECT_EQ(Count(theirs, what), Count(ours, what)) << what << " in " << path;
}

}  // namespace vorlan::testing
