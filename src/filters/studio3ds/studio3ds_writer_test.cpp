#include "filters/studio3ds/studio3ds_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "filters/scene_formats.h"
#include "filters/studio3ds/studio3ds_chunks.h"
#include "filters/studio3ds/studio3ds_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/primitives/primitive_meshes.h"
#include "materials/standard_material.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "platform/pictures/outside_tool_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace studio3ds_writer_test {

using testing::AddMesh;
using testing::LE;
using testing::LEFloat;
using testing::Place;
using testing::Studio3dsTest;

// A chunk of a written file: id, where its data starts, its end, its children.
struct Chunk3ds {
  uint16_t id = 0;
  size_t data = 0;
  size_t end = 0;
  std::vector<Chunk3ds> children;
};


// Bytes of data before the nested chunks, for the chunks that nest.
size_t DataBefore(const std::string& b, uint16_t id, size_t data) {
  switch (id) {
    case 0x4000:
    case 0x4130:
      return b.find('\0', data) + 1 - data;
    case 0x4120:
      return 2 + 8 * LE(b, data, 2);
    case 0x4600:
      return 12;
    default:
      return 0;
  }
}
bool Nests(uint16_t id) {
  for (uint16_t n : {0x4D4D, 0x3D3D, 0x4000, 0x4100, 0x4120, 0x4600, 0xAFFF, 0xA010, 0xA020, 0xA030, 0xA040, 0xA041,
                     0xA050, 0xA084, 0xA200, 0xA204, 0xA210, 0xA220, 0xA230, 0xA33C, 0xA33D, 0xB000, 0xB002})
    if (n == id) return true;
  return false;
}

// Walks the chunks from..to; every length must end exactly at its parent's end.
std::vector<Chunk3ds> Walk(const std::string& b, size_t from, size_t to) {
  std::vector<Chunk3ds> out;
  while (from < to) {
    EXPECT_LE(from + 6, to) << "a header passes its container";
    if (from + 6 > to) break;
    Chunk3ds c;
    c.id = uint16_t(LE(b, from, 2));
    c.data = from + 6;
    c.end = from + LE(b, from + 2, 4);
    EXPECT_LE(c.end, to) << std::hex << c.id << " passes its container";
    if (c.end > to || c.end < c.data) break;
    if (Nests(c.id)) c.children = Walk(b, c.data + DataBefore(b, c.id, c.data), c.end);
    out.push_back(c);
    from = c.end;
  }
  EXPECT_EQ(from, to) << "the chunks fill their container exactly";
  return out;
}

void Collect(const std::vector<Chunk3ds>& list, uint16_t id, std::vector<const Chunk3ds*>* out) {
  for (const Chunk3ds& c : list) {
    if (c.id == id) out->push_back(&c);
    Collect(c.children, id, out);
  }
}

std::vector<uint16_t> Ids(const std::vector<Chunk3ds>& list) {
  std::vector<uint16_t> ids;
  for (const Chunk3ds& c : list) ids.push_back(c.id);
  return ids;
}

// What `assimp info -r` reports of a file.
struct AssimpCounts {
  bool ok = false;
  int faces = -1, meshes = -1, cameras = -1, lights = -1;
  std::string materials;
};
AssimpCounts AssimpInfo(const std::string& file, const std::string& scratch) {
  AssimpCounts counts;
  if (RunTool("assimp info '" + file + "' -r > '" + scratch + "' 2>/dev/null") != 0) return counts;
  std::istringstream lines(ReadFileText(scratch));
  std::string line;
  bool materials = false;
  while (std::getline(lines, line)) {
    auto value = [&](const char* key, int* out) {
      if (line.rfind(key, 0) == 0 && line.find('(') == std::string::npos) *out = std::stoi(line.substr(std::strlen(key)));
    };
    value("Faces:", &counts.faces);
    value("Meshes:", &counts.meshes);
    value("Cameras:", &counts.cameras);
    value("Lights:", &counts.lights);
    if (line.rfind("Named Materials:", 0) == 0) materials = true;
    else if (materials && line.empty()) materials = false;
    else if (materials) counts.materials += line + "\n";
  }
  counts.ok = counts.faces >= 0;
  return counts;
}

// A file's content without its order: every material (its bytes), named
// object and keyframer node (ids, names, whole numbers, a node's parent by
// name) as a key, with the floats it holds, which a trip may round.
using Content = std::map<std::string, std::vector<float>>;

// Chunks of floats, and the bytes before their floats.
bool FloatChunk(uint16_t id, size_t* skip) {
  for (const auto& [chunk, before] : {std::pair<uint16_t, size_t>{0x4110, 2}, {0x4140, 2}, {0x4160, 0}, {0x4600, 0},
                                      {0x4610, 0}, {0x4700, 0}, {0x0010, 0}, {0x465B, 0}}) {
    if (chunk == id) return *skip = before, true;
  }
  return false;
}

void Describe(const std::string& b, const Chunk3ds& c, std::string* key, std::vector<float>* floats) {
  const size_t own = c.children.empty() ? c.end : c.data + DataBefore(b, c.id, c.data);
  *key += std::to_string(c.id) + "(";
  size_t skip = 0;
  if (FloatChunk(c.id, &skip)) {
    *key += b.substr(c.data, skip);
    for (size_t at = c.data + skip; at + 4 <= own; at += 4) floats->push_back(LEFloat(b, at));
  } else {
    *key += b.substr(c.data, own - c.data);
  }
  for (const Chunk3ds& child : c.children) Describe(b, child, key, floats);
  *key += ")";
}

Content ContentOf(const std::string& b) {
  Content content;
  std::vector<const Chunk3ds*> found;
  const auto tree = Walk(b, 0, b.size());
  for (uint16_t id : {0xAFFF, 0x4000}) Collect(tree, id, &found);
  for (const Chunk3ds* c : found) {
    std::string key;
    std::vector<float> floats;
    Describe(b, *c, &key, &floats);
    EXPECT_EQ(content.count(key), 0u) << "one entry per key";
    content[key] = floats;
  }
  // Keyframer nodes: names by node id, then each node with its parent's name.
  std::vector<const Chunk3ds*> keyframers;
  Collect(tree, 0xB000, &keyframers);
  if (keyframers.size() != 1) return content;
  std::map<uint32_t, std::string> names;
  for (int round = 0; round < 2; ++round) {
    for (const Chunk3ds& node : keyframers[0]->children) {
      if (node.id == 0xB00A) continue;
      uint32_t id = 0;
      std::string key = std::to_string(node.id), name;
      std::vector<float> floats;
      for (size_t at = node.data; at + 6 <= node.end; at += LE(b, at + 2, 4)) {
        const uint16_t chunk = uint16_t(LE(b, at, 2));
        const size_t data = at + 6, end = at + LE(b, at + 2, 4);
        if (chunk == 0xB030) {
          id = LE(b, data, 2);
        } else if (chunk == 0xB010) {
          name = b.c_str() + data;
          const uint32_t parent = LE(b, data + name.size() + 5, 2);
          key += " " + name + " under " + (parent == kNoParentId ? std::string("-") : names[parent]);
        } else if (chunk == 0xB011) {
          key += " as " + std::string(b.c_str() + data);
        } else {
          // Tracks of one key: its header, then the key's frame and flags.
          key += " " + std::to_string(chunk);
          for (size_t f = data + (chunk >= 0xB020 && chunk <= 0xB025 ? 20 : 0); f + 4 <= end; f += 4)
            floats.push_back(LEFloat(b, f));
        }
      }
      if (round == 0) names[id] = name + (node.id == 0xB004 || node.id == 0xB006 ? ".t" : "");
      else content[key] = floats;
    }
  }
  return content;
}

// Two contents hold the same keys, and floats within a trip's rounding.
void ExpectSameContent(const Content& a, const Content& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    ASSERT_EQ(i->first, j->first) << what;
    ASSERT_EQ(i->second.size(), j->second.size()) << what;
    for (size_t k = 0; k < i->second.size(); ++k) {
      EXPECT_NEAR(i->second[k], j->second[k], 1e-4f * std::max(1.0f, std::fabs(i->second[k])))
          << what << ": float " << k << " of " << i->first.substr(0, 40);
    }
  }
}

class Studio3dsWriterTest : public Studio3dsTest {
 protected:
  FileResult SaveTo(const std::string& path, Document* from) {
    FileContext context;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = from;
    context.settings = &settings;
    return SaveStudio3ds(&context);
  }
  // The file written, or "" when the save failed.
  std::string Save() {
    saved = Path("out.3ds");
    return SaveTo(saved, &document) == 0 ? ReadFileText(saved) : std::string();
  }
  std::vector<Chunk3ds> Tree(const std::string& bytes) { return Walk(bytes, 0, bytes.size()); }
  // The saved file read back and written again, count times: each file after the other.
  void Trips(int32_t count, std::vector<std::string>* files) {
    for (int32_t trip = 0; trip < count; ++trip) {
      Document back;
      ASSERT_EQ(LoadFile(saved, &back), 0);
      ASSERT_EQ(SaveTo(saved, &back), 0);
      files->push_back(ReadFileText(saved));
    }
  }

  StandardMaterial* AddMaterial(const char* name) {
    auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
    material->SetName(name);
    document.InsertMaterial(material, LastMaterial(), 0);
    return material;
  }
  Material* LastMaterial() {
    Material* last = nullptr;
    for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) last = m;
    return last;
  }
  void Link(SceneObject* object, Material* material) {
    TextureTagData* texture = object->AddTextureTag();
    ASSERT_NE(texture, nullptr);
    texture->material = material;
    texture->projection = PROJECTION_UV;
  }
  SceneObject* AddLight(const char* name, const Vector& at, int32_t spot, SceneObject* parent = nullptr) {
    SceneObject* light = AllocObject(OBJECT_LIGHT);
    light->SetName(name);
    light->SetPosition(at.x, at.y, at.z);
    static_cast<LightData*>(light->GetData())->spot = spot;
    return Place(&document, light, parent);
  }

  // A target: an object without points writes nothing of its own.
  SceneObject* AddTarget(const char* name, const Vector& at) {
    SceneObject* target = CreatePolygonObject(name, 0, 0, 0, 0);
    target->SetPosition(at.x, at.y, at.z);
    return Place(&document, target, nullptr);
  }

  std::string saved;
};

TEST_F(Studio3dsWriterTest, AnEmptyDocumentIsWrittenByteForByte) {
  using testing::Chunk;
  using testing::U16;
  using testing::U32;
  const std::string expected =
      Chunk(0x4D4D, Chunk(0x0002, U32(3)) +
                        Chunk(0x3D3D, Chunk(0x3D3E, U32(2)) + Chunk(0x0100, testing::F32(1.0f))) +
                        Chunk(0xB000, Chunk(0xB00A, U16(5) + std::string("ANIM", 5) + U32(100))));
  ASSERT_EQ(expected.size(), 65u);
  EXPECT_EQ(Save(), expected);
}

