// Whole documents written and read with the real element types.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "animation/animation_types.h"
#include "materials/standard_material.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/tags/document_tag_types.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tracks/track.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace document_file_test {

using testing::Bytes;
using testing::PutChunk;
using testing::PutEndChunk;
using testing::PutFloat;
using testing::PutLong;
using testing::PutVector;
using testing::PutWord;
using testing::TempFolder;

// Registers the element types once and wraps the document writer and reader, so that a test names
// only a document and a file. gtest builds a new fixture for each test, so files written by one
// test stay in that test's own folder.
class DocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static makes the lambda run once per process, however many tests call SetUp. Its result
    // is kept and asserted each time, so a failed registration stops every test of this fixture
    // and not only the first.
    static const bool registered = [] {
      TypeEntry* entry = nullptr;
      // TAG_POINT stands for the whole group of data tags: when the registry already knows it, the
      // group is not registered a second time.
      if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) RegisterDataTagTypes();
      RegisterAnimationTypes();
      RegisterDocumentTagTypes();
      // The && stops at the first registration that does not return 1, so the types after it stay
      // unregistered too.
      return RegisterCameraType() == 1 && RegisterStandardMaterialType() == 1 && RegisterDocumentFileType() == 1;
    }();
    ASSERT_TRUE(registered);
  }

  // Saves the document under a name inside the test's folder. The materials argument is handed on
  // as loadMaterials, and the result of the writer is returned as it is, for the test to judge.
  FileResult Write(Document* document, const std::string& name, int32_t materials = 1) {
    FileContext context;
    context.loadObjects = context.loadEnvironment = 1;
    context.loadMaterials = materials;
    StrCopyBounded(context.path, folder.Path(name).c_str(), kFileContextPathLength);
    context.document = document;
    return DocumentWriter(&context);
  }

  // Fills the given document in place. With materials 0 the reader is told to leave the materials
  // in the file, which WithoutMaterialsLinksReadAsNone depends on.
  FileResult Read(Document* document, const std::string& name, int32_t materials = 1) {
    FileContext context;
    context.loadObjects = context.loadEnvironment = 1;
    context.loadMaterials = materials;
    context.mode = 0;
    StrCopyBounded(context.path, folder.Path(name).c_str(), kFileContextPathLength);
    context.document = document;
    return DocumentReader(&context);
  }

  TempFolder folder;
};

// Without a parent the camera goes behind the last top-level object, so top-level objects stand in
// the order of the calls: "A" and then "D" gives A, D.
SceneObject* AddCamera(Document* document, SceneObject* parent, const char* name) {
  SceneObject* object = AllocObject(OBJECT_CAMERA);
  object->SetName(name);
  if (parent) {
    object->InsertUnder(parent);
  } else {
    // This is null in a document without objects; the loop then does nothing and the camera is
    // inserted without a predecessor.
    SceneObject* last = document->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document->InsertObject(object, nullptr, last, 0);
  }
  return object;
}

// Makes a tag and returns its elements as an array of T, or null if the tag could not be made.
// Nothing checks T against the tag type, so the caller must pick the one that matches.
template <class T>
T* ElementsOf(SceneObject* object, int32_t type, int32_t count, Tag* after = nullptr) {
  Tag* tag = object->MakeTag(type, count, after);
  return tag ? static_cast<T*>(tag->GetData()) : nullptr;
}

// Every data tag kind on one object, in list order.
void AddEveryTag(SceneObject* object, Material* material) {
  // Two points of three floats each make six values, running from -1.0 to 1.5 in steps of 0.5.
  auto* points = ElementsOf<float>(object, TAG_POINT, 2);
  for (int32_t i = 0; i < 6; ++i) points[i] = 0.5f * float(i) - 1.0f;
  Tag* last = object->GetTag(TAG_POINT);
  for (int32_t type : {TAG_TANGENT, TAG_UV, TAG_UVW}) {
    Tag* tag = object->MakeTag(type, 2, last);
    auto* reals = static_cast<float*>(tag->GetData());
    // The element size is in bytes, so two elements hold size * 2 / 4 floats, which is size / 2:
    // with 16 bytes that is 8 floats. Adding type % 7 makes the start of the series depend on the
    // tag type.
    for (int32_t i = 0; i < tag->GetElementSize() / 2; ++i) reals[i] = 0.125f * float(i + type % 7);
    last = tag;
  }
  // These kinds are made with a count of 0. A tag without elements must still be written and read;
  // the whole-scene test looks for TAG_SURFACE_INDEX with count 0 afterwards.
  for (int32_t type : {TAG_ANCHOR, TAG_PROTECTION, TAG_5640, TAG_SURFACE_INDEX, TAG_POINT_SELECTION, TAG_SMOOTHING,
                       TAG_DISPLAY, TAG_ACTIVATION}) {
    last = object->MakeTag(type, 0, last);
    // The ASSERT macros return from the function they stand in, which is why the helpers that use
    // them return void.
    ASSERT_NE(last, nullptr) << type;
  }
  ASSERT_EQ(object->SetTextureMaterial(material), 1);
}

