/*
 * Runs small scripts against scene objects built in C++ and checks both what the scripts print and
 * what the native tree holds afterwards. A test adds objects to the fixture's document and hands
 * them to the script as wrapped arguments; Expect compares the output with the expect comments in
 * the script source. Tests that must change the native side between two script calls use Compile
 * and Call directly.
 */
#include "script_api/base_object_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "animation/plugin_track.h"
#include "scene/object_type_ids.h"
#include "script_api/api_call.h"
#include "objects/sphere_object.h"
#include "platform/os/thread.h"
#include "scene/documents/document_list.h"
#include "scene/script_hook.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "script_api/instance_wrappers.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace base_object_class_test {

using test::LongArg;
using test::Nil;
using test::Obj;
using test::ScriptApiTest;
using test::StandInObject;
using test::TagArg;
using test::TrackArg;

using BaseObjectTest = ScriptApiTest;

// Collects the track types in list order, so comparing the result checks where each track was
// inserted as well as which ones survived.
std::vector<int32_t> TrackTypes(SceneObject* object) {
  std::vector<int32_t> types;
  for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) types.push_back(t->GetType());
  return types;
}

std::vector<int32_t> TagTypes(SceneObject* object) {
  std::vector<int32_t> types;
  for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) types.push_back(t->GetType());
  return types;
}

// The wrapper's class follows the object's type: the spline comes back as SplineObject, while type
// 5127 falls back to BaseObject. Collecting the wrappers and freeing the engine must leave the
// document's list as it was.
TEST_F(BaseObjectTest, WrapperPicksTheClassAndNeverOwnsTheObject) {
  ASSERT_EQ(engine.Init(64), 1);
  EXPECT_EQ(MakeScriptObject(&engine, nullptr), nullptr);
  EXPECT_EQ(MakeScriptTag(&engine, nullptr), nullptr);
  EXPECT_EQ(MakeScriptTrack(&engine, nullptr), nullptr);
  // The document wrapper names the document in member 0.
  ScriptValue wrapped{};
  wrapped.SetObject(MakeScriptDocument(&engine, document));
  EXPECT_EQ(GetNativeMember(wrapped), document);

  SceneObject* plain = Add(OBJECT_SECOND_FFD);
  SceneObject* spline = Add(OBJECT_SPLINE);
  Expect(R"(
test(a, b) {
  println(a->GetType(), " ", getclass(a), " ", b->GetType(), " ", getclass(b)); // expect: 5127 [Class-BaseObject] 5101 [Class-SplineObject]
  a = nil; b = nil;
  gc();
  println("collected");                                   // expect: collected
}
)", {Obj(plain), Obj(spline)});
  engine.Free();
  EXPECT_EQ(document->GetFirstObject(), plain);
  EXPECT_EQ(plain->GetNext(), spline);
}

// Add appends, so the tree is A with the children B and C, followed by D. The row CABDA is the
// next of B, the parent of C, the first child of A, the next of A and the previous of D. The
// 40-character name comes back with 31 characters, although SetName answers 1.
TEST_F(BaseObjectTest, HierarchyAndName) {
  SceneObject* a = Add(OBJECT_SECOND_FFD);
  SceneObject* b = Add(5127, a);
  SceneObject* c = Add(5127, a);
  SceneObject* d = Add(OBJECT_SECOND_FFD);
  a->SetName("A");
  b->SetName("B");
  c->SetName("C");
  d->SetName("D");
  Expect(R"(
test(a, b, c, d) {
  println(b->GetPrev(), c->GetNext(), b->GetDown(), a->GetUp(), d->GetNext(), a->GetPrev()); // expect: nilnilnilnilnilnil
  println(b->GetNext()->GetName(), c->GetUp()->GetName(), a->GetDown()->GetName(), a->GetNext()->GetName(), d->GetPrev()->GetName()); // expect: CABDA
  println(b->GetUp()->GetName());                          // expect: A
  println(b->SetName("0123456789012345678901234567890123456789")); // expect: 1
  println(b->GetName());                                   // expect: 0123456789012345678901234567890
  println(getclass(a->GetDown()));                         // expect: [Class-BaseObject]
}
)", {Obj(a), Obj(b), Obj(c), Obj(d)});
}

