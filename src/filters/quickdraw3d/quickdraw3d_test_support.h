/*
 * Turns a string of file bytes into a loaded scene that a test can search and print. Load writes
 * the bytes into a temporary folder and hands the path to LoadFile, which fills a context and
 * calls LoadQuickDraw3D on the fixture's document; a test may call LoadFile itself with a document
 * of its own. Find, WorldPoint and Print then read the tree that came out. SetUp registers the
 * object, tag and spline types first, since a load makes objects of them.
 */
#pragma once
// Loading QuickDraw 3D files into documents for the filter's tests, and a
// printout of what a load made that tests compare between forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "filters/kit/kit_test_support.h"
#include "filters/quickdraw3d/quickdraw3d_reader.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_context.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

class QuickDraw3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    RegisterDataTagTypes();
    RegisterObjectTypes();
    RegisterSplineTypes();
  }
  void TearDown() override {
    // GoogleTest calls TearDown before it destroys the fixture's members, so the document still
    // holds its scene here. Blocks under these tags must therefore be gone while the loaded
    // objects live on.
    for (int32_t tag : {7504, 6100, 6101, 6102, 6103, 452, 5425, 2343})
      EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  }

  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = folder.Path(name);
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  FileResult LoadFile(const std::string& path, Document* into) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadQuickDraw3D(&context);
  }
  FileResult Load(const std::string& bytes, const char* name = "thing.3dmf") {
    return LoadFile(Write(name, bytes), &document);
  }
  // The object of that name at the top level or anywhere below.
  static SceneObject* Find(SceneObject* first, const std::string& name) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      // An object is tested before its children, and its children before its next sibling, so the
      // first of several equal names in tree order is returned.
      if (name == o->GetName()) return o;
      if (SceneObject* below = Find(o->GetDown(), name)) return below;
    }
    return nullptr;
  }
  SceneObject* Find(const std::string& name) { return Find(document.GetFirstObject(), name); }
  static Vector WorldPoint(SceneObject* object, int32_t i) {
    Matrix world;
    object->GetGlobalMatrix(world);
    Vector p;
    return MatrixMulVector(p, world, object->GetPoints()[i]);
  }

  // Names, types, world points (to 1e-4), faces and materials of the tree.
  static void Print(SceneObject* first, std::ostringstream& out, int32_t depth = 0) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      out << std::string(size_t(depth), ' ') << o->GetName() << " type " << o->GetType();
      if (Material* m = o->GetTextureMaterial(0)) out << " material " << m->GetName();
      out << "\n";
      for (int32_t i = 0; i < o->GetPointCount(); ++i) {
        const Vector p = WorldPoint(o, i);
        char line[128];
        // A small negative value rounds to negative zero: -0.00001 becomes -0.1, then -0. Adding
        // 0.0 turns that into plain zero, so two printouts cannot differ by a sign alone.
        std::snprintf(line, sizeof line, " p %.4f %.4f %.4f\n", std::round(p.x * 1e4) / 1e4 + 0.0,
                      std::round(p.y * 1e4) / 1e4 + 0.0, std::round(p.z * 1e4) / 1e4 + 0.0);
        out << line;
      }
      for (int32_t i = 0; i < o->GetTriangleCount(); ++i) {
        const Triangle& t = o->GetTriangles()[i];
        out << " t " << t.a << " " << t.b << " " << t.c << "\n";
      }
      for (int32_t i = 0; i < o->GetQuadrangleCount(); ++i) {
        const Quadrangle& q = o->GetQuadrangles()[i];
        out << " q " << q.a << " " << q.b << " " << q.c << " " << q.d << "\n";
      }
      Print(o->GetDown(), out, depth + 1);
    }
  }
  static std::string Print(Document* document) {
    std::ostringstream out;
    Print(document->GetFirstObject(), out);
    for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) out << "material " << m->GetName() << "\n";
    return out.str();
  }

  TempFolder folder;
  FilterSettings settings;
  Document document;
};

}  // namespace vorlan::testing
