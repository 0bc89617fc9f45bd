/*
 * Drives the script material classes from script text and checks the native StandardMaterial
 * behind them. Tests that need a material add it through the fixture, hand it to the script as an
 * argument and compare what the script prints. Two of them then read the native fields, to see
 * what a call stored or left alone. Printed values run together without separators, so one
 * expected line can hold several results.
 */
#include "script_api/material_classes.h"

#include <gtest/gtest.h>

#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "script_api/script_api_test_support.h"

namespace vorlan {
namespace {
namespace material_classes_test {

using test::MaterialArg;

class MaterialClassesTest : public test::ScriptApiTest {
 protected:
  // Appends at the end of the document's list, so materials stand in call order; the list walk
  // test relies on Red coming before Green. In an empty document last stays null and the material
  // goes in without a predecessor.
  StandardMaterial* AddMaterial(const char* name) {
    auto* material = new (test::kApiTestMemoryTag) StandardMaterial();
    EXPECT_EQ(material->InitNew(), 1);
    material->SetName(name);
    Material* last = document->GetFirstMaterial();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertMaterial(material, last, 0);
    return material;
  }
};

// In the run-together output, 601.000000 is inter 6, fresnel 0 and n 1.000000.
TEST_F(MaterialClassesTest, NewInfoRecordsHoldTheChannelDefaults) {
  Expect(R"(
test() {
  var t = new(TransparencyInfo);
  println(t->used, t->col, t->col_s, "<", t->tex, ">", t->tex_s, " ", t->inter, t->fresnel, t->n);  // expect: 0[1.000000,1.000000,1.000000]1.000000<>1.000000 601.000000
  var e = new(EnvInfo), f = new(FogInfo), b = new(BumpInfo), g = new(GenlockInfo);
  println(e->x_tiles, e->y_tiles, " ", f->distance, " ", b->bump, g->delta);  // expect: 1.0000001.000000 1000.000000 20.000000[0.100000,0.100000,0.100000]
  var h = new(HighlightInfo), w = new(GlowInfo), d = new(DisplacementInfo);
  println(h->width, h->height, h->shader, " ", d->strength, d->height);  // expect: 0.3000001.0000000 1.0000005.000000
  println(w->inner, " ", w->outer, w->radius, w->random, w->frequency, w->usematcol);  // expect: 1 5.00000010.0000000.0000001.0000001
  println(getclass(new(HColorInfo)), instanceof(new(ColorInfo), ChannelInfo));  // expect: [Class-HColorInfo]1
}
)");
}

// r is a fresh record, so what it prints must come from the material and not from the script's
// writes to t. The ending 2110.000000 is inter 2, fresnel 1 and n 10.000000.
TEST_F(MaterialClassesTest, ChannelsRoundTripWithoutClamping) {
  StandardMaterial* m = AddMaterial("Red");
  Expect(R"(
test(m) {
  var t = new(TransparencyInfo);
  t->used = 1; t->col = vector(0.5, 0.25, 0); t->tex = "wood.jpg"; t->inter = 2; t->fresnel = 1; t->n = 10;
  println(m->SetChannelInfo(t));  // expect: 1
  var r = new(TransparencyInfo);
  println(m->GetChannelInfo(r), r->used, r->col, r->tex, r->inter, r->fresnel, r->n);  // expect: 11[0.500000,0.250000,0.000000]wood.jpg2110.000000
  var g = new(GlowInfo);
  g->inner = 2.7;
  println(m->SetChannelInfo(g), m->GetChannelInfo(g), g->inner);  // expect: 112
}
)",
         {MaterialArg(m)});
  // The on/off state lives in the material's used table, apart from the transparency record, so it
  // gets its own check.
  EXPECT_EQ(m->used[2], 1);
  EXPECT_FLOAT_EQ(m->transparency.n, 10.0f);
  EXPECT_STREQ(m->transparency.tex, "wood.jpg");
  // The script set 2.7; the fraction is dropped on the way, so the native field holds 2.
  EXPECT_FLOAT_EQ(m->glow.inner, 2.0f);
}

// Table indices outside their tables store nothing at all.
TEST_F(MaterialClassesTest, IndicesOutsideTheirTablesChangeNothing) {
  StandardMaterial* m = AddMaterial("Red");
  Expect(R"(
test(m) {
  var t = new(TransparencyInfo), h = new(HighlightInfo);
  t->used = 1; t->n = 3; t->inter = 9;
  h->width = 0.9; h->shader = 2;
  println(m->SetChannelInfo(t), m->SetChannelInfo(h));  // expect: 00
  t->inter = -1;
  println(m->SetChannelInfo(t));  // expect: 0
  h->shader = 1;
  println(m->SetChannelInfo(h));  // expect: 1
}
)",
         {MaterialArg(m)});
  // used 1 and n 3 were acceptable by themselves, but inter 9, and then -1, refused the whole
  // record, so the defaults remain.
  EXPECT_EQ(m->used[2], 0);
  EXPECT_FLOAT_EQ(m->transparency.n, 1.0f);
  EXPECT_EQ(m->transparency.inter, TEXTURE_MIP);
  // The same script record was refused with shader 2 and accepted with 1.
  EXPECT_EQ(m->highlight.shader, 1);
}

// Failure has two forms here: a record or material without the matching channel answers 0, while
// an argument that is no ChannelInfo raises ExBadType.
TEST_F(MaterialClassesTest, PlainChannelInfoAndShaderMaterialsAnswerZero) {
  StandardMaterial* m = AddMaterial("Red");
  auto* shader = new (test::kApiTestMemoryTag) ShaderMaterial();
  document->InsertMaterial(shader, m, 0);
  // ChannelInfo itself has no constructor of its own: a script class derived
  // from it stands for it.
  Expect(R"(
class Plain : ChannelInfo { }
test(m, s) {
  var c = new(Plain);
  println(m->GetChannelInfo(c), c->used, c->col);  // expect: 0nilnil
  println(s->GetChannelInfo(new(ColorInfo)), s->SetChannelInfo(new(ColorInfo)));  // expect: 00
  try { m->GetChannelInfo(m); } catch (ExBadType) { println("bad"); }  // expect: bad
}
)",
         {MaterialArg(m), MaterialArg(shader)});
}

// SetName answers 1 even when it cuts the name: 31 characters stay, ending in "thirty-o".
TEST_F(MaterialClassesTest, NamesAndTheListWalk) {
  StandardMaterial* first = AddMaterial("Red");
  AddMaterial("Green");
  auto* loose = new (test::kApiTestMemoryTag) StandardMaterial();
  ASSERT_EQ(loose->InitNew(), 1);
  Expect(R"(
test(m, loose) {
  println(m->GetName(), m->GetPrev(), m->GetNext()->GetName(), m->GetNext()->GetNext());  // expect: RednilGreennil
  println(m->GetNext()->GetPrev()->GetName());  // expect: Red
  println(m->SetName("A name far longer than thirty-one letters"), m->GetName());  // expect: 1A name far longer than thirty-o
  println(loose->Update(), loose->GetPrev(), loose->GetNext());  // expect: 0nilnil
}
)",
         {MaterialArg(first), MaterialArg(loose)});
  // This material was never inserted in the document, so the test deletes it, after the script has
  // finished with it.
  delete loose;
}

}  // namespace material_classes_test
}  // namespace
}  // namespace vorlan