// Direction and rotation are one value under two names here: what SetDirection stores is what
// GetRotation reads back.
TEST_F(BaseObjectTest, PlacementAndBox) {
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  // The size counts from the centre to a face, so the corners are centre minus size and centre
  // plus size: 1 - 0.5 = 0.5 and 1 + 0.5 = 1.5 on x.
  o->SetBoxCenter(1, 2, 3);
  o->SetBoxSize(0.5f, 1, 2);
  Expect(R"(
test(o) {
  println(o->SetPosition(vector(1, 2, 3)), o->SetScale(vector(2, 2, 2)), o->SetRotation(vector(0.5, 0, 0))); // expect: 111
  println(o->GetPosition(), o->GetScale());                // expect: [1.000000,2.000000,3.000000][2.000000,2.000000,2.000000]
  println(o->GetRotation(), o->GetDirection());            // expect: [0.500000,0.000000,0.000000][0.500000,0.000000,0.000000]
  println(o->SetDirection(vector(0, 0.25, 0)), o->GetRotation()); // expect: 1[0.000000,0.250000,0.000000]
  println(o->GetBox1(), o->GetBox2());                     // expect: [0.500000,1.000000,1.000000][1.500000,3.000000,5.000000]
}
)", {Obj(o)});
}

// The setters answer 1 on a protected object although nothing moves, so a script cannot tell from
// the result that the change was dropped.
TEST_F(BaseObjectTest, ProtectedObjectAnswersOneAndStays) {
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  o->SetPosition(1, 1, 1);
  ASSERT_NE(o->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  Expect(R"(
test(o) {
  var m = new(Matrix);
  m->Trans(vector(7, 8, 9));
  println(o->SetPosition(vector(5, 5, 5)), o->SetScale(vector(3, 3, 3)), o->SetMl(m), o->SetMg(m)); // expect: 1111
  println(o->GetPosition(), o->GetScale());                // expect: [1.000000,1.000000,1.000000][1.000000,1.000000,1.000000]
}
)", {Obj(o)});
}

// Parent and child are both rotated and scaled unevenly, so a matrix that left out the parent or
// the scale would not match. GetMl keeps the scale, giving V1 the length 4 from the child's x
// scale, while GetMln brings it to 1. SetMg and GetMg agree only if the parent's matrix is taken
// out on the way in and applied again on the way out.
TEST_F(BaseObjectTest, MatricesOfAScaledHierarchy) {
  SceneObject* parent = Add(OBJECT_SECOND_FFD);
  parent->SetPosition(10, -4, 2);
  parent->SetScale(2, 3, 0.5f);
  parent->SetRotation(0.4f, -0.3f, 1.2f);
  SceneObject* child = Add(5127, parent);
  child->SetPosition(1, 2, 3);
  child->SetScale(4, 0.5f, 2);
  child->SetRotation(-1.0f, 0.2f, 0.7f);
  Expect(R"(
near(a, b) { return vlen(a - b) < 0.0001; }
same(m, n) { return near(m->GetV0(), n->GetV0()) && near(m->GetV1(), n->GetV1()) && near(m->GetV2(), n->GetV2()) && near(m->GetV3(), n->GetV3()); }
test(p, c) {
  var m = new(Matrix), n = new(Matrix), g = new(Matrix);
  m->Trans(vector(3, 3, 3));
  println(p->GetUpMg(m), m->IsEqual(new(Matrix)));         // expect: 11
  println(c->GetUpMg(m), p->GetMg(n), same(m, n));         // expect: 111
  println(c->GetMg(g), c->GetMgn(n));                      // expect: 11
  println(near(n->GetV0(), g->GetV0()), " ", vlen(n->GetV1()), vlen(n->GetV2()), vlen(n->GetV3())); // expect: 1 1.0000001.0000001.000000
  println(n->GetV1() * n->GetV2() < 0.0001 && n->GetV1() * n->GetV3() < 0.0001); // expect: 1
  println(c->GetMl(m), vlen(m->GetV1()), " ", m->GetV0()); // expect: 14.000000 [1.000000,2.000000,3.000000]
  println(c->GetMln(m), vlen(m->GetV1()), " ", m->GetV0()); // expect: 11.000000 [1.000000,2.000000,3.000000]
  m->RotHPB(vector(0.9, 0.1, -0.4));
  m->SetV0(vector(-5, 6, 7));
  println(c->SetMg(m), c->GetMg(n), same(m, n));           // expect: 111
  m->MulM(g);
  println(c->SetMg(m), c->GetMg(n), same(m, n));           // expect: 111
  println(c->SetMl(g), c->GetMl(n), same(g, n));           // expect: 111
}
)", {Obj(parent), Obj(child)});
}

// Without a predecessor a new track goes to the end, and a number in its place counts as none. An
// instance of another class raises ExBadType, and a track already killed gives nil. KillTrack on o
// also removes a track that belongs to another object.
TEST_F(BaseObjectTest, TracksAppendInsertAndKill) {
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  SceneObject* other = Add(OBJECT_SECOND_FFD);
  Track* foreign = AllocTrack(TRACK_SCALE);
  other->InsertTrack(foreign, 0);
  Expect(R"(
test(o, foreign) {
  var s = o->NewTrack(5203, nil);
  var p = o->NewTrack(5202, nil);
  println(getclass(p), " ", o->GetFirstTrack() != nil);    // expect: [Class-BaseTrack] 1
  var d = o->NewTrack(5204, s);
  println(o->NewTrack(1, nil), o->NewTrack(5202, 3.5) != nil); // expect: nil1
  try { o->NewTrack(5202, new(Matrix)); } catch (ExBadType) { println("not a track"); } // expect: not a track
  try { o->NewTrack("pos", nil); } catch (ExBadType) { println("not a number"); }      // expect: not a number
  println(o->KillTrack(d), o->KillTrack(d), o->NewTrack(5202, d)); // expect: 10nil
  println(o->KillTrack(foreign));                          // expect: 1
}
)", {Obj(o), TrackArg(foreign)});
  // The scale track s came first, then the position track p, then the one made with 3.5 as
  // predecessor. The track d was killed, and the refused calls left nothing behind.
  EXPECT_EQ(TrackTypes(o), (std::vector<int32_t>{TRACK_SCALE, TRACK_POSITION, TRACK_POSITION}));
  EXPECT_EQ(other->GetFirstTrack(), nullptr);
}

TEST_F(BaseObjectTest, PluginTrackNeedsARegistration) {
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  ASSERT_EQ(Compile(R"(
test(o) { println(o->NewPluginTrack(7, nil) != nil); }
)"), 1);
  EXPECT_EQ(Call("test", {Obj(o)}), "0\n");
  EXPECT_EQ(o->GetFirstTrack(), nullptr);

  auto* hook = new (test::kApiTestMemoryTag) ScriptTrackHook();
  hook->trackId = 7;
  std::strcpy(hook->name, "Wobble");
  auto* older = new (test::kApiTestMemoryTag) ScriptTrackHook();
  older->trackId = 7;
  ScriptHookList* hooks = GetScriptHookList();
  ASSERT_NE(hooks, nullptr);
  // Both hooks carry id 7 and AddFirst puts each at the head, so hook stands before older and the
  // lookup must take it. The stamp and the name Wobble checked below tell the two apart.
  hooks->AddFirst(older);
  hooks->AddFirst(hook);
  EXPECT_EQ(Call("test", {Obj(o)}), "1\n");
  Track* track = o->GetFirstTrack();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetBaseType(), TRACK_PLUGIN);
  EXPECT_EQ(track->GetType(), 7);
  auto* plugin = static_cast<PluginTrack*>(track);
  EXPECT_EQ(plugin->GetPluginStamp().Value(), hook->GetStamp().Value());
  char name[kPluginTextLength];
  plugin->GetName(name);
  EXPECT_STREQ(name, "Wobble");
}

// Lives outside the test so that the callback can count without capturing anything.
int stopCalls = 0;

// Without a predecessor a tag goes to the front, so the texture tag leads the display tag. The
// second display tag takes the place of the first, and d1 then no longer serves as a predecessor.
// KillTag on o also removes a tag held by another object.
TEST_F(BaseObjectTest, TagsKeepOnePerSingleTypeAndDieAnywhere) {
  // Changes of the tree stop the views' drawing first, on the GUI thread.
  InitThreads();
  stopCalls = 0;
  GetApplication()->stopDrawing.Set([] { ++stopCalls; });
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  SceneObject* other = Add(OBJECT_SECOND_FFD);
  Tag* foreign = other->MakeTag(TAG_PROTECTION, 0, nullptr);
  Expect(R"(
test(o, foreign) {
  var d1 = o->NewTag(TAG_DISPLAY, nil), d2 = o->NewTag(TAG_DISPLAY, nil);
  var t1 = o->NewTag(TAG_TEXTURE, nil), t2 = o->NewTag(TAG_TEXTURE, t1);
  println(getclass(o->GetFirstTag()), " ", d1 != d2);     // expect: [Class-TextureTag] 1
  println(o->NewTag(12345, nil), o->NewTag(TAG_DISPLAY, d1)); // expect: nilnil
  try { o->NewTag(TAG_DISPLAY, o); } catch (ExBadType) { println("not a tag"); } // expect: not a tag
  println(o->KillTag(foreign), o->KillTag(foreign));       // expect: 10
  println(o->KillTag(t2));                                 // expect: 1
}
)", {Obj(o), TagArg(foreign)});
  EXPECT_EQ(TagTypes(o), (std::vector<int32_t>{TAG_TEXTURE, TAG_DISPLAY}));
  EXPECT_EQ(other->GetFirstTag(), nullptr);
  // Refused calls do not stop the drawing: the unknown type, the dead predecessor, the wrong class
  // and the repeated kill add nothing to the count.
  EXPECT_EQ(stopCalls, 6);  // four new tags, two kills
}

// GetPolygonObject puts the mesh into the document directly behind its source and under the same
// parent. It gives nil for a negative count, for a camera and for an object outside a document.
TEST_F(BaseObjectTest, PolygonObjectGoesRightAfterTheSource) {
  SceneObject* parent = Add(OBJECT_SECOND_FFD);
  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  document->InsertObject(sphere, parent, nullptr, 0);
  SceneObject* sibling = Add(5127, parent);
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  ASSERT_NE(camera, nullptr);
  document->InsertObject(camera, nullptr, parent, 0);
  SceneObject* loose = AllocObject(OBJECT_SPHERE);
  // 0 asks for the sphere's 32 segments.
  SceneObject* segments32 = sphere->MakePolygonObject(sphere, 32, nullptr);
  ASSERT_NE(segments32, nullptr);
  const int32_t points = segments32->GetPointCount();
  segments32->Delete(1);
  Expect(R"(
test(sphere, camera, loose) {
  println(sphere->GetPolygonObject(-1), camera->GetPolygonObject(0), loose->GetPolygonObject(0)); // expect: nilnilnil
  var mesh = sphere->GetPolygonObject(0);
  println(mesh->GetType(), " ", mesh->GetUp()->GetType(), " ", mesh->GetPrev()->GetType()); // expect: 5100 5127 5106
  try { sphere->GetPolygonObject("x"); } catch (ExBadType) { println("number"); } // expect: number
}
)", {Obj(sphere), Obj(camera), Obj(loose)});
  SceneObject* mesh = sphere->GetNext();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetType(), OBJECT_POLYGON);
  EXPECT_EQ(mesh->GetPointCount(), points);
  EXPECT_EQ(mesh->GetNext(), sibling);
  EXPECT_EQ(camera->GetNext(), nullptr);
  EXPECT_EQ(loose->GetNext(), nullptr);
  // No document ever took this sphere, so the test deletes it itself.
  loose->Delete(1);
}

