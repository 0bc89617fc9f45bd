/*
 * Drives the script class Document with small scripts and then checks the C++ objects behind it.
 * Expect runs a script whose wanted output stands in its expect comments, while Compile and Call
 * run single functions and return what they printed. The fixture supplies an engine and a document
 * for each test. The checks on the document afterwards matter as much as the output, because many
 * methods answer 1 even when they adjusted or ignored a value.
 */
#include "script_api/document_class.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/track.h"
#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace document_class_test {

using test::Doc;
using test::Obj;

// Stamps have two halves, and two elements count as the same only when both agree.
bool SameStamp(const NodeHeader* a, const NodeHeader* b) {
  return a->GetStamp().low == b->GetStamp().low && a->GetStamp().high == b->GetStamp().high;
}

class DocumentClassTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    // Runs after the base SetUp, so the base fixture is ready when the document tests are
    // prepared.
    test::PrepareDocumentTests();
  }

  // Puts the material at the front of the list. The last argument is 0 here, whereas NewMaterial
  // passes 1.
  Material* AddMaterial(const char* name) {
    Material* material = AllocMaterial(5703);
    material->SetName(name);
    document->InsertMaterial(material, nullptr, 0);
    return material;
  }

  // Counts first, its following siblings and all their descendants, one level of recursion for
  // each level of the tree. A null start gives 0.
  static int32_t CountObjects(SceneObject* first) {
    int32_t n = 0;
    for (SceneObject* o = first; o; o = o->GetNext()) n += 1 + CountObjects(o->GetDown());
    return n;
  }
};

TEST_F(DocumentClassTest, ConstantsComeInTheirOrder) {
  ASSERT_EQ(engine.Init(64), 1);
  const std::pair<const char*, int32_t> constants[] = {
      {"UNDO_OBJECT_FULL_R", 1}, {"UNDO_OBJECT_DATA_R", 4}, {"UNDO_OBJECT_DATA", 3}, {"UNDO_MATERIAL_DATA", 5},
      {"UNDO_OBJECT_ACTIVE", 23}, {"OBJECT_POLYGON", 5100}, {"OBJECT_SPHERE", 5106}, {"OBJECT_BEZIER", 5122},
      {"FO_TIFF", 0}, {"FO_MOVIE1", 7}, {"COPY_NO_TRACKS", 4}, {"COPY_NO_HIERARCHY", 8},
      {"DOCUMENT_CHANGED", 3}, {"REDRAW_ALL", 0},
  };
  for (const auto& [name, value] : constants) {
    const ScriptValue* v = FindScriptGlobal(&engine, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->GetLong(), value) << name;
  }
  // Globals sit in registration order.
  EXPECT_LT(FindScriptGlobal(&engine, "UNDO_OBJECT_DATA_R"), FindScriptGlobal(&engine, "UNDO_OBJECT_DATA"));
  // UNDO_TRACK_DATA is 9 and UNDO_MATERIAL_DATA is 5, so this holds only if the globals follow the
  // rows of the table and not the values.
  EXPECT_LT(FindScriptGlobal(&engine, "UNDO_TRACK_DATA"), FindScriptGlobal(&engine, "UNDO_MATERIAL_DATA"));
  EXPECT_LT(FindScriptGlobal(&engine, "DOCUMENT_CHANGED"), FindScriptGlobal(&engine, "REDRAW_ALL"));
  // Format 8 can be set but has no constant, so the names end with FO_MOVIE1.
  EXPECT_EQ(FindScriptGlobal(&engine, "FO_MOVIE2"), nullptr);
  EXPECT_NE(FindScriptClass(&engine, "Document"), nullptr);
}

