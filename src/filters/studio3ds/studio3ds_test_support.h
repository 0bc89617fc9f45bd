/*
 * Builds files from the inside out: the field helpers return raw bytes, Chunk puts an id and a
 * computed length before them, and the mesh and material helpers nest such chunks until File adds
 * the main and editor chunks. The fixture writes the result to a temporary folder and loads it
 * through LoadStudio3ds, or through a reader the test supplies. Load and LoadWithReader fill the
 * fixture's one document, so a test that needs a clean one passes its own to LoadFile.
 */
#pragma once
// Building 3D Studio files byte by byte for the tests, loading them into a
// document, and the folder of assimp's public test models.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "filters/studio3ds/studio3ds_reader.h"
#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "platform/os/file_table.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

// The assimp-testmodels package (BSD-3 licence) installs these.
inline const char* const kAssimpModels = "/usr/share/assimp/models";

// Little-endian fields and chunks as strings of bytes.
inline std::string U16(uint32_t v) {
  // Bits above the lower 16 are dropped.
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string U32(uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}
inline std::string F32(float f) {
  uint32_t bits;
  // Copies the bit pattern without converting the value: 1.0f becomes the bytes 00 00 80 3F.
  std::memcpy(&bits, &f, 4);
  return U32(bits);
}
inline std::string Rgb(int r, int g, int b) {
  return std::string{char(r), char(g), char(b)};
}
inline std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) out += F32(f);
  return out;
}
inline std::string Text(const std::string& s) {
  // The zero is appended by count, since adding the literal "\0" would append an empty string.
  return s + std::string(1, '\0');
}
// Little-endian numbers of a written file's bytes.
inline uint32_t LE(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  // Goes from the highest byte down, so the bytes 34 12 give 0x1234. The cast keeps a byte of 0x80
  // or more from being sign-extended over the others.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
  return v;
}
inline float LEFloat(const std::string& b, size_t at) {
  const uint32_t bits = LE(b, at, 4);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline std::string Chunk(uint32_t id, const std::string& content) {
  // The length includes the 6 bytes of id and length, so 4 bytes of content give 10.
  return U16(id) + U32(uint32_t(content.size() + 6)) + content;
}
// A chunk whose length field says length whatever it holds.
inline std::string ChunkWithLength(uint32_t id, uint32_t length, const std::string& content) {
  return U16(id) + U32(length) + content;
}
inline std::string File(const std::string& editorContent) {
  return Chunk(0x4D4D, Chunk(0x0002, U32(3)) + Chunk(0x3D3D, editorContent));
}
inline std::string Named(const std::string& name, const std::string& content) {
  return Chunk(0x4000, Text(name) + content);
}
inline std::string Points(std::initializer_list<float> xyz) {
  // Expects whole triples: the count is rounded down, but all floats are written.
  return Chunk(0x4110, U16(uint32_t(xyz.size() / 3)) + Floats(xyz));
}
// Faces of (a, b, c) triples, flags 7, then the nested chunks.
inline std::string Faces(std::initializer_list<int> abc, const std::string& nested = "") {
  std::string list = U16(uint32_t(abc.size() / 3));
  int k = 0;
  for (int i : abc) {
    list += U16(uint32_t(i));
    // The flags word follows every third corner, so {0, 1, 2, 0, 2, 3} becomes 2, then 0 1 2 7 and
    // 0 2 3 7.
    if (++k % 3 == 0) list += U16(7);
  }
  return Chunk(0x4120, list + nested);
}
inline std::string Group(const std::string& material, std::initializer_list<int> faces) {
  // The numbers index the face list of the chunk this group is nested in; they are not checked, so
  // tests can pass ones out of range.
  std::string list = Text(material) + U16(uint32_t(faces.size()));
  for (int f : faces) list += U16(uint32_t(f));
  return Chunk(0x4130, list);
}
inline std::string Percent(uint32_t id, uint32_t percent) {
  return Chunk(id, Chunk(0x0030, U16(percent)));
}
inline std::string MaterialChunk(const std::string& name, const std::string& content) {
  return Chunk(0xAFFF, Chunk(0xA000, Text(name)) + content);
}
// A quad of four points as two triangles.
inline std::string QuadMesh(const std::string& name, const std::string& faceChunks = "", const std::string& more = "") {
  // faceChunks go inside the face chunk, where groups belong, while more follows it inside the
  // mesh chunk.
  return Named(name, Chunk(0x4100, Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}) +
                                       Faces({0, 1, 2, 0, 2, 3}, faceChunks) + more));
}

class Studio3dsTest : public ::testing::Test {
 protected:
  // The object types must be registered before a load can create objects of them.
  void SetUp() override {
    RegisterKitTypes();
    ASSERT_EQ(RegisterCameraType(), 1);
    ASSERT_EQ(RegisterLightType(), 1);
  }

  std::string Path(const char* name) { return folder.Path(name); }

  // Loads objects and materials with the fixture's settings, so a test changes those before the
  // call. The context lives only for this one load.
  FileResult LoadFile(const std::string& path, Document* into, int32_t environment = 1) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.loadEnvironment = environment;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadStudio3ds(&context);
  }
  FileResult Load(const std::string& bytes, int32_t environment = 1) {
    const std::string path = Path("in.3ds");
    std::ofstream(path, std::ios::binary) << bytes;
    return LoadFile(path, &document, environment);
  }
  // A load through a reader of the test's own, so its records can be looked at.
  FileResult LoadWithReader(Studio3dsReader* reader, const std::string& bytes) {
    const std::string path = Path("direct.3ds");
    std::ofstream(path, std::ios::binary) << bytes;
    const FileHandle file = FileOpen(path.c_str(), FILE_READ, 1);
    EXPECT_NE(file, 0);
    EXPECT_EQ(reader->Open(file, &document, FileSize(file), nullptr, settings.studio3ds, 1, 1, 1), 1);
    // The file has to stay open until parsing ends. The reader belongs to the caller and outlives
    // this call, which keeps its records available.
    const FileResult result = reader->ParseFile();
    FileClose(file);
    return result;
  }

  std::vector<SceneObject*> Objects() {
    std::vector<SceneObject*> objects;
    // Top level only; children are not visited.
    for (SceneObject* o = document.GetFirstObject(); o; o = o->GetNext()) objects.push_back(o);
    return objects;
  }
  int32_t MaterialCount() {
    int32_t count = 0;
    for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) ++count;
    return count;
  }

  // Members are destroyed in reverse order, so the document goes before the settings and the
  // folder.
  TempFolder folder;
  FilterSettings settings;
  Document document;
};

}  // namespace vorlan::testing
