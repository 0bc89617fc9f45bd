/*
 * Checks the scene reader from recognition and number parsing up to whole scenes. Most tests write
 * a small scene as text, load it through the LightwaveTest fixture into a document and compare the
 * objects, tracks and keys found there. The expected lengths are ten times those in the scene
 * text. Tests with several scenes load each into a document of its own, so nothing carries over,
 * and those that replace the prompt or file dialog answerer put the old one back before they check
 * the result.
 */
#include "filters/lightwave/lightwave_scene_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "animation/path_tracks.h"
#include "animation/track_family.h"
#include "objects/tracks/camera_light_tracks.h"
#include "scene/documents/tree_levels.h"
#include "filters/lightwave/lightwave_test_support.h"
#include "objects/bones/bone_object.h"
#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "platform/gui/file_requester.h"
#include "platform/math/matrix.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "scene/documents/document_chunks.h"
#include "scene/settings/render_settings.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace lightwave_scene_reader_test {

using namespace testing;

constexpr float kPi = 3.14159265358979f;

// A triangle of one surface, as the scenes' object file.
std::string TriangleObject() {
  return Lwob(Pnts({0, 0, 0, 1, 0, 0, 0, 1, 0}) + LwChunk("POLS", Poly({0, 1, 2}, 1)));
}

// A motion envelope of the given keys: "x y z h p b sx sy sz" and frame.
std::string Motion(const char* keyword, std::initializer_list<std::pair<const char*, int>> keys,
                   const char* end = "EndBehavior 1") {
  // The channel count is 9 even when a key lists fewer values, so the missing columns take the
  // reader's defaults. The zeros after the frame number are extra tokens the reader does not look
  // at.
  std::string out = std::string(keyword) + "\n9\n" + std::to_string(keys.size()) + "\n";
  for (const auto& [values, frame] : keys) out += std::string(values) + "\n" + std::to_string(frame) + " 0 0 0 0\n";
  return out + end + "\n";
}

// Gives null for a missing object and for one of another type, so a single ASSERT_NE covers both
// before the data is used.
LightData* Light(SceneObject* object) {
  return object && object->GetType() == OBJECT_LIGHT ? &static_cast<LightObject*>(object)->data : nullptr;
}

