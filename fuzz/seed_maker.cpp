// Writes the seed inputs of the record fuzz targets with the real writers, so
// that the seeds follow the stored formats as they change. Each seed is the
// target's selector bytes followed by what a writer wrote.
//   fuzz_seed_maker <corpus folder>   (fuzz/corpus)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/animation_types.h"
#include "cartridge_tester/dcl_encoder.h"
#include "editor/program_types.h"
#include "fuzz_file_support.h"
#include "fuzz_material_channels.h"
#include "geometry/fonts/type1_test_support.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "materials/material_channel.h"
#include "materials/shader_material.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/shader_factory.h"
#include "materials/standard_material.h"
#include "objects/deformers/ffd_object.h"
#include "objects/light_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/extrude_object.h"
#include "objects/nurbs/lathe_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/sweep_object.h"
#include "objects/object_types.h"
#include "objects/particle_data.h"
#include "objects/particles/particle_modifiers.h"
#include "objects/sphere_object.h"
#include "platform/os/hand_over.h"
#include "platform/os/text.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/files/chunk_reader.h"
#include "scene/files/file_context.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/object_info.h"
#include "scene/remap_table.h"
#include "scene/settings/display_settings.h"
#include "scene/settings/render_settings.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/kinematic_tag_data.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_info.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace {

using namespace vorlan;
using Bytes = std::vector<uint8_t>;

// Set once by main before the first seed function runs; Save builds each output path from it.
std::string gCorpus;

// A file that cannot be opened gives the same empty result as an empty file, so callers that need
// to tell the two apart must check beforehand.
Bytes Slurp(const std::string& path) {
  Bytes bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  }
  return bytes;
}

// What write() puts into a stream, as bytes.
template <class Write>
Bytes Written(Write write) {
  // Each call goes through this one scratch file and reads it back before returning, so a write
  // callback must not call Written itself.
  const std::string path = FuzzFolder() + "/written.bin";
  if (!WithFileStream(path, 1, 0, write)) {
    std::fprintf(stderr, "a writer failed\n");
    std::exit(1);
  }
  return Slurp(path);
}

// Stores head followed by body under <corpus>/<target>/<name>, making the folder when needed. An
// existing seed of that name is replaced, so two seeds of one target need different names.
void Save(const char* target, const std::string& name, const Bytes& head, const Bytes& body) {
  const std::string folder = gCorpus + "/" + target;
  std::filesystem::create_directories(folder);
  Bytes bytes = head;
  bytes.insert(bytes.end(), body.begin(), body.end());
  FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
  // Buffered bytes may reach the disk only in fclose, so its result is checked along with the
  // count from fwrite. A full disk then ends the run instead of leaving a short seed behind.
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
}

// A chunk's content without its head, as the chunk targets take it.
Bytes ChunkContent(ChunkReader* chunk) {
  // The chunk is bound inside the callback because the stream exists only there, and WriteContent
  // needs both the stream and this table. The table is local too, so a chunk has to be bound again
  // for another write.
  RemapTable remap;
  return Written([&](DataStream* s) {
    chunk->Bind(s, &remap);
    chunk->WriteContent();
  });
}

// Keeps a level in one byte as two's complement: -1 becomes 255 and reads back as -1 through
// int8_t. Only levels from -128 to 127 survive the trip.
uint8_t LevelByte(int32_t level) {
  return uint8_t(int8_t(level));
}

// The first selector byte whose index (byte % count) and bits agree.
uint8_t Selector(int32_t index, int32_t count, uint8_t mask = 0, uint8_t bits = 0) {
  for (int32_t b = 0; b < 256; ++b) {
    if (b % count == index && (b & mask) == bits) return uint8_t(b);
  }
  std::fprintf(stderr, "no selector byte for index %d of %d\n", index, count);
  std::exit(2);
}

Bytes Floats(std::initializer_list<float> values) {
  Bytes bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());  // the targets take reals as they lie in memory
  return bytes;
}

// The object reports its own record version through GetInfo; the seeds store it so that the reader
// can be given the level the writer used.
int32_t ObjectLevel(SceneObject* object) {
  ObjectInfo info;
  object->GetInfo(&info);
  return info.dataVersion;
}

int32_t TagLevel(Tag* tag) {
  TagInfo info;
  tag->GetInfo(&info);
  return info.value;
}

