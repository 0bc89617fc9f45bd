// A VRML DirectionalLight lights its scene from its direction: files opened
// through File > Open (OpenFileByType) and rendered by the picture job with the
// program's own stages show the lit colour where the light faces the camera.
// Our own files keep their parallel lights where they stood, so a scene saved
// and opened again lights what it lit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "filters/scene_formats.h"
#include "platform/bitmaps/bitmap.h"
#include "render/convert/conversion_stages.h"
#include "render/output/output_stages.h"
#include "render/output/output_test_support.h"
#include "render/render_job.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/light_data.h"
#include "vrml/vrml_open_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml_directional_lights_test {

constexpr int32_t kWidth = 40, kHeight = 30;

void Pump() { QCoreApplication::processEvents(); }

struct Rgb {
  int16_t r = 0, g = 0, b = 0;
};

class DirectionalLightTest : public OpenFileFixture {
 protected:
  DirectionalLightTest() : OpenFileFixture("vrml-directional") {}

  void SetUp() override {
    OpenFileFixture::SetUp();
    RegisterConversionStages();
    RegisterPictureStage();
    RegisterOutputStages();
    InstallIlluminationServices();
    oldPump = SetWaitPumpHook(&Pump);
  }
  void TearDown() override {
    SetWaitPumpHook(oldPump);
    OpenFileFixture::TearDown();
  }


  // The picture job renders the document through its active camera.
  Rgb Render(Document* document) {
    Bitmap port;
    EXPECT_EQ(port.Init(kWidth, kHeight, 24), 1);
    RenderRequest r;
    r.document = document;
    r.port = &port;
    r.askUser = 0;
    r.settings.width = kWidth;
    r.settings.height = kHeight;
    r.settings.format = 0;
    r.settings.frameRange = 1;
    std::snprintf(r.settings.picturePath, sizeof r.settings.picturePath, "%s", folder.Path("shot.tif").c_str());
    RenderJob job;
    EXPECT_EQ(job.Prepare(r), 1);
    job.Start(false, 0);
    EXPECT_EQ(job.logRecord.result, RENDER_FINISHED);
    Rgb centre;
    port.GetRgb(kWidth / 2, kHeight / 2, &centre.r, &centre.g, &centre.b);
    return centre;
  }
  // File > Save As through the format's hook.
  std::string Save(Document* document, const std::string& name, int32_t hook) {
    const std::string path = folder.Path(name);
    EXPECT_EQ(SaveThroughHook(path.c_str(), GetSceneFilterHook(hook), &window, document, 1), 1) << name;
    return path;
  }

  StagesScope stages{RenderStageFunctions{}};
  Answers answers;
  WaitPumpHook oldPump = nullptr;
};

// A red face lit at cos c shows about 255 c of red and no other colour.
void ExpectLitRed(const Rgb& c, float cosine, const std::string& where) {
  EXPECT_GT(c.r, int16_t(255 * cosine * 0.8f)) << where;
  EXPECT_LT(c.g, 20) << where;
  EXPECT_LT(c.b, 20) << where;
}

TEST_F(DirectionalLightTest, AFilesDirectionalLightLightsItsSceneFromItsDirection) {
  // The camera 6 units before the shape's middle looks down -z; each light
  // falls on the faces it sees at the cosine given.
  struct Direction {
    const char* text;
    float cosine;
  } directions[] = {{"0 0 -1", 1.0f}, {"1 -1 -1", 0.577f}, {"-1 1 -2", 0.816f}, {"0 -1 -1", 0.707f}};
  const std::string vrml2 = "#VRML V2.0 utf8\nViewpoint { position 0 0 6 }\nDirectionalLight { direction % }\n"
                            "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } "
                            "geometry @ }\n";
  const std::string vrml1 = "#VRML V1.0 ascii\nSeparator { PerspectiveCamera { position 0 0 6 }\n"
                            "DirectionalLight { direction % }\nMaterial { diffuseColor 1 0 0 }\n@ }\n";
  struct Form {
    const char* name;
    std::string text;
    const char* shapes[2];
  } forms[] = {{"VRML 2", vrml2, {"Box { }", "Sphere { }"}}, {"VRML 1", vrml1, {"Cube { }", "Sphere { }"}}};
  int32_t file = 0;
  for (const Form& form : forms) {
    for (const char* shape : form.shapes) {
      for (const Direction& d : directions) {
        const std::string where = std::string(form.name) + " " + shape + " lit along " + d.text;
        std::string text = form.text;
        text.replace(text.find('%'), 1, d.text);
        text.replace(text.find('@'), 1, shape);
        Document* document = OpenDocument(Write("lit" + std::to_string(file++) + ".wrl", text));
        ASSERT_NE(document, nullptr) << where;
        ExpectLitRed(Render(document), d.cosine, where);
      }
    }
  }
}

