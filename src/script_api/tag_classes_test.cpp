/*
 * Runs scripts against native tags and checks that script records and tag fields agree. Put
 * appends a tag to an object, TagArg passes it to the script, and the expected output is written
 * next to the println calls. Several tests then read the tag's fields directly, which catches a
 * setter that returns 1 without storing. Other tests cover refused values, overlong texts,
 * instances that move in memory, tags outside a document and tags deleted while a script still
 * holds them.
 */
#include "script_api/tag_classes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scene/object_type_ids.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tags/object_property_tags.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/texture_tag.h"
#include "script_api/script_object_fixture.h"

namespace vorlan {
namespace {
namespace tag_classes_test {

using test::Obj;
using test::TagArg;

class TagClassesTest : public test::RecordClassTest {
 protected:
  template <class T>
  T* Put(SceneObject* object) {
    auto* tag = new (test::kApiTestMemoryTag) T();
    // Appends at the end, so the order of Put calls is the order in which a script walks the tags.
    // For an object without tags, last stays null.
    Tag* last = object->GetFirstTag();
    while (last && last->GetNext()) last = last->GetNext();
    EXPECT_EQ(object->InsertTag(tag, last), tag);
    return tag;
  }
};

TEST_F(TagClassesTest, NewInfoRecordsHoldTheTagDefaults) {
  Expect(R"(
test() {
  var s = new(SmoothingInfo), d = new(DisplayInfo), k = new(KinematicInfo);
  var m = new(MotionblurInfo), h = new(ShadowInfo), u = new(URLInfo);
  println(s->angle, " ", d->hide_editor, d->hide_render, d->display, " ", m->strength, " ", h->cast, h->receive);  // expect: 0.000000 002 1.000000 11
  println(k->h, k->p, k->b, k->min, k->max, k->damp);  // expect: 000[-0.785398,-0.785398,-0.785398][0.785398,0.785398,0.785398]0.000000
  println("<", u->url, "><", u->info, ">", sizeof(u->url));  // expect: <http://><>7
}
)");
}

// The point tag shows up as plain BaseTag, the display tag under its own class. Both ends of the
// list are covered: nothing precedes the point tag and nothing follows the display tag.
TEST_F(TagClassesTest, BaseTagWalksTheListAndKnowsItsType) {
  SceneObject* o = Add(OBJECT_POLYGON);
  Tag* point = o->MakeTag(TAG_POINT, 0, nullptr);
  ASSERT_NE(point, nullptr);
  auto* display = Put<DisplayTag>(o);
  Expect(R"(
test(t) {
  println(getclass(t), t->GetType(), t->GetPrev());  // expect: [Class-BaseTag]5600nil
  var d = t->GetNext();
  println(getclass(d), d->GetType(), d->GetNext(), d->GetPrev()->GetType());  // expect: [Class-DisplayTag]5613nil5600
}
)",
         {TagArg(point)});
  (void)display;
}

TEST_F(TagClassesTest, DisplayInfoMapsByNameAndChecksTheMode) {
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* tag = Put<DisplayTag>(o);
  // Only one of the two hide flags is set. If the members were mixed up, the first line would
  // print 1102 instead of 1012.
  tag->info.hide_render = 1;
  Expect(R"(
test(t) {
  var d = new(DisplayInfo);
  println(t->GetDisplayInfo(d), d->hide_editor, d->hide_render, d->display);  // expect: 1012
  d->hide_editor = 1; d->hide_render = 0; d->display = 3;
  println(t->SetDisplayInfo(d));  // expect: 1
  d->display = 6; d->hide_editor = 0;
  println(t->SetDisplayInfo(d));  // expect: 0
}
)",
         {TagArg(tag)});
  // Still 1 from the accepted store. The second record had 0 here, but its display mode of 6 made
  // the store fail as a whole.
  EXPECT_EQ(tag->info.hide_editor, 1);
  EXPECT_EQ(tag->info.hide_render, 0);
  EXPECT_EQ(tag->info.display, 3);
}

// The records are created anew between storing and reading, so the printed values can only have
// come from the tags or the defaults. Members the script never set, such as receive, keep their
// default of 1. Passing a ShadowInfo to the smoothing tag raises ExBadType.
TEST_F(TagClassesTest, RecordsRoundTripThroughTheirTags) {
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* smoothing = Put<SmoothingTag>(o);
  auto* kinematic = Put<KinematicTag>(o);
  auto* blur = Put<MotionblurTag>(o);
  auto* shadow = Put<ShadowTag>(o);
  Expect(R"(
test(s, k, m, h) {
  var si = new(SmoothingInfo), ki = new(KinematicInfo), mi = new(MotionblurInfo), hi = new(ShadowInfo);
  si->angle = 0.5; ki->p = 1; ki->min = vector(-1, -2, -3); ki->damp = 0.25; mi->strength = 0.75; hi->cast = 0;
  println(s->SetSmoothingInfo(si), k->SetKinematicInfo(ki), m->SetMotionblurInfo(mi), h->SetShadowInfo(hi));  // expect: 1111
  si = new(SmoothingInfo); ki = new(KinematicInfo); mi = new(MotionblurInfo); hi = new(ShadowInfo);
  println(s->GetSmoothingInfo(si), k->GetKinematicInfo(ki), m->GetMotionblurInfo(mi), h->GetShadowInfo(hi));  // expect: 1111
  println(si->angle, ki->p, ki->min, ki->damp, " ", mi->strength, hi->cast, hi->receive);  // expect: 0.5000001[-1.000000,-2.000000,-3.000000]0.250000 0.75000001
  try { s->GetSmoothingInfo(hi); } catch (ExBadType) { println("bad"); }  // expect: bad
}
)",
         {TagArg(smoothing), TagArg(kinematic), TagArg(blur), TagArg(shadow)});
  EXPECT_FLOAT_EQ(smoothing->angle, 0.5f);
  EXPECT_EQ(kinematic->data.limit_p, 1);
  EXPECT_FLOAT_EQ(blur->data.strength, 0.75f);
  EXPECT_EQ(shadow->data.cast, 0);
}