// Channel shaders: each module with its own default parameter block.
void ChannelShaderSeeds() {
  // The selector byte carries a position in this list, not the id, so the order and the length of
  // 18 are part of the seed format.
  static const int32_t kIds[] = {5802, 5803, 5804, 5817, 5820, 5821, 5800, 5806, 5807,
                                 5808, 5810, 5811, 5812, 5813, 5814, 5816, 5818, 5819};
  for (int32_t i = 0; i < int32_t(std::size(kIds)); ++i) {
    test::LiveChannelShader shader(kIds[i]);
    // A module that is not registered gets no seed, while i still counts on, so the selectors of
    // the later modules keep their meaning.
    if (!shader.registered) continue;
    const uint8_t tile = i % 3 == 0 ? 0x80 : 0;  // every third tiled
    // Six reals for the sample come first, 24 bytes in all, which is the offset at which the
    // parameter block is copied in below.
    Bytes body = Floats({0.3f, 0.65f, 0.01f, 0.02f, 0.5f, 0.25f});
    body.resize(body.size() + shader.values.size() * 4);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!shader.values.empty()) std::memcpy(body.data() + 24, shader.values.data(), shader.values.size() * 4);
    Save("channel_shader", std::to_string(kIds[i]), {Selector(i, int32_t(std::size(kIds)), 0x80, tile)}, body);
  }
}

void DisplaySettingsSeeds() {
  DisplaySettings plain;
  Save("display_settings", "default", {}, Written([&](DataStream* s) { plain.Write(s); }));
  DisplaySettings snapping;
  snapping.grid.moveSnap = snapping.grid.rotateSnap = 1;
  snapping.grid.subdivisions = 5;
  snapping.grid.gridSpacing = 25.0f;
  snapping.pixelAspectX = 1.5f;
  snapping.colors[0] = Vector(0.2f, 0.4f, 0.6f);
  Save("display_settings", "snapping", {}, Written([&](DataStream* s) { snapping.Write(s); }));
  // Values a damaged file may hold, which the reader repairs.
  DisplaySettings damaged;
  damaged.colors[1] = Vector(2.0f, -1.0f, 0.5f);
  damaged.pixelAspectY = 0.0f;
  damaged.redrawLimit = -4;
  // One past the limit, the smallest value that is out of range on that side.
  damaged.grid.subdivisions = DisplaySettings::kMaxSubdivisions + 1;
  damaged.grid.moveStep = -5.0f;
  damaged.grid.showGrid = 7;
  Save("display_settings", "repaired", {}, Written([&](DataStream* s) { damaged.Write(s); }));
}

void HandOverSeeds() {
  const std::string path = EncodeHandOver("/home/user/scenes/Robot.vlx");
  // The encoded form comes back as a string and is copied byte for byte, without a terminating
  // zero.
  const Bytes bytes(path.begin(), path.end());
  Save("hand_over", "whole", {31}, bytes);
  Save("hand_over", "pieces_of_3", {2}, bytes);
  const std::string empty = EncodeHandOver("");
  Save("hand_over", "empty_path", {0}, Bytes(empty.begin(), empty.end()));
}

// Stored blocks (odd first byte: the unpacked size's low byte) and bare
// streams of 65,536 bytes (raw literals, so an even first byte).
void DclSeeds() {
  std::string text;
  while (text.size() < 1001) text += "The cartridge was tested: 2048 sectors, no spares used. ";
  // The loop overshoots, so the text is cut to exactly 1001 bytes. That is 0x3E9, whose low byte
  // 0xE9 is odd, as a block seed needs; the 333 bytes further down, 0x14D, give the odd 0x4D.
  text.resize(1001);
  const Bytes words(text.begin(), text.end());
  Save("krt_dcl", "block_text_dict6", {}, krt::PackBlock(words, 1, 6));
  Bytes binary(333);
  // Small values whose base climbs by 3 every 40 bytes: at i = 100 the square 10000 leaves 4
  // modulo 7 and 100 / 40 adds 2 * 3, giving 10.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * i % 7 + (i / 40) * 3);
  Save("krt_dcl", "block_raw_dict4", {}, krt::PackBlock(binary, 0, 4));
  Bytes pattern(1 << 16);
  // In each run of 97 bytes the first 50 count modulo 13 and the other 47 cycle through 0x41 to
  // 0x45. Byte 100 is at place 3 of its run and becomes 100 % 13 = 9; byte 60 becomes 0x41.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t((i % 97) < 50 ? i % 13 : 0x41 + i % 5);
  Save("krt_dcl", "stream_raw_dict5", {}, krt::ImplodeDcl(pattern, 0, 5));
}

