// The shader material: its record, binding its volume shader, the operations it
// forwards and their fallbacks, comparing, copying and editing.
#include "materials/shader_material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "materials/glow_params.h"
#include "materials/shader_resource.h"
#include "materials/shaders/shader_factory.h"
#include "materials/shading/shading_test_support.h"
#include "materials/standard_material.h"
#include "materials/texture_binding.h"
#include "materials/texture_file_test_support.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "objects/camera_object.h"
#include "scene/documents/clipboard.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/scene_object.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/files/file_stream_test_support.h"
#include "scene/missing_texture_list.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace shader_material_test {

// The test volume module (id 8808): three values, flags 0x2012003, mean colours
// 0.1 .. 0.9, and every word logged by name.
std::vector<std::string> g_calls;
// The module's Edit word is a plain function pointer with no room for state, so a test plants its
// dialog behaviour here. While it is null Edit answers 0, the same as a cancelled dialog, and
// SetUp clears it so that one test's dialog cannot reach the next.
int32_t (*g_edit)(ShaderData*, ShaderCallRecord*) = nullptr;

int32_t Size3(ShaderData*, ShaderCallRecord*) { return 3; }
// Relies on the count being set before the call, as FitShaderData does. For three values it writes
// 0.25, 0.5 and 0.75, which the binding tests look for to tell a refitted block from a kept one.
void Defaults3(ShaderData* data, ShaderCallRecord*) {
  for (int32_t i = 0; i < data->count; ++i) data->values[i] = 0.25f * float(i + 1);
}
// Asking for flags is logged as well, so a test that compares g_calls with an exact list has to
// clear the log after its last flag query.
int32_t Flags(ShaderData*, ShaderCallRecord*) {
  g_calls.push_back("Flags");
  return 0x2012003;
}
// Entry i is 0.1 * (i + 1), so a value tells its position: 0.4 can only be entry 3, the first of
// the transparency triple.
void Means(ShaderData*, float* nine, ShaderCallRecord*) {
  for (int32_t i = 0; i < 9; ++i) nine[i] = 0.1f * float(i + 1);
}
void Displace(ShaderData*, ShadingRecord*, ShaderCallRecord*) { g_calls.push_back("Displace"); }
int32_t Auxiliary(ShaderData*, int32_t value, ShaderCallRecord*) { return value * 2; }
void Bump(ShaderData*, ShadingRecord*, ShaderCallRecord*) { g_calls.push_back("Bump"); }
// Returns the first parameter as the colour, so the caller can see that the material's own block
// reached the shader. There is no null check: the block must have been fitted, which binding does.
void Sample(ShaderData* data, ShadingRecord* r, ShaderCallRecord*) { r->color = Vector(data->values[0], 0, 0); }
void Transparency(ShaderData*, ShadingRecord* r, ShaderCallRecord*) { r->transparency = Vector(0, 0.5f, 0); }
void Genlock(ShaderData*, ShadingRecord*, ShaderCallRecord*) { g_calls.push_back("Genlock"); }
void Glow(ShaderData*, GlowParams* glow, ShaderCallRecord*) { glow->radius = 7.0f; }
int32_t Edit(ShaderData* data, ShaderCallRecord* call) {
  return g_edit ? g_edit(data, call) : 0;
}

// Clearing the table first leaves the words not assigned below null, which callers such as
// FitShaderData test for before calling. The table registered here must stay at its address,
// because removing the registry entry later compares the stored pointer with it.
int32_t RegisterFullModule(VolumeShaderTable* table) {
  *table = VolumeShaderTable();
  table->DataSize = Size3;
  table->Defaults = Defaults3;
  table->Flags = Flags;
  table->MeanColors = Means;
  table->Displace = Displace;
  table->Auxiliary = Auxiliary;
  table->Bump = Bump;
  table->VolumeSample = Sample;
  table->Transparency = Transparency;
  table->Genlock = Genlock;
  table->Glow = Glow;
  table->Edit = Edit;
  return TypeRegistry::Register(8808, TYPE_VOLUMESHADER, 0, table);
}

// Only a size: no dialog, no sampling.
int32_t RegisterBareModule(VolumeShaderTable* table) {
  *table = VolumeShaderTable();
  // Both words are needed for binding to fit a block of three values. With Edit left null, the
  // shader can be bound but has no dialog to open.
  table->DataSize = Size3;
  table->Defaults = Defaults3;
  return TypeRegistry::Register(8808, TYPE_VOLUMESHADER, 0, table);
}

