/*
 * Runs the Texture menu commands on a small in-memory document and checks the numbers they write
 * into the active texture tag. The fixture gives an object a tag and makes that object active; a
 * test then sets values on the tag data, calls a command through the document and reads the result
 * back from the same data pointer. Questions and the file requester are answered by installed
 * callbacks, so no user is needed. Later steps in a test often start from what earlier ones left,
 * so their order matters.
 */
#include "materials/texture_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "materials/mesh_test_scene.h"
#include "materials/texture_file_test_support.h"
#include "objects/view_projection.h"
#include "platform/gui/system_file_requester.h"
#include "platform/math/rotation.h"
#include "platform/os/prompt.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

#include <QFileDialog>

namespace vorlan {
namespace {
namespace texture_commands_test {

constexpr float kPi = 3.14159265f;

// Answers every question with a fixed answer and keeps the texts.
struct Answers {
  // With no other setting, sub-objects are declined; a test changes this field between calls, and
  // the next question reads the new value.
  int32_t answer = ANSWER_NO;
  std::vector<std::string> texts;
  PromptAnswerer old = nullptr;
  void* oldUser = nullptr;
  // The lambda captures nothing, so it can pass as a plain function pointer, and the object
  // reaches it through the user pointer. That pointer is this object's address, so an Answers must
  // not be copied or moved while it is installed.
  Answers() {
    old = SetPromptAnswerer(
        [](const PromptRequest& r, void* user) {
          auto* self = static_cast<Answers*>(user);
          self->texts.push_back(r.text);
          return self->answer;
        },
        this, &oldUser);
  }
  // Puts back both the earlier callback and its user pointer, which belong together. Nested
  // Answers therefore have to end in reverse order, as locals do.
  ~Answers() { SetPromptAnswerer(old, oldUser); }
};

// A scene object that has nothing of its own but a type number. That is enough where a command
// chooses by object type, as the floor's alignment does.
class Thing : public SceneObject {
 public:
  explicit Thing(int32_t type) : type_(type) {}
  int32_t GetType() override { return type_; }

 private:
  int32_t type_;
};

class TextureCommandsTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    testing::RegisterMeshTypes();
  }
  // Makes the object active with a texture tag of the projection.
  TextureTagData* Textured(SceneObject* object, int32_t projection = PROJECTION_FLAT) {
    Tag* tag = object->MakeTag(TAG_TEXTURE, 0, nullptr);
    EXPECT_NE(tag, nullptr);
    document.SetActiveObject(object);
    // This points at the tag's own data, not a copy, so a test sees each command's changes through
    // it without fetching the tag again.
    auto* data = static_cast<TextureTagData*>(tag->GetData());
    data->projection = projection;
    return data;
  }
  // The texture's axis i (0..2) in world space, unit length.
  Vector WorldAxis(SceneObject* object, const TextureTagData& data, int32_t i) {
    Matrix global, m, placed;
    object->GetGlobalMatrix(global);
    data.GetMatrix(m);
    // The object's global matrix is applied on top of the texture's own, so the axis includes the
    // turns of the object and its parents. Normalizing then takes out their scale, such as the 2
    // in the alignment test.
    MatrixMul(placed, global, m);
    Vector axis = i == 0 ? placed.v1 : i == 1 ? placed.v2 : placed.v3;
    return Vector::Normalized(axis, axis);
  }