// Every channel class; the even ones with a texture, shader parameters and an
// animation (level 1), the odd ones plain.
void MaterialChannelSeeds() {
  for (int32_t index = 0; index < 12; ++index) {
    std::unique_ptr<MaterialChannel> channel = MakeFuzzChannel(index);
    // Lent to the channel through a bare pointer for this pass only; see the reset after the
    // write.
    float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    channel->col = Vector(0.8f, 0.3f, 0.1f);
    channel->col_s = 0.9f;
    if (index % 2 == 0) {
      StrCopyBounded(channel->tex, "wood.tif", kTextureNameLength);
      channel->data.values = values;
      channel->data.count = 4;
      channel->data.key = 5802;
      channel->animation.from = 1;
      channel->animation.to = 24;
      // The even indices 0, 2, 4 give 0, 2, 1 here and 6, 8, 10 repeat that, so each of the three
      // timings occurs twice.
      channel->animation.timing = index % 3;
    }
    // Asked after the fields are filled, since an animation raises the level. It has to be 0 or 1:
    // it moves into bit 4 of the selector, and a larger one would fall outside the mask 0x10.
    const int32_t level = channel->GetLevel();
    const Bytes body = Written([&](DataStream* s) { channel->Write(s); });
    // Detaches the local array once it is written, so that the channel's destructor does not meet
    // a pointer into the stack.
    channel->data = ShaderData{};
    // Channel 2 at level 1 needs a byte that leaves 2 modulo 12 and has bit 4 set: 2 and 14 fail,
    // 26 fits.
    Save("material_channel", "channel" + std::to_string(index), {Selector(index, 12, 0x10, uint8_t(level << 4))},
         body);
  }
}

// Each generator's record; the flags byte picks closed, cubic or B-spline children.
void NurbsSeeds() {
  // The position in this list becomes the third head byte, so names must stay in step with it and
  // new types belong at the end.
  const int32_t types[] = {OBJECT_EXTRUDE_NURBS, OBJECT_LATHE_NURBS, OBJECT_LOFT_NURBS, OBJECT_SWEEP_NURBS,
                           OBJECT_BEZIER_NURBS};
  const char* names[] = {"extrude", "lathe", "loft", "sweep", "bezier"};
  for (int32_t i = 0; i < 5; ++i) {
    SceneObject* object = AllocObject(types[i]);
    if (!object) continue;
    const int32_t level = ObjectLevel(object);
    const Bytes body = Written([&](DataStream* s) { object->WriteData(s, nullptr); });
    // Bit 1 is set for odd i, the bits from 2 up hold 1 or 3, and i + 1 starts at bit 4. For i = 1
    // this is 2 | 12 | 32 = 46, for i = 3 it is 2 | 4 | 64 = 70.
    const uint8_t flags = uint8_t((i % 2) << 1 | (i % 3 == 0 ? 1 : 3) << 2 | (i + 1) << 4);
    Save("nurbs_records", names[i], {flags, LevelByte(level), uint8_t(i)}, body);
    // The sweep record is stored a second time with 8 as its third byte, so the target takes the
    // same bytes along another path.
    if (types[i] == OBJECT_SWEEP_NURBS) Save("nurbs_records", "sweep_rail", {flags, LevelByte(level), uint8_t(i + 5)}, body);
    // The object was not put into a document, so this function has to delete it itself.
    object->Delete(1);
  }
}

void ObjectRecordSeeds() {
  // The first head byte is the position in this list. The loop below counts to a literal 15, which
  // must change along with the list.
  const int32_t types[] = {OBJECT_CAMERA,    OBJECT_ENVIROMENT, OBJECT_SPHERE,     OBJECT_LIGHT,
                           OBJECT_FFD,       OBJECT_BONE,       OBJECT_EMITTER,    OBJECT_ATTRACTOR,
                           OBJECT_GRAVITY,   OBJECT_DEFLECTOR,  OBJECT_FRICTION,   OBJECT_ROTATION,
                           OBJECT_TURBULENCE, OBJECT_DESTRUCTOR, OBJECT_WIND};
  for (int32_t i = 0; i < 15; ++i) {
    SceneObject* object = AllocObject(types[i]);
    if (!object) continue;
    const int32_t level = ObjectLevel(object);
    // First the light, like the others, is written just as AllocObject made it; the variant with
    // changed fields follows from the same object.
    Save("object_records", std::to_string(types[i]), {uint8_t(i), LevelByte(level)},
         Written([&](DataStream* s) { object->WriteData(s, nullptr); }));
    if (types[i] == OBJECT_LIGHT) {
      // A spot light with soft shadows and lens effects.
      auto* light = static_cast<LightObject*>(object);
      light->data.spot = 1;
      light->data.decrease = 1;
      light->data.shadowmap = 2;
      light->data.volumetric = 1;
      light->data.SetLensPresets(1, 1);
      Save("object_records", "spot_light", {uint8_t(i), LevelByte(level)},
           Written([&](DataStream* s) { object->WriteData(s, nullptr); }));
    }
    object->Delete(1);
  }
}