TEST_F(TagClassesTest, UrlTextsAreCutToTheirFields) {
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* tag = Put<URLTag>(o);
  Expect(R"(
test(t, long) {
  var u = new(URLInfo);
  u->url = "http://example.org"; u->info = long;
  println(t->SetURLInfo(u));  // expect: 1
  u = new(URLInfo);
  println(t->GetURLInfo(u), u->url, " ", sizeof(u->info));  // expect: 1http://example.org 255
}
)",
         {TagArg(tag), test::StringArg(std::string(300, 'x'))});
  // The 300 characters were cut to 255, and strlen finding that length shows the stored text is
  // still terminated.
  EXPECT_EQ(std::strlen(tag->data.info), 255u);
}

// Making a member's string may collect and slide the instance down over the
// garbage made before it: the string must land in the instance where it is
// after the move.
TEST_F(TagClassesTest, TextsFilledWhileBlocksMoveLandInTheirInstances) {
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* tag = Put<URLTag>(o);
  std::strcpy(tag->data.url, "http://example.org");
  std::strcpy(tag->data.info, "info");
  // Each of the 20000 rounds leaves an unused record next to the one being filled, and bad counts
  // the rounds in which either text came back wrong.
  Expect(R"(
test(t) {
  var k, bad = 0;
  for (k = 0; k < 20000; k++) {
    var junk = new(URLInfo), u = new(URLInfo);
    t->GetURLInfo(u);
    if (strcmp(u->url, "http://example.org") != 0 || strcmp(u->info, "info") != 0) bad++;
  }
  println(bad);  // expect: 0
}
)",
         {TagArg(tag)});
}

TEST_F(TagClassesTest, TextureTagNeedsAnObjectInADocument) {
  test::PrepareDocumentTests();
  Material* wood = AllocMaterial(MATERIAL_STANDARD);
  ASSERT_NE(wood, nullptr);
  wood->SetName("Wood");
  // The material must be in the same document as the tag's object, because SetTextureInfo looks it
  // up there by name.
  document->InsertMaterial(wood, nullptr, 0);
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* tag = Put<TextureTag>(o);
  // Belongs to no object, so it can be read but not set, and the test has to delete it itself.
  auto* loose = new (test::kApiTestMemoryTag) TextureTag();
  Expect(R"(
test(t, loose) {
  var i = new(TextureInfo);
  i->material = "Wood"; i->projection = 2;
  println(t->SetTextureInfo(i), loose->SetTextureInfo(i));  // expect: 10
  var back = new(TextureInfo);
  println(t->GetTextureInfo(back), back->material, back->projection, loose->GetTextureInfo(back));  // expect: 1Wood21
  i->projection = 8;
  println(t->SetTextureInfo(i), t->GetTextureInfo(back), back->projection);  // expect: 012
}
)",
         {TagArg(tag), TagArg(loose)});
  // The tag holds the material found by name. The later record with projection 8 was refused as a
  // whole, so projection 2 was still there to read back.
  EXPECT_EQ(tag->data.material, wood);
  delete loose;
}

// The script keeps the tag in a global variable across two calls, and the native tag is deleted in
// between. The script's instance outlives the tag: GetType and GetNext then give nil, and the
// setter gives 0.
TEST_F(TagClassesTest, TagGoneLeavesNilAndZero) {
  SceneObject* o = Add(OBJECT_POLYGON);
  auto* tag = Put<ShadowTag>(o);
  ASSERT_EQ(Compile(R"(
var kept;
keep(t) { kept = t; }
test() { println(kept->GetType(), kept->GetNext(), kept->SetShadowInfo(new(ShadowInfo))); }
)"),
            1);
  // Uses Compile and Call because native code has to run between the two script functions.
  Call("keep", {TagArg(tag)});
  delete tag;
  EXPECT_EQ(Call("test", {}), "nilnil0\n");
}

}  // namespace tag_classes_test
}  // namespace
}  // namespace vorlan