  // The framework builds a new fixture for each test, so every test starts with its own document
  // and no active object.
  Document document;
};

// Each component is checked on its own within the tolerance, which absorbs rounding from the
// rotations. A failure is reported at a line of this helper, so the text in what is needed to tell
// which step it came from.
void ExpectVector(const Vector& got, const Vector& expected, const char* what, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, expected.x, tolerance) << what;
  EXPECT_NEAR(got.y, expected.y, tolerance) << what;
  EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

TEST_F(TextureCommandsTest, MirrorsRunThePictureBackOverTheSamePlace) {
  TextureTagData* data = Textured(testing::AddMesh(&document, "M", {{0, 0, 0}}));
  data->off_x = 0.2f;
  data->len_x = 0.5f;
  data->off_y = -0.25f;
  data->len_y = 2.0f;
  // A mirror moves the offset to the far end and negates the length: 0.2 + 0.5 = 0.7 and -0.5. The
  // picture covers the same stretch, run backwards.
  ASSERT_EQ(TextureMirrorHorizontally(&document), 1);
  EXPECT_FLOAT_EQ(data->off_x, 0.7f);
  EXPECT_FLOAT_EQ(data->len_x, -0.5f);
  EXPECT_FLOAT_EQ(data->off_y, -0.25f);
  ASSERT_EQ(TextureMirrorVertically(&document), 1);
  EXPECT_FLOAT_EQ(data->off_y, 1.75f);
  EXPECT_FLOAT_EQ(data->len_y, -2.0f);
  // Mirroring twice must restore the start: 0.7 + (-0.5) = 0.2 with length 0.5, and 1.75 + (-2) =
  // -0.25 with length 2.
  ASSERT_EQ(TextureMirrorHorizontally(&document), 1);
  ASSERT_EQ(TextureMirrorVertically(&document), 1);
  EXPECT_FLOAT_EQ(data->off_x, 0.2f);
  EXPECT_FLOAT_EQ(data->len_x, 0.5f);
  EXPECT_FLOAT_EQ(data->off_y, -0.25f);
  EXPECT_FLOAT_EQ(data->len_y, 2.0f);
}

TEST_F(TextureCommandsTest, AlignmentsTurnTheTextureToObjectWorldAndView) {
  SceneObject* floor = testing::Place(&document, new (4751) Thing(OBJECT_FLOOR), nullptr);
  TextureTagData* data = Textured(floor);
  // An arbitrary turn to begin with, so the check below fails if the command adds to the old
  // angles instead of replacing them.
  data->SetRotation(1, 2, 3);
  ASSERT_EQ(TextureAlignToObjectAxis(&document), 1);
  // A floor does not get zero angles as the mesh below does: its texture is pitched by minus a
  // quarter turn.
  ExpectVector(data->angles, Vector(0, -kPi / 2, 0), "floor");

  // A turned, scaled child of a turned parent: world alignment undoes both turns.
  SceneObject* parent = testing::Place(&document, new (4751) Thing(OBJECT_LIGHT), nullptr);
  parent->SetRotation(0.5f, 0, 0);
  SceneObject* mesh = testing::AddMesh(&document, "Turned", {{0, 0, 0}}, parent);
  mesh->SetRotation(0.3f, 0.4f, -0.2f);
  mesh->SetScale(2, 2, 2);
  // Textured also makes the mesh the active object, so from here on the commands work on it and no
  // longer on the floor.
  data = Textured(mesh);
  ASSERT_EQ(TextureAlignToObjectAxis(&document), 1);
  ExpectVector(data->angles, Vector(), "object axis");
  ASSERT_EQ(TextureAlignToWorldAxis(&document), 1);
  ExpectVector(WorldAxis(mesh, *data, 0), Vector(1, 0, 0), "world x");
  ExpectVector(WorldAxis(mesh, *data, 1), Vector(0, 1, 0), "world y");

  // The view's axes: the texture then faces the camera.
  Matrix camera;
  HpbToMatrix(camera, 1.0f, -0.3f, 0.1f);
  ASSERT_EQ(TextureAlignToView(&document, camera), 1);
  ExpectVector(WorldAxis(mesh, *data, 0), camera.v1, "view right");
  ExpectVector(WorldAxis(mesh, *data, 2), camera.v3, "view direction");
}

TEST_F(TextureCommandsTest, AdaptToObjectFitsThePointsAndAsksForSubObjects) {
  // Flat in y: the previous y size stays.
  SceneObject* mesh = testing::AddMesh(&document, "Plane", {{-10, 5, -4}, {30, 5, 8}, {0, 5, 0}});
  // A cubic projection shows that this fit, unlike the one to an image, is not limited to Flat.
  // The offset, length and sizes set next are all wrong on purpose, so whatever the command resets
  // becomes visible.
  TextureTagData* data = Textured(mesh, PROJECTION_CUBIC);
  data->off_x = 0.3f;
  data->len_y = 4;
  data->SetScale(7, 7, 7);
  Answers answers;
  ASSERT_EQ(TextureAdaptToObject(&document, nullptr), 1);
  EXPECT_TRUE(answers.texts.empty()) << "no sub-objects, no question";
  // The points span x from -10 to 30 and z from -4 to 8, so the centre is (10, 5, 2) and the half
  // sizes are 20 and 6. All y are 5, which gives no extent, so the 7 set before stays.
  ExpectVector(data->position, Vector(10, 5, 2), "centre");
  ExpectVector(data->size, Vector(20, 7, 6), "half sizes");
  EXPECT_EQ(data->off_x, 0.0f);
  EXPECT_EQ(data->len_y, 1.0f);

  // In the texture's own turn: a quarter turn about y swaps x and z.
  data->SetRotation(kPi / 2, 0, 0);
  ASSERT_EQ(TextureAdaptToObject(&document, nullptr), 1);
  ExpectVector(data->position, Vector(10, 5, 2), "turned centre");
  ExpectVector(data->size, Vector(6, 7, 20), "turned half sizes");

  // A child far away counts only when the user says yes.
  data->SetRotation(0, 0, 0);
  SceneObject* child = testing::AddMesh(&document, "Child", {{0, 0, 0}, {0, 0, 0}}, mesh);
  // Both points of the child lie at its origin, so it adds just the point (50, 5, 0). With it x
  // runs from -10 to 50, giving centre 20 and half size 30, while y and z keep their results.
  child->SetPosition(50, 5, 0);
  answers.answer = ANSWER_NO;
  ASSERT_EQ(TextureAdaptToObject(&document, nullptr), 1);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "Do you want sub-objects to be included?");
  ExpectVector(data->position, Vector(10, 5, 2), "without the child");
  answers.answer = ANSWER_YES;
  ASSERT_EQ(TextureAdaptToObject(&document, nullptr), 1);
  ExpectVector(data->position, Vector(20, 5, 2), "with the child");
  ExpectVector(data->size, Vector(30, 7, 6), "with the child");
}