TEST_F(Studio3dsWriterTest, FacesAreReversedQuadranglesSplitAndPointsSwapAxes) {
  settings.studio3ds.factor = 10.0f;
  SceneObject* quad = CreatePolygonObject("Quad", 4, 0, 0, 1);
  const Vector points[] = {{1, 2, 3}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  std::memcpy(quad->GetPoints(), points, sizeof points);
  *quad->GetQuadrangles() = Quadrangle{0, 1, 2, 3};
  quad->Update();
  Place(&document, quad, nullptr);
  const std::string bytes = Save();
  const auto tree = Tree(bytes);
  std::vector<const Chunk3ds*> found;
  Collect(tree, 0x4120, &found);
  ASSERT_EQ(found.size(), 1u);
  const size_t d = found[0]->data;
  ASSERT_EQ(LE(bytes, d, 2), 2u);
  const uint32_t expected[] = {2, 1, 0, 7, 3, 2, 0, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LE(bytes, d + 2 + 2 * i, 2), expected[i]) << i;
  found.clear();
  Collect(tree, 0x4110, &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(LE(bytes, found[0]->data, 2), 4u);
  EXPECT_FLOAT_EQ(LEFloat(bytes, found[0]->data + 2), 0.1f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, found[0]->data + 6), 0.3f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, found[0]->data + 10), 0.2f);
}

TEST_F(Studio3dsWriterTest, EqualMaterialNamesAreNumbered) {
  for (int i = 0; i < 3; ++i) AddMaterial("Mat");
  AddMaterial("AVeryLongMaterialName");
  const std::string bytes = Save();
  std::vector<const Chunk3ds*> names;
  const auto tree = Tree(bytes);
  Collect(tree, 0xA000, &names);
  std::vector<std::string> written;
  for (const Chunk3ds* c : names) written.push_back(bytes.c_str() + c->data);
  EXPECT_EQ(written, (std::vector<std::string>{"Mat", "Mat.0001", "Mat.0002", "AVeryLongMateri"}));
}

// Names go on from where the last walk of the same name stopped, and give what
// the walk over the whole table gives: numbered names met on the way count on.
TEST_F(Studio3dsWriterTest, MaterialNamesOfManyEqualNamesTakeWorkGrowingWithThem) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> written;
  } cases[] = {
      {{"Mat", "B", "Mat", "Mat.0001", "Mat"}, {"Mat", "B", "Mat.0001", "Mat.0002", "Mat.0003"}},
      {{"A.0001", "A", "A", "A"}, {"A.0001", "A", "A.0002", "A.0003"}},
      {{"", "Material", ""}, {"Material", "Material.0001", "Material.0002"}},
  };
  for (const Case& c : cases) {
    document.FreeContents();
    std::vector<Material*> materials;
    for (const std::string& name : c.names) materials.push_back(AddMaterial(name.c_str()));
    Studio3dsWriter writer(0, &document, nullptr, &settings);
    for (Material* m : materials) writer.MakeMaterialName(m);
    std::vector<std::string> written;
    for (Material* m : materials) written.push_back(writer.GetMaterialName(m));
    EXPECT_EQ(written, c.written) << c.names[0];
  }
  auto work = [&](int32_t count) {
    document.FreeContents();
    std::vector<Material*> materials;
    for (int32_t i = 0; i < count; ++i) materials.push_back(AddMaterial(i % 5 ? "Paint" : "Other"));
    Studio3dsWriter writer(0, &document, nullptr, &settings);
    for (Material* m : materials) writer.MakeMaterialName(m);
    char last[16];
    std::snprintf(last, sizeof last, "Paint.%04d", count - count / 5 - 1);
    EXPECT_STREQ(writer.GetMaterialName(materials[count - 1]), last);
    return writer.GetMaterialNameWork();
  };
  const int64_t small = work(2000), large = work(4000);
  EXPECT_LE(large, 4 * 4000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// Names already numbered crowd the numbers equal names would get: each equal
// name counts on from where the last stopped, not from its own first number.
TEST_F(Studio3dsWriterTest, CrowdedNumbersAreCountedOverOnce) {
  auto work = [&](int32_t count) {
    document.FreeContents();
    std::vector<Material*> materials;
    char name[32];
    for (int32_t i = 1; i <= count; ++i) {
      std::snprintf(name, sizeof name, "LongerName.%04d", i);
      materials.push_back(AddMaterial(name));
    }
    for (int32_t i = 0; i < count; ++i) materials.push_back(AddMaterial(i % 2 ? "Box" : "LongerNameOfPaint"));
    Studio3dsWriter writer(0, &document, nullptr, &settings);
    for (Material* m : materials) writer.MakeMaterialName(m);
    // The first of each keeps its name, the others follow the crowd.
    EXPECT_STREQ(writer.GetMaterialName(materials[count]), "LongerNameOfPai");
    EXPECT_STREQ(writer.GetMaterialName(materials[count + 1]), "Box");
    std::snprintf(name, sizeof name, "LongerName.%04d", count + 1);
    EXPECT_STREQ(writer.GetMaterialName(materials[count + 2]), name);
    std::snprintf(name, sizeof name, "LongerName.%04d", count + count / 2 - 1);
    EXPECT_STREQ(writer.GetMaterialName(materials[2 * count - 2]), name);
    std::snprintf(name, sizeof name, "Box.%04d", count / 2 - 1);
    EXPECT_STREQ(writer.GetMaterialName(materials[2 * count - 1]), name);
    return writer.GetMaterialNameWork();
  };
  const int64_t small = work(1000), large = work(2000);
  EXPECT_LE(large, 8 * 2000);
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// A numbered name is compared again with every name before it: "A.0001", "A",
// "A" would otherwise give A.0001 twice, and the blue face would read back red.
TEST_F(Studio3dsWriterTest, ANumberedMaterialNameMeetsNoEarlierName) {
  const Vector colors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const char* names[] = {"A.0001", "A", "A"};
  StandardMaterial* materials[3];
  for (int i = 0; i < 3; ++i) {
    materials[i] = AddMaterial(names[i]);
    materials[i]->color.col = colors[i];
  }
  SceneObject* tri = AddMesh(&document, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Link(tri, materials[2]);
  const std::string bytes = Save();
  const auto tree = Tree(bytes);
  std::vector<const Chunk3ds*> found;
  Collect(tree, 0xA000, &found);
  std::vector<std::string> written;
  for (const Chunk3ds* c : found) written.push_back(bytes.c_str() + c->data);
  EXPECT_EQ(written, (std::vector<std::string>{"A.0001", "A", "A.0002"}));
  found.clear();
  Collect(tree, 0x4130, &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(bytes.c_str() + found[0]->data, "A.0002");

  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  SceneObject* read = back.FindObject("Tri");
  ASSERT_NE(read, nullptr);
  const TextureTagData* texture = nullptr;
  for (SceneObject* o = read; o && !texture; o = o == read ? o->GetDown() : o->GetNext())
    texture = static_cast<const TextureTagData*>(o->GetTextureTagData(0));
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->material, nullptr);
  Vector c;
  texture->material->GetChannelColor(&c, CHANNEL_COLOR);
  EXPECT_GT(c.z, 0.0f) << "the face keeps its blue material";
  EXPECT_EQ(c.x, 0.0f);
}

TEST_F(Studio3dsWriterTest, MaterialChunksFollowTheUsedChannels) {
  StandardMaterial* plain = AddMaterial("Plain");
  StandardMaterial* textured = AddMaterial("Textured");
  std::strcpy(textured->color.tex, "C:\\maps\\longtexturename.jpeg");
  textured->color.tex_s = 0.5f;
  StandardMaterial* short_name = AddMaterial("Short");
  std::strcpy(short_name->color.tex, "tex.tga");
  const std::string bytes = Save();
  const auto tree = Tree(bytes);
  std::vector<const Chunk3ds*> materials;
  Collect(tree, 0xAFFF, &materials);
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_EQ(Ids(materials[0]->children), (std::vector<uint16_t>{0xA000, 0xA020}));
  EXPECT_EQ(Ids(materials[1]->children), (std::vector<uint16_t>{0xA000, 0xA020, 0xA200}));
  const Chunk3ds& map = materials[1]->children[2];
  ASSERT_EQ(Ids(map.children), (std::vector<uint16_t>{0x0030, 0xA300}));
  EXPECT_EQ(LE(bytes, map.children[0].data, 2), 50u);
  EXPECT_STREQ(bytes.c_str() + map.children[1].data, "C:\\maps\\longtext.jpe");
  std::vector<const Chunk3ds*> files;
  Collect(materials[2]->children, 0xA300, &files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_STREQ(bytes.c_str() + files[0]->data, "tex.tga");
  (void)plain;
}

// A colour chunk holds the colour under the channel's map, which readers mix
// with the map's amount; a material with its Color channel off shows black
// and says so. Each reads back showing what it showed, and assimp, which
// takes the colour chunk as the diffuse colour, sees black for the one off.
TEST_F(Studio3dsWriterTest, MaterialsReadBackShowingTheirColours) {
  const struct {
    const char* name;
    int used;
    Vector color;
    float brightness;
    const char* map;
    float amount;
    Vector shows;
    Vector diffuse;  // the colour chunk: what assimp sees
  } cases[] = {
      {"Off", 0, {1, 1, 1}, 1.0f, "", 0.0f, {0, 0, 0}, {0, 0, 0}},
      {"Dim", 1, {1, 0, 0}, 0.5f, "", 0.0f, {0.5f, 0, 0}, {0.5f, 0, 0}},
      // Half the colour and half a texture of mean grey 0.5.
      {"Mapped", 1, {0.5f, 0.3f, 0.2f}, 0.5f, "wood.tga", 0.5f, {0.5f, 0.4f, 0.35f}, {0.5f, 0.3f, 0.2f}},
      // A brightness the map's amount does not leave: the chunk holds more.
      {"Bright", 1, {0.4f, 0.2f, 0.1f}, 1.0f, "wood.tga", 0.25f, {0.525f, 0.325f, 0.225f}, {0.5333333f, 0.2666667f, 0.1333333f}},
  };
  for (const auto& c : cases) {
    StandardMaterial* m = AddMaterial(c.name);
    m->used[CHANNEL_COLOR] = c.used;
    m->color.col = c.color;
    m->color.col_s = c.brightness;
    std::strcpy(m->color.tex, c.map);
    m->color.tex_s = c.amount;
    m->used[CHANNEL_HIGHLIGHT] = m->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
    m->highlightColor.col = c.color;
    m->highlightColor.col_s = c.brightness;
    std::strcpy(m->highlightColor.tex, c.map);
    m->highlightColor.tex_s = c.amount;
    Vector shown;
    m->GetChannelColor(&shown, CHANNEL_COLOR);
    ASSERT_NEAR(shown.x, c.shows.x, 1e-6) << c.name;
    Link(AddMesh(&document, c.name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), m);
  }
  ASSERT_NE(Save(), "");
  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  for (const auto& c : cases) {
    Material* read = nullptr;
    for (Material* m = back.GetFirstMaterial(); m; m = m->GetNext()) {
      if (!std::strcmp(m->GetName(), c.name)) read = m;
    }
    ASSERT_NE(read, nullptr) << c.name;
    for (int32_t channel : {CHANNEL_COLOR, CHANNEL_HIGHLIGHT_COLOR}) {
      if (channel == CHANNEL_HIGHLIGHT_COLOR && !c.used) continue;
      Vector shows;
      read->GetChannelColor(&shows, channel);
      EXPECT_NEAR(shows.x, c.shows.x, 1e-5) << c.name << " channel " << channel;
      EXPECT_NEAR(shows.y, c.shows.y, 1e-5) << c.name << " channel " << channel;
      EXPECT_NEAR(shows.z, c.shows.z, 1e-5) << c.name << " channel " << channel;
    }
  }
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp missing";
  const auto diffuse = testing::AssimpDiffuseColors(saved, Path("assimp.obj"));
  for (const auto& c : cases) {
    const auto found = diffuse.find(c.name);
    ASSERT_NE(found, diffuse.end()) << c.name;
    EXPECT_NEAR(found->second.x, c.diffuse.x, 1e-5) << c.name;
    EXPECT_NEAR(found->second.y, c.diffuse.y, 1e-5) << c.name;
    EXPECT_NEAR(found->second.z, c.diffuse.z, 1e-5) << c.name;
  }
}

// The shininess is the percentage whose width readers take back nearest the
// width (30.56 for 0.3; a width below the least, 0.0234, takes the end, 93.4);
// the strength twice the height in percent, as readers halve it.
TEST_F(Studio3dsWriterTest, HighlightWidthBecomesShininess) {
  const struct {
    float width;
    uint32_t shininess;
  } cases[] = {{0.3f, 31}, {0.0f, 93}};
  for (const auto& c : cases) {
    StandardMaterial* m = AddMaterial("Shiny");
    m->used[CHANNEL_HIGHLIGHT] = 1;
    m->highlight.width = c.width;
    m->highlight.height = 0.25f;
  }
  const std::string bytes = Save();
  std::vector<const Chunk3ds*> materials;
  const auto tree = Tree(bytes);
  Collect(tree, 0xAFFF, &materials);
  ASSERT_EQ(materials.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& children = materials[i]->children;
    EXPECT_EQ(Ids(children), (std::vector<uint16_t>{0xA000, 0xA020, 0xA040, 0xA041, 0xA030}));
    EXPECT_EQ(LE(bytes, children[2].children[0].data, 2), cases[i].shininess) << cases[i].width;
    EXPECT_EQ(LE(bytes, children[3].children[0].data, 2), 50u);
  }
}

// 70,000 triangles over 70,002 points: each piece takes only the points its
// faces use.
TEST_F(Studio3dsWriterTest, ABigMeshIsWrittenInPiecesAndEmptyMeshesNotAtAll) {
  const int32_t triangles = 70000;
  SceneObject* big = CreatePolygonObject("Big", triangles + 2, 0, triangles, 0);
  Vector* p = big->GetPoints();
  for (int32_t i = 0; i < triangles + 2; ++i) p[i] = Vector(float(i), float(i % 2), 0.0f);
  Triangle* t = big->GetTriangles();
  for (int32_t i = 0; i < triangles; ++i) t[i] = Triangle{i, i + 1, i + 2};
  big->Update();
  Place(&document, big, nullptr);
  Place(&document, CreatePolygonObject("Empty", 0, 0, 0, 0), nullptr);
  const std::string bytes = Save();
  std::vector<const Chunk3ds*> objects;
  const auto tree = Tree(bytes);
  Collect(tree, 0x4000, &objects);
  ASSERT_EQ(objects.size(), 4u);
  const struct {
    const char* name;
    uint32_t faces, points;
  } pieces[] = {{"Big", 21000, 21002}, {"TooBig0000", 21000, 21002}, {"TooBig0001", 21000, 21002},
                {"TooBig0002", 7000, 7002}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(bytes.c_str() + objects[i]->data, pieces[i].name);
    std::vector<const Chunk3ds*> points, faces;
    Collect(objects[i]->children, 0x4110, &points);
    Collect(objects[i]->children, 0x4120, &faces);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(LE(bytes, points[0]->data, 2), pieces[i].points) << i;
    EXPECT_EQ(LE(bytes, faces[0]->data, 2), pieces[i].faces) << i;
    // The first face of every piece starts at its own first point.
    EXPECT_EQ(LE(bytes, faces[0]->data + 6, 2), 0u) << i;
  }
  const AssimpCounts info = AssimpInfo(saved, Path("info.txt"));
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.faces, triangles);
  EXPECT_EQ(info.meshes, 4);
}

// An object already named like a piece (a split file read back holds such
// names) keeps its name; the pieces pass over it.
TEST_F(Studio3dsWriterTest, PieceNamesPassOverTheNamesOfObjects) {
  AddMesh(&document, "TooBig0000", {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}});
  const int32_t triangles = 66000;
  SceneObject* big = CreatePolygonObject("Big", triangles + 2, 0, triangles, 0);
  for (int32_t i = 0; i < triangles + 2; ++i) big->GetPoints()[i] = Vector(float(i), float(i % 2), 0.0f);
  for (int32_t i = 0; i < triangles; ++i) big->GetTriangles()[i] = Triangle{i, i + 1, i + 2};
  big->Update();
  Place(&document, big, nullptr);
  const std::string bytes = Save();
  std::vector<const Chunk3ds*> objects;
  const auto tree = Tree(bytes);
  Collect(tree, 0x4000, &objects);
  std::vector<std::string> names;
  for (const Chunk3ds* c : objects) names.push_back(bytes.c_str() + c->data);
  EXPECT_EQ(names, (std::vector<std::string>{"TooBig0000", "Big", "TooBig0001", "TooBig0002", "TooBig0003"}));

  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  int32_t read = 0, objectsRead = 0;
  std::function<void(SceneObject*)> count = [&](SceneObject* first) {
    for (SceneObject* o = first; o; o = o->GetNext()) {
      read += o->GetTriangleCount() + 2 * o->GetQuadrangleCount();
      objectsRead += o->GetPointCount() > 0;
      count(o->GetDown());
    }
  };
  count(back.GetFirstObject());
  EXPECT_EQ(read, triangles + 1);
  EXPECT_EQ(objectsRead, 5);
  SceneObject* small = back.FindObject("TooBig0000");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->GetTriangleCount(), 1);
  const AssimpCounts info = AssimpInfo(saved, Path("info.txt"));
  if (!info.ok) GTEST_SKIP() << "assimp missing";
  EXPECT_EQ(info.faces, triangles + 1);
}

TEST_F(Studio3dsWriterTest, LightsAndCamerasAreWrittenWhereTheyAreInTheWorld) {
  SceneObject* parent = Place(&document, CreatePolygonObject("Parent", 0, 0, 0, 0), nullptr);
  parent->SetPosition(100, 0, 0);
  SceneObject* spot = AddLight("Spot", Vector(0, 10, 0), 1, parent);
  static_cast<LightData*>(spot->GetData())->angle = 20.0f * 0.017453292f;
  AddTarget("Spot.t", Vector(0, 0, 50));
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Camera");
  camera->SetPosition(0, 0, -10);
  Place(&document, camera, parent);
  // assimp refuses a file without a mesh.
  AddMesh(&document, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const std::string bytes = Save();
  const auto tree = Tree(bytes);
  std::vector<const Chunk3ds*> lights, spots, cameras;
  Collect(tree, 0x4600, &lights);
  Collect(tree, 0x4610, &spots);
  Collect(tree, 0x4700, &cameras);
  ASSERT_EQ(lights.size(), 1u);
  ASSERT_EQ(spots.size(), 1u);
  ASSERT_EQ(cameras.size(), 1u);
  // File axes: x, z, y.
  EXPECT_FLOAT_EQ(LEFloat(bytes, lights[0]->data), 100.0f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, lights[0]->data + 8), 10.0f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, spots[0]->data + 4), 50.0f) << "the target's global z";
  EXPECT_NEAR(LEFloat(bytes, spots[0]->data + 12), 20.0f, 1e-3) << "hotspot";
  EXPECT_NEAR(LEFloat(bytes, spots[0]->data + 16), 20.0f, 1e-3) << "falloff";
  EXPECT_FLOAT_EQ(LEFloat(bytes, cameras[0]->data), 100.0f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, cameras[0]->data + 4), -10.0f);
  EXPECT_FLOAT_EQ(LEFloat(bytes, cameras[0]->data + 16), 90.0f) << "100 ahead along the camera's z";
  const AssimpCounts info = AssimpInfo(saved, Path("info.txt"));
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.lights, 1);
  EXPECT_EQ(info.cameras, 1);
}