// The records a document stores beside its objects.
void RenderSettingsSeeds() {
  // The first head byte of this target names the record: 0 render settings, 1 document settings, 2
  // display, 3 texture tag data, 4 display tag. The second is the level at which it was written.
  RenderSettings settings;
  Save("render_settings", "render", {0, LevelByte(RenderSettings::GetVersion())},
       Written([&](DataStream* s) { settings.Write(s); }));
  settings.width = 768;
  settings.height = 576;
  settings.filmFormat = 2;
  settings.antialiasing = 2;
  Save("render_settings", "render_pal", {0, LevelByte(RenderSettings::GetVersion())},
       Written([&](DataStream* s) { settings.Write(s); }));
  Document document;
  document.CreateDefaultCamera();
  Save("render_settings", "document", {1, LevelByte(Document::GetSettingsVersion())},
       Written([&](DataStream* s) { document.WriteSettings(s); }));
  DisplayInfo display;
  display.display = DISPLAY_GOURAUD;
  Save("render_settings", "display", {2, 0}, Written([&](DataStream* s) { display.Write(s); }));
  TextureTagData texture;
  texture.size = Vector(2.0f, 1.0f, 3.0f);
  texture.projection = 3;
  texture.tile = 1;
  int32_t stored = 0;
  RemapTable table;
  // No real material is needed: the address of a local integer is entered in the table with the
  // value 1, and the texture's pointer gets the same address, so the pair matches when the writer
  // is handed the table. The pointer serves as a key and must not be followed as a Material.
  table.Add(&stored, reinterpret_cast<void*>(intptr_t(1)));
  texture.material = reinterpret_cast<Material*>(&stored);
  Save("render_settings", "texture", {3, 1}, Written([&](DataStream* s) { texture.Write(s, &table); }));
  // The address of the local integer is taken out again before the texture data is destroyed.
  texture.material = nullptr;
  DisplayTag tag;
  Save("render_settings", "display_tag", {4, LevelByte(TagLevel(&tag))},
       Written([&](DataStream* s) { tag.Write(s, nullptr); }));
}

void SceneRecordSeeds() {
  // Here the first head byte is 0 for the environment, 1 for kinematic data and 2 for a light; the
  // second is the level.
  EnviromentInfo environment;
  environment.sun_active = environment.fog_active = 1;
  Save("scene_record", "environment_sun", {0, LevelByte(EnviromentInfo::GetVersion())}, Written([&](DataStream* s) { environment.Write(s); }));
  KinematicTagData kinematic;
  Save("scene_record", "kinematic", {1, LevelByte(KinematicTagData::GetVersion())}, Written([&](DataStream* s) { kinematic.Write(s); }));
  LightData light;
  // The version belongs to the class and not to the values, so both light seeds share this byte.
  const uint8_t lightLevel = LevelByte(LightData::GetVersion());
  Save("scene_record", "light", {2, lightLevel}, Written([&](DataStream* s) { light.Write(s); }));
  light.spot = light.volumetric = 1;
  light.shadowmap = 2;
  light.SetLensPresets(2, 3);
  Save("scene_record", "light_effects", {2, lightLevel}, Written([&](DataStream* s) { light.Write(s); }));
}

// A position key with its value, from a track of the sequence's kind.
Key* TimeKey(const Vector& value) {
  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return nullptr;
  Key* key = AllocKey(track);
  // The track is needed only to choose the kind of key, so it goes before the key is used.
  track->Delete(1);
  if (key) PSRKeyData::Of(key)->value = value;
  return key;
}