std::vector<std::string> g_prompts;
// Answers OK at once in place of a message box, so the tests run unattended and can inspect the
// text that would have been shown.
int32_t RecordPrompt(const PromptRequest& request, void*) {
  g_prompts.push_back(request.text);
  return ANSWER_OK;
}

// Replaces the whole block. Key and count are set independently, which lets a test build blocks a
// real shader would not make, such as key 8808 with a single value. An empty list leaves count 0
// and allocates nothing.
void SetValues(ShaderData* data, int32_t key, std::vector<float> values) {
  MemFreePtr(&data->values);
  data->count = int32_t(values.size());
  data->key = key;
  if (values.empty()) return;
  // Allocated the way FitShaderData allocates it, since binding may free this block with MemFree
  // and put its own in place.
  data->values = static_cast<float*>(MemAlloc(data->count * 4, kTagShaderValues));
  std::memcpy(data->values, values.data(), values.size() * 4);
}

// Copies the values out, so the result stays valid after the block is freed or refitted. A null
// pointer gives an empty list whatever the count says.
std::vector<float> ValuesOf(const ShaderData& data) {
  return data.values ? std::vector<float>(data.values, data.values + data.count) : std::vector<float>();
}

// Swaps the module of id 8808 and the prompt answerer for test versions around each test, and
// offers one named material to work on. Both swaps are process-wide, so TearDown has to put the
// previous ones back.
class ShaderMaterialTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    // The type registry outlives a single test, so registration runs once per process and its
    // result is kept. A failure then shows in every test of the fixture instead of just the first.
    static const int32_t registered = [] {
      RegisterStandardMaterialType();
      return RegisterShaderMaterialType();
    }();
    ASSERT_EQ(registered, 1);
    terrain_ = SetVolumeShaderModule(8808, RegisterFullModule);
    g_calls.clear();
    g_prompts.clear();
    g_edit = nullptr;
    oldPrompt_ = SetPromptAnswerer(RecordPrompt, nullptr, &oldUser_);
    material.SetName("Hills");
  }
  // The binding is released before the module is swapped back. A resource still cached under id
  // 8808 would be found by SharedBuiltin before any module is asked, and would carry the test
  // table into later tests.
  void TearDown() override {
    material.FreeTextures();
    SetPromptAnswerer(oldPrompt_, oldUser_);
    SetVolumeShaderModule(8808, terrain_);
    TextureFileTest::TearDown();
  }
  // A reference file of the test module in the private folder, named by the material.
  void UseReference(const std::string& content = "SHADER3D 8808") {
    // The default content is the eight letters of the kind, one separator and the id. The parser
    // ignores letter case, does not look at the separator, and takes digits from byte 9 on.
    WriteBytes("hills.shd", content);
    // The material holds a bare file name. The folder comes from the document path given when
    // binding.
    StrCopyBounded(material.shaderFile, "hills.shd", ShaderMaterial::kFileNameLength);
  }
  // A document saved in the private folder.
  int32_t EditInDocument() {
    Document document;
    // No scene file is written. A directory and a name are enough for Edit to find the reference
    // file beside the document.
    StrCopyBounded(document.GetDirectory(), root_.c_str(), kDocumentPathLength);
    StrCopyBounded(document.GetName(), "scene.vlx", kDocumentPathLength);
    return material.Edit(&document, nullptr);
  }
  // Zero means bound. The scene path serves to locate the shader file next to it and need not
  // exist. Without a list the outcome shows in the return value alone.
  int32_t Bind(MissingTextureList* errors = nullptr) {
    return material.InitTextures(P("scene.vlx").c_str(), nullptr, errors);
  }

  ShaderMaterial material;
  VolumeShaderRegistration terrain_ = nullptr;  // the built-in module, put back after
  PromptAnswerer oldPrompt_ = nullptr;
  void* oldUser_ = nullptr;
};