TEST_F(Studio3dsWriterTest, WhatIsWrittenReadsBack) {
  StandardMaterial* red = AddMaterial("Red");
  red->color.col = Vector(1.0f, 0.0f, 0.0f);
  red->color.col_s = 0.5f;
  StandardMaterial* wood = AddMaterial("Wood");
  std::strcpy(wood->color.tex, "woodentexture.tiff");
  SceneObject* box = MakeBoxMesh("Box", 2, 2, 2);
  box->Update();
  Place(&document, box, nullptr);
  box->SetPosition(5, 6, 7);
  Link(box, wood);
  UVCoord* uvs = static_cast<UVCoord*>(box->MakeTag(TAG_UV, box->GetPointCount(), nullptr)->GetData());
  for (int32_t i = 0; i < box->GetPointCount(); ++i) uvs[i] = UVCoord{0.125f * float(i), 0.5f};
  SceneObject* tri = AddMesh(&document, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, box);
  Link(tri, red);
  SceneObject* light = AddLight("Lamp", Vector(1, 2, 3), 0);
  SceneObject* spot = AddLight("Spot", Vector(-4, 5, 6), 1);
  AddTarget("Spot.t", Vector(0, 0, 0));
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Camera");
  camera->SetPosition(0, 1, -20);
  Place(&document, camera, nullptr);

  ASSERT_NE(Save(), "");
  const AssimpCounts info = AssimpInfo(saved, Path("info.txt"));
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.faces, 12 + 1);
  EXPECT_EQ(info.meshes, 2);
  EXPECT_EQ(info.lights, 2);
  EXPECT_EQ(info.cameras, 1);
  for (const char* name : {"Red", "Wood"}) EXPECT_NE(info.materials.find(name), std::string::npos) << name;

  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  auto find = [&](const char* name) { return back.FindObject(name); };
  for (const char* name : {"Box", "Tri", "Lamp", "Spot", "Spot.t", "Camera", "Camera.t", "Lamp"})
    EXPECT_NE(find(name), nullptr) << name;
  SceneObject* box2 = find("Box");
  ASSERT_NE(box2, nullptr);
  EXPECT_EQ(box2->GetTriangleCount() + box2->GetQuadrangleCount() * 2, 12);
  Matrix original, read;
  box->GetGlobalMatrix(original);
  box2->GetGlobalMatrix(read);
  for (int32_t i = 0; i < box->GetPointCount(); ++i) {
    Vector a, b;
    MatrixMulVector(a, original, box->GetPoints()[i]);
    bool matched = false;
    for (int32_t j = 0; j < box2->GetPointCount() && !matched; ++j) {
      MatrixMulVector(b, read, box2->GetPoints()[j]);
      matched = std::fabs(a.x - b.x) < 1e-4 && std::fabs(a.y - b.y) < 1e-4 && std::fabs(a.z - b.z) < 1e-4;
    }
    EXPECT_TRUE(matched) << "world point " << i;
  }
  for (SceneObject* o : {light, spot, camera}) {
    SceneObject* r = find(o->GetName());
    ASSERT_NE(r, nullptr);
    Matrix a, b;
    o->GetGlobalMatrix(a);
    r->GetGlobalMatrix(b);
    EXPECT_NEAR(a.offset.x, b.offset.x, 1e-4) << o->GetName();
    EXPECT_NEAR(a.offset.y, b.offset.y, 1e-4) << o->GetName();
    EXPECT_NEAR(a.offset.z, b.offset.z, 1e-4) << o->GetName();
  }
  Material* red2 = nullptr;
  Material* wood2 = nullptr;
  for (Material* m = back.GetFirstMaterial(); m; m = m->GetNext()) {
    if (!std::strcmp(m->GetName(), "Red")) red2 = m;
    if (!std::strcmp(m->GetName(), "Wood")) wood2 = m;
  }
  ASSERT_NE(red2, nullptr);
  ASSERT_NE(wood2, nullptr);
  Vector c;
  red2->GetChannelColor(&c, CHANNEL_COLOR);
  EXPECT_NEAR(c.x, 0.5f, 1e-4);
  EXPECT_NEAR(c.y, 0.0f, 1e-4);
  EXPECT_STREQ(static_cast<StandardMaterial*>(wood2)->color.tex, "woodente.tif");
}