TEST(LightwaveSceneTextTest, RecognitionAndNumbers) {
  const struct {
    std::string head;
    // Only the length and letters of the first line count: "LWSC" without a line end passes, while
    // "LWSC 1" fails because that line has six characters.
    int32_t expected;
  } cases[] = {{"LWSC\r\n1\n", 1}, {"LWSC\n", 1}, {"LWSC", 1}, {"LWSC 1\n", 0}, {"lwsc\n", 0}, {"LWS\n", 0}, {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(RecognizeLightwaveScene("s.lws", reinterpret_cast<const uint8_t*>(c.head.data()),
                                      int32_t(c.head.size()), 0),
              c.expected)
        << c.head;
  }
  EXPECT_FLOAT_EQ(ParseSceneReal("1,5"), 1.5f);
  EXPECT_FLOAT_EQ(ParseSceneReal("-2.25"), -2.25f);
  EXPECT_EQ(ParseSceneLong("12"), 12);
  // The next three are refused for different reasons: trailing text after the digits, no digits,
  // and a value beyond 32 bits.
  EXPECT_EQ(ParseSceneLong("1.5"), -1);
  EXPECT_EQ(ParseSceneLong("x"), -1);
  EXPECT_EQ(ParseSceneLong("99999999999"), -1);
}

TEST_F(LightwaveTest, LightKeywords) {
  const struct {
    const char* lines;
    std::function<void(LightData*)> check;
  } cases[] = {
      {"LightColor 255 128 0",
       [](LightData* d) {
         EXPECT_FLOAT_EQ(d->color.x, 1.0f);
         // 128 / 255 is about 0.502.
         EXPECT_NEAR(d->color.y, 0.502f, 1e-3f);
         EXPECT_FLOAT_EQ(d->color.z, 0.0f);
       }},
      {"LightColor 300 0 0", [](LightData* d) { EXPECT_FLOAT_EQ(d->color.y, 1.0f); }},
      {"ConeAngle 120", [](LightData* d) { EXPECT_NEAR(d->angle, 2.0f * 89.95f * kPi / 180.0f, 1e-5f); }},
      {"ConeAngle 30", [](LightData* d) { EXPECT_NEAR(d->angle, kPi / 3.0f, 1e-5f); }},
      {"ConeAngle 180", [](LightData* d) { EXPECT_FLOAT_EQ(d->angle, LightData().angle); }},
      {"LgtIntensity 0.8\nFalloff 0.5",
       [](LightData* d) {
         // 0.8 is below 1 when Falloff 0.5 arrives, so the strength is raised to 1 and nolight is
         // set.
         EXPECT_FLOAT_EQ(d->strength, 1.0f);
         EXPECT_EQ(d->nolight, 1);
       }},
      {"Falloff 2",
       [](LightData* d) {
         EXPECT_EQ(d->decrease, 1);
         // The factor 10 divided by the falloff 2.
         EXPECT_FLOAT_EQ(d->distance, 5.0f);
       }},
      {"LgtIntensity 0",
       [](LightData* d) {
         // An intensity of 0 gives the same pair of values as the falloff case above, by another
         // path.
         EXPECT_FLOAT_EQ(d->strength, 1.0f);
         EXPECT_EQ(d->nolight, 1);
       }},
      {"LgtIntensity 25", [](LightData* d) { EXPECT_FLOAT_EQ(d->strength, 10.0f); }},
      {"LightType 0\nShadowType 2",
       [](LightData* d) {
         EXPECT_EQ(d->parallel, 1);
         // LightType 0 comes first and makes the light parallel, so the soft shadow is refused and
         // the setting from AddLight stays.
         EXPECT_EQ(d->shadowmap, SHD_NONE);
       }},
      {"LightType 2\nShadowCasting 1",
       [](LightData* d) {
         EXPECT_EQ(d->spot, 1);
         // ShadowCasting and ShadowType share one handler, and 1 means hard shadows in both.
         EXPECT_EQ(d->shadowmap, SHD_HARD);
       }},
      {"LightRange 5", [](LightData* d) { EXPECT_FLOAT_EQ(d->distance, 50.0f); }},
  };
  for (const auto& c : cases) {
    Document fresh;
    // The name has two words, which checks that tokens are joined again. It is set before the
    // lines of the case, so those lines run on a light that is already current.
    const std::string text = std::string("LWSC\n1\nAddLight\nLightName Key light\n") + c.lines + "\n";
    ASSERT_EQ(LoadSceneFile(Write("light.lws", text), &fresh), 0) << c.lines;
    SceneObject* light = fresh.GetFirstObject();
    ASSERT_NE(Light(light), nullptr) << c.lines;
    EXPECT_STREQ(light->GetName(), "Key light");
    SCOPED_TRACE(c.lines);
    // The check runs under a trace with the scene lines, as its own messages would not say which
    // case failed.
    c.check(Light(light));
  }
}

TEST_F(LightwaveTest, LensFlareLightsBelowItsLight) {
  ASSERT_EQ(LoadScene("LWSC\nAddLight\nLightColor 255 0 0\nLensFlare 1\nFlareIntensity 0.75\nFlareStarFilter 3\n"), 0);
  SceneObject* light = document.GetFirstObject();
  ASSERT_NE(Light(light), nullptr);
  SceneObject* flare = light->GetDown();
  ASSERT_NE(Light(flare), nullptr);
  EXPECT_STREQ(flare->GetName(), "Lensflares");
  const LightData defaults;
  const LightData* f = Light(flare);
  // 2 * 0.75 / 3 is 0.5, so the intensity halves each glow, and the ring colour below falls from
  // 0.3 to 0.15.
  for (int32_t i = 0; i < LightData::kGlowCount; ++i) EXPECT_FLOAT_EQ(f->glows[i].size, defaults.glows[i].size * 0.5f);
  EXPECT_NEAR(f->ring_color.x, 0.15f, 1e-6f);
  EXPECT_EQ(f->nolight, 1);
  EXPECT_EQ(f->glow_preset, 1);
  // The star filter asks for 3 beams and gets the next even number, 4, which turns the second set
  // by pi / 4.
  EXPECT_EQ(f->beams[4].beams, 4);
  EXPECT_NEAR(f->beams[4].angle, kPi / 4.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f->color.x, 1.0f) << "the flare takes its light's colour";
  // The y component shows the copy best: a light's default there is 1, as the refused colour in
  // LightKeywords shows, so 0 must come from the red light.
  EXPECT_FLOAT_EQ(f->color.y, 0.0f);
}

TEST_F(LightwaveTest, SceneKeywords) {
  // The refused rates 0 and 61 stand on both sides of 25, so a refused value must neither count
  // itself nor undo an accepted one. The keywords after the camera's envelope show that normal
  // reading resumes at its end.
  ASSERT_EQ(LoadScene("LWSC\nFramesPerSecond 0\nFramesPerSecond 61\nFramesPerSecond 25\nFramesPerSecond 61\n"
                      "ZoomFactor 3.2\nCameraMotion\n1\n1\n0 0 0\n0\nEndBehavior 1\nZoomFactor 3.2\n"
                      "AmbientColor 255 0 51\nAmbIntensity 0.5\nEnableLensFlare 0\n"),
            0);
  EXPECT_EQ(document.GetFps(), 25);
  EXPECT_EQ(document.GetRenderSettings()->frameRate, 25);
  EXPECT_EQ(document.GetRenderSettings()->lensEffects, 0);
  SceneObject* camera = Find("Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(document.GetActiveCamera(), camera);
  EXPECT_FLOAT_EQ(static_cast<CameraObject*>(camera)->info.focal, 50.0f);
  SceneObject* environment = Find("Environment");
  ASSERT_NE(environment, nullptr);
  const EnviromentInfo& info = static_cast<EnviromentObject*>(environment)->info;
  // 51 / 255 is 0.2; the intensity is kept apart as the strength and not multiplied into the
  // colour.
  EXPECT_FLOAT_EQ(info.diffuse_color.z, 0.2f);
  EXPECT_FLOAT_EQ(info.diffuse_strength, 0.5f);
}

TEST_F(LightwaveTest, LinesEndAtEitherCharacterAndLongLinesSplit) {
  // 200 characters: the first 127 make a line, the rest another ("LightName"
  // is the second line's keyword here).
  const std::string longLine = std::string(127, 'x') + "LightName Far";
  // Four kinds of line end meet here: CR LF, LF CR, two equal characters that leave an empty line,
  // and a single LF. A wrongly counted end would join or lose keywords and so change the name or
  // colour checked below.
  ASSERT_EQ(LoadScene("LWSC\r\nAddLight\n\r" + longLine + "\r\rLightColor 0 0 255\n"), 0);
  SceneObject* light = document.GetFirstObject();
  ASSERT_NE(Light(light), nullptr);
  EXPECT_STREQ(light->GetName(), "Far");
  EXPECT_FLOAT_EQ(Light(light)->color.z, 1.0f);
  EXPECT_FLOAT_EQ(Light(light)->color.x, 0.0f);
}

TEST_F(LightwaveTest, MotionsBecomeTracksOrValues) {
  Write("tri.lwo", TriangleObject());
  const std::string scene =
      "LWSC\nLoadObject tri.lwo\n" + Motion("ObjectMotion", {{"1 2 3 90 0 0 1 1 1", 0}, {"1 2 3 90 0 0 1 1 1", 30}}) +
      "AddNullObject Mover\n" + Motion("ObjectMotion", {{"0 0 0", 0}, {"1 0 0", 30}}, "EndBehavior 2") +
      "AddNullObject Late\n" + Motion("ObjectMotion", {{"0 0 0", 0}, {"0 0 1", 60}}) + "LoadObject tri.lwo\n";
  ASSERT_EQ(LoadScene(scene), 0);
  std::vector<SceneObject*> objects = Objects();
  // Three kinds of motion are compared: equal keys, differing keys and no envelope at all. The
  // file tri.lwo is named twice, so the last object is a second copy.
  ASSERT_EQ(objects.size(), 4u);
  // Siblings end up in reverse file order.
  SceneObject* clone = objects[0];
  SceneObject* loaded = objects[3];
  EXPECT_STREQ(loaded->GetName(), "tri");
  EXPECT_EQ(loaded->FindTrack(TRACK_POSITION), nullptr) << "two equal keys leave no track";
  EXPECT_EQ(loaded->FindTrack(TRACK_DIRECTION), nullptr);
  // The value of the two equal keys moves into the object itself, scaled from 1 to 10, and the
  // rotation of 90 degrees becomes -pi / 2.
  EXPECT_FLOAT_EQ(loaded->GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(loaded->GetPosition().z, 30.0f);
  EXPECT_NEAR(loaded->GetRotation().x, -kPi / 2, 1e-5f);
  EXPECT_EQ(clone->GetFirstTrack(), nullptr);
  // The second copy has the triangle but none of the motion given to the first.
  EXPECT_EQ(clone->GetTriangleCount(), 1);
  SceneObject* mover = Find("Mover");
  ASSERT_NE(mover, nullptr);
  Track* track = mover->FindTrack(TRACK_POSITION);
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->GetFirstSequence(), nullptr);
  // "EndBehavior 2" asks for looping. The object Late puts the scene's last key at 2 seconds,
  // while Mover's own keys end at 1 second, so the loop count has time to fill: 3.033 / 1.033 is
  // about 2.9, cut to 2, less 1.
  EXPECT_EQ(track->GetFirstSequence()->GetKeyCount(), 2);
  // trunc((2 + 1 + 1/30) / (1 + 1/30)) - 1
  EXPECT_EQ(track->GetFirstSequence()->GetLoops(), 1);
}

TEST_F(LightwaveTest, IntensityEnvelopesAndTargets) {
  // The intensity "0,5" is written with a comma to check that it is read as 0.5. Aim is the first
  // item, so TargetObject 1 names it.
  ASSERT_EQ(LoadScene("LWSC\nAddNullObject Aim\nAddLight\nLightColor 0 255 0\nLgtIntensity (ENVELOPE)\n1\n2\n"
                      "0,5\n0\n1.5\n30\nEndBehavior 1\nTargetObject 1\n" +
                      Motion("LightMotion", {{"0 0 0 10 0 0", 0}, {"1 0 0 20 0 0", 30}})),
            0);
  SceneObject* light = Find("Light");
  ASSERT_NE(Light(light), nullptr);
  Track* track = light->FindTrack(TRACK_LIGHT);
  ASSERT_NE(track, nullptr);
  ASSERT_NE(track->GetFirstSequence(), nullptr);
  auto* first = static_cast<LightKey*>(track->GetFirstSequence()->GetFirstKey());
  ASSERT_NE(first, nullptr);
  auto* second = static_cast<LightKey*>(first->GetNext());
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(first->data.strength, 0.5f);
  EXPECT_FLOAT_EQ(second->data.strength, 1.5f);
  // The envelope lines give just the strength, so the colour in the key must come from the light
  // itself.
  EXPECT_FLOAT_EQ(second->data.color.y, 1.0f) << "keys carry the light's record";
  EXPECT_FLOAT_EQ(second->data.color.x, 0.0f);
  Track* target = light->FindTrack(TRACK_ALIGN_TO_OBJECT);
  ASSERT_NE(target, nullptr);
  auto* key = static_cast<AlignToObjectKey*>(target->GetFirstSequence()->GetFirstKey());
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->data.name, "Aim");
  // The rotation keys differ, 10 against 20, so equal keys cannot be the reason why this track is
  // missing.
  EXPECT_EQ(light->FindTrack(TRACK_DIRECTION), nullptr) << "the target decides the direction";
  EXPECT_NE(light->FindTrack(TRACK_POSITION), nullptr) << "its keys differ";
}

TEST_F(LightwaveTest, ParentsBonesAndPivots) {
  Write("tri.lwo", TriangleObject());
  // Two numberings are mixed here. Among items that are not bones, Root is 1, tri is 2, Child is 3
  // and Other is 4; among the bones under tri, Upper is 1.
  ASSERT_EQ(LoadScene("LWSC\nAddNullObject Root\nParentObject 1\nLoadObject tri.lwo\nParentObject 1\n"
                      "PivotPoint 1 0 0\nAddBone\nBoneName Upper\nBoneActive 1\nBoneRestLength 2\n"
                      "BoneFalloffType 4\nAddBone\nParentObject 1\nAddNullObject Child\nParentObject 2\n"
                      "AddNullObject Other\nParentObject 3\n"),
            0);
  SceneObject* root = Find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetUp(), nullptr) << "an item naming itself stays at the top";
  SceneObject* tri = Find("tri");
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->GetUp(), root);
  // The object has no keys, so its position comes from the pivot alone: 1 times the factor 10.
  EXPECT_FLOAT_EQ(tri->GetPosition().x, 10.0f);
  SceneObject* upper = Find("Upper");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->GetUp(), tri) << "bones hang under the last loaded object";
  EXPECT_NE(upper->GetTag(TAG_ACTIVATION), nullptr);
  EXPECT_FLOAT_EQ(static_cast<BoneObject*>(upper)->info.bonelen, 20.0f);
  SceneObject* second = Find("Bone");
  ASSERT_NE(second, nullptr);
  // The falloff type was given while the first bone was current, yet it is checked on the second,
  // so the value must carry over to a later bone.
  EXPECT_EQ(static_cast<BoneObject*>(second)->info.function, 4);
  EXPECT_EQ(second->GetUp(), upper) << "a bone's parent counts from the last loaded object";
  SceneObject* child = Find("Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetUp(), tri);
  SceneObject* other = Find("Other");
  ASSERT_NE(other, nullptr);
  // If bones were counted, number 3 would be Upper and not Child.
  EXPECT_EQ(other->GetUp(), child) << "other items count only items that are not bones";
}

