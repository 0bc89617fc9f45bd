/*
 * Tests how texture and environment tracks change their targets and how their keys record from an
 * object. The fixture builds materials, texture tags and tracks with keys at given frames; the
 * tests then either call Animate directly or move the document's time. Where nothing may change, a
 * test first plants a marker value and checks that it is still there. The material tests compare
 * pointers, so each material is a separate object.
 */
#include "animation/parameter_tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/visibility_track.h"
#include "scene/tags/document_tag_types.h"
#include "scene/material.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace parameter_tracks_test {

using testing::Frames;

// Passes the type check of the environment track and hands out a record that the test can read
// directly.
class EnviromentStandIn : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_ENVIROMENT; }
  void* GetData() override { return &info; }
  EnviromentInfo info;
};

class ParameterTrackTest : public testing::AnimationTypesTest {
 protected:
  static void SetUpTestSuite() {
    testing::AnimationTypesTest::SetUpTestSuite();
    TypeEntry* entry = nullptr;
    // The registry may already hold the tag types from another suite, so they are registered only
    // when the texture tag is absent.
    if (!TypeRegistry::Find(TAG_TEXTURE, &entry, TYPE_TAG)) RegisterDocumentTagTypes();
  }
  Material* AddMaterial() {
    auto* material = new (4713) Material();
    document.InsertMaterial(material, nullptr, 0);
    return material;
  }
  // Appended behind the object's last tag.
  TextureTagData* AppendTextureTag() {
    // Stays null for an object without tags. Appending keeps tag order equal to creation order,
    // which the matching of the n-th track to the n-th tag depends on.
    Tag* last = object->GetFirstTag();
    while (last && last->GetNext()) last = last->GetNext();
    Tag* tag = object->MakeTag(TAG_TEXTURE, 0, last);
    return tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
  }
  // A texture track appended behind the object's tracks, with keys at the frames
  // using the materials, their x position the frame.
  Track* AppendTextureTrack(std::vector<std::pair<double, Material*>> keys, int32_t soft = 0, double end = -1) {
    Track* track = AllocTrack(TRACK_TEXTURE);
    object->InsertTrack(track, 0);
    // A negative end means that the sequence ends at its last key. The key list must not be empty,
    // since its first and last entries are read.
    Sequence* sequence = AddSequence(track, keys.front().first, end < 0 ? keys.back().first : end);
    sequence->SetSoft(soft);
    for (const auto& [frame, material] : keys) {
      // Bindings are captured by name: clang 14 cannot capture them directly.
      AddKeyOf<TextureKey>(track, sequence, frame, [&, frame = frame, material = material](TextureKey* key) {
        key->data.material = material;
        key->data.SetPosition(float(frame), 0.0f, 0.0f);
      });
    }
    return track;
  }
  // Goes through the document instead of calling a track, so it also covers the way from the
  // document's time to the tag.
  void SetTime(double frame) { document.SetTime(Frames(frame), 0, 1, 0, 0); }
};

TEST_F(ParameterTrackTest, EachTextureTrackDrivesItsOwnTag) {
  TextureTagData* first = AppendTextureTag();
  TextureTagData* second = AppendTextureTag();
  ASSERT_TRUE(first && second);
  // A marker that the second track would overwrite if it drove the wrong tag.
  first->SetPosition(-1, -1, -1);
  Material* a = AddMaterial();
  Material* b = AddMaterial();
  AppendTextureTrack({{0, a}, {100, a}});  // drives the first tag: a fixed frame
  Track* onSecond = AppendTextureTrack({{0, a}, {100, b}});
  onSecond->Animate(&document, object, Frames(50));
  EXPECT_FLOAT_EQ(first->position.x, -1.0f) << "the first tag is not the second track's";
  // The x positions are the key frames 0 and 100, so halfway between them gives 50.
  EXPECT_FLOAT_EQ(second->position.x, 50.0f);
  EXPECT_EQ(second->material, a);
  EXPECT_EQ(second->next_material, b);

  // Recording from the object takes the tag of the key's own track.
  auto* key = static_cast<TextureKey*>(onSecond->GetFirstSequence()->GetFirstKey());
  // The first tag still holds -1, so reading 8 back proves that the second tag was recorded.
  second->SetPosition(7, 8, 9);
  ASSERT_EQ(key->SetFromObject(), 1);
  EXPECT_FLOAT_EQ(key->data.position.y, 8.0f);
}