// A rolled camera reads back rolled, under a turned parent too; a parallel
// light, which the format lacks, goes out as a spot at its place aimed along
// its direction with a cone of nearly a half turn.
TEST_F(Studio3dsWriterTest, RolledCamerasAndParallelLightsKeepTheirTurns) {
  SceneObject* holder = Place(&document, CreatePolygonObject("Holder", 0, 0, 0, 0), nullptr);
  holder->SetPosition(10, 0, 0);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  std::vector<SceneObject*> cameras;
  for (SceneObject* parent : {static_cast<SceneObject*>(nullptr), holder}) {
    SceneObject* camera = AllocObject(OBJECT_CAMERA);
    camera->SetName(parent ? "Inner" : "Camera");
    camera->SetPosition(0, 1, -20);
    camera->SetRotation(0.5f, -0.3f, 0.7f);
    cameras.push_back(Place(&document, camera, parent));
  }
  SceneObject* sun = AddLight("Sun", Vector(5, 50, 0), 0);
  sun->SetRotation(0.4f, 0.9f, 0);
  static_cast<LightData*>(sun->GetData())->parallel = 1;
  AddMesh(&document, "Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, sun);

  const std::string bytes = Save();
  const auto tree = Tree(bytes);
  std::vector<const Chunk3ds*> spots, bodies;
  Collect(tree, 0x4610, &spots);
  Collect(tree, 0x4700, &bodies);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_FLOAT_EQ(LEFloat(bytes, spots[0]->data + 12), 174.0f) << "hotspot";
  EXPECT_FLOAT_EQ(LEFloat(bytes, spots[0]->data + 16), 175.0f) << "falloff";
  ASSERT_EQ(bodies.size(), 2u);
  // The top-level camera's bank, in degrees (the inner one's is its world bank).
  EXPECT_TRUE(std::fabs(LEFloat(bytes, bodies[0]->data + 24) - 40.10705f) < 1e-3f ||
              std::fabs(LEFloat(bytes, bodies[1]->data + 24) - 40.10705f) < 1e-3f);

  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  for (SceneObject* o : {cameras[0], cameras[1], sun}) {
    SceneObject* r = back.FindObject(o->GetName());
    ASSERT_NE(r, nullptr) << o->GetName();
    Matrix a, b;
    o->GetGlobalMatrix(a);
    r->GetGlobalMatrix(b);
    const Vector* axes[][2] = {{&a.offset, &b.offset}, {&a.v1, &b.v1}, {&a.v2, &b.v2}, {&a.v3, &b.v3}};
    for (const auto& axis : axes) {
      EXPECT_NEAR(axis[0]->x, axis[1]->x, 1e-3) << o->GetName();
      EXPECT_NEAR(axis[0]->y, axis[1]->y, 1e-3) << o->GetName();
      EXPECT_NEAR(axis[0]->z, axis[1]->z, 1e-3) << o->GetName();
    }
  }
  // The parallel light comes back as that spot; the mesh it holds stays in place.
  auto* light = static_cast<LightData*>(back.FindObject("Sun")->GetData());
  EXPECT_EQ(light->spot, 1);
  EXPECT_NEAR(light->angle, 175.0f * 0.017453292f, 1e-4);
  ASSERT_NE(back.FindObject("Tri"), nullptr);
  EXPECT_STREQ(back.FindObject("Tri")->GetUp()->GetName(), "Sun");
}

// Placements the tracks cannot hold as they stand: a turned child of an
// unevenly scaled parent (a shear), children and grandchildren of flattened
// objects, children of a turned light, of a turned camera (which the reader
// turns to its target), of a spot or parallel light, of a camera aiming at
// a target object, of a spline, which writes no node, and of mirrored or
// flattened ones of these. Each comes back at its world points, point by point,
// in our reader and in assimp (which takes a zero scale in a track for one).
TEST_F(Studio3dsWriterTest, NestedMeshesKeepTheirWorldPoints) {
  // A box with one corner pulled out: no turn or mirror maps its points onto themselves.
  auto box = [&](const char* name, SceneObject* parent, const Vector& at) {
    SceneObject* b = MakeBoxMesh(name, 2, 2, 2);
    b->GetPoints()[0] = Vector(1.5f, 1.3f, 1.2f);
    b->Update();
    Place(&document, b, parent);
    b->SetPosition(at.x, at.y, at.z);
    return b;
  };
  std::vector<SceneObject*> children;
  SceneObject* wide = box("Wide", nullptr, Vector(0, 0, 0));
  wide->SetScale(2, 1, 1);
  children.push_back(box("Sheared", wide, Vector(10, 0, 0)));
  children.back()->SetRotation(0.5f, 0, 0);
  SceneObject* flat = box("Flat", nullptr, Vector(100, 0, 0));
  flat->SetScale(1, 0, 1);
  SceneObject* flatChild = box("FlatChild", flat, Vector(1, 1, 1));
  children.push_back(flatChild);
  SceneObject* lamp = AddLight("Lamp", Vector(0, 0, 100), 0);
  lamp->SetRotation(0.5f, 0, 0);
  children.push_back(box("UnderLamp", lamp, Vector(10, 0, 0)));
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Eye");
  Place(&document, camera, nullptr);
  camera->SetPosition(0, 100, 0);
  camera->SetRotation(0, 0.4f, 0.2f);
  children.push_back(box("UnderEye", camera, Vector(0, 10, 0)));
  // A spline as the writer sees it: a type that writes no node.
  struct Nodeless : SceneObject {
    int32_t GetType() override { return OBJECT_SPLINE; }
  };
  SceneObject* path = new (testing::kKitTestMemoryTag) Nodeless();
  path->SetName("Path");
  Place(&document, path, nullptr);
  path->SetPosition(-50, 0, 0);
  path->SetRotation(0.3f, 0, 0);
  children.push_back(box("UnderPath", path, Vector(5, 0, 0)));
  // Mirrored and flattened holders: their children take the holder's
  // reflection or flattening into their own placement.
  SceneObject* mirrorPath = new (testing::kKitTestMemoryTag) Nodeless();
  mirrorPath->SetName("MirrorPath");
  Place(&document, mirrorPath, nullptr);
  mirrorPath->SetPosition(-50, 50, 0);
  mirrorPath->SetRotation(0.3f, 0.2f, 0);
  mirrorPath->SetScale(1, 1, -1);
  children.push_back(box("UnderMPath", mirrorPath, Vector(5, 1, 2)));
  SceneObject* flatPath = new (testing::kKitTestMemoryTag) Nodeless();
  flatPath->SetName("FlatPath");
  Place(&document, flatPath, nullptr);
  flatPath->SetPosition(-50, -50, 0);
  flatPath->SetScale(1, 1, 0);
  children.push_back(box("UnderFPath", flatPath, Vector(5, 1, 2)));
  SceneObject* mirrorLamp = AddLight("MirrorLamp", Vector(50, 50, 50), 0);
  mirrorLamp->SetRotation(0.2f, 0.4f, 0);
  mirrorLamp->SetScale(1, -1, 1);
  children.push_back(box("UnderMLamp", mirrorLamp, Vector(3, 4, 5)));
  children.push_back(box("Flat2Child", flatChild, Vector(2, 3, 4)));
  SceneObject* turnedFlat = box("TurnedFlat", nullptr, Vector(-100, 0, 0));
  turnedFlat->SetScale(0, 1, 1);
  turnedFlat->SetRotation(0.3f, 0.2f, 0.1f);
  children.push_back(turnedFlat);
  children.push_back(box("TFlatChild", turnedFlat, Vector(1, 2, 3)));
  children.back()->SetRotation(0.1f, 0.5f, 0);
  // Holders of uneven or zero scale: their turned children are sheared, which
  // no single node holds, and so are their children's children.
  SceneObject* unevenEye = AllocObject(OBJECT_CAMERA);
  unevenEye->SetName("UnevenEye");
  Place(&document, unevenEye, nullptr);
  unevenEye->SetPosition(30, 50, 10);
  unevenEye->SetRotation(0.4f, 0.2f, 0);
  unevenEye->SetScale(1.5f, 0.6f, 1);
  children.push_back(box("UnderUEye", unevenEye, Vector(20, -10, -30)));
  children.back()->SetRotation(0.7f, -0.3f, 0.5f);
  children.push_back(box("UUEyeChild", children.back(), Vector(4, 5, 6)));
  SceneObject* unevenPath = new (testing::kKitTestMemoryTag) Nodeless();
  unevenPath->SetName("UnevenPath");
  Place(&document, unevenPath, nullptr);
  unevenPath->SetPosition(-50, 0, 50);
  unevenPath->SetRotation(-0.6f, 0.1f, 0.3f);
  unevenPath->SetScale(0.5f, 2, 1);
  children.push_back(box("UnderUPath", unevenPath, Vector(5, 1, 2)));
  children.back()->SetRotation(0.2f, 0.9f, -0.4f);
  SceneObject* flatLamp = AddLight("FlatLamp", Vector(-36, 8, -35), 0);
  flatLamp->SetRotation(0.9f, 0.3f, -0.4f);
  flatLamp->SetScale(1, 0, 1);
  SceneObject* innerEye = AllocObject(OBJECT_CAMERA);
  innerEye->SetName("InnerEye");
  Place(&document, innerEye, flatLamp);
  innerEye->SetPosition(12, 3, 17);
  innerEye->SetRotation(-0.5f, 0.4f, 0.2f);
  innerEye->SetScale(1, 1, -1);
  children.push_back(box("UnderFLEye", innerEye, Vector(2, 1, 3)));
  children.back()->SetRotation(0.3f, 0.2f, 0.1f);
  children.back()->SetScale(1, 1, 0);
  // Far out under a holder scaled almost flat, a turned box's axes mix the
  // nearly lost direction: taken back through the inverse of such a frame, the
  // rounding of its points would move them by hundredths. So would the box's
  // child's, and the lamp under it must stay where it is.
  SceneObject* thin = CreatePolygonObject("Thin", 0, 0, 0, 0);
  Place(&document, thin, nullptr);
  thin->SetPosition(3900, -2400, 2700);
  thin->SetRotation(0.5f, 0.3f, 0.2f);
  thin->SetScale(0.001f, 1, 0.75f);
  SceneObject* underThin = box("UnderThin", thin, Vector(6, -27, 20));
  underThin->SetRotation(1.2f, -0.7f, 0.4f);
  children.push_back(underThin);
  children.push_back(box("UThinChild", underThin, Vector(3, 4, 5)));
  children.back()->SetRotation(-0.4f, 0.2f, 0.9f);
  SceneObject* thinLamp = AddLight("ThinLamp", Vector(7, -2, 3), 0, underThin);
  // Aimed holders: readers turn a camera or spot to its target (a target
  // object's place here) and take its children's keys in that frame, rolled
  // by a camera's bank; a parallel spot goes out as a spot too.
  SceneObject* turned = box("Turned", nullptr, Vector(-20, 30, 40));
  turned->SetRotation(0.4f, -0.2f, 0.3f);
  SceneObject* beam = AddLight("Beam", Vector(5, 6, 7), 1, turned);
  beam->SetRotation(0.2f, 0.3f, 0);
  AddTarget("Beam.t", Vector(-40, 10, 60));
  children.push_back(box("UnderBeam", beam, Vector(2, -3, 4)));
  children.back()->SetRotation(0.3f, -0.6f, 0.2f);
  SceneObject* tube = AddLight("Tube", Vector(-5, 20, -30), 1);
  static_cast<LightData*>(tube->GetData())->parallel = 1;
  tube->SetRotation(-0.7f, 0.5f, 0);
  children.push_back(box("UnderTube", tube, Vector(1, 2, 3)));
  SceneObject* watcher = AllocObject(OBJECT_CAMERA);
  watcher->SetName("Watcher");
  Place(&document, watcher, turned);
  watcher->SetPosition(-3, 4, 8);
  watcher->SetRotation(1.1f, 0.6f, -0.8f);
  AddTarget("Watcher.t", Vector(30, -20, 10));
  children.push_back(box("UnderWatch", watcher, Vector(4, -2, 9)));
  children.back()->SetRotation(-0.2f, 0.4f, 0.6f);
  children.push_back(box("WatchChild", children.back(), Vector(1, 1, -2)));
  // Under a holder of uneven lengths the children's turned frame is no turn
  // against it: the holder's node takes a plain turn, as for far points.
  SceneObject* stretched = box("Stretched", nullptr, Vector(60, -40, 20));
  stretched->SetScale(2, 0.5f, 1.5f);
  stretched->SetRotation(0.3f, 0.5f, -0.2f);
  SceneObject* squeezed = AllocObject(OBJECT_CAMERA);
  squeezed->SetName("Squeezed");
  Place(&document, squeezed, stretched);
  squeezed->SetPosition(4, 6, -8);
  squeezed->SetRotation(-0.6f, 0.2f, 0.9f);
  children.push_back(box("UnderSqz", squeezed, Vector(3, -5, 12)));
  children.back()->SetRotation(0.5f, 0.1f, -0.3f);
  SceneObject* eyeSpot = AddLight("EyeSpot", Vector(3, 1, 2), 1, camera);
  eyeSpot->SetRotation(0.5f, -0.4f, 0);
  children.push_back(box("UnderESpot", eyeSpot, Vector(-2, 5, 1)));
  // Under a flattened camera, a box turned half a turn about each axis (the
  // float sine of pi leaves a trace of the lost axis in its frame) and its
  // turned child: the trace is the axis written as a unit axis, not one of the
  // box's own (whose child's keys then stretched the trace a millionfold).
  SceneObject* flatEye = AllocObject(OBJECT_CAMERA);
  flatEye->SetName("FlatEye");
  Place(&document, flatEye, nullptr);
  flatEye->SetPosition(-60, 20, -70);
  flatEye->SetRotation(-0.44f, 1.27f, -2.9f);
  flatEye->SetScale(1, 1, 0);
  SceneObject* halfTurned = box("HalfTurned", flatEye, Vector(41, 35, -10));
  halfTurned->SetRotation(3.14159274f, 3.14159274f, 3.14159274f);
  children.push_back(halfTurned);
  children.push_back(box("UnderHalf", halfTurned, Vector(0, 0, 0)));
  children.back()->SetRotation(-2.6f, -0.6f, -1.4f);
  document.SetTime(Time(), 0, 1, 0, 0);

  ASSERT_NE(Save(), "");
  Document back;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  std::vector<std::pair<std::string, Vector>> worldPoints;
  for (SceneObject* written : children) {
    SceneObject* read = back.FindObject(written->GetName());
    ASSERT_NE(read, nullptr) << written->GetName();
    ASSERT_EQ(read->GetPointCount(), written->GetPointCount()) << written->GetName();
    Matrix a, b;
    written->GetGlobalMatrix(a);
    read->GetGlobalMatrix(b);
    for (int32_t i = 0; i < written->GetPointCount(); ++i) {
      Vector p, q;
      MatrixMulVector(p, a, written->GetPoints()[i]);
      MatrixMulVector(q, b, read->GetPoints()[i]);
      worldPoints.push_back({written->GetName(), p});
      EXPECT_NEAR(p.x, q.x, 1e-3) << written->GetName() << " point " << i;
      EXPECT_NEAR(p.y, q.y, 1e-3) << written->GetName() << " point " << i;
      EXPECT_NEAR(p.z, q.z, 1e-3) << written->GetName() << " point " << i;
    }
  }
  EXPECT_EQ(back.FindObject("UnderEye")->GetUp(), back.FindObject("Eye")) << "not under the target";
  Matrix lampWritten, lampRead;
  thinLamp->GetGlobalMatrix(lampWritten);
  back.FindObject("ThinLamp")->GetGlobalMatrix(lampRead);
  EXPECT_NEAR(lampRead.offset.x, lampWritten.offset.x, 2e-3);
  EXPECT_NEAR(lampRead.offset.y, lampWritten.offset.y, 2e-3);
  EXPECT_NEAR(lampRead.offset.z, lampWritten.offset.z, 2e-3);

  // assimp places them alike: each world point is one of the points of its
  // Wavefront export (whose axes are the file's x, z, -y).
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp missing";
  const std::string obj = Path("assimp.obj");
  ASSERT_EQ(RunTool("assimp export '" + saved + "' '" + obj + "' > /dev/null 2>&1"), 0);
  std::vector<Vector> exported;
  std::istringstream lines(ReadFileText(obj));
  std::string line;
  while (std::getline(lines, line)) {
    float x, y, z;
    if (std::sscanf(line.c_str(), "v %f %f %f", &x, &y, &z) == 3) exported.push_back(Vector(x, y, -z));
  }
  for (size_t i = 0; i < worldPoints.size(); ++i) {
    const Vector& p = worldPoints[i].second;
    bool found = false;
    for (const Vector& q : exported)
      found = found || (std::fabs(p.x - q.x) < 1e-3 && std::fabs(p.y - q.y) < 1e-3 && std::fabs(p.z - q.z) < 1e-3);
    EXPECT_TRUE(found) << "assimp misplaces " << worldPoints[i].first << " (" << p.x << ", " << p.y << ", "
                       << p.z << ")";
  }
}

// Our reader's scene written again gives the file again: materials with the
// Color channel off, mapped and with highlights, cones, parallel lights and
// parallel spots, a rolled camera with a target and children, a lamp with a
// child. The reader puts what it makes first on its level, so the chunks
// come in another order, and numbers pass through matrices: the second and
// third files hold every chunk of the first with its whole numbers and names
// as they were and its floats within 1e-4 of a unit or of their size.
TEST_F(Studio3dsWriterTest, AFileReadBackIsWrittenAgain) {
  StandardMaterial* off = AddMaterial("Off");
  off->used[CHANNEL_COLOR] = 0;
  StandardMaterial* mapped = AddMaterial("Mapped");
  mapped->color.col = Vector(0.5f, 0.3f, 0.2f);
  mapped->color.col_s = 0.9f;
  std::strcpy(mapped->color.tex, "wood.tga");
  mapped->color.tex_s = 0.37f;
  mapped->used[CHANNEL_HIGHLIGHT] = mapped->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
  mapped->highlight.width = 0.3f;
  mapped->highlight.height = 0.7f;
  mapped->highlightColor.col = Vector(0.2f, 0.4f, 0.6f);
  mapped->used[CHANNEL_LUMINANCE] = 1;
  mapped->luminance.col = Vector(0.3f, 0.3f, 0.3f);
  mapped->luminance.col_s = 0.8f;
  std::strcpy(mapped->luminance.tex, "glow.tga");
  mapped->luminance.tex_s = 0.29f;
  SceneObject* holder = MakeBoxMesh("Holder", 2, 4, 6);
  holder->Update();
  Place(&document, holder, nullptr);
  holder->SetPosition(10, -20, 30);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  Link(holder, mapped);
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  camera->SetName("Camera");
  Place(&document, camera, holder);
  camera->SetPosition(5, 6, -70);
  camera->SetRotation(0.4f, -0.3f, 0.6f);
  AddTarget("Camera.t", Vector(40, 10, 20));
  SceneObject* seen = AddMesh(&document, "Seen", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, camera);
  seen->SetPosition(1, 2, 30);
  seen->SetRotation(0.2f, 0.1f, -0.3f);
  Link(seen, off);
  SceneObject* lamp = AddLight("Lamp", Vector(-5, 15, 8), 0, holder);
  AddMesh(&document, "Lit", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, lamp)->SetPosition(3, 0, 1);
  SceneObject* cone = AddLight("Cone", Vector(20, 30, -10), 1);
  static_cast<LightData*>(cone->GetData())->angle = 0.7f;
  cone->SetRotation(0.5f, 0.6f, 0);
  SceneObject* sun = AddLight("Sun", Vector(0, 100, 0), 0);
  static_cast<LightData*>(sun->GetData())->parallel = 1;
  sun->SetRotation(0.2f, 1.2f, 0);
  SceneObject* beam = AddLight("Beam", Vector(0, 50, 50), 1);
  static_cast<LightData*>(beam->GetData())->parallel = 1;
  static_cast<LightData*>(beam->GetData())->angle = 0.3f;
  beam->SetRotation(-0.4f, 0.3f, 0);

  const std::string first = Save();
  ASSERT_NE(first, "");
  // Both parallel lights go out as the wide spot, whatever the spot's cone.
  // The tree outlives the pointers into it.
  const std::vector<Chunk3ds> tree = Tree(first);
  std::vector<const Chunk3ds*> spots;
  Collect(tree, 0x4610, &spots);
  ASSERT_EQ(spots.size(), 3u);
  std::vector<std::pair<float, float>> cones;
  for (const Chunk3ds* spot : spots) cones.push_back({LEFloat(first, spot->data + 12), LEFloat(first, spot->data + 16)});
  std::sort(cones.begin(), cones.end());
  EXPECT_EQ(cones, (std::vector<std::pair<float, float>>{{40.107f, 40.107f}, {174.0f, 175.0f}, {174.0f, 175.0f}}));

  std::vector<std::string> files{first};
  for (int trip = 0; trip < 2; ++trip) {
    Document back;
    ASSERT_EQ(LoadFile(saved, &back), 0);
    const std::string path = Path(trip == 0 ? "second.3ds" : "third.3ds");
    ASSERT_EQ(SaveTo(path, &back), 0);
    files.push_back(ReadFileText(path));
    saved = path;
  }
  const Content content = ContentOf(first);
  ASSERT_GT(content.size(), 20u);
  ExpectSameContent(ContentOf(files[1]), content, "the second file");
  ExpectSameContent(ContentOf(files[2]), content, "the third file");
}

// Cameras named with all ten characters the writer keeps, with and without a
// target object: over two trips the names stay and no camera gains a second
// target.
TEST_F(Studio3dsWriterTest, TenCharacterCamerasKeepTheirNamesAndOneTargetOverTwoTrips) {
  constexpr float kQuarter = 1.5707964f, kTenthDegree = 0.0017453292f;
  const struct {
    float heading, pitch, bank;
    bool target;
  } kCases[] = {
      {0, -kQuarter, 0, false},          {0.7f, -kQuarter, 2.4f, true},
      {-2.2f, kQuarter, -0.9f, false},   {0.7f, kQuarter, 2.4f, true},
      {-2.2f, -kQuarter + kTenthDegree, -0.9f, true}, {0.7f, kQuarter - kTenthDegree, 2.4f, false},
  };
  std::vector<SceneObject*> cameras, kids;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const std::string name = "Lookout00" + std::to_string(i);
    SceneObject* camera = AllocObject(OBJECT_CAMERA);
    camera->SetName(name.c_str());
    Place(&document, camera, nullptr);
    camera->SetPosition(15.0f * float(i), 10, -20);
    camera->SetRotation(kCases[i].heading, kCases[i].pitch, kCases[i].bank);
    if (kCases[i].target) {
      Matrix g;
      camera->GetGlobalMatrix(g);
      Vector ahead;
      VectorAdd(ahead, g.offset, VectorMulReal(ahead, g.v3, 100.0f));
      AddTarget((name + ".t").c_str(), ahead);
    }
    SceneObject* kid = MakeBoxMesh(("Kid" + std::to_string(i)).c_str(), 2, 3, 4);
    kid->Update();
    Place(&document, kid, camera);
    kid->SetPosition(40, 30, 200);
    cameras.push_back(camera);
    kids.push_back(kid);
  }
  ASSERT_NE(Save(), "");
  const std::function<int32_t(SceneObject*)> count = [&](SceneObject* o) {
    return o ? 1 + count(o->GetDown()) + count(o->GetNext()) : 0;
  };
  Document first, second;
  ASSERT_EQ(LoadFile(saved, &first), 0);
  const std::string again = Path("again.3ds");
  ASSERT_EQ(SaveTo(again, &first), 0);
  ASSERT_EQ(LoadFile(again, &second), 0);
  EXPECT_EQ(count(second.GetFirstObject()), count(first.GetFirstObject()));
  for (Document* back : {&first, &second}) {
    const char* trip = back == &first ? "first trip" : "second trip";
    for (size_t i = 0; i < cameras.size(); ++i) {
      SceneObject* camera = back->FindObject(cameras[i]->GetName());
      ASSERT_NE(camera, nullptr) << trip << " " << cameras[i]->GetName();
      EXPECT_NE(back->FindObject((std::string(cameras[i]->GetName()) + ".t").c_str()), nullptr) << trip;
      EXPECT_NE(back->FindObject(kids[i]->GetName()), nullptr) << trip;
    }
  }
}

