/*
 * Exercises the material routines on a small document and on real files. Beside single cases with
 * known numbers, one test bounds the work of large imports, and another compares the reuse of
 * materials with a plain walk over the list through thousands of random steps. What a routine
 * hands over or refuses, such as a temporary UV tag or a material without a document, is deleted
 * by the test itself, which thereby shows the ownership rules.
 */
#include "filters/kit/material_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "materials/texture_file_test_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "scene/element_factories.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace material_routines_test {

using testing::AddMesh;
using testing::AddThing;

// gtest builds a new fixture for each test and runs SetUp before its body, so the types are
// registered before anything is allocated and no test sees another's document.
class MaterialRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  Material* NewMaterial(const char* name) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot stand in
    // a function that returns one.
    EXPECT_NE(material, nullptr);
    if (material) material->SetName(name);
    return material;
  }
  TextureTagData* AddTexture(SceneObject* object, int32_t projection, Material* material = nullptr) {
    TextureTagData* data = object->AddTextureTag();
    EXPECT_NE(data, nullptr);
    data->projection = projection;
    data->material = material;
    return data;
  }

  Document document;
};

TEST_F(MaterialRoutinesTest, MaterialsAndProjectionsAreInheritedFromTheNearestAncestor) {
  Material* wood = NewMaterial("Wood");
  document.InsertMaterial(wood, nullptr, 0);
  SceneObject* parent = AddThing(&document, "Parent");
  SceneObject* child = AddThing(&document, "Child", parent);
  SceneObject* grandchild = AddThing(&document, "Grandchild", child);
  SceneObject* single = AddThing(&document, "Single");
  TextureTagData* parentTexture = AddTexture(parent, PROJECTION_FLAT, wood);
  // This tag has no material: it hides the parent's projection from the grandchild, but not the
  // parent's wood.
  TextureTagData* childTexture = AddTexture(child, PROJECTION_CUBIC);

  EXPECT_EQ(GetInheritedMaterial(grandchild), wood) << "a texture tag without a material is passed over";
  EXPECT_EQ(GetInheritedMaterial(child), wood);
  EXPECT_EQ(GetInheritedMaterial(single), nullptr);
  EXPECT_EQ(GetInheritedMaterial(nullptr), nullptr);
  EXPECT_EQ(GetInheritedTextureTag(grandchild), childTexture);
  EXPECT_EQ(GetInheritedTextureTag(parent), parentTexture);
  EXPECT_EQ(GetInheritedTextureTag(single), nullptr);
}

TEST_F(MaterialRoutinesTest, ExportUVsComeFromTheHoldersTagOrTheProjection) {
  SceneObject* parent = AddThing(&document, "Parent");
  SceneObject* mesh = AddMesh(&document, "Mesh", {{-100, 100, 0}, {100, -100, 0}, {0, 0, 0}}, parent);
  TextureTagData* texture = AddTexture(parent, PROJECTION_FLAT);
  Tag* tag = nullptr;
  UVCoord* uv = nullptr;
  // -1 is neither of the two answers, so the checks show that the call really wrote the value.
  int32_t temporary = -1;

  GetExportUVs(mesh, &tag, &uv, &temporary, mesh);
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(temporary, 1);
  EXPECT_EQ(tag->GetCount(), 3);
  EXPECT_EQ(tag->GetObject(), nullptr) << "the temporary tag hangs on no object";
  // The point (100, -100, 0) falls on a corner of the flat projection, where both coordinates are
  // 1.
  EXPECT_FLOAT_EQ(uv[1].u, 1);
  EXPECT_FLOAT_EQ(uv[1].v, 1);
  tag->Delete(1);

  // UV-Mapping hands out the holder's own tag when it fits the points.
  texture->projection = PROJECTION_UV;
  // The tag goes on the parent, which holds the texture, but its 3 pairs are matched against the
  // points of the mesh.
  Tag* own = parent->MakeTag(TAG_UV, 3, nullptr);
  ASSERT_NE(own, nullptr);
  // A recognisable last pair: reading 0.7 back shows that the data is the tag's own.
  static_cast<UVCoord*>(own->GetData())[2] = UVCoord{0.3f, 0.7f};
  GetExportUVs(mesh, &tag, &uv, &temporary, mesh);
  EXPECT_EQ(tag, own);
  EXPECT_EQ(temporary, 0);
  ASSERT_EQ(uv, own->GetData());
  EXPECT_FLOAT_EQ(uv[2].v, 0.7f);

  // A tag with another point count would be read past its end: one is made.
  ASSERT_EQ(own->Resize(2, 3, nullptr), 1);
  GetExportUVs(mesh, &tag, &uv, &temporary, mesh);
  ASSERT_NE(tag, nullptr);
  EXPECT_NE(tag, own);
  EXPECT_EQ(temporary, 1);
  EXPECT_EQ(tag->GetCount(), 3);
  tag->Delete(1);

  texture->projection = PROJECTION_FRONTAL;
  // tag and uv still point at the tag just deleted, so the nulls also prove that the outputs are
  // reset.
  GetExportUVs(mesh, &tag, &uv, &temporary, mesh);
  EXPECT_EQ(tag, nullptr);
  EXPECT_EQ(uv, nullptr);

  SceneObject* bare = AddMesh(&document, "Bare", {{0, 0, 0}});
  // Neither a tag nor an ancestor: the call returns before making anything, and temporary is 0.
  GetExportUVs(bare, &tag, &uv, &temporary, bare);
  EXPECT_EQ(tag, nullptr);
  EXPECT_EQ(uv, nullptr);
  EXPECT_EQ(temporary, 0);
}

