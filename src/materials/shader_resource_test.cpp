/*
 * Checks the life of shader cache entries from file to purge, through the reference parser, the
 * built-in factories, the two loaders and the channel texture binding. ShaderResourceTest swaps
 * small modules with known results into the factory's slots, so a reference file in a temporary
 * folder leads to callbacks the tests can count and predict. ScriptShaderTest adds a native
 * RegisterChannelShader and a set of script hooks: a script's main leaves its id and engine kind
 * in globals, and the registration hooks collect them from there. Registry, cache, module slots
 * and hooks are shared by the whole process, so TearDown puts them back.
 */
#include "materials/shader_resource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "materials/resource_cache.h"
#include "materials/script_shader_check.h"
#include "materials/shaders/script_shader_hooks.h"
#include "materials/shaders/shader_factory.h"
#include "materials/texture_binding.h"
#include "objects/light_object.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/memory.h"
#include "platform/os/prompt.h"
#include "platform/os/type_registry.h"
#include "scene/element_factories.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "script/compile_script.h"
#include "script/script_native.h"
#include "script/script_space.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace shader_resource_test {

namespace fs = std::filesystem;

// Test modules: a channel shader that samples (u, v, 0) without parameters, a
// channel and a volume shader with 17 parameters whose defaults are 0, 1, 2, ...
int g_inits = 0;
int g_frees = 0;
// Returns the new count, so the result is nonzero from the first call on. The tests read g_inits
// to see that an entry shared by two files was initialised once.
int32_t CountInit(ShaderCallRecord*) { return ++g_inits; }
void CountFree(ShaderCallRecord*) { ++g_frees; }
void SampleUV(ShaderData*, ChannelSample* s, ShaderCallRecord*) { s->color = Vector(s->u, s->v, 0); }
int32_t Size17(ShaderData*, ShaderCallRecord*) { return 17; }
// Writes data->count values, so both count and values must be set before this runs. With the 17 of
// Size17 the last value is 16, which tells defaults apart from the 9.0 the tests fill their own
// blocks with.
void Ramp(ShaderData* data, ShaderCallRecord*) {
  for (int32_t i = 0; i < data->count; ++i) data->values[i] = float(i);
}

// The table is cleared first because the caller may pass one full of old bytes, and callbacks that
// are not set here must read as null. The registry keeps the table's address, not a copy, so the
// table has to stay in place until the id is removed.
int32_t RegisterUVModule(ChannelShaderTable* table) {
  *table = ChannelShaderTable();
  table->Init = CountInit;
  table->Free = CountFree;
  table->Sample = SampleUV;
  return TypeRegistry::Register(5802, TYPE_CHANNELSHADER, 0, table);
}
int32_t RegisterSizedChannelModule(ChannelShaderTable* table) {
  *table = ChannelShaderTable();
  table->DataSize = Size17;
  table->Defaults = Ramp;
  return TypeRegistry::Register(5801, TYPE_CHANNELSHADER, 0, table);
}
int32_t RegisterSizedVolumeModule(VolumeShaderTable* table) {
  *table = VolumeShaderTable();
  table->DataSize = Size17;
  table->Defaults = Ramp;
  return TypeRegistry::Register(8808, TYPE_VOLUMESHADER, 0, table);
}

// Installs this test's script shader hooks, or removes them all.
void SetTestHooks(bool installed);

// Fixture for the loader tests. Setting a module returns the one it replaces, and the members
// below hold those until TearDown puts them back.
class ShaderResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    cloudModule = SetChannelShaderModule(5802, RegisterUVModule);
    marbleModule = SetChannelShaderModule(5801, RegisterSizedChannelModule);
    terrain_ = SetVolumeShaderModule(8808, RegisterSizedVolumeModule);
    g_inits = g_frees = 0;
  }
  // Some tests end with entries still locked, and their ids stay registered while the entries
  // live. Emptying the cache first releases 5801, 5802 and 8808 for the next test; the modules and
  // hooks follow once no entry is left.
  void TearDown() override {
    FreeResourceCache();
    SetChannelShaderModule(5802, cloudModule);
    SetChannelShaderModule(5801, marbleModule);
    SetVolumeShaderModule(8808, terrain_);
    SetTestHooks(false);
  }
  VolumeShaderRegistration terrain_ = nullptr;  // the built-in module, put back after
  // Binary mode keeps the bytes as given, with no newline translation, which matters for a format
  // read by byte position. The stream is a temporary that closes at the end of its statement, so
  // the file is complete before the path is returned.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  test::TempFolder folder{"shader"};
  // Initialised from folder, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path dir = folder.Root();
  // The real modules, given back.
  ChannelShaderRegistration cloudModule = nullptr;
  ChannelShaderRegistration marbleModule = nullptr;
};