// A mesh named as a camera's or spot's target ("X.t" beside "X") is a mesh:
// read back it stands where it stood and the owner looks where it looked
// (ahead along its axis, as without a target), in either order of the two;
// an object without points of that name is the owner's target. Either way
// the first file comes back byte for byte.
TEST_F(Studio3dsWriterTest, AMeshNamedLikeATargetKeepsItsPlace) {
  const struct {
    const char* what;
    bool spot, meshFirst, plainTarget;
  } kCases[] = {
      {"camera, then mesh", false, false, false}, {"mesh, then camera", false, true, false},
      {"spot, then mesh", true, false, false},    {"mesh, then spot", true, true, false},
      {"camera and target", false, false, true},  {"spot and target", true, false, true},
  };
  const Vector at(20, 0, 0), eye(0, 0, -50);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Document scene;
    SceneObject* owner = AllocObject(c.spot ? OBJECT_LIGHT : OBJECT_CAMERA);
    owner->SetName("Eye");
    if (c.spot) static_cast<LightData*>(owner->GetData())->spot = 1;
    owner->SetPosition(eye.x, eye.y, eye.z);
    SceneObject* aim = c.plainTarget ? CreatePolygonObject("Eye.t", 0, 0, 0, 0) : MakeBoxMesh("Eye.t", 2, 2, 2);
    aim->SetPosition(at.x, at.y, at.z);
    aim->Update();
    Place(&scene, c.meshFirst ? aim : owner, nullptr);
    Place(&scene, c.meshFirst ? owner : aim, nullptr);
    const std::string path = Path("eye.3ds");
    ASSERT_EQ(SaveTo(path, &scene), 0);
    const std::string first = ReadFileText(path);

    Document back;
    ASSERT_EQ(LoadFile(path, &back), 0);
    SceneObject *mesh = nullptr, *target = nullptr, *readOwner = nullptr;
    int32_t named = 0;
    for (SceneObject* o = back.GetFirstObject(); o; o = o->GetNext()) {
      if (std::strcmp(o->GetName(), "Eye.t") == 0) {
        ++named;
        (o->GetPointCount() > 0 ? mesh : target) = o;
      } else if (std::strcmp(o->GetName(), "Eye") == 0) {
        readOwner = o;
      }
    }
    ASSERT_NE(readOwner, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(named, c.plainTarget ? 1 : 2) << "one target and the mesh";
    Matrix g;
    if (c.plainTarget) {
      // The owner looks at its target.
      Vector off;
      EXPECT_LT(Vector::Length(VectorSub(off, target->GetGlobalMatrix(g).offset, at)), 1e-4f);
      Vector to;
      VectorSub(to, at, eye);
      Vector::Normalized(to, to);
      readOwner->GetGlobalMatrix(g);
      EXPECT_GT(VectorDot(g.v3, to), 0.99999f);
    } else {
      ASSERT_NE(mesh, nullptr);
      Vector world;
      MatrixMulVector(world, mesh->GetGlobalMatrix(g), mesh->GetPoints()[0]);
      Vector want;
      MatrixMulVector(want, aim->GetGlobalMatrix(g), aim->GetPoints()[0]);
      EXPECT_LT(Vector::Length(VectorSub(world, world, want)), 1e-4f) << "the mesh stays where it stood";
      readOwner->GetGlobalMatrix(g);
      EXPECT_GT(g.v3.z, 0.99999f) << "the owner looks where it looked";
    }
    const std::string again = Path("again.3ds");
    ASSERT_EQ(SaveTo(again, &back), 0);
    EXPECT_TRUE(ReadFileText(again) == first) << "the first file comes back";
  }
}

