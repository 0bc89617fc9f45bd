// The scene objects and the camera in the document file, and the floor's grid.
#include "objects/scene_objects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "objects/camera_object.h"
#include "objects/enviroment_object.h"
#include "objects/object_test_support.h"
#include "objects/sphere_object.h"
#include <QImage>

#include "platform/bitmaps/builtin_picture.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"

namespace vorlan {
namespace {
namespace scene_objects_test {

using testing::Bytes;

class SceneObjectsFileTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture: the object types must be known before AllocObject can
  // make them, and the document file type before a scene is written or read.
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    ASSERT_EQ(RegisterDocumentFileType(), 1);
  }

  // Runs one file step, the writer or the reader, on a fresh context. The name is resolved inside
  // the fixture's temporary folder, and all three load flags are set so that a read leaves no part
  // out.
  FileResult Run(FileResult (*step)(FileContext*), Document* document, const std::string& name) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    StrCopyBounded(context.path, folder.Path(name).c_str(), kFileContextPathLength);
    context.document = document;
    return step(&context);
  }

  // One folder per test, so what the writer step saves is found by the reader step under the same
  // name.
  testing::TempFolder folder;
};

// The chunk head of a type chunk: level byte over the id, then the size.
Bytes TypeChunkHead(int32_t type, int32_t level, uint32_t size) {
  Bytes head;
  // Level 0 and type 5104 give 0x000013F0. The id has to fit in the low 24 bits, or it would run
  // into the level byte.
  testing::PutLong(head, uint32_t(level) << 24 | uint32_t(type));
  testing::PutLong(head, size);
  return head;
}

// Gives the size of bytes when part does not occur, which is why callers check that the result is
// less than the size.
size_t Find(const Bytes& bytes, const Bytes& part) {
  return size_t(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) - bytes.begin());
}

