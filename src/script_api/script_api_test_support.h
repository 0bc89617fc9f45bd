#pragma once
// Runs real scripts against small scenes: the element types the tests use are
// registered once, each test gets an application with one document, and a
// script's output is compared with the "// expect: " comments beside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "animation/animation_types.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/object_types.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/object_type_ids.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/tags/document_tag_types.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "script/compile_script.h"
#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_test_fixture.h"
#include "script_api/instance_wrappers.h"
#include "script_api/script_api.h"
#include "temp_folder.h"

namespace vorlan::test {

// An object type of the tests' own: any type id, and a polygon object made on
// request.
class StandInObject : public SceneObject {
 public:
  explicit StandInObject(int32_t type) : type_(type) {}
  int32_t GetType() override { return type_; }
  void GetInfo(ObjectInfo* info) override { *info = ObjectInfo{}; }
  void CopyData(SceneObject*, RemapTable*) override {}
  // A small mesh whatever the number asks for.
  SceneObject* MakePolygonObject(SceneObject*, int32_t, DeformerList*) override {
    return makesPolygons ? AllocObject(OBJECT_POLYGON) : nullptr;
  }

  bool makesPolygons = false;

 private:
  int32_t type_;
};

// A script argument: a scene element wrapped by its wrapper, a long, or nil.
struct ScriptArg {
  enum Kind { kNil, kLong, kObject, kTag, kTrack, kDocument, kMaterial, kString, kFile } kind = kNil;
  void* element = nullptr;
  int32_t number = 0;
  std::string text = {};
};
inline ScriptArg Obj(SceneObject* object) { return {ScriptArg::kObject, object, 0}; }
inline ScriptArg TagArg(Tag* tag) { return {ScriptArg::kTag, tag, 0}; }
inline ScriptArg TrackArg(Track* track) { return {ScriptArg::kTrack, track, 0}; }
inline ScriptArg Doc(Document* document) { return {ScriptArg::kDocument, document, 0}; }
inline ScriptArg MaterialArg(Material* material) { return {ScriptArg::kMaterial, material, 0}; }
inline ScriptArg StringArg(const std::string& text) { return {ScriptArg::kString, nullptr, 0, text}; }
// A file instance naming the path.
inline ScriptArg FileArg(const std::string& path) { return {ScriptArg::kFile, nullptr, 0, path}; }
inline ScriptArg LongArg(int32_t value) { return {ScriptArg::kLong, nullptr, value}; }
inline ScriptArg Nil() { return {}; }

inline constexpr int32_t kApiTestMemoryTag = 4755;

// The types the tests' scenes use, and the API's start hook.
inline void RegisterApiTestTypes() {
  static const bool done = [] {
    return InstallScriptApi() && RegisterAnimationTypes() && RegisterDataTagTypes() &&
           RegisterDocumentTagTypes() && RegisterPolygonTypes() && RegisterObjectTypes();
  }();
  ASSERT_TRUE(done);
}

// What the document tests add: splines, the standard material and the own
// document file; and this thread as the GUI thread, where documents and
// prompts are allowed.
inline void PrepareDocumentTests() {
  static const bool done = RegisterSplineTypes() && RegisterStandardMaterialType() && RegisterDocumentFileType();
  ASSERT_TRUE(done);
  InitThreads();
}

class ScriptApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterApiTestTypes();
    ASSERT_NE(CreateApplication(), nullptr);
    document = new (kApiTestMemoryTag) Document();
    ASSERT_TRUE(folder.Made());
  }
  void TearDown() override {
    engine.Free();
    if (document) document->Delete(1);
    FreeApplication();
  }

  // A new object of the type, last at the top level or under parent.
  StandInObject* Add(int32_t type, SceneObject* parent = nullptr) {
    auto* object = new (kApiTestMemoryTag) StandInObject(type);
    SceneObject* last = parent ? parent->GetDown() : document->GetFirstObject();
    if (last) while (last->GetNext()) last = last->GetNext();
    if (last)
      document->InsertObject(object, nullptr, last, 0);
    else
      document->InsertObject(object, parent, nullptr, 0);
    return object;
  }

  // Compiles source into a fresh engine; 1 on success (failures print).
  int32_t Compile(const std::string& source) {
    engine.Free();
    if (!engine.Init(512)) return 0;
    const std::string path = dir + "/t.kav";
    std::ofstream(path, std::ios::binary) << source;
    return CompileScript(&engine, path.c_str(), 0);
  }

  // Calls the global function with the arguments; its output. ok receives
  // the call's answer (1, or 0 after an uncaught error).
  std::string Call(const char* function, std::initializer_list<ScriptArg> args, int32_t* ok = nullptr) {
    // Instances wait in the variable slots (roots) while the next ones are made.
    int32_t slot = 0;
    for (const ScriptArg& a : args) {
      ScriptValue* cell = GetScriptVariable(&engine, slot++);
      *cell = ScriptValue{};
      ScriptObjectBlock* block = nullptr;
      switch (a.kind) {
        case ScriptArg::kNil: break;
        case ScriptArg::kLong: cell->SetLong(a.number); break;
        case ScriptArg::kObject: block = MakeScriptObject(&engine, static_cast<SceneObject*>(a.element)); break;
        case ScriptArg::kTag: block = MakeScriptTag(&engine, static_cast<Tag*>(a.element)); break;
        case ScriptArg::kTrack: block = MakeScriptTrack(&engine, static_cast<Track*>(a.element)); break;
        case ScriptArg::kDocument: block = MakeScriptDocument(&engine, static_cast<Document*>(a.element)); break;
        case ScriptArg::kMaterial: block = MakeScriptMaterial(&engine, static_cast<Material*>(a.element)); break;
        case ScriptArg::kString: SetText(cell, a.text); break;
        case ScriptArg::kFile:
          block = NewScriptObject(&engine, "file");
          if (block) {
            cell->SetObject(block);
            SetText(cell->GetMember(1), a.text);
          }
          break;
      }
      if (block) cell->SetObject(block);
    }
    ScriptValue values[11] = {};
    for (int32_t i = 0; i < slot; ++i) values[i + 1] = *GetScriptVariable(&engine, i);
    console.Clear();
    const int32_t result = CallScriptFunction(&engine, InternScriptName(function), slot + 1, values);
    if (ok) *ok = result;
    for (int32_t i = 0; i < slot; ++i) GetScriptVariable(&engine, i)->SetNil();
    return console.Text();
  }

  void SetText(ScriptValue* cell, const std::string& text) {
    ScriptStringBlock* block = cell ? NewScriptString(&engine, int32_t(text.size())) : nullptr;
    if (block == nullptr) return;
    std::memcpy(block->text, text.data(), text.size());
    cell->SetString(block);
  }

  static std::string Expected(const std::string& source) {
    std::istringstream in(source);
    std::string line, out;
    const std::string marker = "// expect: ";
    while (std::getline(in, line)) {
      const size_t at = line.find(marker);
      if (at != std::string::npos) out += line.substr(at + marker.size()) + "\n";
    }
    return out;
  }

  // Compiles source, calls test(args) and compares the output with the
  // source's "// expect: " comments in order.
  void Expect(const std::string& source, std::initializer_list<ScriptArg> args = {}) {
    ASSERT_EQ(Compile(source), 1) << console.Text();
    int32_t ok = 0;
    const std::string output = Call("test", args, &ok);
    EXPECT_EQ(ok, 1) << output;
    EXPECT_EQ(output, Expected(source));
  }

  CaptureConsole console;
  ScriptEngine engine;
  Document* document = nullptr;
  test::TempFolder folder{"api"};
  const std::string dir = folder.Root();
};

}  // namespace vorlan::test
