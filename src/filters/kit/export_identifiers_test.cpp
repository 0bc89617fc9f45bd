/*
 * Checks the rewriting of names into identifiers and the numbering of equal names in a material
 * table. The identifier tests compare whole results and the bytes behind the given size. The table
 * tests add entries through one helper that follows the order identifier, unique name, append, so
 * each name is compared with those added before it.
 */
#include "filters/kit/export_identifiers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/kit/grow_array.h"

namespace vorlan {
namespace {
namespace export_identifiers_test {

TEST(MakeIdentifierTest, RewritesNamesIntoIdentifiers) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"3D Box.1", "_D_Box_1"},
      {"Gr\xfcn", "Grun"},
      {"\xc4\xd6\xdc\xe4\xf6\xfc\xdf", "AOUaous"},
      {"a_b", "a_b"},
      {"\x80\xff", "__"},
      {"", "_"},
      {"TRUE", "TRUE_"},
      {"DEF", "DEF_"},
      {"exposedField", "exposedField_"},
      {"true", "true"},
      {"TRUEx", "TRUEx"},
      {"9", "_"},
  };
  // In "3D Box.1" the leading digit, the space and the dot each become '_', while the last digit
  // stays: "_D_Box_1".
  for (const Case& c : cases) {
    char text[64] = {};
    std::strcpy(text, c.in.c_str());
    MakeIdentifier(text, int32_t(sizeof text));
    EXPECT_EQ(std::string(text), c.out) << c.in;
  }
}

TEST(MakeIdentifierTest, StaysWithinItsBuffer) {
  char text[8] = "TRUE";
  // Three bytes put "##" and its terminator at indexes 5 to 7, just behind the 5 bytes that
  // MakeIdentifier is given.
  std::memcpy(text + 5, "##", 3);
  MakeIdentifier(text, 5);
  EXPECT_STREQ(text, "TRU_") << "no room behind a keyword: its last character gives way";
  EXPECT_EQ(std::string(text + 5), "##");
  char full[6];
  std::memset(full, 'a', sizeof full);
  MakeIdentifier(full, 4);
  EXPECT_EQ(std::string(full, 4), std::string("aaa\0", 4)) << "an unterminated text is cut at the buffer";
  EXPECT_EQ(full[4], 'a');
}

class EntryTableTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Init(int32_t(sizeof(ExportMaterialEntry)), 5, nullptr); }
  void TearDown() override { table.Free(); }

  // As the writers fill their table: identifier, unique, appended.
  std::string Add(const std::string& name) {
    // The zeroed entry supplies the terminator: strncpy writes none when the name fills all 255
    // bytes it may use.
    ExportMaterialEntry entry{};
    std::strncpy(entry.name, name.c_str(), kExportEntryNameBytes - 1);
    MakeIdentifier(entry.name, kExportEntryNameBytes);
    // Uniqueness must come after the rewriting, since "A.1" and "A_1" only meet as identifiers.
    MakeEntryNameUnique(&table, &entry);
    table.Append(&entry);
    return entry.name;
  }

  GrowArray table;
};

TEST_F(EntryTableTest, EqualNamesGainCountingSuffixes) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> entries;
  } cases[] = {
      {{"Mat", "Mat", "Mat"}, {"Mat", "Mat_1", "Mat_2"}},
      {{"Mat_9", "Mat_9"}, {"Mat_9", "Mat_10"}},
      {{"Mat_199", "Mat_199"}, {"Mat_199", "Mat_200"}},
      {{"Mat_", "Mat_"}, {"Mat_", "Mat_0"}},
      {{"A", "A"}, {"A", "A_1"}},
      {{"_1", "_1"}, {"_1", "_1_1"}},
      {{"Mat", "Mat_1", "Mat"}, {"Mat", "Mat_1", "Mat_2"}},
  };
  // In the last case the third "Mat" steps to "Mat_1", finds that taken too and ends at "Mat_2".
  for (const Case& c : cases) {
    table.Clear();
    std::vector<std::string> entries;
    for (const std::string& name : c.names) entries.push_back(Add(name));
    EXPECT_EQ(entries, c.entries) << c.names[0];
  }
}

TEST_F(EntryTableTest, AFullNameHasItsEndOverwritten) {
  const std::string full(255, 'm');
  EXPECT_EQ(Add(full), full);
  const std::string second = Add(full);
  EXPECT_EQ(second, std::string(253, 'm') + "_1");
  std::vector<std::string> seen{full, second};
  // From "_9" to "_10" the suffix grows to three characters, so the stem shrinks from 253 to 252
  // and the length stays 255.
  for (int32_t i = 2; i <= 11; ++i) seen.push_back(Add(full));
  EXPECT_EQ(seen.back(), std::string(252, 'm') + "_11") << "a longer number takes another character";
  for (const std::string& name : seen) EXPECT_LE(name.size(), 255u);
  auto* last = static_cast<ExportMaterialEntry*>(table.Get(table.GetCount() - 1));
  EXPECT_EQ(last->material, nullptr) << "the material link behind the name stays";
}

}  // namespace export_identifiers_test
}  // namespace
}  // namespace vorlan