// Checks the file from three sides: the raw bytes the writer produced, the camera record as
// decoded by another program, and the objects the reader builds from it.
TEST_F(SceneObjectsFileTest, EmptyTypeChunksAndTheCameraRecordReadBackIntoTheSameTypesAndNames) {
  const struct {
    int32_t type;
    const char* name;
  } kObjects[] = {{OBJECT_FLOOR, "Ground"}, {OBJECT_SKY, "Heaven"}, {OBJECT_FOREGROUND, "Front"},
                  {OBJECT_BACKGROUND, "Back"}, {OBJECT_CAMERA, "Cam"}};
  Document document;
  for (const auto& o : kObjects) {
    SceneObject* object = AllocObject(o.type);
    ASSERT_NE(object, nullptr) << o.type;
    object->SetName(o.name);
    document.InsertObject(object, nullptr, nullptr, 0);
  }
  ASSERT_EQ(Run(&DocumentWriter, &document, "scene.vlx"), FILE_RESULT_OK);
  const Bytes file = testing::ReadFileBytes(folder.Path("scene.vlx"));

  for (int32_t type : {OBJECT_FLOOR, OBJECT_SKY, OBJECT_FOREGROUND, OBJECT_BACKGROUND}) {
    // The head is searched with size 0, so a type chunk that carried any data would not be found.
    EXPECT_LT(Find(file, TypeChunkHead(type, 0, 0)), file.size()) << type;
  }
  // The default camera record, whole, behind its level-0 head of 40 bytes.
  const Bytes head = TypeChunkHead(OBJECT_CAMERA, 0, 40);
  const size_t at = Find(file, head);
  ASSERT_LT(at, file.size());
  // Skips the 8-byte head and takes the 40 bytes its size announces, ten values of 4 bytes each.
  const Bytes record(file.begin() + long(at + head.size()), file.begin() + long(at + head.size() + 40));
  // Big-endian values: 0x42480000 is 50.0, 0x3F800000 is 1.0, 0x44FA0000 is 2000.0 and 0x447A0000
  // is 1000.0; the rest are zero.
  const Bytes expected = {0x42, 0x48, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0,    0,    0, 0, 0,    0,    0, 0, 0x44, 0xFA, 0, 0, 0x44, 0x7A, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(record, expected);

  // Python's reading of the same bytes, big-endian.
  const std::string chunk = folder.Path("camera.bin");
  testing::WriteFileBytes(chunk, record);
  // Needs python3 on the path. The > prefix selects big-endian without padding, so the format
  // spans exactly 40 bytes. If the command fails it prints no line to its output, and the fgets
  // check below reports it.
  const std::string command =
      "python3 -c \"import struct,sys; print(struct.unpack('>ff3fifffi', open(sys.argv[1],'rb').read()))\" " + chunk;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  EXPECT_EQ(std::string(line), "(50.0, 1.0, 0.0, 0.0, 0.0, 0, 0.0, 2000.0, 1000.0, 0)\n");

  Document loaded;
  ASSERT_EQ(Run(&DocumentReader, &loaded, "scene.vlx"), FILE_RESULT_OK);
  int32_t count = 0;
  for (SceneObject* object = loaded.GetFirstObject(); object; object = object->GetNext(), ++count) {
    // Stops the test at a sixth object, before 4 - count becomes -1 and reads in front of
    // kObjects.
    ASSERT_LT(count, 5);
    // Each was inserted first, so they come back in reverse.
    EXPECT_EQ(object->GetType(), kObjects[4 - count].type);
    // The first object read, count 0, is compared with kObjects[4], the camera, which was inserted
    // last.
    EXPECT_STREQ(object->GetName(), kObjects[4 - count].name);
  }
  // The loop only catches surplus objects; this catches missing ones.
  EXPECT_EQ(count, 5);
}

TEST(SceneObjectsTest, TypeNamesAndFloorGrid) {
  testing::RegisterObjectTestTypes();
  const struct {
    int32_t type;
    const char* name;
  } kNames[] = {{OBJECT_FLOOR, "Floor Object"},   {OBJECT_SKY, "Sky Object"},
                {OBJECT_FOREGROUND, "Foreground"}, {OBJECT_BACKGROUND, "Background"},
                {OBJECT_ENVIROMENT, "Environment"}, {OBJECT_CAMERA, "Camera Object"},
                {OBJECT_SPHERE, "Sphere Object"}};
  for (const auto& n : kNames) {
    testing::ObjectPtr object(AllocObject(n.type));
    ASSERT_NE(object, nullptr) << n.type;
    char name[256] = {};
    object->GetTypeName(name);
    EXPECT_STREQ(name, n.name);
    Vector size;
    // The sphere is left out because its box follows its radius; the other types report a box
    // without extent.
    if (n.type != OBJECT_SPHERE) {
      EXPECT_EQ(object->GetBoxSize(size).x, 0.0f) << n.type;
    }
  }

  // 21 lines along z, then 21 along x, each 2000 long, 100 apart, moved by the matrix.
  testing::ObjectPtr floor(AllocObject(OBJECT_FLOOR));
  testing::RecordingView view;
  Matrix m;
  // The offset has no z part, so the checks below expect x moved by 5, y at 7 and z as it was.
  m.offset = Vector(5.0f, 7.0f, 0.0f);
  EXPECT_EQ(floor->Draw(&view, nullptr, nullptr, m, nullptr, nullptr), 1);
  ASSERT_EQ(view.lines.size(), 42u);
  for (size_t i = 0; i < 42; ++i) {
    const float c = -1000.0f + 100.0f * float(i % 21);
    const auto& [a, b] = view.lines[i];
    const Vector from = i < 21 ? Vector(c, 0, -1000) : Vector(-1000, 0, c);
    const Vector to = i < 21 ? Vector(c, 0, 1000) : Vector(1000, 0, c);
    EXPECT_EQ(a.x, from.x + 5.0f) << i;
    EXPECT_EQ(a.y, 7.0f) << i;
    EXPECT_EQ(a.z, from.z) << i;
    EXPECT_EQ(b.x, to.x + 5.0f) << i;
    EXPECT_EQ(b.z, to.z) << i;
  }
  EXPECT_EQ(view.colour.x, 0.5f);

  // The others draw nothing and never stop the view.
  for (int32_t type : {OBJECT_SKY, OBJECT_FOREGROUND, OBJECT_BACKGROUND, OBJECT_ENVIROMENT}) {
    testing::ObjectPtr object(AllocObject(type));
    testing::RecordingView quiet;
    EXPECT_EQ(object->Draw(&quiet, nullptr, nullptr, m, nullptr, nullptr), 1);
    EXPECT_TRUE(quiet.calls.empty()) << type;
  }
}

// Draws each type's icon into a window's backing image and compares the pixels with the cell cut
// straight out of the sheet.
TEST(SceneObjectsTest, IconsAreTheirTypesCellsOfTheIconSheet) {
  testing::RegisterObjectTestTypes();
  InitDisplay();
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  ASSERT_EQ(application->LoadLogoPicture(), 1);
  // The sheet as Qt's own BMP reader sees it.
  const BuiltinPicture* sheetFile = FindBuiltinPicture(238);
  ASSERT_NE(sheetFile, nullptr);
  QImage sheet;
  ASSERT_TRUE(sheet.loadFromData(sheetFile->data, sheetFile->size, "BMP"));
  RecordingWindow window{kEveryControlTemplate};
  ASSERT_NE(window.Open(), nullptr);
  const struct {
    int32_t type;
    int32_t cellX, cellY;
  } kIcons[] = {{OBJECT_CAMERA, 184, 0},     {OBJECT_FLOOR, 299, 0},      {OBJECT_SKY, 322, 0},
                {OBJECT_SPHERE, 345, 0},     {OBJECT_ENVIROMENT, 368, 0}, {OBJECT_FOREGROUND, 138, 23},
                {OBJECT_BACKGROUND, 161, 23}};
  for (const auto& icon : kIcons) {
    // Wiping the image each round keeps the previous icon from passing as the next one.
    window.GetBackingImage()->fill(Qt::white);
    testing::ObjectPtr object(AllocObject(icon.type));
    object->DrawIcon(&window, 30, 20);
    // Cuts out the 23 x 23 pixels at the position given to DrawIcon. Both sides are converted to
    // RGB32, so colours are compared and not storage formats.
    const QImage drawn = window.GetBackingImage()->copy(30, 20, 23, 23).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(drawn, sheet.copy(icon.cellX, icon.cellY, 23, 23).convertToFormat(QImage::Format_RGB32))
        << icon.type;
  }
  // The window is closed while the application still exists.
  window.Close();
  FreeApplication();
}

}  // namespace scene_objects_test
}  // namespace
}  // namespace vorlan