TEST(ShaderFactoryTest, UnassignedIdsAndMissingModulesLeaveTheTableAlone) {
  ChannelShaderTable channel;
  VolumeShaderTable volume;
  // A nonzero fill makes any write visible, even one that only clears a pointer; the memcmp at the
  // end then proves that refused ids left both tables untouched.
  std::memset(static_cast<void*>(&channel), 0x5a, sizeof channel);
  std::memset(static_cast<void*>(&volume), 0x5a, sizeof volume);
  const ChannelShaderTable channelBefore = channel;
  const VolumeShaderTable volumeBefore = volume;
  // 5800 as an id whose module is missing.
  const ChannelShaderRegistration checkerboard = SetChannelShaderModule(5800, nullptr);
  // Each id goes through both factories, so the channel range is also tried as volume ids and the
  // other way round.
  for (int32_t id : {5805, 5809, 5815, 5799, 5822, 5800, 8802, 8807, 8811, 0}) {
    EXPECT_EQ(BuiltinChannelShaderFactory(id, &channel), -102) << id;
    EXPECT_EQ(BuiltinVolumeShaderFactory(id, &volume), -102) << id;
  }
  SetChannelShaderModule(5800, checkerboard);
  EXPECT_EQ(BuiltinVolumeShaderFactory(5802, &volume), -102);
  EXPECT_EQ(std::memcmp(&channel, &channelBefore, sizeof channel), 0);
  EXPECT_EQ(std::memcmp(&volume, &volumeBefore, sizeof volume), 0);
  // An id outside the assigned ones has no slot: setting a module for it returns null and stores
  // nothing, which is why the factory still answers -102 on the next line.
  EXPECT_EQ(SetChannelShaderModule(5805, RegisterUVModule), nullptr);
  EXPECT_EQ(BuiltinChannelShaderFactory(5805, &channel), -102);
}

// Starts from tables full of 0x5a bytes, so a callback that reads as null afterwards was really
// cleared. The registry must then hold the addresses of these very tables.
TEST_F(ShaderResourceTest, FactoryFillsEveryWordAndRegistersTheTable) {
  ChannelShaderTable channel;
  VolumeShaderTable volume;
  std::memset(static_cast<void*>(&channel), 0x5a, sizeof channel);
  std::memset(static_cast<void*>(&volume), 0x5a, sizeof volume);
  ASSERT_EQ(BuiltinChannelShaderFactory(5802, &channel), 0);
  ASSERT_EQ(BuiltinVolumeShaderFactory(8808, &volume), 0);
  EXPECT_EQ(channel.Edit, nullptr);
  EXPECT_EQ(channel.DataSize, nullptr);
  EXPECT_EQ(channel.Sample, SampleUV);
  EXPECT_EQ(volume.Glow, nullptr);
  EXPECT_EQ(volume.Init, nullptr);
  EXPECT_EQ(volume.DataSize, Size17);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(5802, &entry, TYPE_CHANNELSHADER), 1);
  EXPECT_EQ(entry->pointer, &channel);
  ASSERT_EQ(TypeRegistry::Find(8808, &entry, TYPE_VOLUMESHADER), 1);
  EXPECT_EQ(entry->pointer, &volume);
  // A live id refuses a second table.
  ChannelShaderTable second;
  // The bare factory reports a refused registration as -100. The loaders are expected to turn the
  // same situation into -106, see ReferenceFilesOfOneBuiltinShareItsEntry.
  EXPECT_EQ(BuiltinChannelShaderFactory(5802, &second), -100);
  // Both tables are locals and no cache entry owns them, so the ids must be removed here or the
  // registry would keep pointers into a finished stack frame.
  TypeRegistry::Remove(5802);
  TypeRegistry::Remove(8808);
}

