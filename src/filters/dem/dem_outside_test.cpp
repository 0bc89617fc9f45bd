// The text form against GDAL: its USGSDEM writer makes the model, blanked to
// the older record layout, and its XYZ writer gives the heights GDAL reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filters/dem/dem_reader.h"
#include "filters/kit/kit_test_support.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {
namespace dem_outside_test {

// A grid of 4 x 3 heights becomes a USGSDEM file, which GDAL and LoadDem then both read; the
// points of the loaded object must match GDAL's heights.
TEST(DemOutside, AGdalModelReadsTheHeightsGdalReads) {
  if (std::system("command -v gdal_translate > /dev/null") != 0)
    GTEST_SKIP() << "gdal-bin (scripts/install-deps) is not installed";
  testing::RegisterKitTypes();
  testing::TempFolder folder;
  // All twelve heights differ, so a swapped row or column cannot pass unnoticed.
  std::ofstream(folder.Path("grid.asc")) << "ncols 4\nnrows 3\nxllcorner 10.0\nyllcorner 50.0\ncellsize 0.01\n"
                                            "NODATA_value -9999\n101 102 103 104\n205 206 207 208\n"
                                            "309 310 311 312\n";
  const std::string dem = folder.Path("terrain.dem");
  std::string command = "cd '" + folder.Root() +
                        "' && gdal_translate -q -of USGSDEM -a_srs EPSG:4326 grid.asc terrain.dem > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Bytes 864 to 1023 of the first record hold the fields of the newer layout.
  std::fstream file(dem, std::ios::in | std::ios::out | std::ios::binary);
  // 864 + 160 = 1024, so the blanks end exactly with the first record and the file keeps its
  // length.
  file.seekp(864);
  file << std::string(160, ' ');
  file.close();
  // Written after the blanking, so that GDAL reads the same bytes as the reader under test.
  command = "cd '" + folder.Root() + "' && gdal_translate -q -of XYZ terrain.dem heights.xyz > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // GDAL's heights per column (x), from south to north.
  std::map<double, std::vector<double>> columns;
  std::ifstream xyz(folder.Path("heights.xyz"));
  std::map<double, std::map<double, double>> byColumn;
  // The maps sort by x and then by y, whatever order the lines come in.
  for (double x, y, z; xyz >> x >> y >> z;) byColumn[x][y] = z;
  for (const auto& [x, column] : byColumn) {
    for (const auto& [y, z] : column) columns[x].push_back(z);
  }
  ASSERT_EQ(columns.size(), 4u);

  Document document;
  FilterSettings settings;
  // A factor other than 1 shows that the setting reaches the points.
  settings.dem.factor = 3.0f;
  FileContext context;
  context.loadObjects = 1;
  StrCopyBounded(context.path, dem.c_str(), kFileContextPathLength);
  context.document = &document;
  context.settings = &settings;
  const std::string head = [&] {
    std::stringstream s;
    s << std::ifstream(dem, std::ios::binary).rdbuf();
    return s.str().substr(0, 1024);
  }();
  // The head lacks the binary form's magic, so the .dem ending and a head without control bytes
  // must decide.
  EXPECT_EQ(RecognizeDem(dem.c_str(), reinterpret_cast<const uint8_t*>(head.data()), int32_t(head.size()), 0), 1);
  ASSERT_EQ(LoadDem(&context), 0);
  SceneObject* grid = document.GetFirstObject();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetPointCount(), 12);
  int32_t profile = 0;
  for (const auto& [x, heights] : columns) {
    ASSERT_EQ(heights.size(), 3u);
    for (int32_t s = 0; s < 3; ++s) {
      // Points are expected in rows of four from the south: profile 2 at elevation 1 is point 6.
      const Vector& p = grid->GetPoints()[s * 4 + profile];
      // A height of 309 should stand at y = 309 x 0.1 x 3 = 92.7.
      EXPECT_NEAR(p.y / (0.1 * 3.0), heights[s], 1e-3) << "profile " << profile << " elevation " << s;
    }
    ++profile;
  }
}

}  // namespace dem_outside_test
}  // namespace
}  // namespace vorlan