// Each item the child of the one before: the chain stops at the depth the own
// format reads, and the items beyond stay on the top level.
TEST_F(LightwaveTest, AChainOfParentsStopsAtTheDepthTheOwnFormatReads) {
  std::string scene = "LWSC\n";
  const int32_t count = kMaxObjectDepth + 3;
  for (int32_t i = 0; i < count; ++i) {
    scene += "AddNullObject N" + std::to_string(i) + "\n";
    // Item numbers start at 1, so number i names the object N(i - 1), the one just before.
    if (i) scene += "ParentObject " + std::to_string(i) + "\n";
  }
  ASSERT_EQ(LoadScene(scene), 0);
  // N0 to N(kMaxObjectDepth) fill the allowed levels. The next object starts again at the top, and
  // the last one hangs below it, which shows that the depth is counted afresh there.
  EXPECT_EQ(CountTreeLevels(document.GetFirstObject(), INT32_MAX), kMaxObjectDepth + 1);
  SceneObject* beyond = Find(("N" + std::to_string(kMaxObjectDepth + 1)).c_str());
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->GetUp(), nullptr);
  EXPECT_EQ(Find(("N" + std::to_string(kMaxObjectDepth + 2)).c_str())->GetUp(), beyond);
}

// An object file named again is a copy of the object as read: the first
// copy's pivot must not move the second copy's points.
TEST_F(LightwaveTest, ASecondCopyOfAPivotedObjectStandsWhereItsKeysPutIt) {
  Write("box.lwo", TriangleObject());
  // The pivot belongs to the first copy and the single key at x = 1 to the second.
  ASSERT_EQ(LoadScene("LWSC\nLoadObject box.lwo\nPivotPoint 1 0 0\nLoadObject box.lwo\n" +
                      Motion("ObjectMotion", {{"1 0 0 0 0 0 1 1 1", 0}})),
            0);
  std::vector<SceneObject*> objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  // Siblings end up in reverse file order: the copy comes first.
  SceneObject* copy = objects[0];
  ASSERT_EQ(copy->GetPointCount(), 3);
  // World positions are compared because points and object position could both shift and still
  // cancel out.
  Matrix global;
  copy->GetGlobalMatrix(global);
  // The triangle's corners times 10, moved by 10 along x from the key. If the first copy's pivot
  // had moved the shared points, x would be off by 10.
  const Vector expected[] = {{10, 0, 0}, {20, 0, 0}, {10, 10, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    Vector world;
    MatrixMulVector(world, global, copy->GetPoints()[i]);
    EXPECT_NEAR(world.x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(world.y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(world.z, expected[i].z, 1e-4) << i;
  }
}

TEST_F(LightwaveTest, MissingObjectsAskWhatToDo) {
  // The missing file has a path with a drive and backslashes; the object standing in for it must
  // be named by the last part without its extension.
  const std::string scene = "LWSC\nLoadObject C:\\Objects\\gone.lwo\nLoadObject tri.lwo\n";
  struct Answers {
    int32_t answer;
    int32_t asked = 0;
  };
  Write("tri.lwo", TriangleObject());
  // No keeps the scene going with an empty object, Cancel ends the whole load.
  for (int32_t answer : {int32_t(ANSWER_NO), int32_t(ANSWER_CANCEL)}) {
    Answers answers{answer};
    void* oldUser = nullptr;
    PromptAnswerer old = SetPromptAnswerer(
        [](const PromptRequest& request, void* user) {
          auto* a = static_cast<Answers*>(user);
          ++a->asked;
          EXPECT_NE(std::string(request.text).find("gone.lwo"), std::string::npos);
          return a->answer;
        },
        &answers, &oldUser);
    Document fresh;
    const FileResult result = LoadSceneFile(Write("missing.lws", scene), &fresh, 1);
    // Restored before the checks, since the answerer holds a pointer to a local variable and a
    // failed ASSERT leaves the test at once.
    SetPromptAnswerer(old, oldUser);
    // One question for two objects, as tri.lwo is found next to the scene.
    EXPECT_EQ(answers.asked, 1);
    if (answer == ANSWER_NO) {
      EXPECT_EQ(result, 0);
      // Siblings are in reverse file order, so the first object of the scene is the second in the
      // list.
      SceneObject* null = fresh.GetFirstObject() ? fresh.GetFirstObject()->GetNext() : nullptr;
      ASSERT_NE(null, nullptr);
      EXPECT_STREQ(null->GetName(), "gone");
      EXPECT_EQ(null->GetPointCount(), 0);
    } else {
      EXPECT_EQ(result, FILE_RESULT_ABORTED);
    }
  }
}

TEST_F(LightwaveTest, AChosenObjectFileReplacesTheMissingOne) {
  std::filesystem::create_directories(Path("elsewhere"));
  const std::string chosen = Write("elsewhere/tri.lwo", TriangleObject());
  int32_t questions = 0;
  void* oldUser = nullptr;
  PromptAnswerer old = SetPromptAnswerer(
      [](const PromptRequest&, void* user) {
        ++*static_cast<int32_t*>(user);
        return int32_t(ANSWER_YES);
      },
      &questions, &oldUser);
  // Static, because a lambda passed as a plain function pointer cannot capture a local string.
  static std::string choice;
  choice = chosen;
  FileDialogAnswerer oldDialog = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void*) {
        dialog->selectFile(QString::fromStdString(choice));
        return 1;
      },
      nullptr);
  // Neither file lies beside the scene. The first is answered with elsewhere/tri.lwo, and the
  // second must then be found in that folder without another question.
  const FileResult result = LoadScene("LWSC\nLoadObject gone.lwo\nLoadObject tri.lwo\n", 1);
  SetFileDialogAnswerer(oldDialog, nullptr);
  SetPromptAnswerer(old, oldUser);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(questions, 1) << "the chosen folder serves the next object";
  EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(LightwaveTest, BadScenesEndWithoutBlockingOrOverreading) {
  // A FIFO or a folder named as object counts as missing (answered No without messages).
  ASSERT_EQ(mkfifo(Path("pipe.lwo").c_str(), 0600), 0);
  std::filesystem::create_directories(Path("dir.lwo"));
  ASSERT_EQ(LoadScene("LWSC\nLoadObject pipe.lwo\nLoadObject dir.lwo\n"), 0);
  // Both names still give an object each, so the numbering of later items would not shift.
  EXPECT_EQ(Objects().size(), 2u);
  // An object file that is not LWOB.
  Write("wrong.lwo", "FORM" + B32(4) + "LWO2");
  Document wrong;
  // The file exists and has a well-formed header, so it is not treated as missing: the wrong form
  // type is an error and no question is asked.
  EXPECT_EQ(LoadSceneFile(Write("wrong.lws", "LWSC\nLoadObject wrong.lwo\n"), &wrong), FILE_RESULT_STRUCTURE);
  // Envelopes without an end, negative frames, counts that are no numbers.
  Document odd;
  // The channel count "x" parses as -1, the frame is negative, and the text ends in the middle of
  // the second key. The load must still succeed with the object kept and no track made.
  EXPECT_EQ(LoadSceneFile(Write("odd.lws", "LWSC\nAddNullObject N\nObjectMotion\nx\n5\n1 2 3\n-4\n1 1 1\n"), &odd), 0);
  ASSERT_NE(odd.GetFirstObject(), nullptr);
  EXPECT_EQ(odd.GetFirstObject()->GetFirstTrack(), nullptr);
  Document none;
  EXPECT_EQ(LoadSceneFile(Path("none.lws"), &none), FILE_RESULT_OPEN);
}

TEST_F(LightwaveTest, ScenesAreCutAfterTheLastItemWithANote) {
  std::string scene = "LWSC\n";
  for (int i = 0; i < 3000; ++i) scene += "AddNullObject N" + std::to_string(i) + "\n";
  PromptRecorder prompts;
  // 3000 items are well over the limit of 1998. The result stays 0, since a cut scene is not a
  // failure, and the message needs the mode argument 1.
  ASSERT_EQ(LoadScene(scene, 1), 0);
  EXPECT_EQ(Objects().size(), size_t(kMaxSceneItems));
  // The loop stops at the first item beyond the limit, so there is one note and not one for each
  // item left out.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("1998"), std::string::npos);
}

TEST_F(LightwaveTest, LoadObjectsClearReadsNothing) {
  FileContext context;
  context.loadObjects = 0;
  const std::string path = Write("s.lws", "LWSC\nAddNullObject N\n");
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = &document;
  EXPECT_EQ(LoadLightwaveScene(&context), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  // materialsAdded is set before the reader looks at loadObjects, so it is 1 even though the file
  // was never opened.
  EXPECT_EQ(context.materialsAdded, 1);
}

// The public scenes use later envelope layouts and LWO2 objects: they only
// must end cleanly.
TEST_F(LightwaveTest, PublicScenesEndCleanly) {
  const std::filesystem::path lws = std::filesystem::path(kLightwaveSamples) / "LWS";
  if (!std::filesystem::exists(lws)) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const auto& entry : std::filesystem::directory_iterator(lws)) {
    if (entry.path().extension() != ".lws") continue;
    Document fresh;
    const FileResult result = LoadSceneFile(entry.path().string(), &fresh);
    // A structure error is accepted; other codes, such as a failed open or read, still fail the
    // test.
    EXPECT_TRUE(result == 0 || result == FILE_RESULT_STRUCTURE) << entry.path() << " " << result;
  }
}

}  // namespace lightwave_scene_reader_test
}  // namespace
}  // namespace vorlan