// With no resource the material falls back on its nine mean colours: entries 0 to 2 for colour, 3
// to 5 for transparency and 6 to 8 for reflection. They get distinct values so that a mixed-up
// triple would show.
TEST_F(ShaderMaterialTest, WithoutItsShaderItRendersTheMeanColourLitByDiffuseLight) {
  StrCopyBounded(material.shaderFile, "gone.shd", ShaderMaterial::kFileNameLength);
  const float means[9] = {0.5f, 0.25f, 1.0f, 0.2f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f};
  std::memcpy(material.meanColors, means, sizeof means);
  MissingTextureList errors;
  EXPECT_EQ(Bind(&errors), TEXTURE_NOT_FOUND);
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_STREQ(errors.GetFirst()->textureName, "gone.shd");
  EXPECT_STREQ(errors.GetFirst()->materialName, "Hills");
  EXPECT_EQ(Bind(&errors), TEXTURE_NOT_FOUND);
  EXPECT_EQ(errors.Count(), 1) << "the same file and material are listed once";
  EXPECT_EQ(material.resource, nullptr);

  EXPECT_EQ(material.GetRenderFlags(), 0x10001);
  RenderServices& services = GetRenderServices();
  services.ComputeIllumination.Set(&test::FakeLight::Illuminate);
  test::FakeLight::diffuse = Vector(0.5f, 1.0f, 0.0f);
  test::FakeLight::exponents.clear();
  test::Hit hit;
  hit.record.ambient = Vector(0.5f, 0.0f, 0.5f);
  hit.record.reflection = Vector(0.3f, 0.3f, 0.3f);
  material.Shade(&hit.record);
  ResetRenderServices();
  // The colour is mean * (ambient + diffuse) per component. Red is 0.5 * (0.5 + 0.5) = 0.5, green
  // is 0.25 * (0 + 1) = 0.25 and blue is 1 * (0.5 + 0) = 0.5.
  EXPECT_EQ(hit.record.color.x, 0.5f);
  EXPECT_EQ(hit.record.color.y, 0.25f);
  EXPECT_EQ(hit.record.color.z, 0.5f);
  EXPECT_EQ(hit.record.reflection.x, 0.3f) << "reflection is left as it was";
  // One illumination call with exponent 0 shows that the fallback asks for no highlight.
  ASSERT_EQ(test::FakeLight::exponents.size(), 1u);
  EXPECT_EQ(test::FakeLight::exponents[0], 0.0f);
  material.GetTransparency(&hit.record);
  EXPECT_EQ(hit.record.transparency.y, 0.4f);
  Vector reflection;
  material.GetChannelColor(&reflection, CHANNEL_REFLECTION);
  EXPECT_EQ(reflection.z, 0.9f);
  EXPECT_EQ(material.HasChannel(CHANNEL_ENVIRONMENT), 0);
  // The test module would answer 8 here, twice the argument, so 0 shows that the fallback replied.
  EXPECT_EQ(material.ReservedQuery(4), 0);
}

TEST_F(ShaderMaterialTest, BindingFailuresLeaveTheMaterialUnbound) {
  // A channel shader of the same name already cached.
  WriteBytes("cloud.shd", "SHADER2D 5802");
  // The first file fails as a volume reference and is read again as the other kind to give a
  // telling error. The second names a working shader, but the block belongs to 8801. The third is
  // a well-formed reference whose id has no module.
  const struct {
    const char* file;
    std::string content;
    int32_t key;
    int32_t expected;
  } kCases[] = {
      {"flat.shd", "SHADER2D 5802", -1, TEXTURE_HOLDS_CHANNEL_SHADER},
      {"hills.shd", "SHADER3D 8808", 8801, kShaderOtherParameters},
      {"nomodule.shd", "SHADER3D 8804", -1, TEXTURE_UNKNOWN_FORMAT},
  };
  // Every volume id has its module: one is taken out for the case without.
  const VolumeShaderRegistration marble = SetVolumeShaderModule(8804, nullptr);
  for (const auto& c : kCases) {
    WriteBytes(c.file, c.content);
    StrCopyBounded(material.shaderFile, c.file, ShaderMaterial::kFileNameLength);
    SetValues(&material.data, c.key, {1.0f});
    EXPECT_EQ(Bind(), c.expected) << c.file;
    EXPECT_EQ(material.resource, nullptr) << c.file;
    // A refused binding must not refit the block, or the parameters meant for another shader would
    // be lost.
    EXPECT_EQ(material.data.key, c.key) << c.file;
  }
  SetVolumeShaderModule(8804, marble);
  // The same file binds for a fresh material, so the second case above failed because of its
  // parameter key and not because of the file or the module.
  ShaderMaterial other;
  StrCopyBounded(other.shaderFile, "hills.shd", ShaderMaterial::kFileNameLength);
  ASSERT_EQ(other.InitTextures(P("scene.vlx").c_str(), nullptr, nullptr), 0);
  other.FreeTextures();

  CachedResource* channel = nullptr;
  // An empty table is enough here: the channel shader has to be registered and cached, but it is
  // not sampled.
  const ChannelShaderRegistration cloudModule = SetChannelShaderModule(5802, [](ChannelShaderTable* table) {
    *table = ChannelShaderTable();
    return TypeRegistry::Register(5802, TYPE_CHANNELSHADER, 0, table);
  });
  // This puts cloud.shd into the cache as a channel shader and holds one lock on it. The
  // material's binding then meets an entry of the wrong type under the same name.
  ASSERT_EQ(BindChannelTexture(P("scene.vlx").c_str(), "cloud.shd", 0, -1, nullptr, &channel), TEXTURE_BOUND);
  StrCopyBounded(material.shaderFile, "cloud.shd", ShaderMaterial::kFileNameLength);
  material.ClearData();
  EXPECT_EQ(Bind(), TEXTURE_WRONG_KIND);
  EXPECT_EQ(channel->lockCount, 1) << "the cache entry is given back";
  // The test's own lock goes first, while the module the resource was made from is still in place.
  UnlockResource(&channel);
  SetChannelShaderModule(5802, cloudModule);
}