// A sequence over 0..2 s, with and without a time curve; the first byte gives
// the frame rate and the level (byte % 3 - 1), the last four the evaluation time.
void SequenceSeeds() {
  Track* track = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(track);
  Time start, end;
  sequence->SetStart(start.SetSeconds(0.0));
  sequence->SetEnd(end.SetSeconds(2.0));
  // 25 % 3 - 1 is 0, the level passed to WriteData; for the second seed 50 % 3 - 1 is 1. Changing
  // either byte means changing the level next to it.
  Save("sequence", "plain", {25}, Written([&](DataStream* s) { sequence->WriteData(s, 0); }));
  sequence->SetLoops(2);
  sequence->SetSoft(1);
  for (const Vector& v : {Vector(0, 0, 0), Vector(0.3f, 0.6f, 0), Vector(1, 1, 0)}) {
    Key* key = TimeKey(v);
    // A refused key still belongs to this loop and is deleted here; an accepted one goes with the
    // sequence.
    if (key && !sequence->InsertTimeKey(key)) key->Delete(1);
  }
  Bytes body = Written([&](DataStream* s) { sequence->WriteData(s, 1); });
  const Bytes where = Floats({1.25f});
  body.insert(body.end(), where.begin(), where.end());
  Save("sequence", "time_curve", {50}, body);
  // The sequence was made for the track but not inserted into it, so both need a Delete of their
  // own.
  sequence->Delete(1);
  track->Delete(1);
}

// Shader materials with the default block of each volume module, whose id the
// block's key names.
void ShaderMaterialSeeds() {
  const int32_t ids[] = {8800, 8801, 8803, 8804, 8805, 8806, 8808, 8809, 8810};
  for (int32_t id : ids) {
    VolumeShaderTable table;
    ShaderCallRecord call;
    // A nonzero result means that the table was not supplied, so the id gets no seed.
    if (BuiltinVolumeShaderFactory(id, &table) != 0) continue;
    if (table.Init) table.Init(&call);
    // DataSize is asked with a block that has just its key set, as the real one cannot be
    // allocated before its size is known. Init comes earlier because the same call record is
    // passed on here.
    ShaderData probe;
    probe.key = id;
    std::vector<float> values(size_t(table.DataSize ? table.DataSize(&probe, &call) : 0));
    ShaderMaterial material;
    material.SetName("Volume");
    material.data.values = values.data();
    material.data.count = int32_t(values.size());
    material.data.key = id;
    // Defaults writes into the vector through material.data, so the pointer, count and key must be
    // in place first and the vector must not be resized afterwards.
    if (table.Defaults) table.Defaults(&material.data, &call);
    ShaderMaterialChunk chunk;
    chunk.material = &material;
    Save("shader_material", std::to_string(id), {LevelByte(material.GetLevel())}, ChunkContent(&chunk));
    // The block belongs to the vector, so the material lets go of it before its destructor runs.
    material.data = ShaderData{};
    if (table.Free) table.Free(&call);
    // The id leaves the registry at the end of each pass, before the local table goes out of
    // scope.
    TypeRegistry::Remove(id);
  }
}

void StandardMaterialSeeds() {
  for (int32_t variant = 0; variant < 2; ++variant) {
    StandardMaterial material;
    // Runs before the changes below, so that they lie on top of what it sets up.
    material.InitNew();
    material.SetName(variant ? "Glass" : "Plain");
    if (variant) {
      material.transparency.col = Vector(0.9f, 0.9f, 0.9f);
      material.reflection.col_s = 0.4f;
      StrCopyBounded(material.color.tex, "marble.jpg", kTextureNameLength);
      material.color.animation.to = 12;
      material.glow.col_s = 0.5f;
    }
    StandardMaterialChunk chunk;
    // Set before GetLevel and ChunkContent, which both work on the chunk and through it on this
    // material.
    chunk.material = &material;
    Save("standard_material_chunk", variant ? "glass" : "plain", {LevelByte(chunk.GetLevel())},
         ChunkContent(&chunk));
  }
}

