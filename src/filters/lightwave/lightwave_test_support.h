/*
 * Small functions return byte strings that nest: numbers go into records and sub-chunks, these
 * into chunks, and Lwob wraps the chunks in a FORM. The LightwaveTest fixture writes such a string
 * to its temporary folder, fills a FileContext and passes that to the reader under test. Each test
 * has its own document, settings and folder, and looks through the document afterwards by list, by
 * name or by material count. Tear-down then expects no memory left under the readers' tags.
 */
#pragma once
// Building LightWave object files byte by byte and scene files line by line
// for the tests, and loading them into a document.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "filters/kit/kit_test_support.h"
#include "filters/lightwave/lightwave_object_reader.h"
#include "filters/lightwave/lightwave_scene_reader.h"
#include "objects/object_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

// The assimp-testmodels package (BSD-3 licence) installs these.
inline const char* const kLightwaveSamples = "/usr/share/assimp/models";

// Big-endian fields and IFF chunks as strings of bytes.
inline std::string B16(uint32_t v) {
  // Braces make a string of two characters; bits above the low 16 are dropped, so 0x12345 gives 23
  // 45.
  return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)};
}
inline std::string B32(uint32_t v) {
  return B16(v >> 16) + B16(v & 0xFFFF);
}
inline std::string BFloat(float f) {
  uint32_t bits;
  // Copies the bit pattern as it stands: 1.0f comes out as 3F 80 00 00.
  std::memcpy(&bits, &f, 4);
  return B32(bits);
}
inline std::string BFloats(std::initializer_list<float> values) {
  std::string out;
  for (float f : values) out += BFloat(f);
  return out;
}
// A zero-terminated string padded to an even length, as the files hold them.
inline std::string LwString(const std::string& s) {
  std::string out = s + std::string(1, '\0');
  // "ab" is 3 bytes with its zero and grows to 4; "abc" is 4 at once.
  if (out.size() & 1) out += '\0';
  return out;
}
// A chunk; odd contents get their pad byte.
inline std::string LwChunk(const char* id, const std::string& content) {
  // The size field leaves the pad byte out: 5 bytes of content store the size 5 but take 14 bytes
  // with id, size and pad. The id must have at least four characters.
  std::string out = std::string(id, 4) + B32(uint32_t(content.size())) + content;
  if (content.size() & 1) out += '\0';
  return out;
}
inline std::string SubChunk(const char* id, const std::string& content) {
  // The size has 16 bits here and no pad byte is added, so odd content leaves what follows at an
  // odd offset.
  return std::string(id, 4) + B16(uint32_t(content.size())) + content;
}
inline std::string Lwob(const std::string& chunks) {
  // The extra 4 counts the LWOB id, which lies inside the FORM's size.
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "LWOB" + chunks;
}
inline std::string Pnts(std::initializer_list<float> xyz) {
  return LwChunk("PNTS", BFloats(xyz));
}
// One polygon record: count, corners, surface.
inline std::string Poly(std::initializer_list<int> corners, int surface) {
  std::string out = B16(uint32_t(corners.size()));
  for (int c : corners) out += B16(uint32_t(c));
  // The mask keeps negative surface numbers to 16 bits: -1 is written as FF FF.
  return out + B16(uint32_t(surface & 0xFFFF));
}
inline std::string Srfs(std::initializer_list<const char*> names) {
  std::string out;
  for (const char* n : names) out += LwString(n);
  return LwChunk("SRFS", out);
}
inline std::string Surf(const std::string& name, const std::string& subChunks) {
  return LwChunk("SURF", LwString(name) + subChunks);
}
// A unit square of four points.
inline std::string SquarePoints() {
  return Pnts({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
}

class LightwaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKitTypes();
    RegisterDataTagTypes();
    RegisterObjectTypes();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    document.SetFps(30);
  }
  // Runs before the fixture's members are destroyed, so the counts must be zero while the loaded
  // document still exists.
  void TearDown() override {
    // The readers' own blocks never outlive a load.
    for (int32_t tag : {620100, 620101, 620102, 620103, 620201, 620202, 620203})
      EXPECT_EQ(MemGetTagUsage(tag).blocks, 0) << tag;
  }

  std::string Path(const char* name) { return folder.Path(name); }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = Path(name);
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a reader opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  FileResult LoadObjectFile(const std::string& path, Document* into, int32_t mode = 0) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = mode;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadLightwaveObject(&context);
  }
  FileResult LoadObject(const std::string& bytes, const char* name = "thing.lwo") {
    return LoadObjectFile(Write(name, bytes), &document);
  }
  FileResult LoadSceneFile(const std::string& path, Document* into, int32_t mode = 0) {
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    context.mode = mode;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadLightwaveScene(&context);
  }
  FileResult LoadScene(const std::string& text, int32_t mode = 0) {
    // The name is the same for each call, so a second scene in one test overwrites the first file.
    return LoadSceneFile(Write("scene.lws", text), &document, mode);
  }

  std::vector<SceneObject*> Objects(SceneObject* first = nullptr) {
    std::vector<SceneObject*> objects;
    // Walks one level only; children of the listed objects are left out.
    for (SceneObject* o = first ? first : document.GetFirstObject(); o; o = o->GetNext()) objects.push_back(o);
    return objects;
  }
  SceneObject* Find(const char* name, SceneObject* first = nullptr) {
    for (SceneObject* o = first ? first : document.GetFirstObject(); o; o = o->GetNext()) {
      if (std::strcmp(o->GetName(), name) == 0) return o;
      // Depth first: a match below an object wins over one in its later siblings. GetDown is
      // tested first because a null start would send the search back to the document's first
      // object, without end.
      if (SceneObject* found = o->GetDown() ? Find(name, o->GetDown()) : nullptr) return found;
    }
    return nullptr;
  }
  int32_t MaterialCount() {
    int32_t count = 0;
    for (Material* m = document.GetFirstMaterial(); m; m = m->GetNext()) ++count;
    return count;
  }

  TempFolder folder;
  FilterSettings settings;
  Document document;
};

}  // namespace vorlan::testing
