// Every method of Matrix, BaseObject, Document, SplineObject, PolygonObject,
// Random, Bitmap and SimpleDialog and every global function
// called with random arguments meets only the count and kind errors (caught by
// the script) and failure results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/editor_switches.h"
#include "platform/os/event_list.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/thread.h"
#include "platform/pictures/picture_registry.h"
#include "scene/debug_flags.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "script/script_interface.h"
#include "script_api/random_calls_support.h"
#include "scene/documents/application.h"
#include "script_api/bitmap_class.h"
#include "script_api/random_class.h"
#include "script_api/script_api_test_support.h"
#include "script_api/simple_dialog_class.h"

namespace vorlan {
namespace {
namespace random_calls_test {

using test::Obj;
using test::Pick;
using test::RandomCallLine;
using test::ScriptApiTest;

// Names are pasted unchecked into script text, so each has to exist on the class of the receivers
// in kObjects: an error other than the three caught kinds ends the script.
const char* const kObjectMethods[] = {
    "GetName", "SetName", "GetNext", "GetPrev", "GetUp", "GetDown", "GetPolygonObject", "GetPosition",
    "GetScale", "GetDirection", "GetRotation", "GetMl", "GetMln", "GetMg", "GetMgn", "GetUpMg", "GetBox1",
    "GetBox2", "GetType", "SetPosition", "SetScale", "SetDirection", "SetRotation", "SetMl", "SetMg",
    "NewTrack", "NewPluginTrack", "GetFirstTrack", "KillTrack", "NewTag", "GetFirstTag", "KillTag",
};

const char* const kMatrixMethods[] = {
    "SetV0", "SetV1", "SetV2", "SetV3", "GetV0", "GetV1", "GetV2", "GetV3", "Trans", "Scale", "RotX",
    "RotY", "RotZ", "RotHPB", "RotAxis", "GetHPB", "MulP", "MulV", "MulM", "MulM_R", "MulM_L", "Invert",
    "IsEqual", "CopyTo",
};

// o and child are parameters of the script's test function, while gone is a global holding an
// object deleted before test runs, so about a third of the object calls go to a dead receiver.
const char* const kObjects[] = {"o", "child", "gone"};
// dead is finalized at the start of the script, which puts the same question to the matrix
// methods.
const char* const kMatrices[] = {"m", "n", "dead"};

// Every kind of value a script can hand over, live and dead instances included.
const char* const kArguments[] = {
    "nil", "0", "1", "-1", "7", "5202", "5613", "2147483647", "nan", "huge", "-huge", "0.5",
    "\"text\"", "\"0123456789012345678901234567890123456789\"", "vector(1, 2, 3)", "vector(nan, huge, -huge)",
    "vector(0, 0, 0)", "m", "dead", "o", "gone", "child", "tag", "track", "new(array, 2)", "lasttag",
    "lasttrack",
};

// The script's globals nan, huge and longtext (10,000 characters); false
// when the text cannot be made.
bool SetWildGlobals(ScriptEngine* engine) {
  // The globals are looked up by name and used without a null test, so the script must already be
  // compiled and must declare nan, huge and longtext.
  FindScriptGlobal(engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
  // Still finite, as the largest float is about 3.4e38, but doubling or squaring it overflows to
  // infinity inside the called method.
  FindScriptGlobal(engine, "huge")->SetFloat(3.0e38f);
  ScriptStringBlock* text = NewScriptString(engine, 10000);
  if (text == nullptr) return false;
  std::memset(text->text, 'a', 10000);
  FindScriptGlobal(engine, "longtext")->SetString(text);
  return true;
}

// Builds the body of the script's test function, one guarded call per line, split about evenly
// between objects and matrices. The text depends only on the state of the generator and the
// tables, so adding or removing a table entry changes which calls a fixed seed produces.
std::string RandomCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    const bool object = random() % 2 == 0;
    const std::string callee = object ? std::string(Pick(random, kObjects)) + "->" + Pick(random, kObjectMethods)
                                      : std::string(Pick(random, kMatrices)) + "->" + Pick(random, kMatrixMethods);
    // Results that are tracks or tags feed later calls.
    const char* keep = random() % 4 == 0 ? "lasttag = " : random() % 4 == 0 ? "lasttrack = " : "";
    // A limit of 4 gives zero to three arguments. The second draw for keep happens only when the
    // first misses, so about 4 lines in 16 store into lasttag, 3 in 16 into lasttrack and 9 in 16
    // drop the result. A call that raises an error assigns nothing, and the global keeps its
    // earlier value.
    body += RandomCallLine(random, callee, kArguments, 4, keep);
  }
  return body;
}

// These need a receiver from kDocuments; the functions in the next table are called without one.
const char* const kDocumentMethods[] = {
    "NewPolygonObject", "NewSplineObject", "NewCameraObject", "NewLightObject", "NewExtrudeObject",
    "NewLatheObject", "NewLoftObject", "NewSweepObject", "NewBezierObject", "NewBoneObject", "NewObject",
    "GetFirstObject", "FindObject", "KillObject", "ActivateObject", "FindFirstActiveObject", "GetTime",
    "GetMaxTime", "GetFps", "GetActiveCamera", "SetTime", "SetFps", "Save", "SetName", "GetName",
    "SendMessage", "RedrawAll", "NewMaterial", "GetFirstMaterial", "KillMaterial", "SetRenderGeneral",
    "SetRenderOutput", "SetRenderSave", "SetRenderOptions", "StartRaytracer", "SetUndoDepth", "InitUndo",
    "Undo", "Redo", "FindFirstActiveAObject", "FindFirstActiveATrack", "FindFirstActiveASequence",
    "FindFirstActiveAKey", "MoveObject", "CopyObject",
};

const char* const kGlobalFunctions[] = {
    "Degree", "Radians", "LoadBenchDocument", "KillDocument", "GetActiveDocument", "NewDocument",
    "LoadDocument", "TextDialog", "GetVLXVersion", "SetZaruvo", "OpenConsole", "CloseConsole",
    "SetMousePointer", "StatusClear", "StatusSetSpin", "StatusSetBar", "StatusSetText", "StatusPaint",
    "MinimizeAngle", "DirToHPB", "GetAcceleratorStatus", "SetAcceleratorStatus", "GetCPUCount",
    "PointLineDist",
};

const char* const kDocuments[] = {"doc", "deaddoc", "lastdoc"};

// Document arguments: live, closed and foreign instances, files and long texts.
const char* const kDocumentArguments[] = {
    "nil", "0", "1", "-1", "3", "8", "16", "5100", "5122", "2147483647", "-2147483647", "nan", "huge",
    "-huge", "0.5", "\"a|b\"", "longtext", "vector(1, 2, 3)", "vector(nan, huge, -huge)", "m", "doc",
    "deaddoc", "lastdoc", "o", "child", "gone", "lastobject", "mat", "f", "track", "new(array, 2)",
};

// About two lines in three call a document method and the rest a global function. Both draw from
// the same arguments, so a method can be handed its own document, a closed one or an object that
// is already deleted.
std::string RandomDocumentCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    const bool method = random() % 3 != 0;
    const std::string callee = method ? std::string(Pick(random, kDocuments)) + "->" + Pick(random, kDocumentMethods)
                                      : std::string(Pick(random, kGlobalFunctions));
    // Results feed later calls as arguments; the active document, which is
    // never nil, takes the place of lastdoc now and then.
    const char* keep = random() % 4 == 0 ? "lastobject = " : "";
    // A limit of 8 gives zero to seven arguments, more than in RandomCalls.
    body += RandomCallLine(random, callee, kDocumentArguments, 8, keep);
    // This extra line is not counted as a call: 400 calls bring about 50 of them.
    if (random() % 8 == 0) body += "  lastdoc = GetActiveDocument();\n";
  }
  return body;
}