TEST_F(ParameterTrackTest, TextureKeysFadeTowardTheNextMaterialAndWrapWhenSoft) {
  TextureTagData* tag = AppendTextureTag();
  ASSERT_NE(tag, nullptr);
  Material* a = AddMaterial();
  Material* b = AddMaterial();
  Material* c = AddMaterial();
  // Frame 50 lies exactly on b's key but still belongs to the pair a and b, with the fade
  // complete. At frame 105 a plain sequence holds c, while a soft one is 5 of the 11 frames on its
  // way from 100 to the next pass's first key at 111.
  struct Case {
    int32_t soft;
    double frame;
    Material* material;
    Material* next;
    float blend;
  } cases[] = {
      // The sequence runs to 110, a pass lasts 111 frames.
      {0, 25, a, b, 0.5f},        {0, 50, a, b, 1.0f},      {0, 75, b, c, 0.5f},
      {0, 105, c, nullptr, 0.0f}, {1, 25, a, b, 0.5f},      {1, 105, c, a, 5.0f / 11.0f},
  };
  for (const Case& k : cases) {
    // The object has a single texture tag, so the new track must be its first texture track to
    // drive it.
    object->KillAllTracks();
    Track* track = AppendTextureTrack({{0, a}, {50, b}, {100, c}}, k.soft, 110);
    track->Animate(&document, object, Frames(k.frame));
    EXPECT_EQ(tag->material, k.material) << k.soft << " " << k.frame;
    EXPECT_EQ(tag->next_material, k.next) << k.soft << " " << k.frame;
    EXPECT_NEAR(tag->material_blend, k.blend, 1e-5f) << k.soft << " " << k.frame;
  }

  // Before the first key of a soft sequence the fade comes from the last key's
  // previous pass.
  Key* first = object->GetFirstTrack()->GetFirstSequence()->GetFirstKey();
  // The keys now lie at 10, 50 and 90 and are still in order, which the walk through them
  // requires.
  first->GetNext()->GetNext()->SetTime(Frames(90));
  first->SetTime(Frames(10));
  float f = -1.0f;
  Key *k1, *k2;
  ASSERT_EQ(FindTextureKeys(&document, object, first, Frames(5), &f, &k1, &k2), 1);
  EXPECT_EQ(GetTextureKeyData(k1)->material, c);
  EXPECT_EQ(GetTextureKeyData(k2)->material, a);
  // The last key of the previous pass lies at 90 - 111 = -21, so frame 5 is 26 frames into a span
  // of 31.
  EXPECT_NEAR(f, 26.0f / 31.0f, 1e-5f) << "from 90 - 111 to 10";
}

TEST_F(ParameterTrackTest, OneKeyOrNoTagLeavesTheTagAlone) {
  Material* a = AddMaterial();
  Track* track = AppendTextureTrack({{0, a}});
  track->Animate(&document, object, Frames(10));  // no tag: nothing to do, no crash
  auto* key = static_cast<TextureKey*>(track->GetFirstSequence()->GetFirstKey());
  // A marker: recording fails without a tag and must leave the key as it was.
  key->data.SetPosition(3, 3, 3);
  EXPECT_EQ(key->SetFromObject(), 0);
  EXPECT_FLOAT_EQ(key->data.position.x, 3.0f);

  TextureTagData* tag = AppendTextureTag();
  ASSERT_NE(tag, nullptr);
  tag->SetPosition(-5, 0, 0);
  // A lone key gives no pair to fade between, so the tag keeps both its position and its empty
  // material.
  track->Animate(&document, object, Frames(10));
  EXPECT_FLOAT_EQ(tag->position.x, -5.0f);
  EXPECT_EQ(tag->material, nullptr);
}

TEST_F(ParameterTrackTest, TexturesFollowTheDocumentTimeAndIgnoreNaNKeys) {
  TextureTagData* tag = AppendTextureTag();
  ASSERT_NE(tag, nullptr);
  Material* a = AddMaterial();
  Material* b = AddMaterial();
  Track* track = AppendTextureTrack({{0, a}, {100, b}});
  SetTime(50);
  EXPECT_EQ(tag->next_material, b);
  EXPECT_FLOAT_EQ(tag->material_blend, 0.5f);

  // One value that isn't finite is enough to make the track skip the whole evaluation.
  static_cast<TextureKey*>(track->GetFirstSequence()->GetFirstKey())->data.size.x =
      std::numeric_limits<float>::quiet_NaN();
  // Frame 60 would give a fade of 0.6, so an unchanged 0.25 shows that the tag wasn't written.
  tag->material_blend = 0.25f;
  SetTime(60);
  EXPECT_FLOAT_EQ(tag->material_blend, 0.25f);
  EXPECT_TRUE(std::isfinite(tag->size.x));
}

