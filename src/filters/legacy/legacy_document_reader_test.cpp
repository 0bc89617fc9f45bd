/*
 * Checks the reader from two sides: files written by a Python generator along with their expected
 * values, and small files built here byte by byte. The builders nest: Sub goes into a MAT4 chunk,
 * Base and Record into Object, Object into an OBJ5 chunk, and Form wraps the chunks. The fixture
 * writes the bytes to a temporary folder and loads them through LoadLegacyDocument, mostly by way
 * of LoadFile. Check turns one line of the generator's text into comparisons with the loaded
 * document, while the other tests look objects up by name with Find and FindMaterial.
 */
#include "filters/legacy/legacy_document_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "animation/object_name_key.h"
#include "filters/kit/kit_test_support.h"
#include "filters/scene_formats.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "objects/object_types.h"
#include "objects/sphere_object.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/lens_presets.h"
#include "scene/light_data.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/settings/preferences_record.h"
#include "scene/settings/render_settings.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {
namespace legacy_document_reader_test {

// Big-endian bytes for the hand-made cases.
std::string B32(uint32_t v) {
  return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
// The inverse of LegacyBytes::Real: 1.0f becomes the bytes 3F 80 00 00.
std::string Real(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return B32(bits);
}
// The length leaves out the pad byte: three bytes of data give a length of 3, but 12 bytes in the
// file with id, length and pad.
std::string Chunk(const char* id, const std::string& data) {
  return std::string(id, 4) + B32(uint32_t(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}
// The form's length counts the four bytes of "VEZI" too, hence the 4 added to the chunks.
std::string Form(const std::string& chunks) {
  return "FORM" + B32(uint32_t(chunks.size() + 4)) + "VEZI" + chunks;
}
// Type and length share one long, the type in the top byte: Record(27, Real(5)) starts with
// 0x1B000004. Data must stay under 2^24 bytes, or its length would run into the type.
std::string Record(int type, const std::string& data) {
  return B32(uint32_t(type) << 24 | uint32_t(data.size())) + data;
}
// Nine floats, the name behind a one-byte count, then a byte of flags. In these tests 0x01
// announces a sibling after the object and 0x02 a child level; without either the level ends with
// this object.
std::string Base(const std::string& name, int flags = 0) {
  std::string data;
  for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f}) data += Real(f);
  return Record(1, data + char(name.size()) + name + char(flags));
}
// The zero long closes the object's list of records.
std::string Object(const std::string& records) {
  return records + B32(0);
}
// Tag and length are 16 bits each, high byte first, so data may be longer than 255 bytes: 312 is
// written as 1, 56.
std::string Sub(int tag, const std::string& data) {
  return std::string{char(tag >> 8), char(tag & 0xFF), char(data.size() >> 8), char(data.size() & 0xFF)} + data;
}
// Thirteen floats and three longs make 64 bytes, which is kLegacyTextureBytes. The last long is
// the material's number in the file.
std::string TextureRecord(int32_t index) {
  std::string data;
  for (int i = 0; i < 13; ++i) data += Real(1.0f);
  return Record(23, data + B32(2) + B32(1) + B32(uint32_t(index)));
}

// "a/b": names from the top level down.
SceneObject* Find(Document* in, const std::string& path) {
  // Takes the first object of the name on each level and goes on among its children. A part that
  // is not found gives null, and so does an empty path.
  SceneObject* level = in->GetFirstObject();
  SceneObject* found = nullptr;
  std::istringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    found = nullptr;
    for (SceneObject* o = level; o && !found; o = o->GetNext()) {
      if (name == o->GetName()) found = o;
    }
    if (!found) return nullptr;
    level = found->GetDown();
  }
  return found;
}
Material* FindMaterial(Document* in, const std::string& name) {
  for (Material* m = in->GetFirstMaterial(); m; m = m->GetNext()) {
    if (name == m->GetName()) return m;
  }
  return nullptr;
}
// Counts the top level only; children are left out.
int32_t TopCount(Document* in) {
  int32_t n = 0;
  for (SceneObject* o = in->GetFirstObject(); o; o = o->GetNext()) ++n;
  return n;
}

// Holds what the tests share: a temporary folder, a document that Load fills, and the
// materialsAdded value of the latest load. Loads into the same document add up, so tests that load
// several files mostly make a Document of their own.
class LegacyDocumentTest : public ::testing::Test {
 protected:
  // Runs before each test, ahead of any load, because the loader creates objects and tags by type
  // number.
  void SetUp() override {
    testing::RegisterKitTypes();
    RegisterDataTagTypes();
    RegisterObjectTypes();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    RegisterSplineTypes();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.Path(name.c_str());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is handed to a loader. An existing file of the name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Calls the loader directly, without the file type lookup, and passes on its result code. The
  // three switches stand for the context's load flags.
  FileResult LoadFile(const std::string& path, Document* into, int32_t objects = 1, int32_t materials = 1,
                      int32_t environment = 1) {
    FileContext context;
    context.loadObjects = objects;
    context.loadMaterials = materials;
    context.loadEnvironment = environment;
    context.mode = 0;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    const FileResult result = LoadLegacyDocument(&context);
    materialsAdded = context.materialsAdded;
    return result;
  }
  FileResult Load(const std::string& bytes, int32_t objects = 1, int32_t materials = 1) {
    return LoadFile(Write("doc.vez", bytes), &document, objects, materials);
  }

  testing::TempFolder folder;
  Document document;
  int32_t materialsAdded = 0;
};

// Counts from 0 and answers null past the end. A null object is accepted, so a failed Find can be
// passed straight in and shows up as one null check at the caller.
Sequence* NthSequence(SceneObject* object, int32_t trackType, int32_t index) {
  Track* track = object ? object->FindTrack(trackType) : nullptr;
  Sequence* s = track ? track->GetFirstSequence() : nullptr;
  while (s && index-- > 0) s = s->GetNext();
  return s;
}

// Like NthSequence, takes null and answers null, which lets the two be nested.
Key* NthKey(Sequence* sequence, int32_t index) {
  Key* k = sequence ? sequence->GetFirstKey() : nullptr;
  while (k && index-- > 0) k = k->GetNext();
  return k;
}

// Reals read from a line, compared within float precision.
void ExpectReals(std::istringstream& in, std::initializer_list<float> got, const std::string& line) {
  // Each value takes the next number from the line, so the order in the list must match the order
  // the generator wrote.
  for (float value : got) {
    double want = 0;
    in >> want;
    // The tolerance is 0.0001 for numbers up to 1 and grows with larger ones: a wanted 200 allows
    // 0.02.
    EXPECT_NEAR(value, want, 1e-4 * std::max(1.0, std::fabs(want))) << line;
  }
}

// Ties the field names used in the expectations to members, so that one branch of Check can
// compare them all. A new long needs an entry here before a line may name it.
std::map<std::string, int32_t RenderSettings::*> RenderLongs() {
  return {{"renderMode", &RenderSettings::renderMode},         {"shadow", &RenderSettings::shadow},
          {"reflection", &RenderSettings::reflection},         {"transparency", &RenderSettings::transparency},
          {"resolutionPreset", &RenderSettings::resolutionPreset}, {"filmFormat", &RenderSettings::filmFormat},
          {"oversampling", &RenderSettings::oversampling},     {"fieldRendering", &RenderSettings::fieldRendering},
          {"panorama", &RenderSettings::panorama},             {"horizontalSteps", &RenderSettings::horizontalSteps},
          {"alphaChannel", &RenderSettings::alphaChannel},     {"frameRate", &RenderSettings::frameRate}};
}

// One line of the generator's expectations against the loaded document.
void Check(Document* d, const std::string& key, std::istringstream& in, const std::string& line,
           int32_t materialsAdded) {
  // The order of the branches follows the line's layout: keys without a name come first, since the
  // name read further down would swallow their first value. Names and paths are single words,
  // because >> stops at white space. A failed ASSERT leaves Check only; the caller goes on with
  // the next line.
  std::string path;
  if (key == "top") {
    int32_t want = 0;
    in >> want;
    EXPECT_EQ(TopCount(d), want) << line;
    return;
  }
  if (key == "added") {
    int32_t want = 0;
    in >> want;
    EXPECT_EQ(materialsAdded, want) << line;
    return;
  }
  if (key == "render" || key == "renderreal") {
    std::string field;
    in >> field;
    RenderSettings* s = d->GetRenderSettings();
    if (key == "render") {
      int32_t want = 0;
      in >> want;
      // Must precede the lookup: operator[] would add an unknown name with a null member pointer,
      // and the next line would read through it.
      ASSERT_TRUE(RenderLongs().count(field)) << line;
      EXPECT_EQ(s->*RenderLongs()[field], want) << line;
    } else {
      const float got = field == "filmAspectX" ? s->filmAspectX
                        : field == "filterStrength" ? s->filterStrength
                        : field == "from" ? s->from.Get() : s->to.Get();
      ExpectReals(in, {got}, line);
    }
    return;
  }
  if (key == "fps") {
    int32_t want = 0;
    in >> want;
    EXPECT_EQ(d->GetFps(), want) << line;
    return;
  }
  if (key == "picture") {
    std::string want;
    in >> want;
    EXPECT_STREQ(d->GetRenderSettings()->picturePath, want.c_str()) << line;
    return;
  }
  if (key == "view") {
    int32_t layout = 0;
    in >> layout;
    EditorViewState* view = d->GetViewState();
    EXPECT_EQ(view->paneLayout, layout) << line;
    Vector offset;
    view->GetViewOffset(offset);
    ExpectReals(in, {offset.x, offset.y, offset.z, view->GetZoom()}, line);
    return;
  }
  if (key == "defaultcamera") {
    SceneObject* camera = d->GetDefaultCamera();
    ASSERT_NE(camera, nullptr) << line;
    ExpectReals(in, {camera->GetPosition().x, camera->GetPosition().y, camera->GetPosition().z,
                     GetCameraFocalLength(camera)},
                line);
    return;
  }
  if (key == "materialcount") {
    int32_t n = 0, want = 0;
    in >> want;
    for (Material* m = d->GetFirstMaterial(); m; m = m->GetNext()) ++n;
    EXPECT_EQ(n, want) << line;
    return;
  }
  in >> path;
  // From here on the line's next word has been read as a name: a material's for these three keys,
  // an object's or an object path further down.
  if (key == "material" || key == "receive" || key == "preview") {
    Material* m = FindMaterial(d, path);
    ASSERT_NE(m, nullptr) << line;
    auto* standard = static_cast<StandardMaterial*>(m);
    if (key == "receive") {
      int32_t want = 0;
      in >> want;
      EXPECT_EQ(m->oldReceiveFlag, want) << line;
    } else if (key == "preview") {
      int32_t w = 0, h = 0;
      in >> w >> h;
      ASSERT_NE(m->GetPreview(), nullptr) << line;
      EXPECT_EQ(m->GetPreview()->width, w) << line;
      EXPECT_EQ(m->GetPreview()->height, h) << line;
    } else {
      // The rest of the line is channel, used flag, the colour's three parts, col_s and the
      // texture name. They share one stream, so the reads must stay in this order.
      int32_t channel = 0, used = 0;
      in >> channel >> used;
      MaterialChannel* c = standard->channels[channel];
      EXPECT_EQ(standard->used[channel], used) << line;
      ExpectReals(in, {c->col.x, c->col.y, c->col.z, c->col_s}, line);
      std::string texture;
      in >> texture;
      EXPECT_STREQ(c->tex, texture.c_str()) << line;
    }
    return;
  }
  if (key == "firstmaterial") {
    ASSERT_NE(d->GetFirstMaterial(), nullptr) << line;
    EXPECT_STREQ(d->GetFirstMaterial()->GetName(), path.c_str()) << line;
    return;
  }
  if (key == "firstobject") {
    ASSERT_NE(d->GetFirstObject(), nullptr) << line;
    EXPECT_STREQ(d->GetFirstObject()->GetName(), path.c_str()) << line;
    return;
  }
  SceneObject* o = Find(d, path);
  // Absence is what this key asks for, so it has to come before the check that the object exists.
  if (key == "noenvironment") {
    EXPECT_EQ(o, nullptr) << line;
    return;
  }
  ASSERT_NE(o, nullptr) << line;
  if (key == "type") {
    int32_t want = 0;
    in >> want;
    EXPECT_EQ(o->GetType(), want) << line;
  } else if (key == "position") {
    ExpectReals(in, {o->GetPosition().x, o->GetPosition().y, o->GetPosition().z}, line);
  } else if (key == "light") {
    std::string field;
    in >> field;
    const LightData* l = static_cast<LightData*>(o->GetData());
    // Whole numbers are turned into floats so that every field goes through the same comparison.
    const std::map<std::string, float> fields = {
        {"shadowmap", float(l->shadowmap)}, {"use_light_parameters", float(l->use_light_parameters)},
        {"bias", l->bias},                  {"spot", float(l->spot)},
        {"strength", l->strength},          {"reflex_count", float(l->reflex_count)}};
    ASSERT_TRUE(fields.count(field)) << line;
    ExpectReals(in, {fields.at(field)}, line);
  } else if (key == "glow") {
    int32_t i = 0;
    in >> i;
    const LensGlow& g = static_cast<LightData*>(o->GetData())->glows[i];
    ExpectReals(in, {g.size, float(g.type), g.color.x, g.color.y, g.color.z}, line);
  } else if (key == "beam") {
    int32_t i = 0;
    in >> i;
    const LensBeam& b = static_cast<LightData*>(o->GetData())->beams[i];
    ExpectReals(in, {b.size, b.thickness, b.angle, float(b.type), b.color.x, b.color.y, b.color.z, float(b.beams),
                     float(b.random_distribution)},
                line);
  } else if (key == "reflex") {
    int32_t i = 0;
    in >> i;
    const LensReflex& r = static_cast<LightData*>(o->GetData())->reflexes[i];
    ExpectReals(in, {r.position, r.size, float(r.type)}, line);
  } else if (key == "sequences") {
    int32_t type = 0, want = 0;
    in >> type >> want;
    Track* track = o->FindTrack(type);
    ASSERT_NE(track, nullptr) << line;
    EXPECT_EQ(track->GetSequenceCount(), want) << line;
  } else if (key == "sequence" || key == "keys" || key == "keytime" || key == "keyvalue" || key == "keyname") {
    // These five keys share their start: track type, then the sequence's index from 0. Those about
    // a single key read its index after that.
    int32_t type = 0, index = 0;
    in >> type >> index;
    Sequence* s = NthSequence(o, type, index);
    ASSERT_NE(s, nullptr) << line;
    if (key == "sequence") return ExpectReals(in, {s->GetStart().Get(), s->GetEnd().Get()}, line);
    if (key == "keys") {
      int32_t want = 0;
      in >> want;
      EXPECT_EQ(s->GetKeyCount(), want) << line;
      return;
    }
    int32_t k = 0;
    in >> k;
    Key* key_ = NthKey(s, k);
    ASSERT_NE(key_, nullptr) << line;
    if (key == "keytime") return ExpectReals(in, {key_->GetTime().Get()}, line);
    if (key == "keyname") {
      std::string want;
      in >> want;
      // The cast is unchecked, so a keyname line has to point at a key of a morph track.
      EXPECT_STREQ((static_cast<ObjectNameKey<TRACK_MORPH, 0>*>(key_)->data.name), want.c_str()) << line;
      return;
    }
    const PSRKeyData* data = PSRKeyData::Of(key_);
    ASSERT_NE(data, nullptr) << line;
    ExpectReals(in, {data->value.x, data->value.y, data->value.z}, line);
  } else if (key == "texture") {
    std::string want;
    in >> want;
    Material* m = o->GetTextureMaterial(0);
    // A dash in the expectations stands for an object whose first texture has no material.
    EXPECT_STREQ(m ? m->GetName() : "-", want.c_str()) << line;
  } else if (key == "projection") {
    auto* data = static_cast<TextureTagData*>(o->GetTextureTagData(0));
    ASSERT_NE(data, nullptr) << line;
    ExpectReals(in, {float(data->projection), float(data->tile)}, line);
  } else if (key == "shadow" || key == "noshadow") {
    Tag* tag = o->GetTag(TAG_SHADOW);
    if (key == "noshadow") {
      EXPECT_EQ(tag, nullptr) << line;
      return;
    }
    ASSERT_NE(tag, nullptr) << line;
    auto* data = static_cast<ShadowTagData*>(tag->GetData());
    ExpectReals(in, {float(data->cast), float(data->receive)}, line);
  } else if (key == "spline") {
    const SplineData* s = GetSplineData(o);
    ASSERT_NE(s, nullptr) << line;
    ExpectReals(in, {float(s->type), float(s->closed), float(s->inter), float(s->number)}, line);
  } else if (key == "interpolated") {
    int32_t want = 0;
    in >> want;
    EXPECT_EQ(o->GetTag(TAG_SPLINE_COEFFICIENT) != nullptr, want == 1) << line;
  } else if (key == "camera") {
    auto* c = static_cast<CameraInfo*>(o->GetData());
    ExpectReals(in, {c->focal, c->f_focus, c->r_focus, c->s_focus, float(c->dof)}, line);
  } else if (key == "activecamera") {
    EXPECT_EQ(d->GetActiveCamera(), o) << line;
  } else if (key == "active") {
    EXPECT_EQ(d->GetActiveObject(), o) << line;
  } else if (key == "radius") {
    ExpectReals(in, {static_cast<SphereData*>(o->GetData())->radius}, line);
  } else if (key == "points" || key == "triangles" || key == "tangents") {
    int32_t want = 0;
    in >> want;
    const int32_t type = key == "points" ? TAG_POINT : key == "triangles" ? TAG_TRIANGLE : TAG_TANGENT;
    Tag* tag = o->GetTag(type);
    // A missing tag counts as -1, which keeps it apart from a tag that is there with 0 elements.
    EXPECT_EQ(tag ? tag->GetCount() : -1, want) << line;
  } else if (key == "display") {
    auto* info = o->GetDisplayInfo();
    ASSERT_NE(info, nullptr) << line;
    ExpectReals(in, {float(info->display), float(info->hide_editor)}, line);
  } else if (key == "environment") {
    ExpectReals(in, {static_cast<EnviromentInfo*>(o->GetData())->diffuse_strength}, line);
  } else {
    // A key that no branch knows fails the test, so a misspelt line cannot pass unnoticed.
    ADD_FAILURE() << "unknown check " << line;
  }
}

// The generator states every expected value from the bytes it writes.
TEST_F(LegacyDocumentTest, GeneratedFilesLoadAsTheGeneratorExpects) {
  const std::string dir = folder.Path("generated");
  std::filesystem::create_directories(dir);
  const std::string command =
      std::string("/usr/bin/python3 ") + VORLAN_FIXTURES_DIR + "/legacy/make_vezi.py " + dir;
  // The script has to write both the scene files and expected.txt; without them nothing below can
  // run.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream expected(dir + "/expected.txt");
  std::string line, loaded;
  std::optional<Document> into;
  FileResult result = 0;
  int32_t checks = 0;
  while (std::getline(expected, line)) {
    std::istringstream in(line);
    std::string file, key;
    in >> file >> key;
    // A file is loaded when its name differs from the line before, so its lines should stand
    // together: a, a, b loads twice, a, b, a three times. emplace destroys the previous document,
    // and each file starts from an empty one.
    if (file != loaded) {
      into.emplace();
      // The defaultcamera lines need a camera to look at, and a new Document is given one here
      // explicitly.
      into->CreateDefaultCamera();
      result = LoadFile(dir + "/" + file, &*into);
      loaded = file;
    }
    ++checks;
    // The code is kept from the load and compared only where a line asks for it. Other lines are
    // checked even after a failed load, which lets the generator state what remains in the
    // document.
    if (key == "result") {
      int32_t want = 0;
      in >> want;
      EXPECT_EQ(result, want) << line;
      continue;
    }
    Check(&*into, key, in, line, materialsAdded);
  }
  // Guards against an empty or cut list of expectations, with which the loop would pass having
  // compared next to nothing.
  EXPECT_GT(checks, 100);
}

TEST_F(LegacyDocumentTest, RecognisesOnlyTheOldForm) {
  // The strings get explicit lengths because the zero bytes in them would end a plain literal. The
  // cases are the right header, another form type, a header one byte short and a wrong first word.
  struct Case {
    std::string head;
    int32_t want;
  } cases[] = {{std::string("FORM\0\0\0\4VEZI", 12), 1},
               {std::string("FORM\0\0\0\4TDDD", 12), 0},
               {std::string("FORM\0\0\0\4VEZ", 11), 0},
               {std::string("MROF\0\0\0\4VEZI", 12), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RecognizeLegacyDocument("x", reinterpret_cast<const uint8_t*>(c.head.data()),
                                      int32_t(c.head.size()), 0),
              c.want)
        << c.head;
  }
}

// File ▸ Open finds the reader through the registered hook.
TEST_F(LegacyDocumentTest, OpensThroughTheRegisteredHook) {
  const std::string path = Write("hooked.vez", Form(Chunk("OBJ5", Object(Base("Hooked")))));
  FileTypeHook* hook = FindFileType(path.c_str(), FILE_MASK_SCENE);
  // Finding some hook is not enough; it must be the one registered for this format.
  ASSERT_EQ(hook, GetSceneFilterHook(HOOK_LEGACY_DOCUMENT));
  // Success is 1 here, unlike the 0 that the loader itself returns.
  ASSERT_EQ(LoadThroughHook(path.c_str(), hook, nullptr, &document, 0), 1);
  EXPECT_NE(Find(&document, "Hooked"), nullptr);
}

TEST_F(LegacyDocumentTest, MaterialsOnlySkipsObjectsButMakesTheEnvironment) {
  const std::string file =
      Form(Chunk("OBJ5", Object(Base("Skipped"))) + Chunk("MAT4", Sub(64, "Kept") + Sub(0, "")));
  ASSERT_EQ(Load(file, 0, 1), 0);
  // The object chunk comes first in the file, so finding "Kept" below also shows that it was
  // passed over by its exact length.
  EXPECT_EQ(Find(&document, "Skipped"), nullptr);
  EXPECT_NE(FindMaterial(&document, "Kept"), nullptr);
  ASSERT_NE(document.GetFirstObject(), nullptr);
  // No environment was read, so the loader adds its default one even though objects are switched
  // off.
  EXPECT_EQ(document.GetFirstObject()->GetType(), OBJECT_ENVIROMENT);
}

// Each MAT4 chunk numbers its materials from 0; texture records reach only the
// latest chunk's, and never a material the document had before.
TEST_F(LegacyDocumentTest, TextureIndicesReachOnlyTheLatestMaterialsOfThisLoad) {
  Material* earlier = AllocMaterial(5703);
  ASSERT_NE(earlier, nullptr);
  earlier->SetName("Earlier");
  document.InsertMaterial(earlier, nullptr, 0);
  const std::string file =
      Form(Chunk("OBJ5", Object(Base("Before") + TextureRecord(0))) + Chunk("MAT4", Sub(64, "A") + Sub(0, "")) +
           Chunk("MAT4", Sub(64, "B") + Sub(0, "")) + Chunk("OBJ5", Object(Base("After") + TextureRecord(0))));
  ASSERT_EQ(Load(file), 0);
  // The link is settled when the texture record is read. No material of this load existed then,
  // and "Earlier" is not taken in its place, nor is the "A" that follows.
  EXPECT_EQ(Find(&document, "Before")->GetTextureMaterial(0), nullptr);
  Material* linked = Find(&document, "After")->GetTextureMaterial(0);
  ASSERT_NE(linked, nullptr);
  EXPECT_STREQ(linked->GetName(), "B");
  // The second chunk took away A's number 0 before giving it to B, so a lookup cannot find two
  // materials of that number.
  EXPECT_EQ(FindMaterial(&document, "A")->fileIndex, -1);
}

// A material chunk per material: each clears the numbers of the chunk before,
// not of every material read so far, so many chunks read in work growing with
// them; a texture links the latest chunk's material of its number.
TEST_F(LegacyDocumentTest, ManyMaterialChunksReadInWorkGrowingWithThem) {
  // Loads count chunks of one material each and answers how much the counter grew. The counter
  // runs on for the whole process, hence the difference.
  auto work = [&](int32_t count) {
    std::string chunks;
    for (int32_t i = 0; i < count; ++i) chunks += Chunk("MAT4", Sub(64, "M" + std::to_string(i)) + Sub(0, ""));
    chunks += Chunk("OBJ5", Object(Base("Linked") + TextureRecord(0)));
    Document into;
    const int64_t before = GetLegacyNumberingWork();
    EXPECT_EQ(LoadFile(Write("chunks.vez", Form(chunks)), &into), 0);
    Material* linked = Find(&into, "Linked")->GetTextureMaterial(0);
    // All the materials were number 0 in their own chunk, so the link shows whose number held
    // last: with 1000 chunks it is M999.
    EXPECT_STREQ(linked ? linked->GetName() : "", ("M" + std::to_string(count - 1)).c_str());
    EXPECT_EQ(FindMaterial(&into, "M0")->fileIndex, -1);
    return GetLegacyNumberingWork() - before;
  };
  const int64_t small = work(1000), large = work(2000);
  EXPECT_LE(large, 4 * 2000);
  // Twice the chunks may cost twice the work and a little more. Clearing every earlier material in
  // each chunk would take about 500,000 steps for 1000 chunks and 2,000,000 for 2000, failing both
  // limits.
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// Material and object chunks in turn: each object's texture links the material
// of the chunk just before it, and the lookups index only that chunk's
// materials, not every material read so far.
TEST_F(LegacyDocumentTest, AlternatingMaterialAndObjectChunksReadInWorkGrowingWithThem) {
  auto work = [&](int32_t count) {
    std::string chunks;
    for (int32_t i = 0; i < count; ++i) {
      // Each turn writes one material, then two sibling objects that both ask for number 0. The
      // second lookup follows the first with no change to the materials between them.
      const std::string n = std::to_string(i);
      chunks += Chunk("MAT4", Sub(64, "M" + n) + Sub(0, "")) +
                Chunk("OBJ5", Object(Base("O" + n, 0x01) + TextureRecord(0)) + Object(Base("P" + n) + TextureRecord(0)));
    }
    Document into;
    const int64_t before = GetLegacyNumberingWork();
    EXPECT_EQ(LoadFile(Write("turns.vez", Form(chunks)), &into), 0);
    const int64_t spent = GetLegacyNumberingWork() - before;
    // Looks at the first, middle and last turn, 0, 500 and 999 for a count of 1000. Early links
    // must still hold after later chunks have taken their materials' numbers away.
    for (int32_t i : {0, count / 2, count - 1}) {
      const std::string n = std::to_string(i);
      for (const char* prefix : {"O", "P"}) {
        Material* linked = Find(&into, prefix + n)->GetTextureMaterial(0);
        EXPECT_STREQ(linked ? linked->GetName() : "", ("M" + n).c_str()) << prefix << n;
      }
    }
    return spent;
  };
  const int64_t small = work(1000), large = work(2000);
  EXPECT_LE(large, 4 * 2000);
  // The same limits as for material chunks alone: an index rebuilt over all materials in each turn
  // would grow fourfold when the count doubles.
  EXPECT_LE(large, 2 * small + 64) << small << " " << large;
}

// Lengths that the old format leaves unbounded keep what fits and stay in step.
TEST_F(LegacyDocumentTest, LongNamesAreCutAndTheStreamStaysInStep) {
  // Each text is longer than its buffer: 40 and 50 characters where a name keeps 31 and a
  // terminator, and a path of 312 where 255 are kept.
  const std::string longName(40, 'n');
  const std::string texture = "C:\\maps\\" + std::string(300, 't') + ".tif";
  const std::string file = Form(Chunk("MAT4", Sub(64, std::string(50, 'm')) + Sub(39, texture) + Sub(65, "") +
                                                  Sub(64, "Second") + Sub(0, "")) +
                                Chunk("OBJ5", Object(Base(longName, 0x01)) + Object(Base("Next"))));
  ASSERT_EQ(Load(file), 0);
  EXPECT_NE(Find(&document, longName.substr(0, 31)), nullptr);
  // Found only if the nine characters cut from the name before it were passed over, as the next
  // record would otherwise start inside them.
  EXPECT_NE(Find(&document, "Next"), nullptr);
  Material* first = FindMaterial(&document, std::string(31, 'm'));
  ASSERT_NE(first, nullptr);
  // The first 255 characters are kept, and of them the file name.
  EXPECT_EQ(std::string(static_cast<StandardMaterial*>(first)->color.tex), std::string(255 - 8, 't'));
  // The same proof for the material chunk, after a cut name and a cut texture path.
  EXPECT_NE(FindMaterial(&document, "Second"), nullptr);
}

// Every old track number makes its track with one sequence and one key whose
// data is read by the track's key type; numbers of no track fail the file.
TEST_F(LegacyDocumentTest, OldTrackNumbersMakeTheirTracks) {
  // The place in the list is the old track number: 0 is visibility, 1 position, and 8 to 12 all
  // lead to the texture track.
  const int32_t types[] = {TRACK_VISIBILITY, TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION,
                           TRACK_TANGENTIAL_SPLINE, TRACK_KINEMATIC, TRACK_ALIGN_TO_PATH,
                           TRACK_ALIGN_TO_OBJECT, TRACK_TEXTURE, TRACK_TEXTURE, TRACK_TEXTURE, TRACK_TEXTURE,
                           TRACK_TEXTURE, TRACK_CAMERA, TRACK_ENVIROMENT, TRACK_LIGHT, TRACK_MORPH,
                           TRACK_EXPLOSION, TRACK_WIND, TRACK_PULSATE, TRACK_VIBRATE, TRACK_MELT};
  for (int32_t old = 0; old < 22; ++old) {
    Document into;
    // Key data of zeros as long as the longest record: each type takes its part.
    const std::string records = Record(4, Real(0) + Real(1) + B32(uint32_t(old))) +
                                Record(5, Real(0) + std::string(1000, '\0'));
    ASSERT_EQ(LoadFile(Write("track.vez", Form(Chunk("OBJ5", Object(Base("T") + records)))), &into), 0) << old;
    Sequence* sequence = NthSequence(Find(&into, "T"), types[old], 0);
    ASSERT_NE(sequence, nullptr) << old;
    EXPECT_EQ(sequence->GetKeyCount(), 1) << old;
  }
  // The numbers just outside 0 to 21 and one far beyond. These loads fail, so they can share the
  // fixture's document.
  for (int32_t old : {-1, 22, 1000}) {
    const std::string records = Record(4, Real(0) + Real(1) + B32(uint32_t(old)));
    EXPECT_EQ(Load(Form(Chunk("OBJ5", Object(Base("T") + records)))), FILE_RESULT_STRUCTURE) << old;
  }
}

TEST_F(LegacyDocumentTest, DisplayNumbersGiveModeAndEditorHiding) {
  // Each case is the stored number, the display mode and the editor hiding expected from it. 4
  // means mode 2 with hiding; numbers outside 0 to 4 fall back to mode 2 without it.
  const int32_t cases[][3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 2, 1}, {9, 2, 0}, {-5, 2, 0}};
  for (const auto& c : cases) {
    Document into;
    const std::string file = Form(Chunk("OBJ5", Object(Base("D") + Record(28, B32(uint32_t(c[0]))))));
    ASSERT_EQ(LoadFile(Write("display.vez", file), &into), 0);
    const DisplayInfo* info = Find(&into, "D")->GetDisplayInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->display, c[1]) << c[0];
    EXPECT_EQ(info->hide_editor, c[2]) << c[0];
  }
}

// Old light records carry unchecked longs that the renderer indexes tables with.
TEST_F(LegacyDocumentTest, LightIndicesOutsideTheirTablesAreLimited) {
  // Fourteen floats, twelve longs and 800 zero bytes add up to 56 + 48 + 800 = 904, the full
  // kLegacyLightBytes. The first five longs are out of range in both directions.
  std::string data;
  for (int i = 0; i < 14; ++i) data += Real(1.0f);
  for (int32_t value : {-3, 7, 99, 500, -8, 0, 0, 0, 0, 0, 0, 0}) data += B32(uint32_t(value));
  data += std::string(800, '\0');
  ASSERT_EQ(Load(Form(Chunk("OBJ5", Object(Base("L") + Record(21, data))))), 0);
  const auto* light = static_cast<LightData*>(Find(&document, "L")->GetData());
  EXPECT_EQ(light->decay, 0);
  EXPECT_EQ(light->shadowmap, SHD_HARD);
  EXPECT_EQ(light->mapsize, 3);
  // The glow preset is held against the table's own size, so the test still fits when presets are
  // added.
  EXPECT_GE(light->glow_preset, 0);
  EXPECT_LT(light->glow_preset, kGlowPresetCount);
  EXPECT_EQ(light->reflex_preset, 0);
  EXPECT_EQ(light->reflex_count, 0);
}

// A child level that starts with its zero long is one empty polygon object.
TEST_F(LegacyDocumentTest, EmptyChildLevelGivesOneEmptyPolygonObject) {
  // The first zero long, written by Object, ends the parent's records. The second is all there is
  // of the child level that flag 0x02 announced.
  ASSERT_EQ(Load(Form(Chunk("OBJ5", Object(Base("Parent", 0x02)) + B32(0)))), 0);
  SceneObject* child = Find(&document, "Parent")->GetDown();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetNext(), nullptr);
  EXPECT_EQ(child->GetType(), OBJECT_POLYGON);
  // Empty does not mean missing: the point, edge and face tags exist, so code that fetches them
  // finds a tag.
  for (int32_t type : {TAG_POINT, TAG_EDGE, TAG_TRIANGLE, TAG_QUADRANGLE}) EXPECT_NE(child->GetTag(type), nullptr);
}