TEST_F(MaterialRoutinesTest, TexturesAreFittedToTheBoxWithAMinimumSize) {
  // x runs from -1 to 3 and z from -2 to 4, so the centre is (1, 5, 1) and the half extents are 2
  // and 3; y is flat and takes the minimum.
  SceneObject* plane = AddMesh(&document, "Plane", {{-1, 5, -2}, {3, 5, 4}});
  TextureTagData* texture = AddTexture(plane, PROJECTION_FLAT);
  FitTextureToObject(plane, nullptr);
  EXPECT_FLOAT_EQ(texture->position.x, 1);
  EXPECT_FLOAT_EQ(texture->position.y, 5);
  EXPECT_FLOAT_EQ(texture->position.z, 1);
  EXPECT_FLOAT_EQ(texture->size.x, 2);
  EXPECT_FLOAT_EQ(texture->size.y, 0.001f);
  EXPECT_FLOAT_EQ(texture->size.z, 3);

  // Data passed in is used as it is and needs no tag on an object; a box from 0 to 4 gives a half
  // extent of 2.
  TextureTagData loose;
  SceneObject* bare = AddMesh(&document, "Bare", {{0, 0, 0}, {4, 4, 4}});
  FitTextureToObject(bare, &loose);
  EXPECT_FLOAT_EQ(loose.size.x, 2);
  // With no data given and no tag to inherit there is nothing to place, and the call has to return
  // without touching anything.
  FitTextureToObject(AddThing(&document, "Nothing"), nullptr);
}

TEST_F(MaterialRoutinesTest, TexturePathsKeepOnlyTheFileName) {
  // The cases mix separators: a slash or backslash wins over a colon, and a path ending in a
  // separator leaves nothing.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\textures/wood.tif", "wood.tif"}, {"Disk:maps:stone.iff", "stone.iff"},
      {"C:\\tex\\sub\\grass.bmp", "grass.bmp"}, {"/home/a/b.jpg", "b.jpg"},
      {"plain.tga", "plain.tga"},            {"dir/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char path[256];
    std::strcpy(path, c.path);
    StripTexturePath(path);
    EXPECT_STREQ(path, c.name) << c.path;
  }
}