// Splines of each curve type: record, point, coefficient and tangent tags,
// the active element, then the grabbed handle and the evaluation parameters.
void SplineSeeds() {
  const int32_t types[] = {SPL_LINEAR, SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE, SPL_HERMITE};
  for (int32_t type : types) {
    const int32_t count = 5;
    SplineObject* spline = CreateSplineObject("Path", count);
    if (!spline) continue;
    spline->data.type = type;
    spline->data.closed = type % 2;
    spline->data.inter = type % 4;
    Vector* points = spline->GetPoints();
    // A zigzag with growing depth, so no three neighbours lie on a line: (0, 0, 0), (20, 30, 5),
    // (40, 0, 20), (60, 30, 45), (80, 0, 80).
    for (int32_t i = 0; i < count; ++i) points[i] = Vector(20.0f * i, (i % 2) * 30.0f, 5.0f * i * i);
    // Comes after the type and the points are set and before the tags are fetched, so that the
    // tags match the curve.
    spline->Update();
    Tag* coefficients = spline->GetTag(TAG_SPLINE_COEFFICIENT);
    Tag* tangents = spline->GetTag(TAG_TANGENT);
    // A Hermite spline without tangents gets a tag with one element per point; for the other types
    // a missing tag simply counts as 0 elements.
    if (!tangents && type == SPL_HERMITE) tangents = spline->MakeTag(TAG_TANGENT, count, nullptr);
    const int32_t coefficientCount = coefficients ? coefficients->GetCount() : 0;
    const int32_t tangentCount = tangents ? tangents->GetCount() : 0;
    // Each count has to fit in one head byte; a larger one would wrap and make the target split
    // the body wrongly.
    if (coefficientCount > 255 || tangentCount > 255) std::exit(3);
    Tag* active = spline->MakeTag(TAG_SPLINE_ACTIVE_ELEMENT, 0, nullptr);
    Bytes body = Written([&](DataStream* s) {
      spline->WriteData(s, nullptr);
      spline->GetTag(TAG_POINT)->Write(s, nullptr);
      if (coefficients) coefficients->Write(s, nullptr);
      if (tangents) tangents->Write(s, nullptr);
      if (active) active->Write(s, nullptr);
      s->WriteLong(1);  // the grabbed handle: active, which, index
      s->WriteLong(type % 2);
      s->WriteLong(2);
      for (float t : {0.1f, 0.5f, 0.9f, 0.33f}) s->WriteReal(t);
    });
    // Bit 0 is set for each type, bit 1 follows type % 2 like data.closed, and bit 2 marks the
    // types from SPL_AKIMA up. An odd type in that range gives 1 | 2 | 4 = 7.
    const uint8_t flags = uint8_t(1 | (type % 2) << 1 | (type >= SPL_AKIMA ? 4 : 0));
    Save("spline", "type" + std::to_string(type),
         {uint8_t(count), uint8_t(coefficientCount), uint8_t(tangentCount), flags}, body);
    spline->Delete(1);
  }
}

void TagSeeds() {
  // The first head byte is the position in this list, and the fill below relies on the four array
  // tags of vectors and texture coordinates coming first.
  const int32_t types[] = {TAG_POINT,  TAG_TANGENT,   TAG_UV,          TAG_UVW,
                           TAG_ANCHOR, TAG_PROTECTION, TAG_ACTIVATION,  TAG_POINT_SELECTION,
                           TAG_SURFACE_INDEX, TAG_5640, TAG_SMOOTHING, TAG_MOTIONBLUR,
                           TAG_SHADOW, TAG_URL};
  for (int32_t i = 0; i < 14; ++i) {
    const int32_t count = 4;
    Tag* tag = AllocTag(types[i], count);
    if (!tag) continue;
    // Element data of real arrays: a small shape.
    if (tag->GetData() && tag->GetElementSize() % 4 == 0 && i < 4) {
      auto* reals = static_cast<float*>(tag->GetData());
      // Counts reals, not elements: four elements of 12 bytes make 12 reals. The values climb from
      // 0 to 1.5 in steps of 0.25 and start over at every seventh.
      for (int32_t k = 0; k < count * tag->GetElementSize() / 4; ++k) reals[k] = 0.25f * float(k % 7);
    }
    Save("tag", std::to_string(types[i]), {uint8_t(i), uint8_t(count), LevelByte(TagLevel(tag))},
         Written([&](DataStream* s) { tag->Write(s, nullptr); }));
    tag->Delete(1);
  }
}