using RandomCallsTest = ScriptApiTest;

// The scene and the engine are shared by the four rounds, so later scripts run on whatever the
// earlier ones left of the objects. Success means the script reached its last line: the generated
// calls may fail by result or by a caught error, but nothing may end the script early.
TEST_F(RandomCallsTest, OnlyCountAndKindErrorsAndFailureResults) {
  SceneObject* parent = Add(OBJECT_SECOND_FFD);
  test::StandInObject* o = Add(5106, parent);
  o->makesPolygons = true;
  SceneObject* child = Add(5127, o);
  // The seed is fixed so that a failure can be repeated, and the generator lives outside the loop
  // so that each round continues the sequence with different calls.
  std::mt19937 random(5511);
  for (int round = 0; round < 4; ++round) {
    const std::string source = "var nan, huge, m, n, dead, tag, track, lasttag, lasttrack, gone;\n"
                               "keep(g) { gone = g; }\n"
                               "test(o, child, t) {\n"
                               "  m = new(Matrix); n = new(Matrix); dead = new(Matrix); dead->finalize();\n"
                               "  tag = t; track = o->NewTrack(5202, nil);\n" +
                               RandomCalls(random, 400) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    // Set after compiling, because the script's var line is what declares these globals.
    FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
    FindScriptGlobal(&engine, "huge")->SetFloat(3.0e38f);
    SceneObject* gone = Add(OBJECT_SECOND_FFD);
    // The object must be alive while keep stores it and is deleted only afterwards. The global
    // then refers to a dead object for the whole of test.
    Call("keep", {Obj(gone)});
    gone->Delete(1);
    // Made anew in each round, since a KillTag in the round before may have removed the last one.
    Tag* tag = child->MakeTag(TAG_PROTECTION, 0, nullptr);
    int32_t ok = 0;
    // The order follows the parameters of test: o, child, t.
    const std::string output = Call("test", {Obj(o), Obj(child), test::TagArg(tag)}, &ok);
    ASSERT_EQ(ok, 1) << output;
    // The whole output is compared, so a stray message printed by one of the calls fails the test
    // even when the script finishes.
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace random_calls_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace random_calls_test {

// Surrounds the document calls with what they need and with the restoring of state that outlives a
// test. SetUp records the open-file hook and the pointer's show count before any script runs, and
// TearDown returns to both.
class RandomDocumentCallsTest : public ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    test::PrepareDocumentTests();
    previousOpen_ = InstallDocumentOperations();
    // SetMousePointer is among the random calls and can leave the pointer hidden or shown more
    // often than before. TearDown shows or hides it until the count matches again; a count two too
    // low takes two shows.
    showCount_ = GetMouseShowCount();
  }
  // The calls leave process-wide state behind: debug flags, events, the pointer.
  void TearDown() override {
    // InstallDocumentOperations returned the hook it replaced, and without this line later tests
    // would go on using the installed one.
    SetOpenFileHook(previousOpen_);
    DebugFlags = 0;
    GetEventList().Init();
    while (GetMouseShowCount() < showCount_) SetMouseCursor(MOUSE_SHOW);
    while (GetMouseShowCount() > showCount_) SetMouseCursor(MOUSE_HIDE);
    // The shape is set last, because a random call may have picked another one and balancing the
    // count does not bring the arrow back.
    SetMouseCursor(MOUSE_ARROW);
    ScriptApiTest::TearDown();
  }

 private:
  OpenFileHook previousOpen_ = nullptr;
  int32_t showCount_ = 0;
};

TEST_F(RandomDocumentCallsTest, OnlyCountAndKindErrorsAndFailureResults) {
  // The scripts start with lastdoc = GetActiveDocument(), so an active document has to exist
  // before the first round.
  ASSERT_EQ(CreateNewDocument(), 1);
  std::mt19937 random(1209);
  for (int round = 0; round < 4; ++round) {
    // Objects, track and material are added anew in each round because the calls include
    // KillObject and KillMaterial, which may have removed those of the round before.
    SceneObject* o = Add(OBJECT_SECOND_FFD);
    SceneObject* child = Add(5127, o);
    Track* track = AllocTrack(TRACK_POSITION);
    ASSERT_NE(track, nullptr);
    o->InsertTrack(track, 0);
    Material* material = AllocMaterial(5703);
    document->InsertMaterial(material, nullptr, 0);
    // The argument table can name both globals and the parameters of test, since the generated
    // lines are pasted into test's body. The file and the material are copied to f and mat because
    // the table uses those names, and lastobject holds nothing until a call stores a result in it.
    const std::string source =
        "var nan, huge, longtext, m, deaddoc, lastdoc, lastobject, gone, mat, f;\n"
        "keep(d, g) { deaddoc = d; gone = g; }\n"
        "test(doc, o, child, track, material, file) {\n"
        "  m = new(Matrix); mat = material; f = file; lastdoc = GetActiveDocument();\n" +
        RandomDocumentCalls(random, 400) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    ASSERT_TRUE(SetWildGlobals(&engine));
    // This document exists only to be closed: keep stores it in deaddoc while it is alive, and the
    // Delete below leaves the script holding a dead reference.
    Document* dead = new (test::kApiTestMemoryTag) Document();
    SceneObject* gone = Add(OBJECT_SECOND_FFD);
    Call("keep", {test::Doc(dead), Obj(gone)});
    dead->Delete(1);
    gone->Delete(1);
    int32_t ok = 0;
    // The file argument lies in the test's directory, so a Save that picks f writes there.
    const std::string output = Call("test",
                                    {test::Doc(document), Obj(o), Obj(child), test::TrackArg(track),
                                     test::MaterialArg(material), test::FileArg(dir + "/random.vlx")},
                                    &ok);
    ASSERT_EQ(ok, 1) << output;
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace random_calls_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace random_calls_test {

const char* const kSplineMethods[] = {
    "GetSplineInfo", "SetSplineInfo", "UpdateObject", "GetPointNumber", "GetPointCount", "SetPoint", "GetPoint",
    "DelPoint", "AddPoint", "IsPointSelected", "IsAnyPointSelected", "SelectPoint", "DeselectPoint",
    "SelectAllPoints", "DeselectAllPoints", "SetDefaultTangents", "InitLength", "FreeLength", "GetLength",
    "GetSegmentLength", "NaturalToUniform", "GetPos", "GetTangent", "Triangulate",
};

// Points, edges, triangles and quadrangles each have their own count, access, delete and selection
// methods, so an index valid for one kind can be out of range for another.
const char* const kPolygonMethods[] = {
    "UpdateObject", "Separate", "GetPointNumber", "GetPointCount", "GetEdgeNumber", "GetEdgeCount",
    "GetTriangleNumber", "GetTriangleCount", "GetQuadrangleNumber", "GetQuadrangleCount", "SetPoint", "SetEdge",
    "SetTriangle", "SetQuadrangle", "GetPoint", "GetEdge", "GetTriangle", "GetQuadrangle", "GetTriangleNormal",
    "GetQuadrangleNormal", "DelPoint", "DelEdge", "DelTriangle", "DelQuadrangle", "AddPoint", "AddEdge",
    "AddTriangle", "AddQuadrangle", "IsPointSelected", "IsEdgeSelected", "IsTriangleSelected",
    "IsQuadrangleSelected", "IsAnyPointSelected", "IsAnyEdgeSelected", "IsAnyTriangleSelected",
    "IsAnyQuadrangleSelected", "SelectPoint", "SelectEdge", "SelectTriangle", "SelectQuadrangle", "DeselectPoint",
    "DeselectEdge", "DeselectTriangle", "DeselectQuadrangle", "SelectAllPoints", "SelectAllEdges",
    "SelectAllTriangles", "SelectAllQuadrangles", "DeselectAllPoints", "DeselectAllEdges", "DeselectAllTriangles",
    "DeselectAllQuadrangles", "Optimize", "Triangulate", "AlignNormals",
};

// Dead instances of each class: a method of the other class would not be found.
const char* const kSplines[] = {"s", "h", "deads"};
// p has elements of every kind, q has none, so any index is out of range for it, and gone is a
// deleted mesh.
const char* const kMeshes[] = {"p", "q", "gone"};

// Small indices come often, so that elements really change.
const char* const kElementArguments[] = {
    "nil", "0", "1", "2", "3", "-1", "7", "2147483647", "-2147483647", "nan", "huge", "-huge", "0.5",
    "\"text\"", "vector(1, 2, 3)", "vector(nan, huge, -huge)", "new(SplinePoint)", "new(SplineInfo)", "info",
    "new(Edge)", "new(Triangle)", "new(Quadrangle)", "badq", "m", "s", "p", "gone", "deads", "last", "new(array, 2)",
};

// Spline and mesh calls are about equally likely, with zero to six arguments. One result in eight
// goes to last, which is itself an argument, so whatever a method returned can be handed to a
// later one.
std::string RandomElementCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    const bool spline = random() % 2 == 0;
    const std::string callee = spline ? std::string(Pick(random, kSplines)) + "->" + Pick(random, kSplineMethods)
                                      : std::string(Pick(random, kMeshes)) + "->" + Pick(random, kPolygonMethods);
    body += RandomCallLine(random, callee, kElementArguments, 7, random() % 8 == 0 ? "last = " : "");
  }
  return body;
}

// Adds only the document preparation. Unlike the other fixtures here it installs no hook and
// starts no timer, so it has nothing of its own to undo.
class RandomElementCallsTest : public ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    test::PrepareDocumentTests();
  }
};

