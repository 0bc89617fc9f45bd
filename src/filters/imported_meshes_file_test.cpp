// Meshes our readers make from files we did not write (assimp's samples in
// Wavefront, 3D Studio and DXF, and a small Wavefront file with UVs) and meshes
// the generators make, dressed with texture tags of every projection at odd
// angles and sizes: turned, sheared, fitted to their object, carried along by
// a transform of the object and driven by texture keys. Saved, opened and
// saved again they give the same file, cycle after cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "filters/dxf/dxf_reader.h"
#include "filters/imported_meshes_test_support.h"
#include "filters/kit/material_routines.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "filters/wavefront/wavefront_reader.h"
#include "geometry/object_transform.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "platform/math/rotation.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace imported_meshes_file_test {

using testing::imported_meshes::FileSource;
using testing::imported_meshes::ImportedMeshesTest;
using testing::imported_meshes::Source;
using testing::imported_meshes::TextSource;
namespace fs = std::filesystem;

std::vector<SceneObject*> Meshes(Document* document) {
  std::vector<SceneObject*> meshes;
  std::vector<SceneObject*> stack;
  for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) stack.push_back(o);
  for (size_t i = 0; i < stack.size(); ++i) {
    if (stack[i]->GetPointCount() > 0) meshes.push_back(stack[i]);
    for (SceneObject* child = stack[i]->GetDown(); child; child = child->GetNext()) stack.push_back(child);
  }
  return meshes;
}

// A turned, sheared and unevenly scaled frame, as the texture tools leave one.
Matrix ShearedFrame(int32_t i) {
  Matrix turn;
  HpbToMatrix(turn, 0.731f + 0.37f * float(i), -0.419f, 2.213f - 0.11f * float(i));
  const Matrix shear(Vector(13.7f, -2.9f, 0.31f), Vector(1, 0, 0), Vector(0.27f, 1, 0), Vector(-0.13f, 0.41f, 1.1f));
  Matrix m;
  MatrixMul(m, turn, shear);
  m.v1.Scale(17.3f + float(i));
  m.v2.Scale(0.0713f);
  m.v3.Scale(251.9f);
  return m;
}

// Three texture tags on each mesh, the projections running through all eight:
// one placed by values, one by a sheared matrix, one turned and fitted to the
// object. Every third mesh is then carried by a transform, as the Model tool
// does; the first mesh's first tag is driven by two texture keys.
void Dress(Document* document) {
  std::vector<Material*> materials;
  for (const char* name : {"Rust", "Brass", "Slate"}) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    ASSERT_NE(material, nullptr);
    material->SetName(name);
    document->InsertMaterial(material, nullptr, 0);
    materials.push_back(material);
  }
  const std::vector<SceneObject*> meshes = Meshes(document);
  ASSERT_FALSE(meshes.empty());
  // Made active first, the last mesh gets its texture tags in front of its selection tags.
  document->SetActiveObject(meshes.back());
  for (size_t n = 0; n < meshes.size(); ++n) {
    SceneObject* mesh = meshes[n];
    const int32_t i = int32_t(n);
    TextureTagData* byValues = mesh->AddTextureTag();
    TextureTagData* byMatrix = mesh->AddTextureTag();
    TextureTagData* fitted = mesh->AddTextureTag();
    ASSERT_TRUE(byValues && byMatrix && fitted);
    byValues->projection = (3 * i) % 8;
    byValues->SetPosition(3.17f, -0.29f * float(i), 41.3f);
    byValues->SetScale(37.31f, 0.713f, 123.97f);
    byValues->SetRotation(0.37f + float(i), -1.21f, 2.83f);
    byValues->off_x = 0.137f;
    byValues->off_y = 0.29f;
    byValues->len_x = 0.61f;
    byValues->len_y = 0.43f;
    byMatrix->projection = (3 * i + 1) % 8;
    byMatrix->SetMatrix(ShearedFrame(i));
    byMatrix->seamless = 1;
    fitted->projection = (3 * i + 2) % 8;
    fitted->SetRotation(-0.77f, 0.291f * float(i + 1), 1.9f);
    FitTextureToObject(mesh, fitted);
    fitted->mix = 1;
    for (TextureTagData* data : {byValues, byMatrix, fitted}) data->material = materials[size_t(data->projection) % 3];

    if (n % 3 == 0) {
      SceneObject* copy = mesh->Clone(0, nullptr, 0);
      ASSERT_NE(copy, nullptr);
      Matrix parent;
      if (mesh->GetUp()) mesh->GetUp()->GetGlobalMatrix(parent);
      Matrix t;
      HpbToMatrix(t, 0.3f, -0.7f, 0.21f);
      t.v2.Scale(1.37f);
      t.offset = Vector(-7.1f, 19.3f, 0.7f);
      TransformObjectPoints(mesh, copy, t, 0, 0, parent);
      copy->Delete(1);
    }
  }

  // Keys at 0 F and 30 F that differ in every value; the document stands between them.
  SceneObject* keyed = meshes.front();
  Track* track = AllocTrack(TRACK_TEXTURE);
  Sequence* sequence = track ? AllocSequence(track) : nullptr;
  ASSERT_NE(sequence, nullptr);
  Time start, end, now;
  sequence->SetStart(start.Set(0, 30));
  sequence->SetEnd(end.Set(30, 30));
  track->InsertSequence(sequence);
  keyed->InsertTrack(track, 0);
  auto* driven = static_cast<TextureTagData*>(keyed->GetTextureTagData(0));
  const TextureTagData before = *driven;
  for (const int32_t frame : {0, 30}) {
    driven->SetMatrix(ShearedFrame(frame));
    // Turned and sized again by values, as the tag's dialog does.
    if (frame) {
      driven->SetRotation(driven->angles.x + 0.25f, driven->angles.y, -0.5f);
      driven->SetScale(driven->size.x, 3.7f, driven->size.z * 1.37f);
    }
    driven->len_x = frame ? 0.37f : 0.83f;
    Key* key = AllocKey(track);
    ASSERT_NE(key, nullptr);
    Time at;
    key->SetTime(at.Set(frame, 30));
    sequence->InsertKey(key);
    ASSERT_EQ(key->SetFromObject(), 1);
  }
  before.CopyTo(driven, nullptr);
  document->SetTime(now.Set(13, 30), 1, 0, 0, 0);
}