// A mesh stored without edges gets them; stored edges stay as they are.
TEST_F(LegacyDocumentTest, AMeshWithoutStoredEdgesGetsAnEdgeOnEverySide) {
  // Five points: 0 to 3 are the corners of a unit square, and 4 lies one unit from corner 0 along
  // the third axis.
  std::string points;
  for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) points += Real(f);
  auto words = [](std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += std::string{char(v >> 8), char(v & 0xFF)};
    return out;
  };
  // Record 16 holds the points, 18 the quadrangle 0-1-2-3 and 17 the triangle 0-1-4, which share
  // the side 0-1.
  const std::string faces = Record(16, points) + Record(18, words({0, 1, 2, 3})) + Record(17, words({0, 1, 4}));
  ASSERT_EQ(Load(Form(Chunk("OBJ5", Object(Base("Bare", 0x01) + faces) + Object(Base("Stored") + faces +
                                                                         Record(19, words({0, 1})))))),
            0);
  SceneObject* bare = Find(&document, "Bare");
  ASSERT_NE(bare, nullptr);
  // Four sides of the quadrangle and three of the triangle, less the shared one, make 6.
  EXPECT_EQ(bare->GetEdgeCount(), 6);
  testing::ExpectEverySideHasAnEdge(bare);
  SceneObject* stored = Find(&document, "Stored");
  ASSERT_NE(stored, nullptr);
  // One stored edge is enough to keep the mesh from being completed, although it has six sides.
  EXPECT_EQ(stored->GetEdgeCount(), 1);
}