// A position track with two sequences of keys, the first with a time curve.
void AddTrack(SceneObject* object) {
  // The first sequence covers seconds 0 to 2 and the second 3 to 5, so a gap of one second lies
  // between them.
  Track* track = AllocTrack(TRACK_POSITION);
  for (int32_t part = 0; part < 2; ++part) {
    Sequence* sequence = AllocSequence(track);
    Time start, end;
    sequence->SetStart(start.SetSeconds(3 * part));
    sequence->SetEnd(end.SetSeconds(3 * part + 2));
    for (int32_t k = 0; k < 3; ++k) {
      Key* key = AllocKey(track);
      Time at;
      // At 25 frames a second the keys fall on frames 0, 20 and 40 of the first sequence and 75,
      // 95 and 115 of the second. The last ones, at 1.6 and 4.6 seconds, still lie inside their
      // sequences.
      key->SetTime(at.Set(3 * part * 25 + 20 * k, 25));
      // x counts the key and y the sequence, so no two keys of the track carry the same value and
      // a swapped key would show in the bytes.
      PSRKeyData::Of(key)->value = Vector(float(k), float(part), 2.5f);
      ASSERT_EQ(sequence->InsertKey(key), 1);
    }
    sequence->SetTangents();
    if (part == 0) {
      // The time curve passes through (0, 0), (0.4, 0.16) and (1, 1).
      for (float x : {0.0f, 0.4f, 1.0f}) {
        Key* timeKey = AllocKey(track);
        PSRKeyData::Of(timeKey)->value = Vector(x, x * x, 0);
        ASSERT_EQ(sequence->InsertTimeKey(timeKey), 1);
      }
      sequence->UpdateTimeKeyTangents();
      // Set after the automatic tangents, which would otherwise replace it. Since the value is not
      // the computed one, finding 0.3 after loading shows that the reader keeps stored tangents
      // and does not work them out again.
      PSRKeyData::Of(sequence->GetFirstTimeKey())->right = Vector(0.3f, 0.1f, 0);
    }
    ASSERT_EQ(track->InsertSequence(sequence), 1);
  }
  object->InsertTrack(track, 0);
}

