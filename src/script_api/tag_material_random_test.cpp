// Every method of the tag, material, channel-record and shader classes called
// with random arguments meets only the count and kind errors (caught by the
// script) and failure results.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "scene/object_type_ids.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tags/marker_tags.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/texture_tag.h"
#include "script/script_interface.h"
#include "script_api/random_calls_support.h"
#include "script_api/script_object_fixture.h"

namespace vorlan {
namespace {
namespace tag_material_random_test {

using test::MaterialArg;
using test::Pick;
using test::TagArg;

// One row of the call table: a row stands for each pairing of its receivers with its methods. Both
// lists hold names that are pasted into script source, so a receiver must be a global that
// kPrelude declares.
struct ClassCalls {
  std::vector<const char*> receivers;
  std::vector<const char*> methods;
};

// Some receivers are deliberately stale by the time they are called: deadtag and deadmat refer to
// elements that the test deletes before the script runs. A row must not be empty, because
// RandomCalls takes a remainder by the size of both lists.
const ClassCalls kClasses[] = {
    {{"point", "anchor", "texture", "deadtag"}, {"GetNext", "GetPrev", "GetType"}},
    {{"texture"}, {"GetTextureInfo", "SetTextureInfo"}},
    {{"smooth"}, {"GetSmoothingInfo", "SetSmoothingInfo", "GetNext"}},
    {{"display"}, {"GetDisplayInfo", "SetDisplayInfo"}},
    {{"kin"}, {"GetKinematicInfo", "SetKinematicInfo"}},
    {{"blur"}, {"GetMotionblurInfo", "SetMotionblurInfo"}},
    {{"shadow", "deadtag"}, {"GetShadowInfo", "SetShadowInfo"}},
    {{"url"}, {"GetURLInfo", "SetURLInfo", "GetPrev"}},
    {{"mat", "shadermat", "loosemat", "deadmat"},
     {"GetName", "SetName", "GetNext", "GetPrev", "Update", "GetChannelInfo", "SetChannelInfo"}},
    {{"cdata", "vdata"}, {"GetValue", "GetData", "SetValue", "SetData"}},
    {{"vshader"},
     {"GlobalToLocalP", "LocalToGlobalP", "GlobalToLocalV", "LocalToGlobalV", "GetPB", "GetBumpN",
      "GetBumpDU", "GetBumpDV", "SetBumpN", "GetAmbient", "SetColor", "SetTransparency",
      "SetReflection", "SetGenCol", "SetGenRange", "GetIlluminance1", "GetIlluminance2",
      "GetIlluminance3"}},
};

// These are script expressions, not values: "new(array, 2)" builds a fresh array at the call,
// while nan, huge, long and the bad records are globals that must be filled before the calls run.
const char* const kArguments[] = {
    "nil",
    "0",
    "1",
    "3",
    "-1",
    "11",
    "2147483647",
    "-2147483647",
    "nan",
    "huge",
    "0.5",
    "\"text\"",
    "long",
    "vector(1, 2, 3)",
    "vector(nan, huge, -huge)",
    "new(array, 2)",
    "mat",
    "deadtag",
    "new(IllumData)",
    "new(TextureInfo)",
    "new(SmoothingInfo)",
    "new(DisplayInfo)",
    "new(KinematicInfo)",
    "new(MotionblurInfo)",
    "new(ShadowInfo)",
    "new(URLInfo)",
    "new(ColorInfo)",
    "new(TransparencyInfo)",
    "new(EnvInfo)",
    "new(GenlockInfo)",
    "new(HighlightInfo)",
    "new(GlowInfo)",
    "new(DisplacementInfo)",
    "badglow",
    "badlight",
    "baddisplay",
    "badurl",
    "read",
};

// The order of the draws from the generator decides the script, so adding a draw, a row or an
// argument changes the calls that follow.
std::string RandomCalls(std::mt19937& random, int32_t count) {
  std::string body;
  for (int32_t i = 0; i < count; ++i) {
    // The row is drawn first, so methods of short rows come up more often: with 11 rows,
    // GetTextureInfo has a chance of 1 in 22 per call, and one of the 18 methods of vshader 1 in
    // 198.
    const ClassCalls& cls = kClasses[random() % std::size(kClasses)];
    const std::string callee = std::string(cls.receivers[random() % cls.receivers.size()]) + "->" +
                               cls.methods[random() % cls.methods.size()];
    body += test::RandomCallLine(random, callee, kArguments, 8, "");
    // About one call in eight is followed by such a line, some 37 in a body of 300. As read is
    // itself in kArguments, the object or number stored here can turn up again in later calls.
    if (random() % 8 == 0) body += "  read = " + std::string(Pick(random, kArguments)) + ";\n";
  }
  return body;
}

// tags() and materials() exist to move native elements into globals and are called from C++.
// records() needs nan, huge and long already set, so it runs as the first statement of test().
constexpr const char* kPrelude = R"(
var nan, huge, long, read, cdata, vdata, vshader;
var point, anchor, texture, smooth, display, kin, blur, shadow, url, deadtag;
var mat, shadermat, loosemat, deadmat;
var badglow, badlight, baddisplay, badurl;
tags(a, b, c, d, e, f, g, h, i) { point = a; anchor = b; texture = c; smooth = d; display = e; kin = f; blur = g; shadow = h; url = i; }
materials(a, b, c, d, e) { mat = a; shadermat = b; loosemat = c; deadmat = d; deadtag = e; }
records() {
  badglow = new(GlowInfo); badglow->inner = nan; badglow->usematcol = -huge; badglow->inter = 8;
  badlight = new(HighlightInfo); badlight->shader = 2; badlight->width = nan;
  baddisplay = new(DisplayInfo); baddisplay->display = 2147483647;
  badurl = new(URLInfo); badurl->url = long; badurl->info = 5;
}
)";

class TagMaterialRandomTest : public test::RecordClassTest {
 protected:
  // Appends a new tag behind the last one; on an object without tags last stays null.
  template <class T>
  T* Put(SceneObject* object) {
    auto* tag = new (test::kApiTestMemoryTag) T();
    Tag* last = object->GetFirstTag();
    while (last && last->GetNext()) last = last->GetNext();
    object->InsertTag(tag, last);
    return tag;
  }
  // A fresh instance of the class, without a native record, in the global.
  void SetInstance(const char* global, const char* className) {
    // A failed assertion leaves just this helper, so the global would keep its former value and
    // the test would go on.
    ScriptObjectBlock* block = NewScriptObject(&engine, className);
    ASSERT_NE(block, nullptr);
    FindScriptGlobal(&engine, global)->SetObject(block);
  }
};

TEST_F(TagMaterialRandomTest, OnlyCountAndKindErrorsAndFailureResults) {
  // The fixed seed gives the same calls on each run, and since the generator lives outside the
  // loop the six rounds differ from one another.
  std::mt19937 random(138);
  for (int round = 0; round < 6; ++round) {
    const std::string source = std::string(kPrelude) + "test() {\n  records();\n" +
                               RandomCalls(random, 300) + "  println(\"survived\");\n}\n";
    ASSERT_EQ(Compile(source), 1) << console.Text();
    // The script globals get their extreme values natively, once the compiled source has declared
    // them. 3.0e38 is still a finite float, but doubling it overflows.
    FindScriptGlobal(&engine, "nan")->SetFloat(std::numeric_limits<float>::quiet_NaN());
    FindScriptGlobal(&engine, "huge")->SetFloat(3.0e38f);
    SetText(FindScriptGlobal(&engine, "long"), std::string(1000, 'y'));
    SetInstance("cdata", "ChannelData");
    SetInstance("vdata", "VolumeData");
    SetInstance("vshader", "VolumeShader");

    SceneObject* o = Add(OBJECT_POLYGON);
    Tag* point = o->MakeTag(TAG_POINT, 0, nullptr);
    // The arguments must follow the parameter order of tags() in kPrelude. A braced list is
    // evaluated left to right, so the tags also join the object in this order.
    Call("tags", {TagArg(point), TagArg(Put<AnchorTag>(o)), TagArg(Put<TextureTag>(o)),
                  TagArg(Put<SmoothingTag>(o)), TagArg(Put<DisplayTag>(o)), TagArg(Put<KinematicTag>(o)),
                  TagArg(Put<MotionblurTag>(o)), TagArg(Put<ShadowTag>(o)), TagArg(Put<URLTag>(o))});
    auto* standard = new (test::kApiTestMemoryTag) StandardMaterial();
    ASSERT_EQ(standard->InitNew(), 1);
    document->InsertMaterial(standard, nullptr, 0);
    auto* shader = new (test::kApiTestMemoryTag) ShaderMaterial();
    document->InsertMaterial(shader, standard, 0);
    // loose is not put into the document, so the test has to free it itself.
    auto* loose = new (test::kApiTestMemoryTag) StandardMaterial();
    auto* doomed = new (test::kApiTestMemoryTag) StandardMaterial();
    document->InsertMaterial(doomed, shader, 0);
    Tag* doomedTag = Put<ShadowTag>(o);
    Call("materials", {MaterialArg(standard), MaterialArg(shader), MaterialArg(loose), MaterialArg(doomed),
                       TagArg(doomedTag)});
    // The deletions come after the instances were handed to the script; done earlier, deadmat and
    // deadtag could not refer to elements that have vanished.
    delete doomed;
    delete doomedTag;

    int32_t ok = 0;
    const std::string output = Call("test", {}, &ok);
    // Freed after the script, which still uses it, and before the assertion, which may leave the
    // test.
    delete loose;
    ASSERT_EQ(ok, 1) << output;
    EXPECT_EQ(output, "survived\n");
  }
}

}  // namespace tag_material_random_test
}  // namespace
}  // namespace vorlan