// The writer goes through the tree in order; the reader puts every object it
// makes first on its level or under its parent, so siblings read back in the
// reverse of the file's order, at every level.
// Siblings come back in the order written: meshes, a group between them
// (its node makes it where the editor section has nothing), a camera with
// its target and a child; read and written again, the same file.
TEST_F(Studio3dsWriterTest, SiblingsReadBackInTheOrderWritten) {
  const std::initializer_list<Vector> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  SceneObject* a = AddMesh(&document, "A", tri);
  SceneObject* group = CreatePolygonObject("G", 0, 0, 0, 0);
  Place(&document, group, nullptr);
  AddMesh(&document, "K", tri, group);
  AddMesh(&document, "L", tri, group);
  SceneObject* eye = AllocObject(OBJECT_CAMERA);
  eye->SetName("Eye");
  Place(&document, eye, nullptr);
  AddMesh(&document, "E", tri, eye);
  for (const char* name : {"B", "C"}) AddMesh(&document, name, tri);
  for (const char* name : {"X", "Y", "Z"}) AddMesh(&document, name, tri, a);
  // Turned and unevenly scaled, one far out: their floats come back as the file's.
  const char* turned[] = {"B", "C"};
  for (int32_t i = 0; i < 2; ++i) {
    SceneObject* o = document.FindObject(turned[i]);
    o->SetRotation(0.5f + 0.3f * float(i), 0.2f - 0.1f * float(i), 0.1f * float(i));
    o->SetScale(1.0f + 0.25f * float(i), 0.75f, 1.1f);
    o->SetPosition(30.0f * float(i), 10.0f, i ? 2500.0f : 1.0f);
  }
  ASSERT_NE(Save(), "");
  auto names = [](SceneObject* first) {
    std::string out;
    for (SceneObject* o = first; o; o = o->GetNext()) out += std::string(o->GetName()) + " ";
    return out;
  };
  Document back, again;
  ASSERT_EQ(LoadFile(saved, &back), 0);
  EXPECT_EQ(names(back.GetFirstObject()), "A G Eye Eye.t B C ");
  EXPECT_EQ(names(back.FindObject("A")->GetDown()), "X Y Z ");
  EXPECT_EQ(names(back.FindObject("G")->GetDown()), "K L ");
  EXPECT_EQ(names(back.FindObject("Eye")->GetDown()), "E ");
  ASSERT_EQ(SaveTo(saved, &back), 0);
  const std::string second = ReadFileText(saved);
  ASSERT_EQ(LoadFile(saved, &again), 0);
  EXPECT_EQ(names(again.GetFirstObject()), "A G Eye Eye.t B C ");
  ASSERT_EQ(SaveTo(saved, &again), 0);
  EXPECT_EQ(ReadFileText(saved), second);
}

