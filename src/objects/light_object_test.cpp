/*
 * Checks that the light and the environment object carry their records through cloning, writing
 * and reading. Both tests register the type, allocate an object by its id, change its record
 * through GetData and compare what a copy or a reread object holds. Objects that stay outside a
 * document are deleted by the test itself.
 */
#include "objects/light_object.h"

#include <gtest/gtest.h>

#include "objects/enviroment_object.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace light_object_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

TEST(LightObjectTest, RecordTravelsWithTheObjectAndItsTypeChunk) {
  ASSERT_EQ(RegisterLightType(), 1);
  // Registering the same type again is no conflict and still answers 1.
  ASSERT_EQ(RegisterLightType(), 1);
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  ASSERT_NE(light, nullptr);
  ObjectInfo info;
  light->GetInfo(&info);
  // This version is handed to ReadData below, as the level that tells it which layout the bytes
  // have.
  EXPECT_EQ(info.dataVersion, 3);
  char name[kResStringSize];
  light->GetTypeName(name);
  EXPECT_STREQ(name, "Light Object");

  LightData* data = static_cast<LightData*>(light->GetData());
  EXPECT_EQ(data->reflex_count, 14);
  data->strength = 2.5f;
  data->shadowmap = SHD_SOFT;
  // Cloned after the edit, so SHD_SOFT in the copy shows that the record was copied and not just
  // built from defaults.
  SceneObject* copy = light->Clone(0, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<LightData*>(copy->GetData())->shadowmap, SHD_SOFT);

  const Bytes bytes = WrittenBytes([&](DataStream* s) { light->WriteData(s, nullptr); });
  SceneObject* read = AllocObject(OBJECT_LIGHT);
  // Reads into a fresh light, whose strength can only come from the bytes. The lambda's own check
  // covers ReadData, the outer one the state of the stream.
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(read->ReadData(s, info.dataVersion, nullptr), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(static_cast<LightData*>(read->GetData())->strength, 2.5f);
  read->Delete(1);
  copy->Delete(1);
  light->Delete(1);

  // The sun is a real light.
  SceneObject* sun = CreateSunLight(SunData{});
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->GetType(), OBJECT_LIGHT);
  EXPECT_EQ(static_cast<LightData*>(sun->GetData())->parallel, 1);
  sun->Delete(1);
}

// Unlike the light's, this record has data version 0, and the same 0 is passed as the level when
// it is read back.
TEST(LightObjectTest, EnvironmentCarriesItsRecord) {
  ASSERT_EQ(RegisterEnviromentType(), 1);
  SceneObject* environment = AllocObject(OBJECT_ENVIROMENT);
  ASSERT_NE(environment, nullptr);
  char name[kResStringSize];
  environment->GetTypeName(name);
  EXPECT_STREQ(name, "Environment");
  ObjectInfo info;
  environment->GetInfo(&info);
  EXPECT_EQ(info.dataVersion, 0);

  auto* record = static_cast<EnviromentInfo*>(environment->GetData());
  record->sun_active = 1;
  record->diffuse_strength = 0.5f;
  Document document;
  // From here on the environment is left to the document, so only the clone is deleted at the end.
  document.InsertObject(environment, nullptr, nullptr, 0);
  SceneObject* found = document.FindObjectByType(OBJECT_ENVIROMENT);
  ASSERT_EQ(found, environment);
  SceneObject* copy = found->Clone(0, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<EnviromentInfo*>(copy->GetData())->diffuse_strength, 0.5f);

  const Bytes bytes = WrittenBytes([&](DataStream* s) { found->WriteData(s, nullptr); });
  // Pins the stored size: a field added to or dropped from the written record would change it.
  EXPECT_EQ(bytes.size(), 59u);
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(copy->ReadData(s, 0, nullptr), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(static_cast<EnviromentInfo*>(copy->GetData())->sun_active, 1);
  copy->Delete(1);
}

}  // namespace light_object_test
}  // namespace
}  // namespace vorlan