// Twelve rounds of 250 calls, each on four new objects, because deleting and adding elements soon
// wears away the starting shapes and the edge cases built into them.
TEST_F(RandomElementCallsTest, OnlyCountAndKindErrorsAndFailureResults) {
  std::mt19937 random(135);
  for (int round = 0; round < 12; ++round) {
    SplineObject* linear = CreateSplineObject("S", 4);
    SplineObject* hermite = CreateSplineObject("H", 3);
    PolygonObject* cube = CreatePolygonObject("P", 8, 12, 2, 6);
    // The empty mesh checks that loops and index tests cope with counts of zero.
    PolygonObject* bare = CreatePolygonObject("Q", 0, 0, 0, 0);
    ASSERT_TRUE(linear && hermite && cube && bare);
    // The index is split into column and row, which gives the corners (0,0), (1,0), (0,1) and
    // (1,1) in that order, a zigzag and not a walk around the square.
    for (int32_t i = 0; i < 4; ++i) linear->GetPoints()[i] = Vector(float(i % 2), float(i / 2), 0.0f);
    // The settings are copied, changed in one field and written back whole, so the other settings
    // of the new spline stay as they were created.
    SplineData data = hermite->data;
    data.type = SPL_HERMITE;
    SetSplineData(hermite, data);
    // Elements name points past the end too: readers must stay inside.
    for (int32_t i = 0; i < 6; ++i) cube->GetQuadrangles()[i] = {i, i + 1, i + 2, i + 3};
    // The mesh has points 0 to 7, so this triangle names one valid point, one just past the end
    // and one before the start. The last quadrangle above, 5, 6, 7, 8, also reaches one too far.
    cube->GetTriangles()[1] = {7, 8, -1};
    cube->MakeTag(TAG_POINT_SELECTION, 0, nullptr);
    linear->OnActivate();
    for (SceneObject* object : {static_cast<SceneObject*>(linear), static_cast<SceneObject*>(hermite),
                                static_cast<SceneObject*>(cube), static_cast<SceneObject*>(bare)}) {
      // The last top-level object is searched again for each insertion, as the previous one has
      // just become the new tail. In an empty document last stays null and is passed on as such.
      SceneObject* last = document->GetFirstObject();
      while (last && last->GetNext()) last = last->GetNext();
      document->InsertObject(object, nullptr, last, 0);
    }
    // info and badq carry values outside the usual range, type 9 and point 99, to be passed to
    // SetSplineInfo, SetQuadrangle and the other methods. last begins as a live mesh so that it is
    // usable before the first stored result.
    const std::string source =
        "var nan, huge, m, info, badq, gone, deads, last;\n"
        "keep(g, d) { gone = g; deads = d; }\n"
        "test(s, h, p, q) {\n"
        "  m = new(Matrix); info = new(SplineInfo); info->type = 9; badq = new(Quadrangle); badq->d = 99;\n"
        "  last = p;\n" +
        RandomElementCalls(random, 250) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
    FindScriptGlobal(&engine, "huge")->SetFloat(3.0e38f);
    SceneObject* gone = CreatePolygonObject("G", 3, 0, 1, 0);
    SceneObject* deadSpline = CreateSplineObject("D", 2);
    // One deleted instance of each class is needed, because the spline methods are called on deads
    // and the mesh methods on gone. Neither object was put into the document.
    Call("keep", {Obj(gone), Obj(deadSpline)});
    gone->Delete(1);
    deadSpline->Delete(1);
    int32_t ok = 0;
    const std::string output = Call("test", {Obj(linear), Obj(hermite), Obj(cube), Obj(bare)}, &ok);
    ASSERT_EQ(ok, 1) << output;
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace random_calls_test
}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {
namespace random_calls_test {

const char* const kUtilityFunctions[] = {
    "SetBasicPrefs", "SetDrawPrefs", "SetBrowserPrefs", "SetRasterPrefs", "GetPrefInfo", "SetPrefInfo",
    "HSVtoRGB", "RGBtoHSV", "Mix", "Step", "Pulse", "Clamp", "BoxStep", "SmoothStep", "Modulo",
    "GammaCorrect", "Bias", "Gain", "ShowBitmap",
};

// finalize is in the list, so a live instance can die in the middle of a script and the calls
// after it then meet a dead r until the next round makes a new one.
const char* const kRandomMethods[] = {"Init", "Get", "Get01", "Get11", "GetG01", "GetG11", "finalize"};
const char* const kBitmapMethods[] = {"GetWidth", "GetHeight", "GetDepth", "GetColor", "Load", "Save",
                                      "SetPen", "SetClear", "SetPixel", "SetLine", "finalize"};
const char* const kDialogMethods[] = {"SetData", "GetData", "DoDialog", "SetTitle", "finalize"};

const char* const kRandoms[] = {"r", "deadr"};
const char* const kBitmaps[] = {"b", "tall", "deadb", "lastb"};
const char* const kDialogs[] = {"d", "deadd"};

// Sizes around the limits (none that makes a picture of hundreds of
// megabytes), poles of the shading functions, every kind of
// instance, live and finalized, and files that exist, do not, or are garbage.
const char* const kUtilityArguments[] = {
    "nil", "0", "1", "2", "3", "6", "7", "9", "10", "-1", "24", "32", "16385", "20000", "2147483647",
    "-2147483647", "nan", "huge", "-huge", "0.5", "1e-30", "\"text\"", "longtext", "vector(1, 2, 3)",
    "vector(nan, huge, -huge)", "vector(0.5, 0.5, 0.5)", "r", "deadr", "b", "deadb", "d", "deadd", "m",
    "new(RasterPrefInfo)", "new(BasicPrefInfo)", "new(BrowserPrefInfo)", "bad", "picture", "missing",
    "garbage", "new(array, 2)",
};

// Five equally likely cases: a method of one of the three classes, a global function, or the
// construction of a bitmap. Each counts as one of the count calls, although the construction line
// is written here and not by RandomCallLine.
std::string RandomUtilityCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    std::string callee;
    switch (random() % 5) {
      case 0: callee = std::string(Pick(random, kRandoms)) + "->" + Pick(random, kRandomMethods); break;
      case 1: callee = std::string(Pick(random, kBitmaps)) + "->" + Pick(random, kBitmapMethods); break;
      case 2: callee = std::string(Pick(random, kDialogs)) + "->" + Pick(random, kDialogMethods); break;
      case 3: callee = Pick(random, kUtilityFunctions); break;
      default: {
        // A constructor with any sizes; the picture feeds later calls.
        std::string sizes;
        for (int32_t k = 0; k < 3; ++k) sizes += std::string(", ") + Pick(random, kUtilityArguments);
        // Three sizes are always passed, so only the kind error is expected and caught; a count
        // error would end the script. When the constructor raises an error, lastb keeps the
        // earlier picture.
        body += "  try { lastb = new(Bitmap" + sizes + "); } catch (ExBadType) { }\n";
        continue;
      }
    }
    // A limit of 12 gives zero to eleven arguments. Eleven is what SetRasterPrefs takes, so a
    // smaller limit would never get past its count check.
    body += RandomCallLine(random, callee, kUtilityArguments, 12, "");
  }
  return body;
}

// Lets scripts draw, load, show and ask without a user present. A hook stands in for the picture
// window and a timer cancels dialogs, while SetUp and TearDown keep the switch, the hook and the
// event list from leaking into other tests.
class RandomUtilityCallsTest : public ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    InitThreads();
    InitPictureFormats();
    InitEventList();
    // Answers 1 without opening anything, so ShowBitmap goes on as though the picture had been
    // shown.
    previousShow_ = SetShowPictureHook([](Bitmap*, const char*) { return int32_t(1); });
    twoBuffers_ = GetEditorSwitch(SWITCH_TWO_BUFFERS);
    // Every Input dialog a call opens is cancelled at once.
    QObject::connect(&canceller_, &QTimer::timeout, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Top-level widgets can belong to other windows; the cast gives null for those and they
        // are left alone.
        auto* dialog = dynamic_cast<ValueDialog*>(DialogWindow::GetWindowObject(widget));
        if (dialog && dialog->IsOpen()) dialog->SendCommand(kIdCancel);
      }
    });
    // With an interval of zero the timer fires whenever an event loop has handled its pending
    // events, including the loop of an open dialog. Without it a DoDialog call would wait for
    // input and the test would hang.
    canceller_.start(0);
  }
  void TearDown() override {
    canceller_.stop();
    SetShowPictureHook(previousShow_);
    SetEditorSwitch(SWITCH_TWO_BUFFERS, twoBuffers_);
    GetEventList().Init();
    ScriptApiTest::TearDown();
  }

 private:
  QTimer canceller_;
  ShowPictureHook previousShow_ = nullptr;
  int32_t twoBuffers_ = 0;
};