TEST_F(ShaderMaterialTest, BindingFitsTheBlockAndRefreshesTheMeanColours) {
  UseReference();
  // A missing block gets the defaults. A block with the right key but one value instead of three
  // is replaced as well, so the 9 is lost. A block with matching key and count is kept untouched.
  const struct {
    int32_t key;
    std::vector<float> values;
    std::vector<float> expected;
  } kCases[] = {
      {-1, {}, {0.25f, 0.5f, 0.75f}},
      {8808, {9.0f}, {0.25f, 0.5f, 0.75f}},  // a short block of this shader from a file
      {8808, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
  };
  for (const auto& c : kCases) {
    SetValues(&material.data, c.key, c.values);
    // Zeroed so that 0.1 to 0.9 can come only from the shader during this binding and not from the
    // previous turn.
    std::memset(material.meanColors, 0, sizeof material.meanColors);
    ASSERT_EQ(Bind(), 0);
    EXPECT_NE(material.resource, nullptr);
    EXPECT_EQ(material.data.key, 8808);
    EXPECT_EQ(ValuesOf(material.data), c.expected);
    EXPECT_FLOAT_EQ(material.meanColors[0], 0.1f);
    EXPECT_FLOAT_EQ(material.meanColors[8], 0.9f);
    EXPECT_EQ(Bind(), 0) << "bound already";
    // Without this the next turn would find the material already bound, and its new block would
    // not be fitted.
    material.FreeTextures();
    EXPECT_EQ(material.resource, nullptr);
  }
  EXPECT_FLOAT_EQ(material.meanColors[4], 0.5f) << "mean colours outlive the binding";
}

TEST_F(ShaderMaterialTest, EveryOperationGoesToItsShaderWord) {
  UseReference();
  ASSERT_EQ(Bind(), 0);
  EXPECT_EQ(material.GetRenderFlags(), 0x2012003);
  // The indices -1 and 12 lie on either side of the others and must answer 0 instead of being used
  // to index or shift.
  const struct {
    int32_t index;
    int32_t has;
  } kChannels[] = {{0, 1}, {3, 1}, {6, 1}, {2, 0}, {4, 0}, {7, 0}, {10, 0}, {11, 0}, {-1, 0}, {12, 0}};
  for (const auto& c : kChannels) EXPECT_EQ(material.HasChannel(c.index), c.has) << c.index;

  test::Hit hit;
  // The flag query above has already logged "Flags", and the list below is compared exactly.
  g_calls.clear();
  material.Displace(&hit.record);
  material.Bump(&hit.record);
  material.GetGenlock(&hit.record);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Displace", "Bump", "Genlock"}));
  material.Shade(&hit.record);
  EXPECT_EQ(hit.record.color.x, 0.25f) << "the sample reads the material's values";
  material.GetTransparency(&hit.record);
  EXPECT_EQ(hit.record.transparency.y, 0.5f);
  GlowParams glow;
  material.GetGlow(&glow);
  EXPECT_EQ(glow.radius, 7.0f);
  EXPECT_EQ(material.ReservedQuery(21), 42);
  float means[9] = {};
  material.GetMeanColors(means);
  EXPECT_FLOAT_EQ(means[3], 0.4f);
  Vector out;
  material.GetChannelColor(&out, CHANNEL_TRANSPARENCY);
  EXPECT_FLOAT_EQ(out.x, 0.4f);
  // The vector still holds the transparency colour from the call before, so a sum of zero proves
  // that a channel without a mean colour is written as black, not left alone.
  material.GetChannelColor(&out, CHANNEL_LUMINANCE);
  EXPECT_EQ(out.x + out.y + out.z, 0.0f);
}

// Parameters are compared exactly: 3.0000002f is the next float above 3 and already counts as
// different. Letter case in the file name matters too. Both directions are checked because the
// answer must not depend on which material asks.
TEST_F(ShaderMaterialTest, CompareNeedsTheSameFileAndParameters) {
  ShaderMaterial other;
  const struct {
    const char* file;
    int32_t key;
    std::vector<float> values;
    int32_t equal;
  } kCases[] = {
      {"hills.shd", 8808, {1.0f, 2.0f, 3.0f}, 1},
      {"hills.shd", 8808, {1.0f, 2.0f, 3.0000002f}, 0},
      {"hills.shd", 8808, {1.0f, 2.0f}, 0},
      {"HILLS.shd", 8808, {1.0f, 2.0f, 3.0f}, 0},
      {"hills.shd", -1, {}, 0},
  };
  StrCopy(material.shaderFile, "hills.shd");
  SetValues(&material.data, 8808, {1.0f, 2.0f, 3.0f});
  for (const auto& c : kCases) {
    StrCopy(other.shaderFile, c.file);
    SetValues(&other.data, c.key, c.values);
    EXPECT_EQ(material.Compare(&other), c.equal) << c.file << " " << c.key << " " << c.values.size();
    EXPECT_EQ(other.Compare(&material), c.equal);
  }
  // Neither has parameters: the file decides.
  SetValues(&material.data, -1, {5.0f});
  // A key of -1 or 0 means there are no parameters, whatever the block holds. One side has a stray
  // 5.0 and the other nothing, yet they compare equal.
  SetValues(&other.data, 0, {});
  StrCopy(other.shaderFile, "hills.shd");
  EXPECT_EQ(material.Compare(&other), 1);
  StandardMaterial standard;
  EXPECT_EQ(material.Compare(&standard), 0);
}

TEST_F(ShaderMaterialTest, CloneKeepsNameFileParametersAndMeanColours) {
  StrCopy(material.shaderFile, "hills.shd");
  SetValues(&material.data, 8808, {1.0f, 2.0f, 3.0f});
  material.meanColors[7] = 0.75f;
  Material* copy = material.Clone(0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetType(), MATERIAL_SHADER);
  auto* clone = static_cast<ShaderMaterial*>(copy);
  EXPECT_STREQ(clone->GetName(), "Hills");
  EXPECT_STREQ(clone->shaderFile, "hills.shd");
  EXPECT_EQ(ValuesOf(clone->data), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  // Each material frees its own block, so the clone needs a copy. A shared pointer would be freed
  // twice.
  EXPECT_NE(clone->data.values, material.data.values);
  EXPECT_EQ(clone->data.key, 8808);
  EXPECT_EQ(clone->meanColors[7], 0.75f);
  EXPECT_EQ(clone->Compare(&material), 1);
  copy->Delete(1);
}

// Pasting may reuse a material of the target document only if Compare finds it equal. Here name
// and file agree and just the last value differs, 3 against 4, so reusing the existing one would
// change how the pasted object looks.
TEST_F(ShaderMaterialTest, PastingKeepsAShaderMaterialWithOtherParameters) {
  RegisterCameraType();
  TypeEntry* entry = nullptr;
  // Another test in the same process may have registered the data tags already, so the registry is
  // asked first.
  if (!TypeRegistry::Find(TAG_POINT, &entry, TYPE_TAG)) RegisterDataTagTypes();
  RegisterDocumentTagTypes();
  Document source, target;
  auto* copied = static_cast<ShaderMaterial*>(AllocMaterial(MATERIAL_SHADER));
  auto* existing = static_cast<ShaderMaterial*>(AllocMaterial(MATERIAL_SHADER));
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(existing, nullptr);
  for (ShaderMaterial* m : {copied, existing}) {
    m->SetName("Sand");
    StrCopy(m->shaderFile, "sand.shd");
  }
  SetValues(&copied->data, 8808, {1.0f, 2.0f, 3.0f});
  SetValues(&existing->data, 8808, {1.0f, 2.0f, 4.0f});
  source.InsertMaterial(copied, nullptr, 0);
  target.InsertMaterial(existing, nullptr, 0);
  SceneObject* object = AllocObject(OBJECT_CAMERA);
  ASSERT_NE(object, nullptr);
  source.InsertObject(object, nullptr, nullptr, 0);
  ASSERT_EQ(object->SetTextureMaterial(copied), 1);

  Clipboard clipboard;
  clipboard.CopyObject(object);
  SceneObject* pasted = clipboard.PasteObject(&target);
  ASSERT_NE(pasted, nullptr);
  Material* used = pasted->GetTextureMaterial(0);
  ASSERT_NE(used, nullptr);
  EXPECT_NE(used, existing) << "other parameters make another material";
  EXPECT_EQ(used->Compare(copied), 1);
  int32_t count = 0;
  // Two materials are expected: the one the target had and the one that came with the object.
  for (Material* m = target.GetFirstMaterial(); m; m = m->GetNext()) ++count;
  EXPECT_EQ(count, 2);
  clipboard.Free();
}

TEST_F(ShaderMaterialTest, EditShowsTheMessageWhenTheShaderCannotBeEdited) {
  StrCopy(material.shaderFile, "gone.shd");
  EXPECT_EQ(EditInDocument(), 0);
  ASSERT_EQ(g_prompts.size(), 1u);
  EXPECT_NE(g_prompts[0].find("This volume shader is not in memory"), std::string::npos) << g_prompts[0];

  // The module is exchanged before hills.shd is first bound, because a resource fills its table
  // when it is loaded. TearDown restores the built-in module, so this needs no undoing here.
  SetVolumeShaderModule(8808, RegisterBareModule);
  UseReference();
  EXPECT_EQ(EditInDocument(), 0);
  EXPECT_EQ(g_prompts.size(), 2u);
  EXPECT_EQ(material.resource, nullptr);
  EXPECT_EQ(material.data.key, 8808) << "bound once, so the block was fitted";
}

TEST_F(ShaderMaterialTest, EditKeepsConfirmedValuesAndRestoresCancelledOnes) {
  UseReference();
  SetValues(&material.data, 8808, {1.0f, 2.0f, 3.0f});
  // The cases build on each other. The confirmed edit turns the first value from 1 into 9, and the
  // cancelled one then starts from that block and must return to it, so both expect the same
  // values.
  const struct {
    int32_t answer;
    std::vector<float> kept;
  } kCases[] = {{1, {9.0f, 2.0f, 3.0f}}, {0, {9.0f, 2.0f, 3.0f}}};
  for (const auto& c : kCases) {
    // Static because a lambda that becomes a plain function pointer cannot capture. It is assigned
    // separately on the next line, since an initialiser would run only on the first turn.
    static int32_t answer;
    answer = c.answer;
    g_edit = [](ShaderData* data, ShaderCallRecord* call) {
      EXPECT_NE(call->resource, nullptr);
      // A cancelled dialog has already overwritten the live block with -5 by the time it answers
      // 0, so Edit must hold a copy from before the call to restore.
      data->values[0] = answer ? 9.0f : -5.0f;
      data->values[2] = answer ? 3.0f : -5.0f;
      return answer;
    };
    EXPECT_EQ(EditInDocument(), c.answer);
    EXPECT_EQ(ValuesOf(material.data), c.kept) << c.answer;
    // Edit binds the shader just for the dialog and gives it up again, whatever the answer.
    EXPECT_EQ(material.resource, nullptr);
  }
  EXPECT_TRUE(g_prompts.empty());
}

TEST_F(ShaderMaterialTest, ShippedReferenceFilesNameEveryBuiltInShader) {
  // The test program sits in the build's program folder.
  char savedProgramDir[kStartTextBytes];
  // InitProgramDir changes a process-wide path, so the old value is kept and put back before the
  // last checks.
  StrCopy(savedProgramDir, ProgramDir);
  InitProgramDir();
  const std::filesystem::path folder = std::filesystem::path(GetProgramDir()) / "tex" / "shaders";
  std::vector<std::pair<int32_t, int32_t>> found;  // id, channel
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    int32_t id = 0;
    const std::string path = entry.path().string();
    // Thirteen bytes are eight letters, one separator and a four-digit id, with no line end after
    // them.
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 13u) << path;
    // The id is written only when the whole reference parses, so a failed try as a channel shader
    // leaves it at 0 for the try as a volume shader.
    const bool channel = ReadShaderReference(path.c_str(), &id, 1) == 1;
    EXPECT_TRUE(channel || ReadShaderReference(path.c_str(), &id, 0) == 1) << path;
    EXPECT_EQ(FindBuiltinShader(id, channel ? TYPE_CHANNELSHADER : TYPE_VOLUMESHADER) != nullptr, true) << path;
    found.emplace_back(id, channel ? 1 : 0);
  }
  std::vector<std::pair<int32_t, int32_t>> expected;
  for (const auto& info : kChannelShaders) expected.emplace_back(info.id, 1);
  for (const auto& info : kVolumeShaders) expected.emplace_back(info.id, 0);
  // A directory is listed in no particular order, so both lists are sorted. Comparing them whole
  // also catches a shader without a file, a file without a shader and two files for one id.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  // A document elsewhere names only the file: the program's tex tree has it.
  StrCopy(material.shaderFile, "Terrain 3D.shd");
  // The result is kept rather than checked on the spot, so that ProgramDir is restored first.
  const int32_t bound = Bind();
  StrCopy(ProgramDir, savedProgramDir);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(material.data.key, 8808);
}