TEST_F(TextureCommandsTest, AdaptToImageTakesThePicturesProportions) {
  TextureTagData* data = Textured(testing::AddMesh(&document, "M", {{0, 0, 0}}));
  data->off_y = 0.5f;
  data->len_y = 3;
  struct Pick {
    std::string path;
    int32_t accept = 1;
  } pick{SavePicture("wide.bmp", 640, 480, 10, 20, 30)};
  // The callback receives the address of pick, so changing its fields steers the next request, and
  // pick has to live until the earlier callback is put back at the end.
  FileDialogAnswerer oldDialog = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        auto* p = static_cast<Pick*>(user);
        dialog->selectFile(QString::fromStdString(p->path));
        return p->accept;
      },
      &pick);
  Answers answers;
  ASSERT_EQ(TextureAdaptToImage(&document, nullptr), 1);
  // The width is 640 / 480 of the height, and the height becomes one whole tile with no offset.
  EXPECT_EQ(data->len_x, 1.3333334f);
  EXPECT_EQ(data->len_y, 1.0f);
  EXPECT_EQ(data->off_y, 0.0f);

  // A cancelled requester and a file that is no picture change nothing.
  data->len_x = 5;
  pick.accept = 0;
  EXPECT_EQ(TextureAdaptToImage(&document, nullptr), 0);
  pick.accept = 1;
  // The bytes start with the BMP signature but hold no valid header after it, so the file has to
  // be refused by its content, not by its name.
  pick.path = WriteBytes("broken.bmp", "BM not really");
  EXPECT_EQ(TextureAdaptToImage(&document, nullptr), 0);
  EXPECT_EQ(data->len_x, 5.0f);
  EXPECT_TRUE(answers.texts.empty());

  // Only a flat projection has proportions to fit.
  data->projection = PROJECTION_SPHERICAL;
  // If this picture were used, the length would become 10 / 20 = 0.5, so the 5 checked below shows
  // that the projection was refused.
  pick.path = SavePicture("tall.bmp", 10, 20, 0, 0, 0);
  EXPECT_EQ(TextureAdaptToImage(&document, nullptr), 0);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "Only works with planar projection");
  EXPECT_EQ(data->len_x, 5.0f);
  SetFileDialogAnswerer(oldDialog, nullptr);
}