TEST_F(DocumentClassTest, CreatingMethodsInsertOnlyWhatTheyMade) {
  // The script mixes successful calls with ones the factories refuse: too many points, a negative
  // count and a type that cannot be made. The 40 characters given to the Bezier object come back
  // as 31, and only the name of 31 characters finds it again.
  Expect(R"(
test(doc) {
  var p = doc->NewPolygonObject("P", nil, nil, 4, 0, 2, 0);
  println(p->GetName(), " ", p->GetType(), " ", getclass(p));   // expect: P 5100 [Class-PolygonObject]
  println(doc->NewPolygonObject("Q", nil, nil, 1000000001, 0, 0, 0));  // expect: nil
  println(doc->NewSplineObject("Q", nil, nil, -1));                   // expect: nil
  println(doc->NewObject("X", nil, nil, 5120));                        // expect: nil
  var s = doc->NewSplineObject("S", nil, nil, 3);
  var c = doc->NewCameraObject("C", p, nil);
  // With parent and after, after wins.
  var l = doc->NewLightObject("L", s, c);
  println(l->GetUp()->GetName(), " ", l->GetPrev()->GetName());     // expect: P C
  var b = doc->NewBezierObject("0123456789012345678901234567890123456789", nil, nil);
  println(b->GetType(), " ", b->GetName());     // expect: 5122 0123456789012345678901234567890
  println(doc->NewObject("Y", nil, nil, OBJECT_SPHERE)->GetType());   // expect: 5106
  println(doc->GetFirstObject()->GetName(), " ", doc->FindObject("S")->GetType());  // expect: Y 5101
  println(doc->FindObject(""), " ", doc->FindObject("none"));          // expect: nil nil
  // A name no object can bear does not find the object bearing its start.
  println(doc->FindObject("0123456789012345678901234567890123456789"));  // expect: nil
  println(doc->FindObject("0123456789012345678901234567890")->GetType());  // expect: 5122
}
)", {Doc(document)});
  SceneObject* p = document->FindObject("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetUp(), nullptr);
  EXPECT_EQ(p->GetPointCount(), 4);
  EXPECT_EQ(p->GetTriangleCount(), 2);
  EXPECT_EQ(p->GetEdgeCount(), 0);
  // P, S, C, L, the Bezier object and Y make six. A refused Q or X that had still been inserted
  // would raise the count.
  EXPECT_EQ(CountObjects(document->GetFirstObject()), 6);
}

TEST_F(DocumentClassTest, RenderSettingsAreClampedAndTheFormatChecked) {
  // Nearly every argument lies outside its range, so the checks below see the limits themselves.
  // The two SetRenderSave calls print 0 and 1 side by side: format 9 is refused and format 8
  // taken.
  Expect(R"(
test(doc) {
  println(doc->SetRenderGeneral(1, 6, 9, -1, 3, 2));               // expect: 1
  println(doc->SetRenderOutput(10, 20000, 0, 2000, -5, 1e9, 200));  // expect: 1
  println(doc->SetRenderSave("out.tif", 9, 0, 0), doc->SetRenderSave("pic.avi", 8, 5, -1));  // expect: 01
  println(doc->SetRenderOptions(0, 2, 0, -1, 1));                   // expect: 1
}
)", {Doc(document)});
  const RenderSettings& r = *document->GetRenderSettings();
  EXPECT_EQ(r.cancelIfTextureError, 1);
  // The second argument of SetRenderGeneral was 6, with 3 as its limit. The following values come
  // from 9, -1, 3 and 2 in the same way.
  EXPECT_EQ(r.antialiasing, 3);
  EXPECT_EQ(r.oversampling, 5);
  EXPECT_EQ(r.transparency, 0);
  EXPECT_EQ(r.reflection, 2);
  EXPECT_EQ(r.shadow, 2);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 16384);
  // A film aspect of 0 is raised to the lower limit, and a pixel aspect of 2000 is lowered to the
  // upper one.
  EXPECT_FLOAT_EQ(r.filmAspectX, 0.001f);
  EXPECT_EQ(r.filmAspectY, 1.0f);
  EXPECT_EQ(r.pixelAspectX, 1000.0f);
  // The start came in as -5 and the end as 1e9, so each meets one end of the range from 0 to 1e7.
  EXPECT_EQ(r.from.Get(), 0.0f);
  EXPECT_EQ(r.to.Get(), 1e7f);
  EXPECT_EQ(r.frameRate, 99);
  EXPECT_EQ(r.filmFormat, 1);
  EXPECT_EQ(r.resolutionPreset, 1);
  EXPECT_EQ(r.frameRange, 0);
  EXPECT_STREQ(r.picturePath, "pic.avi");
  EXPECT_EQ(r.format, 8);
  EXPECT_EQ(r.alphaChannel, 2);
  EXPECT_EQ(r.depthChannel, 0);
  EXPECT_EQ(r.textures, 0);
  EXPECT_EQ(r.lensEffects, 1);
  // The script passed -1, which any option stores as 1.
  EXPECT_EQ(r.depthOfField, 1);
  EXPECT_EQ(r.activeObjectOnly, 1);
}