// Writes, reads and writes again, then compares the two files byte by byte, so a stored field that
// is lost or altered in reading shows up without being listed here. A field that the writer left
// out would escape that comparison, which is what the direct checks at the end are for.
TEST_F(DocumentFileTest, AWholeSceneReadsBackUnchanged) {
  Document document;
  document.CreateDefaultCamera();
  document.SetFps(25);
  Time now;
  document.SetTime(now.SetSeconds(1), 1, 0, 0, 0);
  document.GetRenderSettings()->width = 640;
  auto* wood = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  wood->SetName("Wood");
  auto* glass = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  glass->SetName("Glass");
  glass->used[CHANNEL_TRANSPARENCY] = 1;
  glass->transparency.fresnel = 1;
  glass->transparency.n = 1.5f;
  glass->glow.inner = 2.0f;
  // The name is needed for the mean colour below to survive: MaterialChannel::Write stores white
  // for a channel without a texture.
  StrCopyBounded(glass->color.tex, "grain.jpg", kTextureNameLength);
  glass->color.meanColor = Vector(0.2f, 0.3f, 0.4f);
  glass->bumpChannel.blurScale = 2.0f;
  document.InsertMaterial(wood, nullptr, 0);
  document.InsertMaterial(glass, wood, 0);

  // B lies under A, C under B, and D beside A, so the file has to go two levels down and come back
  // up for another top-level object.
  SceneObject* a = AddCamera(&document, nullptr, "A");
  SceneObject* b = AddCamera(&document, a, "B");
  SceneObject* c = AddCamera(&document, b, "C");
  AddCamera(&document, nullptr, "D");
  b->SetPosition(1, 2, 3);
  b->SetScale(1, 2, 0.5f);
  b->SetRotation(0.3f, -0.2f, 0.1f);
  c->SetRotation(3.0f, 1.0f, -2.0f);
  AddEveryTag(b, glass);
  AddTrack(b);
  document.SetActiveObject(c);

  ASSERT_EQ(Write(&document, "first.vlx"), FILE_RESULT_OK);
  Document back;
  back.CreateDefaultCamera();
  ASSERT_EQ(Read(&back, "first.vlx"), FILE_RESULT_OK);
  ASSERT_EQ(Write(&back, "second.vlx"), FILE_RESULT_OK);
  const Bytes first = testing::ReadFileBytes(folder.Path("first.vlx"));
  // Two files that are equal because both are nearly empty would pass the comparison below; the
  // minimum size rules that out.
  EXPECT_GT(first.size(), 1000u);
  const uint8_t jpegStart[] = {0xFF, 0xD8, 0xFF};
  EXPECT_NE(std::search(first.begin(), first.end(), jpegStart, jpegStart + 3), first.end()) << "previews as JPEG";
  EXPECT_TRUE(first == testing::ReadFileBytes(folder.Path("second.vlx")));

  // What the bytes carry arrived where it belongs.
  SceneObject* readB = back.FindObject("B");
  ASSERT_NE(readB, nullptr);
  EXPECT_STREQ(readB->GetDown()->GetName(), "C");
  EXPECT_EQ(back.GetActiveObject(), readB->GetDown());
  EXPECT_EQ(readB->GetTextureMaterial(0), back.FindMaterial("Glass"));
  EXPECT_EQ(readB->GetTag(TAG_SURFACE_INDEX)->GetCount(), 0);
  auto* readGlass = static_cast<StandardMaterial*>(back.FindMaterial("Glass"));
  EXPECT_EQ(readGlass->Compare(glass), 1);
  // The counter-check: a Compare that returned 1 for everything would pass the line above but fail
  // here.
  EXPECT_EQ(readGlass->Compare(wood), 0);
  // Checked by itself because MaterialChannel::Equals does not look at the blur values, and the
  // channel chunk does not hold them either: they are stored in the material's own record.
  EXPECT_EQ(readGlass->bumpChannel.blurScale, 2.0f);
  Sequence* curved = readB->GetFirstTrack()->GetFirstSequence();
  EXPECT_EQ(curved->GetTimeKeyCount(), 3);
  EXPECT_EQ(PSRKeyData::Of(curved->GetFirstTimeKey())->right.x, 0.3f) << "tangents survive";
  EXPECT_EQ(curved->GetNext()->GetKeyCount(), 3);
  EXPECT_EQ(back.GetFps(), 25);
  EXPECT_EQ(back.GetRenderSettings()->width, 640);
}

// Two demands that pull against each other: a preview nobody touched must be saved again with the
// same bytes, yet a change to its pixels must be noticed and encoded anew.
TEST_F(DocumentFileTest, PreviewsStayTheSameOverSavesAndFollowChanges) {
  Document document;
  auto* material = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  document.InsertMaterial(material, nullptr, 0);
  Bitmap* preview = material->GetPreview();
  for (int32_t y = 0; y < 64; ++y) {
    // With x and y up to 63, red and green reach at most 252. The product x * y goes up to 3969
    // and is folded into a byte, which gives blue hard jumps.
    for (int32_t x = 0; x < 64; ++x) preview->SetPixel(x, y, x * 4, y * 4, (x * y) % 256);
  }
  ASSERT_EQ(Write(&document, "p1.vlx"), FILE_RESULT_OK);
  Document second;
  ASSERT_EQ(Read(&second, "p1.vlx"), FILE_RESULT_OK);
  ASSERT_EQ(Write(&second, "p2.vlx"), FILE_RESULT_OK);
  EXPECT_TRUE(testing::ReadFileBytes(folder.Path("p1.vlx")) == testing::ReadFileBytes(folder.Path("p2.vlx")))
      << "a lossy picture is not encoded again";
  Bitmap* read = static_cast<StandardMaterial*>(second.GetFirstMaterial())->GetPreview();
  int16_t r, g, b;
  read->GetRgb(40, 20, &r, &g, &b);
  // Red was 40 * 4 = 160 and green 20 * 4 = 80 at this pixel; the margin of 12 allows for the loss
  // in JPEG. Blue is left out, as its jumps can move it much further.
  EXPECT_NEAR(r, 160, 12);
  EXPECT_NEAR(g, 80, 12);
  // A changed preview is stored as it is now.
  read->Clear(255, 0, 0);
  ASSERT_EQ(Write(&second, "p3.vlx"), FILE_RESULT_OK);
  Document third;
  ASSERT_EQ(Read(&third, "p3.vlx"), FILE_RESULT_OK);
  static_cast<StandardMaterial*>(third.GetFirstMaterial())->GetPreview()->GetRgb(40, 20, &r, &g, &b);
  // Bounds instead of 255 and 0, because the red picture has been through JPEG as well.
  EXPECT_GT(r, 240);
  EXPECT_LT(g, 16);
}