// A mesh flattened to a line, named with a leading space and a number, stays a
// mesh with its points over every trip (it came back as an empty group once
// written without faces), and the file is written again as it was. A face
// whose corners lie on a line keeps them and stays a face; one that names a
// corner twice is cleaned away on reading, and the points stay alone.
TEST_F(Studio3dsWriterTest, AMeshFlattenedToALineKeepsItsPointsOverTrips) {
  const struct {
    const char* what;
    Triangle face;
  } cases[] = {{"corners on a line", {0, 1, 2}}, {"a corner twice", {0, 1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document.FreeContents();
    StandardMaterial* paint = AddMaterial("Paint");
    const bool kept = c.face.c != c.face.a;
    SceneObject* line = AddMesh(&document, " .0001", {{0, 0, 0}, {2, 1, 0}, {0, 0, 0}});
    *line->GetTriangles() = c.face;
    line->SetPosition(5, -3, 7);
    line->SetRotation(0.4f, 0.2f, 0.1f);
    TextureTagData* texture = line->AddTextureTag();
    ASSERT_NE(texture, nullptr);
    texture->material = paint;
    texture->projection = PROJECTION_FLAT;
    AddMesh(&document, "Kid", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, line)->SetPosition(1, 2, 3);
    ASSERT_NE(Save(), "");
    std::vector<std::string> files{ReadFileText(saved)};
    for (int32_t trip = 0; trip < 3; ++trip) {
      Document back;
      ASSERT_EQ(LoadFile(saved, &back), 0);
      SceneObject* mesh = back.FindObject(" .0001");
      ASSERT_NE(mesh, nullptr) << "trip " << trip;
      EXPECT_EQ(mesh->GetPointCount(), 3) << "trip " << trip;
      EXPECT_EQ(mesh->GetTriangleCount(), kept ? 1 : 0) << "trip " << trip;
      ASSERT_NE(mesh->GetDown(), nullptr) << "trip " << trip;
      EXPECT_STREQ(mesh->GetDown()->GetName(), "Kid");
      ASSERT_EQ(SaveTo(saved, &back), 0);
      files.push_back(ReadFileText(saved));
    }
    // The first file holds the line's faces; without them the later ones hold
    // its points alone, with no mapping to a material that names no face.
    for (size_t f = 0; f < 2; ++f) {
      const std::vector<Chunk3ds> tree = Tree(files[f]);
      std::vector<const Chunk3ds*> objects;
      Collect(tree, 0x4000, &objects);
      ASSERT_EQ(objects.size(), 2u);
      ASSERT_EQ(files[f].c_str() + objects[0]->data, std::string(" .0001"));
      ASSERT_EQ(objects[0]->children.size(), 1u);
      const std::vector<uint16_t> ids = Ids(objects[0]->children[0].children);
      EXPECT_EQ(ids, f == 0 || kept ? (std::vector<uint16_t>{0x4110, 0x4140, 0x4160, 0x4120})
                                    : (std::vector<uint16_t>{0x4110, 0x4160}));
    }
    EXPECT_EQ(files[2], files[1]);
    EXPECT_EQ(files[3], files[1]);
  }
}

// Objects turned by half a turn (float angles: sin(pi) is not 0 in floats),
// on the first level and under a turned mesh, go out as exactly half a turn
// about an axis without the rounding, and files read back and written again
// hold the same keys (they crept in the last places from trip to trip).
TEST_F(Studio3dsWriterTest, HalfTurnKeysAreWrittenAgainAsTheyWere) {
  constexpr float kPi = 3.14159274f;
  const Vector turns[] = {{0, kPi, kPi}, {-kPi, -8.74227695e-08f, 0}, {kPi / 4, kPi, 0}, {0, 0, kPi}};
  SceneObject* holder = MakeBoxMesh("Holder", 2, 4, 6);
  holder->Update();
  Place(&document, holder, nullptr);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  for (size_t i = 0; i < std::size(turns); ++i) {
    for (SceneObject* parent : {static_cast<SceneObject*>(nullptr), holder}) {
      const std::string name = std::string(parent ? "In" : "Flip") + std::to_string(i);
      SceneObject* mesh = AddMesh(&document, name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, parent);
      mesh->SetPosition(3.0f * float(i), 1, 2);
      mesh->SetRotation(turns[i].x, turns[i].y, turns[i].z);
    }
  }
  const std::string first = Save();
  ASSERT_NE(first, "");
  // The first level's keys: the float pi, and no rounding in the axis.
  const std::vector<Chunk3ds> tree = Tree(first);
  std::vector<const Chunk3ds*> keys;
  Collect(tree, 0xB021, &keys);
  ASSERT_EQ(keys.size(), 1 + 2 * std::size(turns));
  for (size_t i = 0; i < std::size(turns); ++i) {
    const size_t value = keys[1 + 2 * i]->data + 20;
    EXPECT_EQ(LEFloat(first, value), kPi) << i;
    for (int32_t k = 1; k <= 3; ++k) {
      const float component = LEFloat(first, value + 4 * k);
      EXPECT_TRUE(component == 0.0f || std::fabs(component) > 0.1f) << i << " " << component;
    }
  }
  std::vector<std::string> files{first};
  ASSERT_NO_FATAL_FAILURE(Trips(2, &files));
  std::vector<const Chunk3ds*> second, again;
  const std::vector<Chunk3ds> secondTree = Tree(files[1]), againTree = Tree(files[2]);
  Collect(secondTree, 0xB021, &second);
  Collect(againTree, 0xB021, &again);
  ASSERT_EQ(second.size(), keys.size());
  ASSERT_EQ(again.size(), keys.size());
  // The holder's own turn is no half turn: its keys are another matter.
  for (size_t i = 1; i < keys.size(); ++i) {
    const auto bytes = [](const std::string& file, const Chunk3ds* c) { return file.substr(c->data, c->end - c->data); };
    EXPECT_TRUE(bytes(files[1], second[i]) == bytes(first, keys[i])) << "rotation key " << i;
    EXPECT_TRUE(bytes(files[2], again[i]) == bytes(first, keys[i])) << "rotation key " << i;
  }
}

// A camera rolled half a turn: the arc tangent that finds its roll gives
// either sign there by rounding alone, and a camera read back wrote -180
// where the file held 180. Over trips the file comes back, aimed at a
// target or ahead, on the first level and under a turned parent.
TEST_F(Studio3dsWriterTest, CamerasRolledHalfATurnKeepTheirBankOverTrips) {
  constexpr float kPi = 3.14159274f;
  SceneObject* holder = MakeBoxMesh("Holder", 2, 4, 6);
  holder->Update();
  Place(&document, holder, nullptr);
  holder->SetPosition(10, -20, 30);
  holder->SetRotation(0.3f, 0.2f, 0.1f);
  const struct {
    float heading, pitch, bank;
  } cases[] = {{0, 0, kPi}, {0, 0, -kPi}, {0.7f, -0.4f, kPi}, {-2.1f, 0.3f, -kPi}, {1.5707964f, 0, kPi}};
  int32_t made = 0;
  for (const auto& c : cases) {
    for (SceneObject* parent : {static_cast<SceneObject*>(nullptr), holder}) {
      const std::string name = "Cam" + std::to_string(made++);
      SceneObject* camera = AllocObject(OBJECT_CAMERA);
      camera->SetName(name.c_str());
      camera->SetPosition(-41.8f, -8.2f, 41.9f + float(made));
      camera->SetRotation(c.heading, c.pitch, c.bank);
      Place(&document, camera, parent);
      // Every other pair aims at a target object.
      if (made % 4 > 2) AddTarget((name + ".t").c_str(), Vector(20, 5.0f * float(made), -30));
    }
  }
  const std::string first = Save();
  ASSERT_NE(first, "");
  std::vector<std::string> files{first};
  ASSERT_NO_FATAL_FAILURE(Trips(2, &files));
  EXPECT_TRUE(files[0] == files[1]) << "the file read back and written";
  EXPECT_TRUE(files[1] == files[2]) << "the file read back and written again";
  std::vector<const Chunk3ds*> bodies;
  const std::vector<Chunk3ds> tree = Tree(files[2]);
  Collect(tree, 0x4700, &bodies);
  ASSERT_EQ(bodies.size(), 2 * std::size(cases));
  // Those that look along their own axis roll the half turn, of either sign.
  int32_t halves = 0;
  for (const Chunk3ds* body : bodies) halves += std::fabs(LEFloat(files[2], body->data + 24)) > 179.999f;
  EXPECT_GE(halves, 2);
}

// A camera held, through a mesh, by a camera whose target comes later in
// the tree (as the reader places the targets of cameras that looked
// ahead): its own target is held in that frame, which the first plan of
// the nodes takes from the holder's target as it stands, not as a reader
// composes the file. Its written aim is the same wherever that target lies.
TEST_F(Studio3dsWriterTest, AHeldCamerasAimDoesNotDependOnWhereItsHoldersTargetLies) {
  SceneObject* base = MakeBoxMesh("Base", 2, 2, 2);
  base->Update();
  Place(&document, base, nullptr);
  base->SetPosition(-47.81f, -44.91f, -17.48f);
  SceneObject* holder = AllocObject(OBJECT_CAMERA);
  holder->SetName("Holder");
  holder->SetPosition(25.786f, 41.713f, -38.921f);
  Place(&document, holder, base);
  SceneObject* box = MakeBoxMesh("Box", 2, 4, 6);
  box->Update();
  Place(&document, box, holder);
  box->SetPosition(-7.0086f, 36.195f, -49.98f);
  SceneObject* held = AllocObject(OBJECT_CAMERA);
  held->SetName("Held");
  held->SetPosition(-0.0002545f, 0.0076275f, 0.0100613f);
  Place(&document, held, box);
  // Turns of the meshes and cameras: rounding meets a different place in each.
  for (int32_t turn = 0; turn < 12; ++turn) {
    const float k = float(turn);
    base->SetRotation(0.35f + 0.37f * k, 0.8f - 0.11f * k, -0.4f + 0.23f * k);
    holder->SetRotation(-0.9f + 0.31f * k, 0.2f + 0.07f * k, 0.3f);
    box->SetRotation(0.7f - 0.29f * k, -0.35f + 0.13f * k, 1.1f + 0.41f * k);
    box->SetScale(1.3f, 0.8f, 1.7f);
    held->SetRotation(0.5f - 0.2f * k, -0.6f + 0.15f * k, 0.2f);
    ASSERT_NE(Save(), "");
    Document back;
    ASSERT_EQ(LoadFile(saved, &back), 0);
    SceneObject* aim = back.FindObject("Holder.t");
    ASSERT_NE(aim, nullptr);
    std::string chunks[2];
    for (const bool targetFirst : {false, true}) {
      if (targetFirst) {
        // First among its siblings, with its own numbers.
        auto* parent = static_cast<SceneObject*>(aim->GetUp());
        aim->Unlink();
        if (parent) aim->InsertUnder(parent);
        else back.InsertObject(aim, nullptr, nullptr, 0);
      }
      const std::string path = Path("back.3ds");
      ASSERT_EQ(SaveTo(path, &back), 0);
      const std::string bytes = ReadFileText(path);
      const std::vector<Chunk3ds> tree = Tree(bytes);
      std::vector<const Chunk3ds*> named;
      Collect(tree, 0x4000, &named);
      for (const Chunk3ds* n : named) {
        if (std::strcmp(bytes.c_str() + n->data, "Held") != 0) continue;
        for (const Chunk3ds& c : n->children)
          if (c.id == 0x4700) chunks[targetFirst] = bytes.substr(c.data, 32);
      }
    }
    ASSERT_EQ(chunks[0].size(), 32u);
    for (int32_t f = 0; f < 8; ++f) EXPECT_EQ(LEFloat(chunks[0], 4 * f), LEFloat(chunks[1], 4 * f)) << turn << " " << f;
  }
}

// Turned objects' axes have unit length only to a unit or two in the last
// place: their scale keys are their scales (1 stays 1), and files read back and
// written again hold the same scale keys (they crept in the last place).
TEST_F(Studio3dsWriterTest, ScaleKeysAreTheObjectsScalesOverTrips) {
  const struct {
    Vector hpb, scale;
  } kCases[] = {
      {{0.3f, 0.2f, 0.1f}, {1, 1, 1}},          {{2.5f, -0.7f, 1.9f}, {1.5f, 0.7f, 1}},
      {{-1.2f, 1.1f, -2.9f}, {1, 1, 1}},        {{0.9f, -1.4f, 0.4f}, {0.25f, 3, 1.75f}},
      {{1.3f, 0.6f, -0.8f}, {1, 0.99999994f, 1}},
  };
  std::vector<Vector> scales;
  SceneObject* holder = nullptr;
  for (int32_t level = 0; level < 2; ++level) {
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const std::string name = std::string(level ? "In" : "Top") + std::to_string(i);
      SceneObject* mesh = AddMesh(&document, name.c_str(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, holder);
      mesh->SetPosition(3.0f * float(i), 1, 2);
      mesh->SetRotation(kCases[i].hpb.x, kCases[i].hpb.y, kCases[i].hpb.z);
      mesh->SetScale(kCases[i].scale.x, kCases[i].scale.y, kCases[i].scale.z);
      scales.push_back(kCases[i].scale);
      if (level == 0 && i == 0) holder = mesh;
    }
  }
  const std::string first = Save();
  ASSERT_NE(first, "");
  std::vector<std::string> files{first};
  ASSERT_NO_FATAL_FAILURE(Trips(2, &files));
  std::vector<std::vector<Vector>> keys;
  for (const std::string& file : files) {
    const std::vector<Chunk3ds> tree = Tree(file);
    std::vector<const Chunk3ds*> found;
    Collect(tree, 0xB022, &found);
    keys.emplace_back();
    // The key's value: x, then the file's y (our z), then z.
    for (const Chunk3ds* c : found)
      keys.back().emplace_back(LEFloat(file, c->data + 20), LEFloat(file, c->data + 28), LEFloat(file, c->data + 24));
  }
  ASSERT_EQ(keys[0].size(), scales.size());
  for (size_t i = 0; i < scales.size(); ++i) {
    EXPECT_EQ(keys[0][i].x, scales[i].x) << i;
    EXPECT_EQ(keys[0][i].y, scales[i].y) << i;
    EXPECT_EQ(keys[0][i].z, scales[i].z) << i;
    for (size_t trip = 1; trip < keys.size(); ++trip) {
      ASSERT_EQ(keys[trip].size(), scales.size());
      EXPECT_TRUE(keys[trip][i].x == keys[0][i].x && keys[trip][i].y == keys[0][i].y && keys[trip][i].z == keys[0][i].z)
          << "trip " << trip << ", key " << i << ": " << keys[trip][i].x << " " << keys[trip][i].y << " "
          << keys[trip][i].z;
    }
  }
}

// Many objects in a few levels, inserted in order without walking the lists.
class ManyNodes {
 public:
  explicit ManyNodes(Document* document) : document_(document) {}
  SceneObject* Add(SceneObject* object, SceneObject* parent) {
    SceneObject*& last = last_[parent];
    document_->InsertObject(object, parent, last, 0);
    return last = object;
  }
  SceneObject* Camera(const std::string& name) {
    SceneObject* camera = AllocObject(OBJECT_CAMERA);
    camera->SetName(name.c_str());
    return Add(camera, nullptr);
  }

 private:
  Document* document_;
  std::map<SceneObject*, SceneObject*> last_;
};

// Every object of the tree by name.
void ByName(SceneObject* first, std::map<std::string, SceneObject*>* out) {
  for (SceneObject* o = first; o; o = o->GetNext()) {
    (*out)[o->GetName()] = o;
    ByName(o->GetDown(), out);
  }
}

// Node ids from 32,768 on name parents too: 34,340 nodes come back with every
// box under its holder and every point where it stood.
TEST_F(Studio3dsWriterTest, ThirtyFourThousandBoxesKeepTheirHoldersAndPoints) {
  constexpr int32_t kHolders = 340;
  ManyNodes add(&document);
  std::vector<SceneObject*> boxes;
  for (int32_t h = 0; h < kHolders; ++h) {
    SceneObject* holder = add.Add(CreatePolygonObject(("H" + std::to_string(h)).c_str(), 0, 0, 0, 0), nullptr);
    holder->SetPosition(float(h % 20) * 50, float(h / 20) * 50, 0);
    holder->SetRotation(0.01f * float(h), 0, 0);
    for (int32_t b = 0; b < 100; ++b) {
      SceneObject* box = add.Add(MakeBoxMesh(("B" + std::to_string(h * 100 + b)).c_str(), 2, 2, 2), holder);
      box->SetPosition(float(b % 10) * 3, float(b / 10) * 3, 1);
      boxes.push_back(box);
    }
  }
  ASSERT_EQ(Save().empty(), false);
  Document back;
  ASSERT_EQ(LoadFile(saved, &back), FILE_RESULT_OK);
  std::map<std::string, SceneObject*> read;
  ByName(back.GetFirstObject(), &read);
  int32_t lost = 0, moved = 0;
  for (SceneObject* box : boxes) {
    SceneObject* r = read[box->GetName()];
    ASSERT_NE(r, nullptr) << box->GetName();
    const auto* up = static_cast<SceneObject*>(r->GetUp());
    if (!up || std::strcmp(up->GetName(), static_cast<SceneObject*>(box->GetUp())->GetName()) != 0) ++lost;
    Matrix was, is;
    box->GetGlobalMatrix(was);
    r->GetGlobalMatrix(is);
    ASSERT_EQ(r->GetPointCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
      Vector a, c;
      MatrixMulVector(a, was, box->GetPoints()[i]);
      MatrixMulVector(c, is, r->GetPoints()[i]);
      if (std::fabs(a.x - c.x) + std::fabs(a.y - c.y) + std::fabs(a.z - c.z) > 1e-3f) ++moved;
    }
  }
  EXPECT_EQ(lost, 0) << "boxes away from their holders";
  EXPECT_EQ(moved, 0) << "points moved";
}

// The ids name 65,535 nodes, counted as written: a camera without a target
// object writes two. One node more fails with the message, and the file that
// was there stays whole.
TEST_F(Studio3dsWriterTest, NodesPastTheLastIdAreRefusedAndTheOldFileKept) {
  ManyNodes add(&document);
  for (int32_t i = 0; i < 32766; ++i) add.Camera("C" + std::to_string(i));
  // Ids 65,532 to 65,534: a holder and two boxes under it.
  SceneObject* holder = add.Add(CreatePolygonObject("Holder", 0, 0, 0, 0), nullptr);
  holder->SetPosition(10, 20, 30);
  for (const char* name : {"Box1", "Box2"}) add.Add(MakeBoxMesh(name, 2, 2, 2), holder);
  ASSERT_EQ(Save().empty(), false);
  Document back;
  ASSERT_EQ(LoadFile(saved, &back), FILE_RESULT_OK);
  std::map<std::string, SceneObject*> read;
  ByName(back.GetFirstObject(), &read);
  for (const char* name : {"Box1", "Box2"}) {
    ASSERT_NE(read[name], nullptr) << name;
    ASSERT_NE(read[name]->GetUp(), nullptr) << name;
    EXPECT_STREQ(static_cast<SceneObject*>(read[name]->GetUp())->GetName(), "Holder") << name;
  }

  // 65,536 nodes from 32,768 objects.
  Document more;
  ManyNodes addMore(&more);
  for (int32_t i = 0; i < 32768; ++i) addMore.Camera("C" + std::to_string(i));
  const std::string path = Path("old.3ds");
  std::ofstream(path, std::ios::binary) << "old content";
  std::vector<std::string> said;
  void* oldUser = nullptr;
  const PromptAnswerer old = SetPromptAnswerer(
      [](const PromptRequest& request, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(request.text);
        return int32_t(ANSWER_OK);
      },
      &said, &oldUser);
  const int32_t saved = SaveThroughHook(path.c_str(), GetSceneFilterHook(HOOK_3D_STUDIO), nullptr, &more, 1);
  SetPromptAnswerer(old, oldUser);
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("65,535"), std::string::npos) << said[0];
  EXPECT_EQ(ReadFileText(path), "old content");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"old.3ds", "out.3ds"})) << "no file left beside them";
}

