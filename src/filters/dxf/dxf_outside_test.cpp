// The DXF reader against files made and read by ezdxf, and the sample
// drawings of Debian's assimp-testmodels.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "filters/dxf/dxf_reader.h"
#include "filters/kit/kit_test_support.h"
#include "platform/os/file_table.h"
#include "platform/os/text.h"
#include "python_script.h"
#include "scene/document.h"
#include "scene/file_context.h"
#include "scene/file_format_test_support.h"
#include "scene/preferences_record.h"

namespace vorlan {
namespace {

struct LayerSeen {
  int32_t colour = 0;
  int32_t frozen = 0;
};

// Runs the group-code loop over a file and keeps the layer table it read.
std::map<std::string, LayerSeen> ReadLayers(const std::string& path, FileResult* result) {
  DxfReader reader;
  char buffer[kDxfBufferSize];
  reader.buffer = buffer;
  const FileHandle handle = FileOpen(path.c_str(), FILE_READ, 0);
  std::map<std::string, LayerSeen> layers;
  if (!handle) return layers;
  reader.size = FileSize(handle);
  DxfFile file{intptr_t(handle)};
  ReadDxfEntities(&reader, &file, 1.0f);
  FileClose(handle);
  *result = reader.result;
  while (DxfLayer* layer = reader.layers) {
    reader.layers = layer->next;
    if (layer->name[0]) layers[layer->name] = {layer->colour, layer->frozen};
    delete layer;
  }
  return layers;
}

TEST(DxfOutside, LayerRecordsMatchWhatEzdxfReadsOfItsOwnFile) {
  testing::TempFolder folder;
  const std::string path = folder.Path("layers.dxf");
  // ezdxf writes an R12 drawing with three layers and an entity on each, then
  // reads its own file back and prints the layer table as it sees it.
  const std::string script = R"(
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(3)
path = sys.stdin.readline().strip()
doc = ezdxf.new('R12')
doc.layers.new('A', dxfattribs={'color': 1}).freeze()
doc.layers.new('B', dxfattribs={'color': 3})
msp = doc.modelspace()
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)], dxfattribs={'layer': 'A'})
msp.add_line((0, 0, 0), (5, 5, 0), dxfattribs={'layer': 'B'})
msp.add_circle((0, 0), 2, dxfattribs={'layer': '0'})
doc.saveas(path)
back = ezdxf.readfile(path)
for layer in back.layers:
    print(layer.dxf.name.upper(), abs(layer.dxf.color), 1 if layer.is_frozen() else 0)
)";
  const test::PythonResult result = test::RunPythonScript(script, path + "\n");
  ASSERT_TRUE(result.ran) << result.problem;
  FileResult read = -99;
  const std::map<std::string, LayerSeen> ours = ReadLayers(path, &read);
  EXPECT_EQ(read, 0);
  std::istringstream lines(result.output);
  std::string name;
  int32_t colour = 0, frozen = 0, compared = 0;
  while (lines >> name >> colour >> frozen) {
    auto found = ours.find(name);
    ASSERT_NE(found, ours.end()) << name;
    EXPECT_EQ(found->second.colour, colour) << name;
    EXPECT_EQ(found->second.frozen, frozen) << name;
    ++compared;
  }
  EXPECT_GE(compared, 3);
}

TEST(DxfOutside, TheSampleDrawingsReadToTheirEnd) {
  testing::RegisterKitTypes();
  const std::filesystem::path samples = "/usr/share/assimp/models/DXF";
  int32_t read = 0;
  for (const char* name : {"wuson.dxf", "PinkEggFromLW.dxf", "lineTest.dxf", "issue_2229.dxf"}) {
    const std::filesystem::path path = samples / name;
    if (!std::filesystem::exists(path)) continue;
    Document document;
    FilterSettings settings;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = &document;
    context.settings = &settings;
    EXPECT_EQ(LoadDxf(&context), 0) << name;
    EXPECT_NE(document.GetFirstObject(), nullptr) << name;
    ++read;
  }
  EXPECT_EQ(read, 4) << "scripts/install-deps installs assimp-testmodels";
}

}  // namespace
}  // namespace vorlan