TEST_F(TextureCommandsTest, AdaptToRegionCoversTheDraggedRectangle) {
  // A parallel view down +z from z = -500, one pixel per unit, centre at (100, 50).
  ViewProjection pane;
  Matrix camera;
  camera.offset = Vector(0, 0, -500);
  pane.SetCameraMatrix(camera);
  pane.projection = 1;
  pane.SetViewRect(0, 0, 199, 99);
  pane.centre = Vector(100, 50, 0);
  // The y scale is negative because window y grows downward while world y grows upward. Window
  // point (80, 40) is therefore world (-20, 10), and (120, 50) is (20, 0).
  pane.scale = Vector(1, -1, 0);
  SceneObject* mesh = testing::AddMesh(&document, "M", {{0, 0, 0}});
  mesh->SetPosition(0, 0, 40);
  mesh->SetScale(2, 2, 2);
  TextureTagData* data = Textured(mesh, PROJECTION_SPHERICAL);
  data->len_x = 3;

  // One rectangle dragged from three different corners. The result must not depend on the
  // direction of the drag, nor come out with negative sizes.
  struct Case {
    float ax, ay, bx, by;
  } drags[] = {{80, 40, 120, 50}, {120, 50, 80, 40}, {120, 40, 80, 50}};
  for (const Case& c : drags) {
    ASSERT_EQ(TextureAdaptToRegion(&document, c.ax, c.ay, c.bx, c.by, &pane), 1);
    EXPECT_EQ(data->projection, PROJECTION_FLAT);
    EXPECT_EQ(data->len_x, 1.0f);
    // World centre (0, 5, 40), half sizes 20 and 5, in the object's halved units.
    ExpectVector(data->position, Vector(0, 2.5f, 0), "centre");
    ExpectVector(data->size, Vector(10, 2.5f, 10), "size");
    ExpectVector(data->angles, Vector(), "facing the view");
  }
  // A rectangle without width, then one without height, then no pane: each is refused.
  EXPECT_EQ(TextureAdaptToRegion(&document, 80, 40, 80, 50, &pane), 0);
  EXPECT_EQ(TextureAdaptToRegion(&document, 80, 40, 90, 40, &pane), 0);
  EXPECT_EQ(TextureAdaptToRegion(&document, 80, 40, 90, 50, nullptr), 0);
}

TEST_F(TextureCommandsTest, WithoutTextureOrWithBadValuesNothingBreaks) {
  // No active object, then an object without texture tag.
  EXPECT_EQ(TextureMirrorHorizontally(&document), 0);
  SceneObject* mesh = testing::AddMesh(&document, "M", {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
  document.SetActiveObject(mesh);
  Answers answers;
  Matrix camera;
  ViewProjection pane;
  pane.SetViewRect(0, 0, 99, 99);
  pane.scale = Vector(1, -1, 0);
  // Braced initializers are evaluated from left to right, so the commands run in this order, each
  // on what the one before it left. The answers keep the same order, with Adapt to Region in the
  // fifth place.
  auto runAll = [&]() {
    return std::vector<int32_t>{TextureAlignToObjectAxis(&document),
                                TextureAlignToWorldAxis(&document),
                                TextureAlignToView(&document, camera),
                                TextureAdaptToObject(&document, nullptr),
                                TextureAdaptToRegion(&document, 1, 1, 9, 9, &pane),
                                TextureMirrorHorizontally(&document),
                                TextureMirrorVertically(&document)};
  };
  for (int32_t result : runAll()) EXPECT_EQ(result, 0);
  EXPECT_EQ(TextureMirrorHorizontally(nullptr), 0);

  TextureTagData* data = Textured(mesh);
  const float nan = std::nanf("");
  // Still a finite float, but close to the largest one: adding it to itself, as a mirror adds
  // offset and length, overflows to infinity.
  const float huge = 3e38f;
  auto isFinite = [](const TextureTagData& d) {
    float values[TextureTagData::kValueCount];
    d.GetValues(values);
    for (float v : values)
      if (!std::isfinite(v)) return false;
    return true;
  };
  // Every command makes finite values of damaged ones; only the region, whose
  // corners lie at the depth of a position that is not a number, is refused.
  struct Case {
    const char* what;
    Vector size, objectScale, position;
    float offset, length;
    int32_t region;  // the answer of Adapt to Region
  } cases[] = {
      {"zero sizes", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0, 1, 1},
      {"zero lengths", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 0, 0, 1},
      {"huge values", {huge, huge, huge}, {1, 1, 1}, {0, 0, 0}, huge, huge, 1},
      {"zero object scale", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0, 1, 1},
      {"nan object", {1, 1, 1}, {1, 1, 1}, {nan, 0, 0}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    *data = TextureTagData();
    data->projection = PROJECTION_FLAT;
    data->size = c.size;
    data->off_x = data->off_y = c.offset;
    data->len_x = data->len_y = c.length;
    // The tag data is made anew for each case but the mesh is shared, so scale and position must
    // be set every time, or the zero scale would carry over into the next case.
    mesh->SetScale(c.objectScale.x, c.objectScale.y, c.objectScale.z);
    mesh->SetPosition(c.position.x, c.position.y, c.position.z);
    EXPECT_EQ(runAll(), (std::vector<int32_t>{1, 1, 1, 1, c.region, 1, 1})) << c.what;
    EXPECT_TRUE(isFinite(*data)) << c.what;
  }
}

}  // namespace texture_commands_test
}  // namespace
}  // namespace vorlan