// Every allocation the save makes fails once in turn; a failed save must say
// so and leave the file that was there.
TEST_F(Studio3dsWriterTest, AFailedSaveLeavesTheOldFile) {
  SceneObject* big = CreatePolygonObject("Big", 70002, 0, 70000, 0);
  for (int32_t i = 0; i < 70000; ++i) big->GetTriangles()[i] = Triangle{i, i + 1, i + 2};
  big->Update();
  Place(&document, big, nullptr);
  AddMaterial("Mat");
  const std::string path = Path("old.3ds");
  std::ofstream(path, std::ios::binary) << "old content";
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return SaveTo(path, &document); },
      [&](int32_t n, FileResult result) {
        if (result == 0) return true;
        EXPECT_TRUE(result == FILE_RESULT_MEMORY || result == FILE_RESULT_OPEN) << n << " " << result;
        EXPECT_EQ(ReadFileText(path), "old content") << n;
        EXPECT_EQ(big->GetTag(kExportNameTag), nullptr) << "export names are removed " << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GT(runs.failed, 3);
}

// The file system refuses to let the file grow past 2000 bytes.
TEST_F(Studio3dsWriterTest, AShortWriteIsAWriteErrorAndKeepsTheOldFile) {
  SceneObject* big = CreatePolygonObject("Big", 1000, 0, 998, 0);
  for (int32_t i = 0; i < 998; ++i) big->GetTriangles()[i] = Triangle{i, i + 1, i + 2};
  big->Update();
  Place(&document, big, nullptr);
  const std::string path = Path("old.3ds");
  std::ofstream(path, std::ios::binary) << "old content";
  rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previous;
  limit.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const FileResult result = SaveTo(path, &document);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, FILE_RESULT_WRITE);
  EXPECT_EQ(ReadFileText(path), "old content");
}

}  // namespace studio3ds_writer_test
}  // namespace
}  // namespace vorlan
