/*
 * Checks a table of ids against their expected categories after registering five types, then
 * removes the types and confirms that a category taken from the registry disappears with them.
 */
#include "scene/files/classify_chunk_id.h"

#include <gtest/gtest.h>

#include "platform/os/type_registry.h"

namespace vorlan {
namespace {
namespace classify_chunk_id_test {

TEST(ClassifyChunkIdTest, FixedIdsAndRegisteredTypes) {
  int marker = 0;
  ASSERT_EQ(TypeRegistry::Register(5633, TYPE_TAG, 0, &marker), 1);
  ASSERT_EQ(TypeRegistry::Register(5433, TYPE_KEY, 0, &marker), 1);
  ASSERT_EQ(TypeRegistry::Register(5133, TYPE_OBJECT, 0, &marker), 1);
  ASSERT_EQ(TypeRegistry::Register(5833, TYPE_CHANNELSHADER, 0, &marker), 1);
  // 5910 has channel ids on both sides, so a range drawn one too wide would give a channel here
  // instead of a track.
  ASSERT_EQ(TypeRegistry::Register(5910, TYPE_TRACK, 0, &marker), 1);
  struct Case {
    int32_t id;
    int32_t category;
  } cases[] = {
      {0, CHUNK_UNKNOWN},          {5020, CHUNK_OBJECT},        {5500, CHUNK_TRACK},
      {5501, CHUNK_SEQUENCE},      {5703, CHUNK_MATERIAL},      {1607, CHUNK_BASE_RECORD},
      {5021, CHUNK_BASE_RECORD},   {4000, CHUNK_RENDER_SETTINGS}, {2000, CHUNK_DOCUMENT_SETTINGS},
      {7002, CHUNK_CATALOG_ENTRY}, {8000, CHUNK_TIME_CURVE},    {5704, CHUNK_MATERIAL_DATA},
      {5900, CHUNK_MATERIAL_CHANNEL}, {5909, CHUNK_MATERIAL_CHANNEL}, {5911, CHUNK_MATERIAL_CHANNEL},
      {5912, CHUNK_MATERIAL_CHANNEL}, {5705, CHUNK_SHADER_MATERIAL},
      {5633, CHUNK_TAG},           {5433, CHUNK_KEY},           {5133, CHUNK_OBJECT},
      {5833, CHUNK_UNKNOWN},       // registered, but of a kind with no category
      {5910, CHUNK_TRACK},         // not fixed: the registry decides
      {5913, CHUNK_UNKNOWN},       {5633 + 65536, CHUNK_UNKNOWN}, {16777215, CHUNK_UNKNOWN},
  };
  // 5633 + 65536 is 71169, whose low 16 bits are 5633 again; an id cut to 16 bits would come out
  // as the registered tag.
  for (const Case& c : cases) EXPECT_EQ(ClassifyChunkId(c.id), c.category) << c.id;
  // The registry is reached through static calls, so entries left behind could show up in later
  // tests of the same process.
  for (int32_t id : {5633, 5433, 5133, 5833, 5910}) TypeRegistry::Remove(id);
  EXPECT_EQ(ClassifyChunkId(5910), CHUNK_UNKNOWN);
}

}  // namespace classify_chunk_id_test
}  // namespace
}  // namespace vorlan
