/*
 * Gives tests a fixture that writes a text into its own temporary folder, runs LoadIllustrator on
 * that file and hands back the result. Whatever was loaded stays in the fixture's document, where
 * a test can walk and count it.
 */
#pragma once
// Loading Illustrator texts through the hook's entry into a fresh document, and
// the world positions of what came out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "filters/illustrator/illustrator_reader.h"
#include "filters/kit/kit_test_support.h"
#include "geometry/spline/spline_object.h"
#include "platform/math/matrix.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

class IllustratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    RegisterSplineTypes();
  }

  FileResult LoadFile(const std::string& path) {
    FileContext context;
    context.loadObjects = 1;
    // A nonzero start value shows that the loader itself resets the count; the check after the
    // call expects 0 whatever the result is.
    context.materialsAdded = 7;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    const FileResult result = LoadIllustrator(&context);
    EXPECT_EQ(context.materialsAdded, 0);
    return result;
  }

  FileResult Load(const std::string& text, const char* name = "drawing.ai") {
    const std::string path = folder.Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return LoadFile(path);
  }


  // Counts a sibling chain and everything below it, null giving 0: an object with two children and
  // one following sibling gives 4.
  static int32_t CountObjects(SceneObject* first) {
    int32_t n = 0;
    for (SceneObject* o = first; o; o = o->GetNext()) n += 1 + CountObjects(o->GetDown());
    return n;
  }

  TempFolder folder;
  Document document;
  FilterSettings settings;
};

}  // namespace vorlan::testing
