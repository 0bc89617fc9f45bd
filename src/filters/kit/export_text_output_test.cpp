/*
 * Checks how the material table of a text export makes names unique and finds entries again,
 * reading it through a small subclass of ExportTextOutput. The fixture fills a document with
 * standard materials, and AddMaterialEntries turns them into entries in the same order. The names
 * are compared with a reference built one entry at a time, then with fixed lists for a limited
 * length, and last the counted work is bounded. Cases within a test share one document, so it is
 * emptied before each.
 */
#include "filters/kit/export_text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/grow_array.h"
#include "filters/kit/kit_test_support.h"
#include "materials/standard_material.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"

namespace vorlan {
namespace {
namespace export_text_output_test {

// The material table alone: no file is written.
class TableOutput : public ExportTextOutput {
 public:
  TableOutput() : ExportTextOutput(0, 64) { AllocateOutput(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < materials_.GetCount(); ++i)
      out.push_back(static_cast<const ExportMaterialEntry*>(materials_.Get(i))->name);
    return out;
  }
};

class ExportMaterialTableTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  // Hands over the material added before as the place to insert at; the index checks rely on the
  // document keeping the order of these calls.
  Material* Add(const std::string& name) {
    Material* m = AllocMaterial(MATERIAL_STANDARD);
    m->SetName(name.c_str());
    document.InsertMaterial(m, last, 0);
    last = m;
    return m;
  }

  // What the table of MakeEntryNameUnique gives the names, one by one.
  static std::vector<std::string> WalkedNames(const std::vector<std::string>& names) {
    GrowArray table;
    table.Init(int32_t(sizeof(ExportMaterialEntry)), 5, nullptr);
    std::vector<std::string> out;
    for (const std::string& name : names) {
      ExportMaterialEntry entry{};
      CopyStringBounded(entry.name, name.c_str(), kExportEntryNameBytes);
      // Names are compared as identifiers, since A b and A_b clash only in that form. The entry
      // joins the table last, so it meets earlier names only.
      MakeIdentifier(entry.name, kExportEntryNameBytes);
      MakeEntryNameUnique(&table, &entry);
      table.Append(&entry);
      out.push_back(entry.name);
    }
    table.Free();
    return out;
  }

  Document document;
  Material* last = nullptr;
};

// A series a name started goes on where it stopped, also when other names
// took members of it in between.
TEST_F(ExportMaterialTableTest, NamesAreThoseTheWalkOverTheTableGives) {
  std::vector<std::vector<std::string>> cases = {
      {"Mat", "Mat", "Mat"},
      {"Mat", "Mat_2", "Mat", "Mat", "Mat_1", "Mat"},
      {"Mat_9", "Mat_9", "Mat_10", "Mat_9"},
      {"Mat_", "Mat_", "Mat_0", "Mat_"},
      {"A b", "A_b", "A b", "A_b_1", "A b"},
      {"TRUE", "TRUE_", "TRUE", "9x", "_x", "9x"},
      {std::string(40, 'm'), std::string(40, 'm'), std::string(31, 'm'), std::string(40, 'm')},
  };
  std::vector<std::string> mixed;
  for (int32_t i = 0; i < 300; ++i) mixed.push_back(i % 3 ? "Paint" : "Paint " + std::to_string(i % 11));
  cases.push_back(mixed);
  for (const auto& names : cases) {
    TableOutput table;
    document.FreeContents();
    // Otherwise the next insertion would refer to a material of the previous case.
    last = nullptr;
    std::vector<Material*> materials;
    std::vector<std::string> held;  // as the materials hold them: cut to their field
    for (const std::string& name : names) {
      materials.push_back(Add(name));
      held.push_back(materials.back()->GetName());
    }
    ASSERT_TRUE(table.AddMaterialEntries(&document));
    EXPECT_EQ(table.Names(), WalkedNames(held)) << names[0];
    // Materials of equal name must each lead to their own entry, so the lookup has to go by
    // pointer.
    for (size_t i = 0; i < materials.size(); ++i) {
      int32_t index = -1;
      const ExportMaterialEntry* entry = table.FindMaterialEntry(materials[i], &index);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(index, int32_t(i));
      EXPECT_EQ(entry->material, materials[i]);
    }
    EXPECT_EQ(table.FindMaterialEntry(nullptr), nullptr);
  }
}

// Names a reader cuts to their first characters differ within them: a
// number cuts the stem instead of standing behind the cut.
TEST_F(ExportMaterialTableTest, KeptLengthNumbersWithinTheCharactersAReaderKeeps) {
  const std::string full(31, 'm');
  // With 31 characters kept, a second full name drops to 29 letters plus _1, again 31. In the
  // second row that name is already held by another material, so the third takes _2. In the last
  // row Mat.1 becomes Mat_1, which the second Mat has taken, and moves on to Mat_2.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{full, full, full}, {full, full.substr(0, 29) + "_1", full.substr(0, 29) + "_2"}},
      {{full, full.substr(0, 29) + "_1", full}, {full, full.substr(0, 29) + "_1", full.substr(0, 29) + "_2"}},
      {{"Mat", "Mat", "Mat.1"}, {"Mat", "Mat_1", "Mat_2"}},
  };
  for (const auto& [names, expected] : cases) {
    document.FreeContents();
    last = nullptr;
    for (const std::string& name : names) Add(name);
    TableOutput table;
    ASSERT_TRUE(table.AddMaterialEntries(&document, kMaterialNameLength - 1));
    EXPECT_EQ(table.Names(), expected) << names[1];
  }
}

TEST_F(ExportMaterialTableTest, ManyEqualNamesTakeWorkGrowingWithTheirNumber) {
  auto work = [&](int32_t count) {
    document.FreeContents();
    last = nullptr;
    std::vector<Material*> materials;
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
      // Odd places hold Paint and even ones Paint 0 to Paint 6, which become Paint_0 to Paint_6
      // and so take numbers from the same series.
      names.push_back(i % 2 ? "Paint" : "Paint " + std::to_string(i % 7));
      materials.push_back(Add(names.back()));
    }
    TableOutput table;
    EXPECT_TRUE(table.AddMaterialEntries(&document));
    for (Material* m : materials) EXPECT_EQ(table.FindMaterialEntry(m)->material, m);
    // Every name of the series up to here went to one material or another.
    EXPECT_EQ(table.Names()[count - 1], "Paint_" + std::to_string(count - 2));
    return table.GetTableWork();
  };
  const int64_t small = work(2048), large = work(4096);
  EXPECT_LE(large, 16 * 4096);
  // Twice the names may cost twice the work plus 256; a search of the whole table for each name
  // would cost about four times as much.
  EXPECT_LE(large, 2 * small + 256) << small << " " << large;
}

}  // namespace export_text_output_test
}  // namespace
}  // namespace vorlan