std::vector<Source> Sources() {
  const fs::path samples = testing::imported_meshes::kSamples;
  std::vector<Source> sources = {
      FileSource("Wavefront spider", &LoadWavefront, samples / "OBJ" / "spider.obj"),
      FileSource("Wavefront cube_usemtl", &LoadWavefront, samples / "OBJ" / "cube_usemtl.obj"),
      FileSource("3D Studio cube_with_diffuse_texture", &LoadStudio3ds,
                 samples / "3DS" / "cube_with_diffuse_texture.3DS"),
      FileSource("3D Studio RotatingCube", &LoadStudio3ds, samples / "3DS" / "RotatingCube.3DS"),
      FileSource("3D Studio CameraRollAnimWithChildObject", &LoadStudio3ds,
                 samples / "3DS" / "CameraRollAnimWithChildObject.3ds"),
      FileSource("DXF PinkEggFromLW", &LoadDxf, samples / "DXF" / "PinkEggFromLW.dxf"),
      // A material and UVs of our own: the reader maps it with a UV projection.
      TextSource("uv_square",
                 "mtllib none.mtl\nv 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                 "usemtl Paint\nf 1/1 2/2 3/3 4/4\n",
                 &LoadWavefront, ".obj"),
  };
  sources.push_back({"generated", [](Document* document) -> std::string {
                       SceneObject* made[] = {MakeBoxMesh("Box", 31.7f, 5.3f, 77.1f),
                                              MakeTorusMesh("Torus", 40.3f, 7.9f, 13, 7),
                                              MakePlaneMesh("Plane", 300, 170.3f, 5, 3),
                                              MakePyramidMesh("Pyramid", 23.9f, 61.3f)};
                       SceneObject* previous = nullptr;
                       for (SceneObject* object : made) {
                         if (!object) return "not generated";
                         object->SetRotation(0.4f, -1.3f, 0.27f);
                         document->InsertObject(object, nullptr, previous, 0);
                         previous = object;
                       }
                       return "";
                     }});
  return sources;
}

class ImportedMeshesFileTest : public ImportedMeshesTest {};

TEST_F(ImportedMeshesFileTest, TextureTagsOfEveryProjectionSaveOpenAndSaveTheSameBytes) {
  int32_t loaded = 0;
  for (const Source& source : Sources()) {
    SCOPED_TRACE(source.label);
    Document scene;
    ASSERT_EQ(scene.CreateDefaultCamera(), 1);
    const std::string why = source.load(&scene);
    if (!why.empty()) {
      std::cout << source.label << " skipped: " << why << "\n";
      continue;
    }
    ++loaded;
    Dress(&scene);
    EXPECT_EQ(testing::SaveOpenSaveDifference(&scene, 3), "");
  }
  EXPECT_GE(loaded, 2) << "the generated meshes and our own file at least";
}

}  // namespace imported_meshes_file_test
}  // namespace
}  // namespace vorlan