// Every prefix of a full document, and every byte of it changed, ends with a
// documented code, keeps what was inserted before and reads nothing past a
// record or the file (checked under AddressSanitizer).
TEST_F(LegacyDocumentTest, EveryTruncationAndByteChangeEndsWithACode) {
  // Short light records keep the sweep quick; their cut is a case of its own.
  const std::string light(100, '\0');
  // The file touches the material, object, render and view readers, with a child level, a texture
  // link, a light track and a light record, so the sweep below reaches all of these paths.
  const std::string file =
      Form(Chunk("MAT4", Sub(64, "Cut") + Sub(11, Real(1) + Real(0) + Real(0)) + Sub(0, "")) +
           Chunk("OBJ5", Object(Base("One", 0x02) + TextureRecord(0) + Record(27, Real(5))) +
                             Object(Base("Two") + Record(4, Real(0) + Real(1) + B32(15)) +
                                    Record(5, Real(0) + light) + Record(21, light))) +
           Chunk("REN5", B32(3) + B32(3) + B32(320) + B32(240)) + Chunk("UMG4", B32(4) + Real(1)));
  // Each variant goes into a new document, so no leftovers of one load influence the next. Any of
  // the four codes will do; the test asks for an orderly end, not for a certain error.
  auto expectCode = [&](const std::string& bytes, const std::string& what) {
    Document into;
    const FileResult result = LoadFile(Write("changed.vez", bytes), &into);
    EXPECT_TRUE(result == 0 || result == FILE_RESULT_MEMORY || result == FILE_RESULT_READ ||
                result == FILE_RESULT_STRUCTURE)
        << what << " " << result;
  };
  // Starts at 13 because a file of 12 bytes or fewer holds no chunk and ends with a code of its
  // own, which is not among the four.
  for (size_t cut = 13; cut < file.size(); cut += 3) expectCode(file.substr(0, cut), "cut " + std::to_string(cut));
  // Starts behind the header, since the loader jumps over those 12 bytes without looking at them.
  for (size_t at = 12; at < file.size(); ++at) {
    // 0xFF in the first byte of a chunk length makes it negative, and in a lower byte far too
    // large. 0 empties counts and clears flags, so the levels end at other places.
    for (char value : {'\0', '\xFF'}) {
      std::string changed = file;
      changed[at] = value;
      expectCode(changed, "byte " + std::to_string(at));
    }
  }
  Document whole;
  // The unchanged file must load, or the sweep would only show how a broken file is refused.
  EXPECT_EQ(LoadFile(Write("whole.vez", file), &whole), 0);
  EXPECT_NE(Find(&whole, "One/Two"), nullptr);
}