// A relative name naming a file from the folder of the file being read keeps
// its folder; anything else, and every name read without a source (the 3D
// Studio and Wavefront readers), keeps only its file name.
TEST_F(MaterialRoutinesTest, ImportedTexturePathsKeepARelativeFolderOnlyWhereItNamesAFile) {
  test::TempFolder folder("imported-textures");
  std::filesystem::create_directories(folder.Path("maps"));
  std::ofstream(folder.Path("maps/wood.jpg")) << "x";
  // A folder with a picture's name: it exists, yet only a regular file lets the path keep its
  // folder.
  std::filesystem::create_directories(folder.Path("maps/wood dir.jpg"));
  // Only the folder part of this name is used, so the file itself is not written.
  const std::string source = folder.Path("scene.wrl");
  struct Case {
    std::string path;
    const char* source;
    const char* name;
  } cases[] = {
      {"maps/wood.jpg", source.c_str(), "maps/wood.jpg"},
      {"maps/../maps/wood.jpg", source.c_str(), "maps/../maps/wood.jpg"},
      {"maps/stone.jpg", source.c_str(), "stone.jpg"},   // names nothing there
      {"Maps/wood.jpg", source.c_str(), "wood.jpg"},     // the search takes the spelling as it is
      {"maps/wood dir.jpg", source.c_str(), "wood dir.jpg"},
      {"maps\\wood.jpg", source.c_str(), "wood.jpg"},  // Windows paths are cut
      {"C:maps/wood.jpg", source.c_str(), "wood.jpg"},
      {folder.Path("maps/wood.jpg"), source.c_str(), "wood.jpg"},
      {"wood.jpg", source.c_str(), "wood.jpg"},
      {"maps/wood.jpg", nullptr, "wood.jpg"},
      {"maps/wood.jpg", "", "wood.jpg"},
  };
  for (const Case& c : cases) {
    char path[256];
    std::strcpy(path, c.path.c_str());
    ImportedTexturePath(path, c.source);
    EXPECT_STREQ(path, c.name) << c.path;
  }

  // The same rule through AddImportedMaterial: maps/wood.jpg exists and keeps its folder,
  // maps/bump.jpg does not and is stripped.
  auto* material = static_cast<StandardMaterial*>(NewMaterial("Wood"));
  std::strcpy(material->color.tex, "maps/wood.jpg");
  std::strcpy(material->bumpChannel.tex, "maps/bump.jpg");
  Material* pointer = material;
  ASSERT_EQ(AddImportedMaterial(&document, &pointer, 0, nullptr, source.c_str()), 1);
  EXPECT_STREQ(material->color.tex, "maps/wood.jpg");
  EXPECT_STREQ(material->bumpChannel.tex, "bump.jpg");
}

TEST_F(MaterialRoutinesTest, ImportedMaterialsAreStrippedReusedOrInsertedFirst) {
  auto* existing = static_cast<StandardMaterial*>(NewMaterial("Mat"));
  document.InsertMaterial(existing, nullptr, 0);
  // The import switches this channel off when it has no texture, so existing needs it off too, or
  // the twin would differ by the flag.
  existing->used[CHANNEL_ENVIRONMENT] = 0;
  std::strcpy(existing->color.tex, "wood.tif");

  // An equal one (after its path is stripped) is dropped for the existing one.
  auto* twin = static_cast<StandardMaterial*>(NewMaterial("Other"));
  twin->used[CHANNEL_ENVIRONMENT] = 1;
  // Becomes wood.tif before the comparison. The name Other shows that names do not count for
  // equality.
  std::strcpy(twin->color.tex, "C:\\maps\\wood.tif");
  Material* pointer = twin;
  EXPECT_EQ(AddImportedMaterial(&document, &pointer, 1), 0);
  // twin is deleted by now; only pointer may still be used.
  EXPECT_EQ(pointer, existing);
  EXPECT_EQ(document.GetFirstMaterial()->GetNext(), nullptr);

  // Without reuse, or when different, it goes first under a unique name.
  auto* fresh = static_cast<StandardMaterial*>(NewMaterial("Mat"));
  std::strcpy(fresh->bumpChannel.tex, "Disk:maps:stone.iff");
  std::strcpy(fresh->environment.tex, "");
  fresh->used[CHANNEL_ENVIRONMENT] = 1;
  fresh->used[CHANNEL_BUMP] = 1;
  pointer = fresh;
  EXPECT_EQ(AddImportedMaterial(&document, &pointer, 1), 1);
  EXPECT_EQ(pointer, fresh);
  EXPECT_EQ(document.GetFirstMaterial(), fresh);
  // existing already holds the name Mat, so the insertion has to rename the new one.
  EXPECT_STRNE(fresh->GetName(), "Mat");
  EXPECT_STREQ(fresh->bumpChannel.tex, "stone.iff");
  EXPECT_EQ(fresh->used[CHANNEL_ENVIRONMENT], 0) << "an Environment channel without texture is switched off";
  EXPECT_EQ(fresh->used[CHANNEL_BUMP], 1);

  auto* copy = static_cast<StandardMaterial*>(NewMaterial("Mat"));
  ASSERT_EQ(existing->CopyTo(copy, 1), 1);
  pointer = copy;
  EXPECT_EQ(AddImportedMaterial(&document, &pointer, 0), 1) << "without reuse even an equal one is inserted";
  EXPECT_EQ(document.GetFirstMaterial(), copy);

  // Without a document nothing is taken over: the material still belongs to the test, which
  // deletes it.
  pointer = NewMaterial("Lost");
  EXPECT_EQ(AddImportedMaterial(nullptr, &pointer, 1), 0);
  pointer->Delete(1);
}