TEST_F(DocumentClassTest, UndoStepsRecordOnlyTheirKinds) {
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  Material* material = AddMaterial("Red");
  ASSERT_EQ(Compile(R"(
depth(doc) { println(doc->SetUndoDepth(500), doc->SetUndoDepth(0)); }
nothing(doc, o) { println(doc->InitUndo(16, o), doc->InitUndo(0, o), doc->InitUndo(24, nil)); }
record(doc, m) { println(doc->InitUndo(UNDO_MATERIAL_DATA, m)); }
wrong(doc, o) { try { doc->InitUndo(UNDO_MATERIAL_DATA, o); } catch (ExBadType) { println("bad"); } }
undo(doc) { println(doc->Undo()); }
)"), 1) << console.Text();
  // Both calls answer 1 although 500 and 0 are out of range. The second one decides the depth,
  // which is raised from 0 to 1.
  EXPECT_EQ(Call("depth", {Doc(document)}), "11\n");
  EXPECT_EQ(document->GetUndoBuffer()->GetDepth(), 1);
  // The kinds 16, 0 and 24 have no element class, so they answer 1 and leave the buffer empty. For
  // 24 even nil passes as the element.
  EXPECT_EQ(Call("nothing", {Doc(document), Obj(o)}), "111\n");
  EXPECT_EQ(document->GetUndoBuffer()->CanUndo(), 0);
  EXPECT_EQ(Call("wrong", {Doc(document), Obj(o)}), "bad\n");
  // Resets the flag so that the later IsChanged check can only be satisfied by recording the undo
  // step.
  document->ClearChanged();
  EXPECT_EQ(Call("record", {Doc(document), test::MaterialArg(material)}), "1\n");
  ASSERT_NE(document->GetUndoBuffer()->GetLastEntry(), nullptr);
  EXPECT_EQ(document->GetUndoBuffer()->GetLastEntry()->kind, 5);
  EXPECT_EQ(document->IsChanged(), 1);
  // The name changes between recording and undoing, so finding "Red" again proves that the
  // recorded state came back.
  material->SetName("Blue");
  EXPECT_EQ(Call("undo", {Doc(document)}), "1\n");
  // The material is fetched anew from the document, so the test does not depend on undo keeping
  // the same C++ object.
  ASSERT_NE(document->GetFirstMaterial(), nullptr);
  EXPECT_STREQ(document->GetFirstMaterial()->GetName(), "Red");
  // A deeper buffer.
  ASSERT_EQ(Compile("test(doc) { doc->SetUndoDepth(500); }"), 1);
  Call("test", {Doc(document)});
  // The requested 500 is cut to the greatest depth, 100.
  EXPECT_EQ(document->GetUndoBuffer()->GetDepth(), 100);
}

TEST_F(DocumentClassTest, TimeFramesAndEvents) {
  // Starts from an empty event list, since the counts below are absolute.
  GetEventList().Init();
  // SetFps(0) succeeds but leaves a rate of 1. At 25 frames per second, 1.03 seconds with
  // quantizing is frame 25.75, which falls back to frame 25, exactly 1 second.
  Expect(R"(
test(doc) {
  println(doc->GetMaxTime());                        // expect: 5.000000
  println(doc->SetFps(0), " ", doc->GetFps());       // expect: 1 1
  println(doc->SetFps(25), " ", doc->GetFps());      // expect: 1 25
  println(doc->SetTime(-3, 0), " ", doc->GetTime()); // expect: 1 0.000000
  println(doc->SetTime(1.03, 1), " ", doc->GetTime()); // expect: 1 1.000000
  println(doc->SendMessage(4), doc->SendMessage(-1)); // expect: 11
}
)", {Doc(document)});
  // The codes 4 and -1 were answered with 1 but must not have posted anything.
  EXPECT_EQ(GetEventList().Count(), 0);
  ASSERT_EQ(Compile("test(doc) { println(doc->SendMessage(DOCUMENT_CHANGED)); }"), 1);
  EXPECT_EQ(Call("test", {Doc(document)}), "1\n");
  ASSERT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, DOCUMENT_CHANGED);
  // Clears the pending event so that it does not reach a later test.
  GetEventList().Init();
}