// The record as the loader sees it: chunk 5705 in a whole document.
class ShaderMaterialFileTest : public ShaderMaterialTest {
 protected:
  // Writes through the real document writer, so the record gets its chunk header and place in the
  // file just as in a saved scene.
  FileResult Save(Document* document, const std::string& path) {
    FileContext context;
    context.loadObjects = context.loadEnvironment = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = document;
    return DocumentWriter(&context);
  }
  FileResult Load(Document* document, const std::string& path) {
    FileContext context;
    context.loadObjects = context.loadEnvironment = context.loadMaterials = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = document;
    return DocumentReader(&context);
  }
  // Opened in binary so that no line-end translation can hide a difference between two files.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Walks the saved file with Python's struct alone and prints the 5705 record.
constexpr char kShaderChunkScript[] = R"PY(
import struct, sys
data = open(sys.stdin.read().strip(), 'rb').read()
def string(pos):
    n, = struct.unpack_from('>H', data, pos)
    return data[pos + 2:pos + 2 + n].decode('cp1252'), pos + 2 + n
pos = 16
while pos + 8 <= len(data):
    head, size = struct.unpack_from('>Ii', data, pos)
    pos += 8
    if head == 0:
        break
    if head & 0xFFFFFF == 5705:
        name, p = string(pos)
        file, p = string(p)
        key, count = struct.unpack_from('>ii', data, p)
        values = struct.unpack_from('>%df' % count, data, p + 8)
        p += 8 + 4 * count
        kind = data[p]; block, = struct.unpack_from('>i', data, p + 1)
        p += 5 + block
        vectors = struct.unpack_from('>9f', data, p)
        print('level', head >> 24, 'name', name, 'file', file, 'key', key, 'values',
              ' '.join('%g' % v for v in values), 'block', kind,
              'vectors', ' '.join('%g' % v for v in vectors), 'rest', size - (p + 36 - pos))
    pos += size
)PY";