// Thousands of distinct materials, every fourth repeated: each new one is
// compared with the few of like content and named with a few candidates, so
// the work grows with the materials, not with their square.
TEST_F(MaterialRoutinesTest, ImportingManyMaterialsTakesWorkGrowingWithTheirNumber) {
  auto import = [&](int32_t count) {
    // Each run has its own document, so the work of the two runs is counted separately.
    Document into;
    int32_t inserted = 0;
    for (int32_t i = 0; i < count; ++i) {
      // i = 7 becomes k = 4 and repeats the colour of material 4, so one in four is dropped for
      // its twin: 4096 imports insert 3072.
      const int32_t k = i % 4 == 3 ? i - 3 : i;
      auto* m = static_cast<StandardMaterial*>(NewMaterial("Paint"));
      // k is split into base 64 digits, one per component: 4165 gives 5, 1 and 1. Sixty-fourths
      // are exact in a float, so different k give different colours.
      m->color.col = Vector(float(k % 64) / 64.0f, float(k / 64 % 64) / 64.0f, float(k / 4096) / 64.0f);
      Material* pointer = m;
      inserted += AddImportedMaterial(&into, &pointer, 1);
    }
    EXPECT_EQ(inserted, count - count / 4);
    // New materials go first and the earliest keeps the plain name, so after 3072 insertions the
    // head is Paint.3071.
    EXPECT_STREQ(into.GetFirstMaterial()->GetName(), ("Paint." + std::to_string(inserted - 1)).c_str());
    return into.GetMaterialWork();
  };
  const int64_t small = import(4096), large = import(8192);
  // The first bound allows 8 units of work per import, 65536 in all. The second lets twice the
  // input cost about twice the work, where quadratic growth would cost four times as much.
  EXPECT_LE(large, 8 * 8192);
  EXPECT_LE(large, 2 * small + 256) << small << " " << large;
}

// Reuse finds what the walk over the list in its order finds: colours a little
// more and a little less than the tolerance apart (so that equality does not
// carry over), negative ones too, other channels, textures and flags, with renames, value
// edits, removals and insertions elsewhere between the imports.
TEST_F(MaterialRoutinesTest, ImportedMaterialsMeetTheFirstEqualOneAsAWalkWould) {
  // The fixed seed repeats the same steps on each run of a build, so a failing step can be reached
  // again.
  std::mt19937 random(191);
  const char* textures[] = {"", "wood.tif", "stone.iff"};
  std::vector<Material*> held;
  for (int32_t step = 0; step < 3000; ++step) {
    auto* m = static_cast<StandardMaterial*>(NewMaterial("M"));
    // One step is 0.7 of the tolerance and two are 1.4: 0 matches 1 and 1 matches 2, but 0 does
    // not match 2. Several materials can thus equal the new one, and the first in the list has to
    // win.
    const float grid = kChannelTolerance * 0.7f;
    // Around a few centres, so that the grids straddle cell edges of the index.
    const float x = float(int32_t(random() % 8) - 4) * 0.0013f, y = float(random() % 8) * 0.0011f;
    m->color.col = Vector(x + float(random() % 4) * grid, y + float(random() % 3) * grid, 0.5f);
    m->transparency.col.x = float(random() % 2) * grid * 2.0f;
    m->used[CHANNEL_BUMP] = int32_t(random() % 2);
    std::strcpy(m->color.tex, textures[random() % 3]);
    // NaN is unequal even to itself; about one material in 50 checks that the import treats it as
    // Compare does.
    if (random() % 50 == 0) m->luminance.col.y = std::numeric_limits<float>::quiet_NaN();
    Material* expected = nullptr;
    // The walk has to come before the import, which may delete m.
    for (Material* e = document.GetFirstMaterial(); e && !expected; e = e->GetNext()) {
      if (e->Compare(m)) expected = e;
    }
    Material* pointer = m;
    const int32_t inserted = AddImportedMaterial(&document, &pointer, 1);
    // Only addresses are compared here, since m no longer exists when an equal one was found.
    ASSERT_EQ(pointer, expected ? expected : m) << "step " << step;
    ASSERT_EQ(inserted, expected ? 0 : 1);
    if (inserted) {
      held.push_back(m);
      // m was inserted first, so its successors are the whole rest of the list.
      for (Material* other = m->GetNext(); other; other = other->GetNext())
        ASSERT_STRNE(other->GetName(), m->GetName()) << "step " << step;
    }
    const int32_t change = int32_t(random() % 40);
    // held cannot be empty: the first step meets an empty document and inserts, and a deletion
    // needs more than one entry.
    Material* some = held[random() % held.size()];
    if (change == 0) {
      some->SetName("M");
    } else if (change == 1) {
      std::vector<float> values(size_t(some->GetValueCount()));
      some->GetValues(values.data());
      // The content changes while the place in the list stays, so later imports have to find this
      // material by its new values.
      values[0] = float(random() % 4) * grid;
      some->SetValues(values.data());
    } else if (change == 2 && held.size() > 1) {
      // Taken out of held before the deletion, so that no later step picks a dangling pointer.
      held.erase(std::find(held.begin(), held.end(), some));
      some->Delete(1);
    } else if (change == 3) {
      Material* behind = NewMaterial("M");
      // Goes in behind some and not first, so the list order no longer follows the order of
      // insertion.
      document.InsertMaterial(behind, some, 1);
      held.push_back(behind);
    }
  }
}