// Each built-in track's data, then three keys of it (time and record).
void TrackKeySeeds() {
  // 26 ids, with 5226 left out, so the position stored in the first head byte cannot be computed
  // from the id.
  const int32_t types[] = {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209, 5210, 5211, 5212, 5213,
                           5214, 5215, 5216, 5217, 5218, 5219, 5220, 5221, 5222, 5223, 5224, 5225, 5227};
  for (int32_t i = 0; i < int32_t(std::size(types)); ++i) {
    Track* track = AllocTrack(types[i]);
    if (!track) continue;
    Key* key = AllocKey(track);
    // The target reads the track's data and its keys at one level: where the
    // track stores nothing of its own, the keys' level is the one that matters.
    const bool ownData = !Written([&](DataStream* s) { track->WriteData(s); }).empty();
    // A trial write above shows whether the track has data of its own. If it has none and there is
    // a key, the key's level is stored; otherwise the track's is.
    const int32_t level = ownData || !key ? track->GetDataLevel() : key->GetDataLevel();
    // A mismatch is reported and no more: the seed is still written, at the level chosen above.
    if (key && key->GetDataLevel() != level) {
      std::fprintf(stderr, "track %d: keys at level %d, the track at %d\n", types[i], key->GetDataLevel(), level);
    }
    const Bytes body = Written([&](DataStream* s) {
      track->WriteData(s);
      // One key object is written three times with new values, at times 0, 25 and 50 for a rate of
      // 25. Without a key the body is the track's data alone.
      for (int32_t k = 0; key && k < 3; ++k) {
        s->WriteTime(float(k * 25), 25.0f);
        // Keys without such data give null here and are written as they were allocated.
        if (PSRKeyData* value = PSRKeyData::Of(key)) {
          value->value = Vector(float(k), 2.0f * k, -1.0f * k);
        }
        key->Write(s, nullptr);
      }
    });
    // The key was not inserted anywhere, so deleting the track would not take it along.
    if (key) key->Delete(1);
    Save("track_keys", std::to_string(types[i]), {uint8_t(i), LevelByte(level)}, body);
    track->Delete(1);
  }
}

// Documents written whole, the first byte the load flags and then the chunks
// behind the file's head: a lit, textured scene.
void DocumentSeeds() {
  Document document;
  document.CreateDefaultCamera();
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  material->InitNew();
  material->SetName("Red");
  static_cast<StandardMaterial*>(material)->color.col = Vector(0.9f, 0.1f, 0.1f);
  // From here on the document holds the material, which is why nothing below deletes it. The
  // sphere later refers to the same pointer.
  document.InsertMaterial(material, nullptr, 0);
  SceneObject* last = nullptr;
  // The casts give the elements one common type, which the braced list needs for its type to be
  // deduced.
  for (int32_t type : {int32_t(OBJECT_LIGHT), OBJECT_SPHERE, int32_t(OBJECT_FLOOR), int32_t(OBJECT_CAMERA)}) {
    SceneObject* object = AllocObject(type);
    if (!object) continue;
    // Inserting behind the last object keeps the order light, sphere, floor, camera. A type that
    // cannot be allocated leaves last as it was, so the chain goes on from the one before.
    document.InsertObject(object, nullptr, last, 0);
    last = object;
    if (type == OBJECT_LIGHT) object->SetPosition(100.0f, 200.0f, -300.0f);
    if (type == OBJECT_SPHERE) object->SetTextureMaterial(material);
    if (type == OBJECT_CAMERA) object->SetPosition(0.0f, 50.0f, -400.0f);
  }
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.document = &document;
  const std::string path = FuzzFolder() + "/scene.vlx";
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  if (DocumentWriter(&context) != FILE_RESULT_OK) std::exit(4);
  const Bytes file = Slurp(path);
  // Drops the 16 bytes of the file's head. The file must be at least that long, so the writer's
  // result is checked first.
  const Bytes chunks(file.begin() + 16, file.end());
  Save("render_convert", "lit_sphere", {0}, chunks);
  Save("render_convert", "lit_sphere_active", {3}, chunks);
}

// Type 1 charstrings for the font target's built-font mode (odd first byte,
// then the subroutine count): the input is cut into equal parts, so each
// charstring is padded to the longest with endchar bytes that are never reached.
std::string CsEscaped(std::initializer_list<int32_t> numbers, int32_t op) {
  // Builds the numbers in the order given, followed by the two-byte escape operator that consumes
  // them.
  std::string out;
  for (int32_t n : numbers) out += test::CsNumber(n);
  return out + test::CsEscape(op);
}

void CharStringSeed(const char* name, const std::vector<std::string>& subrs, const std::vector<std::string>& glyphs) {
  using namespace test;
  // The longest charstring of both lists sets the common length: 4 subroutines and 4 glyphs make a
  // body of 8 times that length, which divides evenly again.
  size_t longest = 0;
  for (const auto* list : {&subrs, &glyphs}) {
    for (const std::string& cs : *list) longest = std::max(longest, cs.size());
  }
  Bytes body;
  for (const auto* list : {&subrs, &glyphs}) {
    for (std::string cs : *list) {
      cs.resize(longest, char(14));
      body.insert(body.end(), cs.begin(), cs.end());
    }
  }
  // The count lets the target tell the subroutines, which come first in the body, from the glyphs
  // behind them. It has to fit in one byte.
  Save("pfb", name, {1, uint8_t(subrs.size())}, body);
}