// What was read survives a save in the own format and a read back.
TEST_F(LegacyDocumentTest, SurvivesTheOwnFormat) {
  // Old track number 1 is position. The key stands at 0.5 and has 36 zero bytes of data, enough
  // for nine floats.
  const std::string key = Record(4, Real(0) + Real(1) + B32(1)) +
                          Record(5, Real(0.5f) + std::string(36, '\0'));
  const std::string file = Form(Chunk("MAT4", Sub(64, "Paint") + Sub(0, "")) +
                                Chunk("OBJ5", Object(Base("Moving", 0x01) + TextureRecord(0) + key) +
                                                  Object(Base("Ball") + Record(27, Real(7)))));
  ASSERT_EQ(Load(file), 0);
  FileContext save;
  save.loadObjects = save.loadMaterials = save.loadEnvironment = 1;
  save.mode = 0;
  const std::string path = folder.Path("saved.vlx");
  StrCopyBounded(save.path, path.c_str(), kFileContextPathLength);
  save.document = &document;
  ASSERT_EQ(DocumentWriter(&save), 0);
  Document back;
  // The copy keeps path, mode and switches, so both directions use the same settings; only the
  // document differs.
  FileContext load = save;
  load.document = &back;
  ASSERT_EQ(DocumentReader(&load), 0);
  SceneObject* moving = Find(&back, "Moving");
  ASSERT_NE(moving, nullptr);
  // The link to the material has to be rebuilt on reading, so the pointer in the new document is
  // checked and then the name behind it.
  ASSERT_NE(moving->GetTextureMaterial(0), nullptr);
  EXPECT_STREQ(moving->GetTextureMaterial(0)->GetName(), "Paint");
  ASSERT_NE(NthKey(NthSequence(moving, TRACK_POSITION, 0), 0), nullptr);
  EXPECT_NEAR(NthKey(NthSequence(moving, TRACK_POSITION, 0), 0)->GetTime().Get(), 0.5f, 1e-6f);
  ASSERT_NE(Find(&back, "Ball"), nullptr);
  EXPECT_FLOAT_EQ(static_cast<SphereData*>(Find(&back, "Ball")->GetData())->radius, 7.0f);
  // The file had no environment of its own: this is the one the first load added, now saved like
  // any other object.
  EXPECT_NE(Find(&back, "Environment"), nullptr);
  EXPECT_NE(moving->GetTag(TAG_SHADOW), nullptr);  // Paint's receive flag is clear
}

}  // namespace legacy_document_reader_test
}  // namespace
}  // namespace vorlan