TEST_F(RandomUtilityCallsTest, OnlyCountAndKindErrorsAndFailureResults) {
  std::ofstream(dir + "/garbage.bmp", std::ios::binary) << "BM\x36\x00\x00\x00\x10\x27\x00\x00 not a picture";
  std::mt19937 random(139);
  for (int round = 0; round < 4; ++round) {
    // The script prepares a live and a finalized instance of each class and a record whose fields
    // are far out of range. It is built again in each round, since the calls may have finalized
    // the live ones.
    const std::string source =
        "var nan, huge, longtext, r, deadr, b, tall, deadb, lastb, d, deadd, m, bad, picture, missing, garbage;\n"
        "test(p, gone, g) {\n"
        "  r = new(Random); deadr = new(Random); deadr->finalize();\n"
        "  b = new(Bitmap, 6, 4, 24); tall = new(Bitmap, 2, 9, 8); deadb = new(Bitmap, 3, 3, 32); deadb->finalize();\n"
        "  lastb = b; d = new(SimpleDialog); deadd = new(SimpleDialog); deadd->finalize(); m = new(Matrix);\n"
        "  bad = new(BasicPrefInfo); bad->basic_units = huge; bad->rx = nan; bad->redraw_limit = -huge;\n"
        "  picture = p; missing = gone; garbage = g;\n" +
        RandomUtilityCalls(random, 400) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    ASSERT_TRUE(SetWildGlobals(&engine));
    int32_t ok = 0;
    // Three kinds of path: one in the test's directory that a Save can create, one in a
    // subdirectory the test does not make, and the garbage file written above.
    const std::string output = Call("test",
                                    {test::FileArg(dir + "/random.bmp"), test::FileArg(dir + "/none/missing.tga"),
                                     test::FileArg(dir + "/garbage.bmp")},
                                    &ok);
    ASSERT_EQ(ok, 1) << output;
    EXPECT_EQ(output, "survived\n");
    // Whatever the calls wrote, the preferences stay usable.
    const PreferencesRecord& p = GetApplication()->preferences;
    EXPECT_TRUE(p.units.lengthUnit >= 0 && p.units.lengthUnit <= 10);
    // A NaN fails both comparisons, so this also shows that the NaN in bad->rx never reached the
    // live preferences.
    EXPECT_TRUE(p.display.pixelAspectX >= 0.001f && p.display.pixelAspectX <= 10000.0f);
    EXPECT_TRUE(p.display.grid.subdivisions >= 2 && p.display.grid.subdivisions <= 60);
  }
  // The collector's finalize frees every record the instances owned.
  engine.Free();
  // Checked only after the engine is freed, because the script's globals still hold live instances
  // when the last round ends. One block left under a tag means that an instance went away without
  // releasing its record.
  for (int32_t tag : {kRandomMemoryTag, kBitmapMemoryTag, kDialogFieldsMemoryTag, kDialogTitleMemoryTag})
    EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
}

}  // namespace random_calls_test
}  // namespace
}  // namespace vorlan