TEST_F(ParameterTrackTest, EnviromentBlendsTheTimeOfDayAndStepsTheDate) {
  auto* enviroment = new (4713) EnviromentStandIn();
  document.InsertObject(enviroment, nullptr, nullptr, 0);
  Track* track = AllocTrack(TRACK_ENVIROMENT);
  enviroment->InsertTrack(track, 0);
  Sequence* sequence = AddSequence(track, 0, 100);
  AddKeyOf<EnviromentKey>(track, sequence, 0, [](EnviromentKey* key) {
    key->data.sun.hour = 10;
    key->data.sun.minutes = 30;
    key->data.sun.month = 3;
    key->data.fog_active = 1;
  });
  // Minutes and fog are left at their defaults; the table below expects 12:00 and no fog once this
  // key is in force.
  AddKeyOf<EnviromentKey>(track, sequence, 100, [](EnviromentKey* key) {
    key->data.sun.hour = 12;
    key->data.sun.month = 7;
  });
  // From 10:30 to 12:00 is 90 minutes, so frame 50 adds 45 and gives 11:15. Frame 99 adds 89.1,
  // about 11:59, which the tolerance of one minute accepts. Month and fog keep the first key's
  // values until frame 100.
  struct Case {
    double frame;
    int32_t hour, minutes, month, fog;
  } cases[] = {{0, 10, 30, 3, 1}, {50, 11, 15, 3, 1}, {99, 11, 58, 3, 1}, {100, 12, 0, 7, 0}};
  for (const Case& c : cases) {
    track->Animate(&document, enviroment, Frames(c.frame));
    EXPECT_EQ(enviroment->info.sun.hour, c.hour) << c.frame;
    EXPECT_NEAR(enviroment->info.sun.minutes, c.minutes, 1) << c.frame;
    EXPECT_EQ(enviroment->info.sun.month, c.month) << c.frame;
    EXPECT_EQ(enviroment->info.fog_active, c.fog) << c.frame;
  }

  // Recording: the environment's record, and nothing from another object.
  auto* key = static_cast<EnviromentKey*>(sequence->GetFirstKey());
  enviroment->info.distance = 1234.0f;
  ASSERT_EQ(key->SetFromObject(), 1);
  EXPECT_FLOAT_EQ(key->data.distance, 1234.0f);
  // The track leaves its old list before it joins the other object, whose type isn't an
  // environment. Its keys then see that object as theirs.
  ListNode::Remove(track);
  object->InsertTrack(track, 0);
  key->data.distance = 5.0f;
  EXPECT_EQ(key->SetFromObject(), 0);
  EXPECT_FLOAT_EQ(key->data.distance, 5.0f);
  track->Animate(&document, object, Frames(50));  // the wrong kind: nothing happens
}

// A removed material leaves no key pointing at it, whether the key uses it or
// blends toward it without a material of its own.
TEST_F(ParameterTrackTest, ARemovedMaterialLeavesNoKeyLinkingIt) {
  Material* a = AddMaterial();
  Material* b = AddMaterial();
  Track* track = AppendTextureTrack({{0, a}, {10, nullptr}});
  auto* first = static_cast<TextureKey*>(track->GetFirstSequence()->GetFirstKey());
  auto* second = static_cast<TextureKey*>(first->GetNext());
  // Set by hand, since the helper fills in only the key's own material. The second key has none,
  // which covers a link that stands alone.
  first->data.next_material = b;
  second->data.next_material = b;
  Material::Remove(b);
  EXPECT_EQ(first->data.material, a);
  EXPECT_EQ(first->data.next_material, nullptr);
  EXPECT_EQ(second->data.next_material, nullptr);
  Material::Remove(a);
  EXPECT_EQ(first->data.material, nullptr);
  // Remove clears the links but leaves the objects alive, as their use here shows, so the test
  // deletes them itself.
  a->Delete(1);
  b->Delete(1);
}

// A visibility key has nothing to take from the object: recording answers 0 and the value stays.
TEST_F(ParameterTrackTest, VisibilityKeysRecordNothing) {
  Track* track = AddTrack(TRACK_VISIBILITY);
  auto* key = AddKeyOf<VisibilityKey>(track, AddSequence(track, 0, 10), 0, [](VisibilityKey* k) {
    k->visibility = 0.25f;
  });
  EXPECT_EQ(key->SetFromObject(), 0);
  EXPECT_FLOAT_EQ(key->visibility, 0.25f);
}

}  // namespace parameter_tracks_test
}  // namespace
}  // namespace vorlan