// The file holds both the material and the link to it. When the materials are left out on reading,
// the texture tag must still arrive, with a link that reads as null, and the read must still
// succeed.
TEST_F(DocumentFileTest, WithoutMaterialsLinksReadAsNone) {
  Document document;
  document.CreateDefaultCamera();
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  document.InsertMaterial(material, nullptr, 0);
  SceneObject* object = AddCamera(&document, nullptr, "A");
  ASSERT_EQ(object->SetTextureMaterial(material), 1);
  ASSERT_EQ(Write(&document, "linked.vlx"), FILE_RESULT_OK);
  Document back;
  ASSERT_EQ(Read(&back, "linked.vlx", 0), FILE_RESULT_OK);
  EXPECT_EQ(back.GetFirstMaterial(), nullptr);
  ASSERT_NE(back.GetFirstObject(), nullptr);
  EXPECT_NE(back.GetFirstObject()->GetTag(TAG_TEXTURE), nullptr);
  EXPECT_EQ(back.GetFirstObject()->GetTextureMaterial(0), nullptr);
}

// A channel record of level 0: white, no texture, no shader values, no animation.
Bytes ChannelRecord(const Bytes& extra) {
  // The fields follow the order in which MaterialChannel::Read takes them. A level 0 record ends
  // after five animation longs, without fps, start and end, so the common part is 66 bytes and the
  // channel's own values come directly behind it.
  Bytes record;
  PutVector(record, 1, 1, 1);
  PutFloat(record, 1);
  PutWord(record, 0);
  PutFloat(record, 1);
  PutLong(record, TEXTURE_MIP);
  // Deliberately not white: with an empty texture name the reader must replace this grey by white,
  // and the test below expects 1.0.
  PutVector(record, 0.5f, 0.5f, 0.5f);
  PutLong(record, uint32_t(-1));
  // A count of 0 after the key of -1 means that no shader values stand between the animation and
  // the channel's own values.
  PutLong(record, 0);
  for (int32_t i = 0; i < 5; ++i) PutLong(record, 0);
  record.insert(record.end(), extra.begin(), extra.end());
  return record;
}

// A standard material chunk: its record (level 0, no preview) and the channel chunks.
Bytes MaterialChunk(const std::string& name, const std::vector<std::pair<int32_t, Bytes>>& channels) {
  // Builds chunk 5703 with the record 5704 first, then the channels in the order given, then an
  // end chunk. A channel that is not listed has no chunk at all, so its defaults can be tested.
  Bytes record;
  testing::PutString(record, name);
  // Twelve use flags, one byte per channel. The first is 0xFF and not 1, so the test's used[0] ==
  // 1 also shows that any nonzero byte is read as 1.
  for (int32_t i = 0; i < 12; ++i) record.push_back(i == 0 ? 0xFF : 0);
  record.push_back(0);
  PutLong(record, 0);
  Bytes content;
  PutChunk(content, 5704, record);
  for (const auto& [id, extra] : channels) PutChunk(content, uint32_t(id), ChannelRecord(extra));
  PutEndChunk(content);
  Bytes chunk;
  PutChunk(chunk, 5703, content);
  return chunk;
}