TEST_F(DocumentClassTest, KilledObjectsLeaveEveryInstanceHarmless) {
  ASSERT_EQ(document->CreateDefaultCamera(), 1);
  SceneObject* a = Add(OBJECT_SECOND_FFD);
  // A child of a, which has to disappear together with its parent.
  Add(5127, a);
  Add(OBJECT_SECOND_FFD);
  // The same object comes in as two instances. Killing through a clears that one, so its second
  // call answers 1; same keeps its pointer to an object that is gone, so its name is nil and the
  // call answers 0. The default camera can be neither killed nor moved.
  Expect(R"(
test(doc, a, same) {
  println(doc->KillObject(a), doc->KillObject(a));      // expect: 11
  println(same->GetName(), " ", doc->KillObject(same)); // expect: nil 0
  println(doc->KillObject(doc->GetActiveCamera()), doc->MoveObject(doc->GetActiveCamera(), nil, nil));  // expect: 00
  println(doc->ActivateObject(same));                    // expect: 0
}
)", {Doc(document), Obj(a), Obj(a)});
  // Of three objects, a and its child are gone and the third remains.
  EXPECT_EQ(CountObjects(document->GetFirstObject()), 1);
  EXPECT_NE(document->GetDefaultCamera(), nullptr);
}

TEST_F(DocumentClassTest, MovesThatWouldCloseACycleAreRefused) {
  SceneObject* a = Add(OBJECT_SECOND_FFD);
  SceneObject* child = Add(5127, a);
  SceneObject* grandchild = Add(5127, child);
  SceneObject* b = Add(OBJECT_SECOND_FFD);
  // The first line tries a child as parent, a grandchild as after and the object itself as parent.
  // All three lie in the subtree of a, so each answers 0. The two moves after that are valid.
  Expect(R"(
test(doc, a, child, grandchild, b) {
  println(doc->MoveObject(a, child, nil), doc->MoveObject(a, nil, grandchild), doc->MoveObject(a, a, nil)); // expect: 000
  println(doc->MoveObject(child, b, nil));   // expect: 1
  println(doc->MoveObject(b, nil, a));       // expect: 1
}
)", {Doc(document), Obj(a), Obj(child), Obj(grandchild), Obj(b)});
  // The refused moves left a in place, b now follows it, and child took grandchild along under b.
  EXPECT_EQ(document->GetFirstObject(), a);
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(a->GetDown(), nullptr);
  EXPECT_EQ(b->GetDown(), child);
  EXPECT_EQ(child->GetDown(), grandchild);
}

TEST_F(DocumentClassTest, CopiesTakeFreshStampsAndHonourTheirFlags) {
  SceneObject* a = Add(OBJECT_SECOND_FFD);
  SceneObject* child = Add(5127, a);
  Track* track = AllocTrack(TRACK_POSITION);
  ASSERT_NE(track, nullptr);
  a->InsertTrack(track, 0);
  // The first copy asks for bit 0x10, which CopyObject strips, so the stamps must still differ
  // from those of the original.
  Expect(R"(
test(doc, a) {
  println(doc->CopyObject(a, nil, nil, 0x10)->GetNext()->GetType());   // expect: 5127
  doc->CopyObject(a, nil, nil, COPY_NO_HIERARCHY);
  doc->CopyObject(a, nil, nil, COPY_NO_TRACKS);
}
)", {Doc(document), Obj(a)});
  // Each copy is inserted at the front, so the list holds them in reverse order of the calls:
  // without tracks, without children, the full copy, then a.
  SceneObject* noTracks = document->GetFirstObject();
  SceneObject* noChildren = noTracks->GetNext();
  SceneObject* full = noChildren->GetNext();
  ASSERT_EQ(full->GetNext(), a);
  // Object, child and track are compared separately, because each carries a stamp of its own.
  EXPECT_FALSE(SameStamp(full, a));
  ASSERT_NE(full->GetDown(), nullptr);
  EXPECT_FALSE(SameStamp(full->GetDown(), child));
  ASSERT_NE(full->GetFirstTrack(), nullptr);
  EXPECT_FALSE(SameStamp(full->GetFirstTrack(), track));
  EXPECT_EQ(noChildren->GetDown(), nullptr);
  // Leaving out the hierarchy must not take the tracks away, and the last check shows the reverse
  // for the children.
  EXPECT_NE(noChildren->GetFirstTrack(), nullptr);
  EXPECT_EQ(noTracks->GetFirstTrack(), nullptr);
  EXPECT_NE(noTracks->GetDown(), nullptr);
}