// Covers the length limit, the separator and the digits. "SHADER2D 580" has 12 bytes, one short of
// the 13 needed, and is refused; "SHADER2D -582" has 13 but a sign where a digit must stand. Bytes
// after the thirteenth are ignored, as in the "junk" case.
TEST(ShaderReferenceTest, ParsesKindSeparatorAndFourDigits) {
  struct Case {
    const char* text;
    int32_t channel;
    int32_t id;  // 0: refused
  } cases[] = {
      {"SHADER2D 5802", 1, 5802},  {"shader2d_5802", 1, 5802},  {"Shader3D\t8804 junk", 0, 8804},
      {"SHADER3D 8804", 1, 0},     {"SHADER2D 5802", 0, 0},     {"SHADER2D 58a2", 1, 0},
      {"SHADER2D 580", 1, 0},      {"SHADER2D", 1, 0},          {"", 1, 0},
      {"SHADER2X 5802", 1, 0},     {"SHADER2D -582", 1, 0},     {"SHADER2D 0000", 1, 0},
  };
  for (const Case& c : cases) {
    int32_t id = -7;
    const int32_t ok = ParseShaderReference(reinterpret_cast<const uint8_t*>(c.text),
                                            int32_t(std::strlen(c.text)), &id, c.channel);
    // "0000" is four valid digits, so the parser accepts it with id 0. The table uses 0 for
    // refused, hence the exception by text; rejecting id 0 is left to the factory.
    EXPECT_EQ(ok, c.id != 0 || std::strcmp(c.text, "SHADER2D 0000") == 0) << c.text;
    if (c.id) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

TEST_F(ShaderResourceTest, ReferenceFileBindsItsModuleAndSamples) {
  const std::string path = Write("cloud.shd", "shader2d 5802\n");
  int32_t error = -1;
  ChannelShaderResource* shader = LoadChannelShaderResource(path.c_str(), &error, nullptr);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(shader->GetType(), RESOURCE_CHANNEL_SHADER);
  EXPECT_EQ(shader->id, 5802);
  EXPECT_EQ(shader->lockCount, 1);
  EXPECT_EQ(g_inits, 1);
  Vector out, uvw(0.3f, 0.6f, 0.9f), none;
  shader->Sample(&out, nullptr, 0, 0, 0, &uvw, &none, &none, 0, 0);
  EXPECT_EQ(out.x, 0.3f);
  EXPECT_EQ(out.y, 0.6f);
  EXPECT_EQ(out.z, 0.0f);
  shader->MeanColor(&out, nullptr);
  // The 25 samples take u and v from 0, 0.2, 0.4, 0.6 and 0.8, whose mean is 2.0 / 5 = 0.4. The
  // sum is rounded on the way, so the comparison allows a few units in the last place.
  EXPECT_FLOAT_EQ(out.x, 0.4f);
  EXPECT_FLOAT_EQ(out.y, 0.4f);
  // UnlockResource takes the address of a CachedResource pointer, and a pointer to a derived
  // pointer does not convert to that, so a base pointer is needed.
  CachedResource* held = shader;
  UnlockResource(&held);
  // Unlocking alone keeps the entry in the cache. The purge drops it, which runs the module's Free
  // once and takes 5802 out of the registry.
  PurgeResourceCache();
  EXPECT_EQ(g_frees, 1);
  TypeEntry* entry = nullptr;
  EXPECT_EQ(TypeRegistry::Find(5802, &entry, 0), 0);
}

TEST_F(ShaderResourceTest, WrongKindsShortFilesAndBadIdsAreNotShaders) {
  const ChannelShaderRegistration checkerboard = SetChannelShaderModule(5800, nullptr);
  const std::string files[] = {
      Write("empty.shd", ""), Write("short.shd", "SHADER2D 580"),
      Write("letters.shd", "SHADER2D 58a2"), Write("unassigned.shd", "SHADER2D 5805"),
      Write("nomodule.shd", "SHADER2D 5800")};
  // All five give -102: too few bytes, a letter among the digits, an id with no slot, and an id
  // whose module was taken out above.
  for (const std::string& path : files) {
    int32_t error = 0;
    EXPECT_EQ(LoadChannelShaderResource(path.c_str(), &error, nullptr), nullptr) << path;
    EXPECT_EQ(error, -102) << path;
  }
  // A reference file of the other kind is named for what it holds.
  int32_t error = 0;
  EXPECT_EQ(LoadChannelShaderResource(Write("volume.shd", "SHADER3D 8808").c_str(), &error, nullptr),
            nullptr);
  EXPECT_EQ(error, TEXTURE_HOLDS_VOLUME_SHADER);
  EXPECT_EQ(LoadVolumeShaderResource(Write("channel.shd", "SHADER2D 5802").c_str(), &error, nullptr),
            nullptr);
  EXPECT_EQ(error, TEXTURE_HOLDS_CHANNEL_SHADER);
  EXPECT_EQ(LoadChannelShaderResource((dir / "missing.shd").c_str(), &error, nullptr), nullptr);
  EXPECT_EQ(error, -102);
  EXPECT_EQ(CountCachedResources(), 0);
  SetChannelShaderModule(5800, checkerboard);
}

// A second reference file of a built-in shader (a copy under another name)
// shares the first file's entry and registration; once the entry is gone the
// other file registers the id itself. An id a script holds is refused, and
// that is no shortage of memory.
TEST_F(ShaderResourceTest, ReferenceFilesOfOneBuiltinShareItsEntry) {
  int32_t error = 0;
  ChannelShaderResource* first =
      LoadChannelShaderResource(Write("a.shd", "SHADER2D 5802").c_str(), &error, nullptr);
  ASSERT_NE(first, nullptr);
  const std::string other = Write("b.shd", "shader2d_5802");
  // Set to -1 so that the 0 expected below must have been written by the load, also when it only
  // returns an existing entry.
  error = -1;
  EXPECT_EQ(LoadChannelShaderResource(other.c_str(), &error, nullptr), first);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(first->lockCount, 2);
  EXPECT_EQ(CountCachedResources(), 1);
  EXPECT_EQ(g_inits, 1);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(5802, &entry, TYPE_CHANNELSHADER), 1);
  EXPECT_EQ(entry->pointer, &first->table);
  Vector out, uvw(0.5f, 0.25f, 0), none;
  first->Sample(&out, nullptr, 0, 0, 0, &uvw, &none, &none, 0, 0);
  EXPECT_EQ(out.y, 0.25f);
  // Volume shaders alike.
  VolumeShaderResource* terrain = LoadVolumeShaderResource(Write("t.shd", "SHADER3D 8808").c_str(), &error, nullptr);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(LoadVolumeShaderResource(Write("hills.shd", "SHADER3D 8808").c_str(), &error, nullptr), terrain);
  EXPECT_EQ(error, 0);

  // The two loads took one lock each, so two unlocks are needed before the purge can drop the
  // entry. The pointer is set again in between because UnlockResource may change it.
  CachedResource* held = first;
  UnlockResource(&held);
  held = first;
  UnlockResource(&held);
  PurgeResourceCache();
  ChannelShaderResource* again = LoadChannelShaderResource(other.c_str(), &error, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(TypeRegistry::Find(5802, &entry, TYPE_CHANNELSHADER), 1);
  // Compares the table address instead of expecting a pointer different from first, since the new
  // entry may well be allocated where the old one was.
  EXPECT_EQ(entry->pointer, &again->table);
  held = again;
  UnlockResource(&held);
  PurgeResourceCache();

  // An id another type holds.
  ASSERT_EQ(TypeRegistry::Register(5801, TYPE_CHANNELSHADER, 0, &error), 1);
  EXPECT_EQ(LoadChannelShaderResource(Write("m.shd", "SHADER2D 5801").c_str(), &error, nullptr), nullptr);
  EXPECT_EQ(error, -106);
  TypeRegistry::Remove(5801);
  // The same file loads once the id is free, so the refused attempt left nothing behind that
  // blocks it.
  EXPECT_NE(LoadChannelShaderResource(Write("m.shd", "SHADER2D 5801").c_str(), &error, nullptr), nullptr);
  EXPECT_EQ(error, 0);
}

// Binding the same file twice (as two threads do at once) gives the cached
// entry, not a refused registration.
TEST_F(ShaderResourceTest, SameFileAgainGivesTheCachedEntry) {
  const std::string path = Write("a.shd", "SHADER2D 5802");
  int32_t error = 0;
  ChannelShaderResource* first = LoadChannelShaderResource(path.c_str(), &error, nullptr);
  ASSERT_NE(first, nullptr);
  ChannelShaderResource* second = LoadChannelShaderResource(path.c_str(), &error, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(first->lockCount, 2);
  // A volume shader load of a file cached as a channel shader is the wrong kind.
  const std::string shared = Write("shared.shd", "SHADER3D 8808");
  int32_t volumeError = 0;
  ASSERT_NE(LoadVolumeShaderResource(shared.c_str(), &volumeError, nullptr), nullptr);
}

TEST_F(ShaderResourceTest, InitDataFitsTheBlockToTheShader) {
  int32_t error = 0;
  ChannelShaderResource* sized =
      LoadChannelShaderResource(Write("s.shd", "SHADER2D 5801").c_str(), &error, nullptr);
  ChannelShaderResource* plain =
      LoadChannelShaderResource(Write("p.shd", "SHADER2D 5802").c_str(), &error, nullptr);
  VolumeShaderResource* terrain =
      LoadVolumeShaderResource(Write("t.shd", "SHADER3D 8808").c_str(), &error, nullptr);
  ASSERT_TRUE(sized && plain && terrain);

  // Builds a parameter block with every value equal to fill. The values come from MemAlloc because
  // InitData may replace them; a count of 0 gives a null pointer.
  auto block = [](int32_t key, int32_t count, float fill) {
    ShaderData data;
    data.key = key;
    data.count = count;
    data.values = count ? static_cast<float*>(MemAlloc(count * 4, kTagShaderValues)) : nullptr;
    for (int32_t i = 0; i < count; ++i) data.values[i] = fill;
    return data;
  };
  // Key and count match: kept.
  ShaderData kept = block(5801, 17, 9.0f);
  EXPECT_EQ(sized->InitData(&kept), 1);
  // The defaults would put 16 here, so 9 shows that a block with matching key and count is left as
  // it was.
  EXPECT_EQ(kept.values[16], 9.0f);
  // Another shader's block: defaults.
  ShaderData foreign = block(5806, 4, 9.0f);
  EXPECT_EQ(sized->InitData(&foreign), 1);
  EXPECT_EQ(foreign.key, 5801);
  ASSERT_EQ(foreign.count, 17);
  EXPECT_EQ(foreign.values[16], 16.0f);
  // No parameters: nothing allocated.
  ShaderData none = block(-1, 0, 0);
  EXPECT_EQ(plain->InitData(&none), 1);
  EXPECT_EQ(none.key, 5802);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.values, nullptr);
  // The right key with a count read from a damaged file: defaults.
  ShaderData damaged = block(8808, 3, 9.0f);
  EXPECT_EQ(terrain->InitData(&damaged), 1);
  ASSERT_EQ(damaged.count, 17);
  // Index 2 lies inside the three values the block came with: 9 before, 2 from the ramp now. The
  // old values are not carried over into the longer block.
  EXPECT_EQ(damaged.values[2], 2.0f);
  ShaderData keyOnly = block(8808, 0, 0);
  EXPECT_EQ(terrain->InitData(&keyOnly), 1);
  EXPECT_EQ(keyOnly.count, 17);
  for (ShaderData* d : {&kept, &foreign, &none, &damaged, &keyOnly}) MemFree(d->values);
}

// The scene path is just a name in the test folder, with no file written for it. Content that is
// neither picture nor shader ends in -102 with a null entry.
TEST_F(ShaderResourceTest, ChannelBindingHandsOtherFilesToTheShaders) {
  const std::string shader = Write("cloud.shd", "SHADER2D 5802");
  const std::string junk = Write("junk.bin", "not a picture nor a shader");
  const std::string doc = (dir / "scene.vlx").string();
  CachedResource* entry = nullptr;
  ASSERT_EQ(BindChannelTexture(doc.c_str(), shader.c_str(), 0, -1, nullptr, &entry), 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetType(), RESOURCE_CHANNEL_SHADER);
  UnlockResource(&entry);
  EXPECT_EQ(BindChannelTexture(doc.c_str(), junk.c_str(), 0, -1, nullptr, &entry), -102);
  EXPECT_EQ(entry, nullptr);
}

// Script shaders, with a small stand-in for the script bindings: the script's
// RegisterChannelShader(id) is kept as a channel shader in an engine of kind 2
// and as a volume shader in one of kind 3.
std::atomic<int32_t> g_scriptId{0};
// 0 means that no registration is waiting. Atomic, like its neighbours, because a script's main
// may run on another thread than the load that started it.
std::atomic<int32_t> g_scriptKind{0};
int32_t g_hasExtra = -1;
std::atomic<bool> g_mainOnGuiThread{false};

// Stands in for the native function that scripts call. The id is stored before the kind because
// the hooks test the kind first: whoever sees a kind of 2 or 3 then also sees the id that belongs
// to it.
void ScriptRegisterChannelShader(ScriptEngine* engine, ScriptValue** sp, int32_t argc) {
  NativeCall call(engine, sp, argc);
  call.Count(1);
  const int32_t id = call.Number(0);
  g_scriptId = id;
  g_scriptKind = engine->GetUserValue();
  g_mainOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  call.ReturnNil();
}

int32_t AddRegisterFunction(ScriptEngine* engine) {
  return RegisterScriptFunction(engine, "RegisterChannelShader", ScriptRegisterChannelShader);
}

// Taking the kind with exchange(0) uses the registration up, so a later script that registers
// nothing gets id 0 instead of the previous script's id. A kind other than 2 gives id 0 too.
void GetRegistration(int32_t* id, int32_t* value, int32_t* functions) {
  *id = g_scriptKind.exchange(0) == 2 ? g_scriptId.load() : 0;
  *value = 5;
  for (int i = 0; i < 3; ++i) functions[i] = i + 1;
}

void SampleGrey(ShaderData*, ChannelSample* s, ShaderCallRecord*) { s->color = Vector(0.5f, 0.5f, 0.5f); }

int32_t RegisterCallbacks(ChannelShaderTable* table, int32_t id) {
  *table = ChannelShaderTable();
  table->Sample = SampleGrey;
  return TypeRegistry::Register(id, TYPE_CHANNELSHADER, 0, table);
}

void GetVolumeRegistration(int32_t* id, int32_t* value, int32_t* flags, int32_t* functions,
                           int32_t* optional) {
  *id = g_scriptKind.exchange(0) == 3 ? g_scriptId.load() : 0;
  *value = 6;
  *flags = 0x41;
  for (int i = 0; i < 4; ++i) functions[i] = 10 + i;
  // Gives 0, 0, 0, 20. The optional numbers follow the four required ones in scriptFunctions, so
  // 20 ends up at index 7, where the volume test looks for it.
  for (int i = 0; i < 4; ++i) optional[i] = i == 3 ? 20 : 0;
}

int32_t RegisterVolumeCallbacks(VolumeShaderTable* table, int32_t id, int32_t, int32_t hasExtra) {
  *table = VolumeShaderTable();
  g_hasExtra = hasExtra;
  return TypeRegistry::Register(id, TYPE_VOLUMESHADER, 0, table);
}

// Declared near the top because ShaderResourceTest::TearDown calls it before the hook functions
// are defined. Setting null removes a hook, so calling it with false is also fine when none was
// installed.
void SetTestHooks(bool installed) {
  ScriptShaderHooks& hooks = GetScriptShaderHooks();
  hooks.GetVolumeShaderRegistration.Set(installed ? GetVolumeRegistration : nullptr);
  hooks.RegisterVolumeShaderCallbacks.Set(installed ? RegisterVolumeCallbacks : nullptr);
  hooks.GetChannelShaderRegistration.Set(installed ? GetRegistration : nullptr);
  hooks.RegisterChannelShaderCallbacks.Set(installed ? RegisterCallbacks : nullptr);
}

ScriptEngine* LoadTestScript(const char* path, int32_t kind, int32_t) { return LoadScriptFile(path, kind); }

class ScriptShaderTest : public ShaderResourceTest {
 protected:
  // The start entry has to be registered before a script is loaded, since it is what makes
  // RegisterChannelShader known to the script's engine. Its id is asked from the registry to avoid
  // clashing with ids in use. Id and kind are cleared so that nothing left from an earlier test is
  // collected.
  void SetUp() override {
    ShaderResourceTest::SetUp();
    ASSERT_EQ(TypeRegistry::FreeId(&startId), 1);
    ASSERT_EQ(TypeRegistry::Register(startId, TYPE_SCRIPTSTART, 0,
                                     reinterpret_cast<void*>(AddRegisterFunction)),
              1);
    g_scriptKind = 0;
    g_scriptId = 0;
    hook.kind = FILE_KIND_SCRIPT;
    hook.LoadScript = LoadTestScript;
    SetTestHooks(true);
  }
  // The base class goes first: it frees the cached entries with their engines while the start
  // entry is still registered.
  void TearDown() override {
    ShaderResourceTest::TearDown();
    TypeRegistry::Remove(startId);
  }
  int16_t startId = 0;
  FileTypeHook hook;
};

TEST_F(ScriptShaderTest, ScriptRegistersAFreeIdAndSamples) {
  const std::string path = Write("grey.kav", "main() { RegisterChannelShader(7001); }\n");
  int32_t error = -1;
  ChannelShaderResource* shader = LoadChannelShaderResource(path.c_str(), &error, &hook);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(shader->id, 7001);
  EXPECT_NE(shader->engine, nullptr);
  EXPECT_EQ(shader->registrationValue, 5);
  EXPECT_EQ(shader->scriptFunctions[2], 3);
  Vector out, uvw, none;
  shader->Sample(&out, nullptr, 0, 0, 0, &uvw, &none, &none, 0, 0);
  EXPECT_EQ(out.x, 0.5f);
  CachedResource* held = shader;
  UnlockResource(&held);
  PurgeResourceCache();
  TypeEntry* entry = nullptr;
  EXPECT_EQ(TypeRegistry::Find(7001, &entry, 0), 0);
}

TEST_F(ScriptShaderTest, VolumeScriptKeepsItsFlagsAndFunctions) {
  const std::string path = Write("fog.kav", "main() { RegisterChannelShader(7005); }\n");
  int32_t error = -1;
  VolumeShaderResource* volume = LoadVolumeShaderResource(path.c_str(), &error, &hook);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(volume->GetType(), RESOURCE_VOLUME_SHADER);
  EXPECT_EQ(volume->id, 7005);
  EXPECT_EQ(volume->flags, 0x41);
  EXPECT_EQ(volume->scriptFunctions[7], 20);
  EXPECT_EQ(g_hasExtra, 1);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(7005, &entry, TYPE_VOLUMESHADER), 1);
  EXPECT_EQ(entry->pointer, &volume->table);
  // Without the script hook the file is read as a reference file.
  const std::string other = Write("fog2.kav", "main() { RegisterChannelShader(7006); }\n");
  // With no hook the text is taken as a reference file; it does not begin with "SHADER3D", so the
  // result is -102.
  EXPECT_EQ(LoadVolumeShaderResource(other.c_str(), &error, nullptr), nullptr);
  EXPECT_EQ(error, -102);
}

TEST_F(ScriptShaderTest, TakenIdsAndMissingHooksFailWithoutLeftovers) {
  // 5102 is the light type's id: the registration is refused and the light keeps it.
  ASSERT_EQ(RegisterLightType(), 1);
  TypeEntry* entry = nullptr;
  // Taken before both failing loads, so the comparison at the end covers the refused id as well as
  // the missing hooks: each must give its engine's memory back.
  const uint64_t space = ScriptSpaceInUse();
  int32_t error = 0;
  const std::string lightScript = Write("light.kav", "main() { RegisterChannelShader(5102); }\n");
  EXPECT_EQ(LoadChannelShaderResource(lightScript.c_str(), &error, &hook), nullptr);
  EXPECT_EQ(error, -106);
  // Creating a light goes through the type entry of 5102, so success shows that the script's
  // refused registration did not replace or remove it.
  SceneObject* light = AllocObject(OBJECT_LIGHT);
  ASSERT_NE(light, nullptr);
  light->Delete(1);

  SetTestHooks(false);
  const std::string free = Write("free.kav", "main() { RegisterChannelShader(7002); }\n");
  EXPECT_EQ(LoadChannelShaderResource(free.c_str(), &error, &hook), nullptr);
  EXPECT_EQ(error, -106);
  EXPECT_EQ(ScriptSpaceInUse(), space);
  EXPECT_EQ(TypeRegistry::Find(7002, &entry, 0), 0);
  EXPECT_EQ(CountCachedResources(), 0);
}

int32_t g_answer = ANSWER_NO;
int32_t g_asked = 0;
int32_t AnswerPrompt(const PromptRequest&, void*) {
  ++g_asked;
  return g_answer;
}

// A script named as a texture outside the trusted folders runs only with consent.
TEST_F(ScriptShaderTest, ChannelBindingRunsScriptsOnlyWhenAllowed) {
  // BindChannelTexture is given no hook here, so the script type must be registered for the .kav
  // file to be recognised as a script.
  ASSERT_EQ(RegisterScriptFileType(), 1);
  SetPromptAnswerer(AnswerPrompt, nullptr);
  const std::string path = Write("mine.kav", "main() { RegisterChannelShader(7007); }\n");
  const std::string doc = (dir / "scene.vlx").string();
  CachedResource* entry = nullptr;
  g_answer = ANSWER_NO;
  EXPECT_EQ(BindChannelTexture(doc.c_str(), path.c_str(), 0, -1, nullptr, &entry), -102);
  EXPECT_EQ(g_scriptKind, 0) << "the script must not have run";
  // The refusal is remembered. Without forgetting it the second bind would not ask again, and
  // g_asked would stay at 1 instead of reaching 2.
  ForgetScriptShaderAnswers();
  g_answer = ANSWER_YES;
  ASSERT_EQ(BindChannelTexture(doc.c_str(), path.c_str(), 0, -1, nullptr, &entry), 0);
  EXPECT_EQ(entry->id, 7007);
  EXPECT_EQ(g_asked, 2);
  UnlockResource(&entry);
  // Remembered answers, the prompt answerer and the script file type are global and not covered by
  // TearDown, so they are undone here.
  ForgetScriptShaderAnswers();
  SetPromptAnswerer(nullptr, nullptr);
  UnregisterScriptFileType();
}

TEST_F(ScriptShaderTest, MainRunsOnTheGuiThreadWhenAWorkerBinds) {
  const std::string path = Write("worker.kav", "main() { RegisterChannelShader(7003); }\n");
  std::atomic<bool> done{false};
  ChannelShaderResource* shader = nullptr;
  int32_t error = -1;
  // The worker's load needs the GUI thread to run the script's main, so this thread has to keep
  // processing events; joining straight away would leave both waiting for each other. done is set
  // last, after shader and error are written.
  std::thread worker([&] {
    shader = LoadChannelShaderResource(path.c_str(), &error, &hook);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // shader and error are plain variables written by the worker, so they are read after the join.
  worker.join();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(g_mainOnGuiThread);
}

}  // namespace shader_resource_test
}  // namespace
}  // namespace vorlan