TEST_F(DocumentFileTest, GlowAndDisplacementChunksFillTheirChannels) {
  Bytes displacement;
  // Strength and then height, the order of the reals in DisplacementChannel::GetExtraLayout.
  for (float v : {0.25f, 7.0f}) PutFloat(displacement, v);
  Bytes glow;
  for (float v : {2.0f, 3.0f, 4.0f, 0.5f, 6.0f}) PutFloat(glow, v);
  // The usematcol flag, a single byte behind the five reals, as the glow layout sets neither
  // flagFirst nor flagIsLong.
  glow.push_back(0);
  const std::string path = folder.Path("channels.vlx");
  testing::WriteFileBytes(path, testing::DocumentFile({MaterialChunk("Shifted", {{5911, displacement}}),
                                                       MaterialChunk("Glowing", {{5912, glow}})}));
  Document document;
  ASSERT_EQ(Read(&document, "channels.vlx"), FILE_RESULT_OK);
  auto* shifted = static_cast<StandardMaterial*>(document.FindMaterial("Shifted"));
  auto* glowing = static_cast<StandardMaterial*>(document.FindMaterial("Glowing"));
  ASSERT_NE(shifted, nullptr);
  ASSERT_NE(glowing, nullptr);
  EXPECT_EQ(shifted->displacement.strength, 0.25f);
  EXPECT_EQ(shifted->displacement.height, 7.0f);
  const GlowChannel defaults;
  // Equals takes a pointer to a non-const channel although it changes nothing, hence the cast.
  EXPECT_EQ(shifted->glow.Equals(const_cast<GlowChannel*>(&defaults)), 1) << "no glow chunk: defaults stay";
  EXPECT_EQ(shifted->displacement.meanColor.x, 1.0f) << "no texture: white mean colour";
  EXPECT_EQ(glowing->glow.inner, 2.0f);
  EXPECT_EQ(glowing->glow.outer, 3.0f);
  EXPECT_EQ(glowing->glow.radius, 4.0f);
  EXPECT_EQ(glowing->glow.random, 0.5f);
  EXPECT_EQ(glowing->glow.frequency, 6.0f);
  EXPECT_EQ(glowing->glow.usematcol, 0);
  // "Glowing" has no chunk 5911, so the strength keeps the value the channel was constructed with.
  EXPECT_EQ(glowing->displacement.strength, 1.0f);
  EXPECT_EQ(glowing->used[0], 1);
  EXPECT_EQ(glowing->used[1], 0);
  EXPECT_EQ(document.GetFirstMaterial(), shifted) << "materials keep the file's order";

  // The same chunk encoded apart from the program.
  const Bytes fixture = testing::ReadFileBytes(std::string(VORLAN_FIXTURES_DIR) + "/fileformat/displacement_channel.vlx");
  // If the helpers and the reader shared one mistake, all checks above would still pass. Bytes
  // that were not made by the helpers would then differ.
  EXPECT_EQ(fixture, testing::DocumentFile({MaterialChunk("Shifted", {{5911, displacement}})}));
}

// Walks the saved file with Python's struct alone: the 5703 chunk, its level-1
// record chunk 5704 and the twelve channel chunks, and prints the fields it decodes.
constexpr char kMaterialChunkScript[] = R"PY(
import struct, sys
data = open(sys.stdin.read().strip(), 'rb').read()
assert data[:4] == b'RX50' and data[8:12] == b'DOK5'
def chunks(buf, pos, end):
    while pos + 8 <= end:
        head, size = struct.unpack_from('>Ii', buf, pos)
        pos += 8
        if head == 0:
            return
        yield head & 0xFFFFFF, head >> 24, pos, size
        pos += size
def string(buf, pos):
    n, = struct.unpack_from('>H', buf, pos)
    return buf[pos + 2:pos + 2 + n].decode('cp1252'), pos + 2 + n
for cid, level, pos, size in chunks(data, 16, len(data)):
    if cid != 5703:
        continue
    inner = list(chunks(data, pos, pos + size))
    print('ids', ' '.join('%d/%d' % (c, l) for c, l, _, _ in inner))
    _, _, rec, _ = inner[0]
    name, p = string(data, rec)
    used = ''.join('1' if b else '0' for b in data[p:p + 12])
    p += 12
    kind = data[p]; count, = struct.unpack_from('>i', data, p + 1)
    p += 5 + count
    blur = struct.unpack_from('>24f', data, p)
    print('record', name, used, kind, '%g %g' % (blur[2 * 6], blur[2 * 6 + 1]))
    for cid2, _, c, _ in inner[1:]:
        col = struct.unpack_from('>4f', data, c)
        tex, q = string(data, c + 16)
        tex_s, inter = struct.unpack_from('>fi', data, q)
        mean = struct.unpack_from('>3f', data, q + 8)
        key, cnt, frm, to, loops, mode, timing, fps = struct.unpack_from('>8i', data, q + 20)
        q += 52 + 16 + 4 * cnt
        line = '%d %g %g %g %g [%s] %g %d %g %d %d %d %d %d' % ((cid2,) + col + (tex, tex_s, inter, mean[0], key, cnt, frm, to, mode))
        if cid2 == 5902:
            fresnel = data[q]; n, = struct.unpack_from('>f', data, q + 1)
            line += ' fresnel %d n %g' % (1 if fresnel else 0, n)
        if cid2 == 5912:
            line += ' glow %g %g %g %g %g' % struct.unpack_from('>5f', data, q)
        print(line)
)PY";