// A scene of ours with a parallel light over a red box: the light before the
// box lights it, one behind it leaves it dark, and each file of our writers
// opens again as it was. Without our marker a file is another program's: its
// DirectionalLight lights the box wherever it stands.
TEST_F(DirectionalLightTest, OurFilesComeBackLightingWhatTheyLit) {
  Document* scene = OpenDocument(Write("camera.wrl", "#VRML V2.0 utf8\nViewpoint { position 0 0 6 }\n"
                                             "Shape { appearance Appearance { material Material "
                                             "{ diffuseColor 1 0 0 } } geometry Box { } }\n"));
  ASSERT_NE(scene, nullptr);
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  ASSERT_NE(light, nullptr);
  scene->InsertObject(light, nullptr, nullptr, 1);
  auto* data = static_cast<LightData*>(light->GetData());
  // With the falloff it has when made, which a DirectionalLight cannot hold.
  data->parallel = 1;
  // Shining along the camera's view, the scene's -x (VRML -z); the box's front
  // face lies at x = 100.
  Matrix along;
  along.v1 = Vector(0, 0, 1);
  along.v2 = Vector(0, 1, 0);
  along.v3 = Vector(-1, 0, 0);
  struct Case {
    const char* name;
    float x;
    bool lit;
  } cases[] = {{"before the box", 300.0f, true}, {"behind the box", -300.0f, false}};
  struct Writer {
    const char* suffix;
    int32_t hook;
  } writers[] = {{"v2.wrl", HOOK_VRML2}, {"v1.wrl", HOOK_VRML1}};
  for (const Case& c : cases) {
    along.offset = Vector(c.x, 0, 0);
    light->SetMl(along);
    const Rgb shown = Render(scene);
    if (c.lit) {
      ExpectLitRed(shown, 1.0f, c.name);
    } else {
      EXPECT_LT(shown.r, 20) << c.name;
    }
    for (const Writer& w : writers) {
      const std::string where = std::string(c.name) + ", " + w.suffix;
      const std::string path = Save(scene, std::string("ours ") + c.name + " " + w.suffix, w.hook);
      Document* again = OpenDocument(path);
      ASSERT_NE(again, nullptr) << where;
      const Rgb back = Render(again);
      EXPECT_NEAR(back.r, shown.r, 3) << where;
      EXPECT_LT(back.g, 20) << where;

      // The same file without the marker line.
      std::ifstream in(path, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string marker = "#this document was created with Vorlan\n";
      ASSERT_NE(text.find(marker), std::string::npos) << where;
      text.erase(text.find(marker), marker.size());
      Document* foreign = OpenDocument(Write(std::string("theirs ") + c.name + " " + w.suffix, text));
      ASSERT_NE(foreign, nullptr) << where;
      ExpectLitRed(Render(foreign), 1.0f, where + " without our marker");
    }
  }
}

// Opening a file into a document that holds lights already (a merge) leaves
// those where they are; only the file's own directional lights move.
TEST_F(DirectionalLightTest, OnlyTheLoadsOwnLightsMove) {
  Document document;
  SceneObject* kept = AllocObject(OBJECT_LIGHT);
  ASSERT_NE(kept, nullptr);
  kept->SetPosition(5, 6, 7);
  static_cast<LightData*>(kept->GetData())->parallel = 1;
  document.InsertObject(kept, nullptr, nullptr, 1);
  const std::string path = Write("merged.wrl", "#VRML V2.0 utf8\nTransform { translation 0 -50 0 children [\n"
                                               "DirectionalLight { direction 0 -1 0 } ] }\n"
                                               "Transform { translation 0 -3 0 children Shape { geometry "
                                               "Box { size 2 2 2 } } }\n");
  ASSERT_EQ(MergeFile(&document, &window, path.c_str(), 1, 1), 1);
  EXPECT_EQ(kept->GetPosition().x, 5.0f);
  EXPECT_EQ(kept->GetPosition().y, 6.0f);
  EXPECT_EQ(kept->GetPosition().z, 7.0f);
  EXPECT_EQ(static_cast<LightData*>(kept->GetData())->decrease, 1);
  SceneObject* made = nullptr;
  for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) {
    if (o->GetDown() && o->GetDown()->GetType() == OBJECT_LIGHT) made = o->GetDown();
  }
  ASSERT_NE(made, nullptr);
  Matrix global;
  made->GetGlobalMatrix(global);
  // Shining down, it stands above the box (top at y = -200), where the file
  // put it below, and does not fade.
  EXPECT_GT(global.offset.y, -200.0f);
  EXPECT_LT(global.v3.y, -0.99f);
  EXPECT_EQ(static_cast<LightData*>(made->GetData())->decrease, 0);
  document.FreeContents();
}

}  // namespace vrml_directional_lights_test
}  // namespace
}  // namespace vorlan::testing