// The record holds the colour triple, then reflection, then transparency, while memory has
// transparency second. Entries 6 to 8 therefore appear before 3 to 5 in the file, and the loader
// must swap them back.
TEST_F(ShaderMaterialFileTest, LevelOneRecordRoundTripsWithReflectionStoredFirst) {
  Document document;
  auto* m = static_cast<ShaderMaterial*>(AllocMaterial(MATERIAL_SHADER));
  ASSERT_NE(m, nullptr);
  m->SetName("Dunes");
  StrCopy(m->shaderFile, "dunes.shd");
  SetValues(&m->data, 8808, {0.5f, 1.5f});
  const float means[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  std::memcpy(m->meanColors, means, sizeof means);
  document.InsertMaterial(m, nullptr, 0);
  const std::string first = P("dunes.vlx"), second = P("again.vlx");
  ASSERT_EQ(Save(&document, first), FILE_RESULT_OK);

  // A separate reader checks the bytes, since a mistake made alike in the writer and the loader
  // would cancel out in a round trip.
  const test::PythonResult result = test::RunPythonScript(kShaderChunkScript, first);
  ASSERT_TRUE(result.ran) << result.problem;
  EXPECT_EQ(result.output,
            "level 1 name Dunes file dunes.shd key 8808 values 0.5 1.5 block 1 vectors "
            "0.1 0.2 0.3 0.7 0.8 0.9 0.4 0.5 0.6 rest 0\n");

  Document back;
  ASSERT_EQ(Load(&back, first), FILE_RESULT_OK);
  Material* read = back.FindMaterial("Dunes");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetType(), MATERIAL_SHADER);
  auto* shader = static_cast<ShaderMaterial*>(read);
  EXPECT_STREQ(shader->shaderFile, "dunes.shd");
  // The two values survive although the module of 8808 wants three: loading does not bind, and the
  // block is fitted only on binding.
  EXPECT_EQ(ValuesOf(shader->data), (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(shader->data.key, 8808);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(shader->meanColors[i], means[i]) << i;
  ASSERT_EQ(Save(&back, second), FILE_RESULT_OK);
  // Comparing the bytes of a second save catches anything lost in loading that the field checks
  // above do not look at.
  EXPECT_EQ(Contents(first), Contents(second));
}

TEST_F(ShaderMaterialFileTest, BadRecordsEndWithAStickyErrorAndNoValues) {
  // name "A", file "f", then key and count.
  auto record = [](int32_t count, int32_t values) {
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // Each string is a two-byte length followed by its text.
    std::string bytes = std::string("\0\1A\0\1f", 6);
    for (int32_t v : {8808, count}) {
      for (int32_t shift = 24; shift >= 0; shift -= 8) bytes += char((uint32_t(v) >> shift) & 0xFF);
    }
    // The number of values present is separate from the count claimed. With a count of 5 and 4
    // values, the record promises 20 bytes and holds 16.
    bytes.append(size_t(values) * 4, '\x3f');
    return bytes;
  };
  // A count of 2^31-1 would overflow 32 bits when multiplied by four. The cut name claims nine
  // characters and has two. In the garbage the first length reads as 65535 with 38 bytes left.
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"count -1", record(-1, 4)},
      {"count 2^31-1", record(0x7FFFFFFF, 4)},
      {"more values than bytes", record(5, 4)},
      {"cut in the name", std::string("\0\x09" "Ab", 4)},
      {"garbage", std::string(40, '\xff')},
  };
  for (const auto& c : kCases) {
    const std::string path = WriteBytes("bad.bin", c.bytes);
    ShaderMaterial read;
    // The material starts with a block of its own, so the empty one expected below proves that a
    // failed read clears old parameters too.
    SetValues(&read.data, 5, {1.0f});
    FileResult error = FILE_RESULT_OK;
    ASSERT_TRUE(WithFileStream(path, 0, int32_t(c.bytes.size()), [&](DataStream* stream) {
      // Read answers 1 even for a damaged record. The failure is carried by the stream, so a
      // caller has to ask for its error.
      EXPECT_EQ(read.Read(stream, 1, nullptr), 1) << c.what;
      error = stream->GetError();
      int32_t more = 0;
      // One more read after the failure must neither clear nor replace the first error, which lets
      // a loader check once at the end.
      stream->ReadLong(&more);
      EXPECT_EQ(stream->GetError(), error) << "sticky";
    }));
    EXPECT_NE(error, FILE_RESULT_OK) << c.what;
    EXPECT_EQ(read.data.values, nullptr) << c.what;
    EXPECT_EQ(read.data.count, 0) << c.what;
    EXPECT_EQ(read.data.key, -1) << c.what;
  }
}

}  // namespace shader_material_test
}  // namespace
}  // namespace vorlan