void CharStringSeeds() {
  using namespace test;
  // The usual flex and hint-replacement subroutines 0 to 3.
  const std::vector<std::string> subrs = {
      CsEscaped({3, 0}, 16) + CsEscape(17) + CsEscape(17) + CsEscape(33) + CsOp(11),
      CsEscaped({0, 1}, 16) + CsOp(11),
      CsEscaped({0, 2}, 16) + CsOp(11),
      CsEscaped({3, 1, 3}, 16) + CsEscape(17) + CsOp(10) + CsOp(11)};
  // A box 400 wide and 600 high from (50, 0), in a glyph of width 500. Operator 13 sets side
  // bearing and width, 21 moves, 5 draws lines, 9 closes the path and 14 ends the glyph.
  const std::string square = Cs({0, 500}, 13) + Cs({50, 0}, 21) + Cs({400, 0}, 5) + Cs({0, 600}, 5) +
                             Cs({-400, 0}, 5) + CsOp(9) + CsOp(14);
  // Goes through the hint, curve and short line operators. Near the end 600 3 div leaves 200 on
  // the stack, so with the 0 after it the line runs by (200, 0).
  const std::string curves = Cs({20, 600}, 13) + Cs({0, 700}, 1) + Cs({100, 80}, 3) + Cs({100, 0}, 21) +
                             Cs({0, 300, 100, 300, 100, 0}, 8) + Cs({200}, 7) + Cs({-150}, 6) +
                             Cs({50, 60, 70, -80}, 30) + Cs({-40, 30, 20, 90}, 31) + CsOp(9) + CsEscape(0) +
                             Cs({300}, 22) + Cs({-50}, 4) + CsEscaped({600, 3}, 12) + Cs({0}, 5) + CsOp(9) +
                             CsOp(14);
  // Flex: the reference point and six control points, each through subroutine 2.
  std::string flex = Cs({0, 500}, 13) + Cs({0, 100}, 21) + Cs({1}, 10);
  // A flex takes exactly seven moves between its start in subroutine 1 and its end in subroutine
  // 0, each followed by subroutine 2, which collects the point instead of opening a new path.
  for (const auto& [dx, dy] : std::vector<std::pair<int32_t, int32_t>>{
           {100, 0}, {-50, 0}, {30, 20}, {40, 20}, {30, 0}, {40, -20}, {30, -20}}) {
    flex += Cs({dx, dy}, 21) + Cs({2}, 10);
  }
  flex += Cs({50, 240, 100, 0}, 10) + Cs({0, 300}, 5) + Cs({2, 3}, 10) + Cs({-240, 0}, 5) + CsOp(9) + CsOp(14);
  // An accented glyph of A and B (StandardEncoding 65 and 66).
  const std::string accented = Cs({0, 500}, 13) + CsEscaped({0, 50, 300, 65, 66}, 6);
  CharStringSeed("charstrings_flex", subrs, {square, curves, flex, accented});
  const std::string wide = CsEscaped({10, 20, 700, 0}, 7) + Cs({0, 0}, 21) + Cs({300, 0, 0, 400}, 8) +
                           Cs({-300, -400}, 5) + CsOp(9) + CsOp(14);
  // With no subroutines the count byte is 0 and the whole body is glyphs; the square appears
  // twice, which keeps their number at four.
  CharStringSeed("charstrings_plain", {}, {square, curves, wide, square});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_maker <corpus folder>\n");
    return 1;
  }
  gCorpus = argv[1];
  // Has to come before the seed functions, which allocate objects, tags, tracks and materials by
  // type number.
  if (RegisterProgramTypes() != 1) return 1;
  ChannelShaderSeeds();
  DisplaySettingsSeeds();
  HandOverSeeds();
  DclSeeds();
  MaterialChannelSeeds();
  NurbsSeeds();
  ObjectRecordSeeds();
  RenderSettingsSeeds();
  SceneRecordSeeds();
  SequenceSeeds();
  ShaderMaterialSeeds();
  StandardMaterialSeeds();
  SplineSeeds();
  TagSeeds();
  TrackKeySeeds();
  DocumentSeeds();
  CharStringSeeds();
  return 0;
}