TEST_F(DocumentClassTest, NewMaterialsComeFirstUnderUniqueNames) {
  // Takes the name that NewMaterial gives, so the new material has to get a different one.
  AddMaterial("New");
  Expect(R"(
test(doc) {
  var m = doc->NewMaterial();
  println(getclass(m), " ", getclass(doc->GetFirstMaterial()));  // expect: [Class-Material] [Class-Material]
  println(doc->KillMaterial(m), doc->KillMaterial(m));           // expect: 11
}
)", {Doc(document)});
  // After the kill only the material added at the start is left, its name unchanged.
  ASSERT_NE(document->GetFirstMaterial(), nullptr);
  EXPECT_STREQ(document->GetFirstMaterial()->GetName(), "New");
  EXPECT_EQ(document->GetFirstMaterial()->GetNext(), nullptr);
  ASSERT_EQ(Compile("test(doc) { doc->NewMaterial(); }"), 1);
  Call("test", {Doc(document)});
  // The name has to differ from the one already taken but still begin with the same three letters.
  EXPECT_STRNE(document->GetFirstMaterial()->GetName(), "New");
  EXPECT_EQ(std::strncmp(document->GetFirstMaterial()->GetName(), "New", 3), 0);
}

// Collects the standard output of a shell command. If the command cannot be started the result is
// empty, which fails the comparisons made with it.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST_F(DocumentClassTest, SavedDocumentsLoadBackAndResaveIdentically) {
  AddMaterial("Gold");
  const std::string path = dir + "/saved.vlx";
  // The second save goes to a directory that does not exist: it fails, but the document keeps the
  // new name. The third path is refused before anything is stored, so the name remains x.vlx.
  Expect(R"(
test(doc, f, nowhere, toolong) {
  doc->NewPolygonObject("Mesh", nil, nil, 3, 0, 1, 0);
  println(doc->Save(f), " ", doc->GetName());        // expect: 1 saved.vlx
  println(doc->Save(nowhere), " ", doc->GetName());  // expect: 0 x.vlx
  // Cut to 255 characters the path would name another file.
  println(doc->Save(toolong), " ", doc->GetName());  // expect: 0 x.vlx
}
)", {Doc(document), test::FileArg(path), test::FileArg(dir + "/missing/x.vlx"),
      test::FileArg(dir + "/" + std::string(256, 'n'))});
  // The directory also comes from the second, failed save; the refused third call did not touch
  // it.
  EXPECT_EQ(std::string(document->GetDirectory()), dir + "/missing/");
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK));
  auto* hook = static_cast<FileTypeHook*>(entry->pointer);
  // Loading goes into a fresh document, so Mesh and Gold can only come from the file.
  Document* loaded = new (test::kApiTestMemoryTag) Document();
  ASSERT_EQ(loaded->CreateDefaultCamera(), 1);
  ASSERT_EQ(LoadThroughHook(path.c_str(), hook, nullptr, loaded, 0), 1);
  ASSERT_NE(loaded->FindObject("Mesh"), nullptr);
  EXPECT_EQ(loaded->FindObject("Mesh")->GetPointCount(), 3);
  ASSERT_NE(loaded->GetFirstMaterial(), nullptr);
  EXPECT_STREQ(loaded->GetFirstMaterial()->GetName(), "Gold");
  const std::string again = dir + "/again.vlx";
  // Saves the loaded document through the same hook, so any data lost or altered by loading shows
  // up as a difference between the two files.
  ASSERT_EQ(SaveThroughHook(again.c_str(), hook, nullptr, loaded, 0), 1);
  loaded->Delete(1);
  // cmp ends with success only when both files agree byte for byte, and only then does echo run.
  // Any difference replaces "same" with the report of cmp.
  EXPECT_EQ(RunCommand("cmp '" + path + "' '" + again + "' && echo same"), "same\n");
  // Dumps the first 16 bytes; both marks are looked for in the text column that xxd prints beside
  // the hex digits.
  const std::string head = RunCommand("xxd -l 16 '" + path + "'");
  EXPECT_NE(head.find("RX50"), std::string::npos) << head;
  EXPECT_NE(head.find("DOK5"), std::string::npos) << head;
}

}  // namespace document_class_test
}  // namespace
}  // namespace vorlan