// Pins the byte layout itself. If writer and reader changed together, a round trip would still
// succeed, but old files would no longer load; the script knows only the layout and would fail.
TEST_F(DocumentFileTest, PythonDecodesTheSavedMaterialChunk) {
  Document document;
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  m->SetName("Brass");
  m->used[CHANNEL_TRANSPARENCY] = 1;
  m->color.col = Vector(0.75f, 0.5f, 0.25f);
  StrCopyBounded(m->color.tex, "brass.jpg", kTextureNameLength);
  m->color.meanColor = Vector(0.125f, 0.125f, 0.125f);
  m->color.animation.from = 2;
  m->color.animation.to = 8;
  m->color.animation.mode = 2;
  m->transparency.fresnel = 1;
  m->transparency.n = 1.5f;
  m->transparency.data.key = 5801;
  m->transparency.data.count = 2;
  // The size is in bytes: 8 for the two floats that count announces. The channel owns the block
  // from here on and frees it in its destructor.
  m->transparency.data.values = static_cast<float*>(MemAlloc(8, kTagShaderValues));
  m->transparency.data.values[0] = m->transparency.data.values[1] = 4.0f;
  m->glow.radius = 12.5f;
  m->bumpChannel.blurOffset = 0.5f;
  m->bumpChannel.blurScale = 2.0f;
  document.InsertMaterial(m, nullptr, 0);
  ASSERT_EQ(Write(&document, "brass.vlx"), FILE_RESULT_OK);

  const test::PythonResult result = test::RunPythonScript(kMaterialChunkScript, folder.Path("brass.vlx"));
  ASSERT_TRUE(result.ran) << result.problem;
  const std::string& out = result.output;
  // Each entry is a chunk id and its level. The order is part of the check too: glow, 5912, is
  // written before displacement, 5911.
  EXPECT_NE(out.find("ids 5704/1 5900/1 5901/1 5902/1 5903/1 5904/1 5905/1 5906/1 5907/1 5908/1 5909/1 "
                     "5912/1 5911/1\n"),
            std::string::npos)
      << out;
  // The third flag is the transparency set above; the first is on by default. The last two numbers
  // are floats 12 and 13 of the blur table, the pair at index 6, with the bump channel's offset
  // 0.5 before its scale 2.
  EXPECT_NE(out.find("record Brass 101000000000 1 0.5 2\n"), std::string::npos) << out;
  // After the texture name come strength 1, inter 6, mean colour 0.125, key -1 and count 0, then
  // the animation's from 2, to 8 and mode 2.
  EXPECT_NE(out.find("5900 0.75 0.5 0.25 1 [brass.jpg] 1 6 0.125 -1 0 2 8 2\n"), std::string::npos) << out;
  // The mean colour is 1 because this channel has no texture. The script reaches fresnel by
  // skipping four bytes for each of the two shader values, so a missing or extra value would
  // garble fresnel and n.
  EXPECT_NE(out.find("5902 1 1 1 1 [] 1 6 1 5801 2 0 0 1 fresnel 1 n 1.5\n"), std::string::npos) << out;
  // Only the radius 12.5 was set; 1, 5, 0 and 1 are the defaults of inner, outer, random and
  // frequency.
  EXPECT_NE(out.find("5912 1 1 1 1 [] 1 6 1 -1 0 0 0 1 glow 1 5 12.5 0 1\n"), std::string::npos) << out;
  // The default inter is 2 here and 6 in the channels above. The searched text stops at the mean
  // colour, so the rest of the line is not checked.
  EXPECT_NE(out.find("5911 1 1 1 1 [] 1 2 1"), std::string::npos) << out;

  Document back;
  ASSERT_EQ(Read(&back, "brass.vlx"), FILE_RESULT_OK);
  ASSERT_NE(back.FindMaterial("Brass"), nullptr);
  EXPECT_EQ(back.FindMaterial("Brass")->Compare(m), 1);
}

}  // namespace document_file_test
}  // namespace
}  // namespace vorlan