// Instances kept in globals after their object went away by undo, by a
// closed document, or by KillTag through another instance.
TEST_F(BaseObjectTest, InstancesOfVanishedElementsFail) {
  SceneObject* undone = Add(OBJECT_SECOND_FFD);
  ASSERT_EQ(document->GetUndoBuffer()->AddUndo(10, undone), 1);
  GetApplication()->documents = new (test::kApiTestMemoryTag) DocumentList();
  // A document that stays open, so closing the other one replaces nothing.
  Document* staying = new (test::kApiTestMemoryTag) Document();
  staying->InsertObject(AllocObject(OBJECT_CAMERA), nullptr, nullptr, 0);
  AddDocument(staying);
  Document* closing = new (test::kApiTestMemoryTag) Document();
  AddDocument(closing);
  SceneObject* inClosing = AllocObject(OBJECT_CAMERA);
  closing->InsertObject(inClosing, nullptr, nullptr, 0);
  SceneObject* o = Add(OBJECT_SECOND_FFD);
  // Compiled and called by hand, because the native elements have to vanish between keep and
  // check. t1 and t2 are two instances of one tag: killing it through t1 must make KillTag through
  // t2 answer 0 and NewTag with t2 give nil.
  ASSERT_EQ(Compile(R"(
var kept, closed, owner, t1, t2, tr;
keep(a, b, c) {
  kept = a; closed = b; owner = c;
  t1 = c->NewTag(TAG_TEXTURE, nil); t2 = c->GetFirstTag(); tr = c->NewTrack(5202, nil);
}
check() {
  println(kept->GetName(), kept->SetPosition(vector(1, 1, 1)), kept->GetType(), kept->GetUp()); // expect: nil0nilnil
  println(closed->GetName(), closed->NewTag(TAG_DISPLAY, nil), closed->GetMg(new(Matrix)));     // expect: nilnil0
  println(owner->KillTag(t1), owner->KillTag(t2), owner->NewTag(TAG_TEXTURE, t2), owner->NewTrack(5202, tr)); // expect: 10nilnil
}
)"), 1) << console.Text();
  EXPECT_EQ(Call("keep", {Obj(undone), Obj(inClosing), Obj(o)}), "");
  ASSERT_EQ(document->GetUndoBuffer()->Undo(), 1);
  ASSERT_EQ(CloseDocument(closing), 1);
  // Removes the track behind tr without the script's help, so NewTrack with tr as predecessor must
  // give nil.
  o->KillAllTracks();
  EXPECT_EQ(Call("check", {}), Expected(R"(
  // expect: nil0nilnil
  // expect: nilnil0
  // expect: 10nilnil
)"));
}

}  // namespace base_object_class_test
}  // namespace
}  // namespace vorlan