TEST_F(MaterialRoutinesTest, ImportedTracksGetSoftTangentsAndGoLast) {
  ASSERT_EQ(RegisterAnimationTypes(), 1);
  SceneObject* object = AddThing(&document, "Moving");
  Track* scale = AllocTrack(TRACK_SCALE);
  ASSERT_NE(scale, nullptr);
  // The object needs a track beforehand, so that the place of the imported one behind it can be
  // checked.
  object->InsertTrack(scale, 0);

  Track* position = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(position);
  Time start, end;
  sequence->SetStart(start.SetSeconds(0));
  sequence->SetEnd(end.SetSeconds(2));
  for (int32_t k = 0; k < 3; ++k) {
    Key* key = AllocKey(position);
    Time at;
    key->SetTime(at.SetSeconds(k));
    // Values 0, 1 and 4 at seconds 0, 1 and 2: the neighbours of the middle key differ, which
    // gives its tangent a slope to follow.
    PSRKeyData::Of(key)->value = Vector(float(k * k), 0, 0);
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  ASSERT_EQ(position->InsertSequence(sequence), 1);
  Key* middle = sequence->GetFirstKey()->GetNext();
  // Zero before the import, so the later value comes from AddImportedTrack and not from inserting
  // the keys.
  ASSERT_EQ(PSRKeyData::Of(middle)->right.x, 0.0f);

  EXPECT_EQ(AddImportedTrack(object, position), 1);
  EXPECT_NE(PSRKeyData::Of(middle)->right.x, 0.0f);
  EXPECT_EQ(object->GetFirstTrack(), scale);
  EXPECT_EQ(scale->GetNext(), position);
  EXPECT_EQ(AddImportedTrack(object, nullptr), 0);
  EXPECT_EQ(AddImportedTrack(nullptr, position), 0);
}

// Adds nothing to its base; it only gives the bitmap tests a name of their own.
class TextureBitmapTest : public TextureFileTest {};

TEST_F(TextureBitmapTest, LoadsTheTextureBesideTheDocumentAndNeverAFifo) {
  const std::string tex = P("scene/tex/wood.tif");
  std::filesystem::create_directories(P("scene/tex"));
  Bitmap picture;
  ASSERT_EQ(picture.Init(3, 2, 24), 1);
  ASSERT_EQ(picture.Save(tex.c_str(), 24, 0, FORMAT_TIFF), 1);
  const std::string document = P("scene/model.3ds");

  // The search starts from the document's folder and finds tex/wood.tif although the name is
  // written in capitals.
  Bitmap* loaded = LoadTextureBitmap("WOOD.TIF", document.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width, 3);
  FreeTextureBitmap(&loaded);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(LoadTextureBitmap("missing.tif", document.c_str()), nullptr);
  EXPECT_EQ(LoadTextureBitmap("", document.c_str()), nullptr);
  // Longer than the 253 characters that are taken, so this must end in null and not run over the
  // copy.
  EXPECT_EQ(LoadTextureBitmap(std::string(300, 'w').c_str(), document.c_str()), nullptr);

  // Opening a FIFO would block until a writer comes.
  std::filesystem::create_directories(P("pipe"));
  ASSERT_EQ(mkfifo(P("pipe/WOOD.TIF").c_str(), 0600), 0);
  EXPECT_EQ(LoadTextureBitmap("WOOD.TIF", P("pipe/model.3ds").c_str()), nullptr);
  // The FIFO must be refused by its full path and without a document, too.
  EXPECT_EQ(LoadTextureBitmap(P("pipe/WOOD.TIF").c_str(), nullptr), nullptr);

  const MemUsage before = MemGetTotalUsage();
  // A failed allocation has to give null and leave the block count as it was, so nothing is lost
  // on the way out.
  SetAllocFailureCountdown(1, -1);
  EXPECT_EQ(LoadTextureBitmap("WOOD.TIF", document.c_str()), nullptr);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

}  // namespace material_routines_test
}  // namespace
}  // namespace vorlan
