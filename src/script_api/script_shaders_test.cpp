/*
 * Writes small shader scripts to a test directory, loads them as channel or volume shader
 * resources, and calls the functions in their tables directly, as a renderer would. A script's
 * main registers names of script functions; the table's bridges then run those functions on the
 * shader's own engine, reading and writing the caller's ShaderData, ChannelSample or
 * ShadingRecord. Results are checked in those records, in the shader's scriptFailed mark and in
 * the captured console text. The later tests reach the same bridges from other threads and from a
 * render's workers, where calls share one engine and its lock.
 */
#include "script_api/script_shaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "materials/resource_cache.h"
#include "materials/shader_resource.h"
#include "materials/texture_binding.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shading/shading_record.h"
#include "objects/object_types.h"
#include "objects/sphere_object.h"
#include "platform/os/memory.h"
#include "render/render_frame.h"
#include "render/render_log_record.h"
#include "render/render_params.h"
#include "render/trace/render_picture.h"
#include "render/trace/render_worker.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "script/compile_script.h"
#include "script/script_engine.h"
#include "script/script_names.h"
#include "platform/os/open_file_hook.h"
#include "scene/documents/application.h"
#include "script_api/script_api_test_support.h"
#include "hang_guard.h"

namespace vorlan {
namespace {
namespace script_shaders_test {

// Fits LoadScriptFile to the hook's three-argument signature; the third argument is ignored.
ScriptEngine* LoadShaderScript(const char* path, int32_t kind, int32_t) {
  return LoadScriptFile(path, kind);
}

// Fixture that owns the script files, the hook that loads them and the list of shaders to release.
// Tests that need the loader's error code call the resource functions directly instead of the
// helpers here.
class ScriptShadersTest : public test::ScriptApiTest {
 protected:
  void SetUp() override {
    ScriptApiTest::SetUp();
    InitThreads();
    hook.kind = FILE_KIND_SCRIPT;
    hook.LoadScript = LoadShaderScript;
  }
  // Releases the held shaders before purging the cache, and does both while the base fixture is
  // still set up. The loop variable is a copy, so UnlockResource receives the address of that copy
  // and not of the list's entry.
  void TearDown() override {
    for (CachedResource* held : loaded) UnlockResource(&held);
    PurgeResourceCache();
    ScriptApiTest::TearDown();
  }

  // Binary mode keeps the script's bytes as given. The temporary stream is destroyed at the end of
  // its statement, so the file is flushed and closed before a loader gets the path.
  std::string Write(const std::string& name, const std::string& source) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << source;
    return path;
  }

  // Returns null on failure and drops the error code. A loaded shader is remembered so that
  // TearDown unlocks it; the caller must not unlock it too.
  ChannelShaderResource* LoadChannel(const std::string& name, const std::string& source) {
    int32_t error = 0;
    ChannelShaderResource* shader = LoadChannelShaderResource(Write(name, source).c_str(), &error, &hook);
    if (shader) loaded.push_back(shader);
    return shader;
  }
  VolumeShaderResource* LoadVolume(const std::string& name, const std::string& source) {
    int32_t error = 0;
    VolumeShaderResource* shader = LoadVolumeShaderResource(Write(name, source).c_str(), &error, &hook);
    if (shader) loaded.push_back(shader);
    return shader;
  }

  // Calls a global function of the shader's engine without arguments.
  static void CallIn(ScriptEngine* shaderEngine, const char* function) {
    // The engine is locked for the whole call, since the bridges use the same engine.
    ScriptEngineLockGuard lock(shaderEngine);
    // One slot is passed although the script function takes no arguments.
    ScriptValue values[1] = {};
    CallScriptFunction(shaderEngine, InternScriptName(function), 1, values);
  }

  // Calls the bridge through the table with the shader's own call data. Fields other than u and v
  // keep their defaults, and the colour comes back in the sample itself, where the bridge stores
  // the script's return value.
  static Vector Sample(ChannelShaderResource* shader, ShaderData* data, float u, float v) {
    ChannelSample sample;
    sample.u = u;
    sample.v = v;
    shader->table.Sample(data, &sample, &shader->call);
    return sample.color;
  }

  FileTypeHook hook;
  std::vector<CachedResource*> loaded;
};

// The global "kept" holds on to the data instance so that probe can use it after the call has
// ended. Edit is true only when the second value is 2, so it also shows that what defaults wrote
// can be read by a later call.
constexpr const char* kStripes = R"(
var kept;
defaults(d) { d->SetValue(0, 0.5); d->SetValue(1, 2); }
edit(d) { kept = d; return d->GetValue(1) == 2; }
sample(d, p, f, t) { kept = d; return vector(d->GetValue(0) * p.x, 0.5, 1); }
probe() { println(kept->GetValue(0)); }
main() { RegisterChannelShader(7301, 2, "defaults", "edit", "sample"); }
)";

TEST_F(ScriptShadersTest, ChannelShaderRunsItsFunctionsThroughTheBridges) {
  ChannelShaderResource* shader = LoadChannel("stripes.kav", kStripes);
  ASSERT_NE(shader, nullptr) << console.Text();
  EXPECT_EQ(shader->id, 7301);
  TypeEntry* entry = nullptr;
  ASSERT_EQ(TypeRegistry::Find(7301, &entry, TYPE_CHANNELSHADER), 1);
  EXPECT_EQ(entry->pointer, &shader->table);

  // The record points at this local array, so SetValue in the script shows up here directly. Its
  // count of 2 matches the data size given at registration.
  float values[2] = {};
  ShaderData data{values, 2, 0};
  EXPECT_EQ(shader->table.DataSize(&data, &shader->call), 2);
  shader->table.Defaults(&data, &shader->call);
  EXPECT_EQ(values[0], 0.5f);
  EXPECT_EQ(values[1], 2.0f);
  EXPECT_EQ(shader->table.Edit(&data, &shader->call), 1);
  // The script multiplies value 0 by p.x: 0.5 * 0.5 = 0.25. The other two components are constants
  // in the script.
  const Vector c = Sample(shader, &data, 0.5f, 0.0f);
  EXPECT_EQ(c.x, 0.25f);
  EXPECT_EQ(c.y, 0.5f);
  EXPECT_EQ(c.z, 1.0f);
  // The instance a bridge lent keeps no record after the call.
  console.Clear();
  // The array still holds 0.5 at this point, yet the kept instance reads nil because it is
  // detached from it. Such a read does not count as a script failure, as the last check shows.
  CallIn(shader->engine, "probe");
  EXPECT_EQ(console.Text(), "nil\n");
  EXPECT_EQ(shader->scriptFailed, 0);
}

// With a count of 2, only indices 0 and 1 are valid. Writes return 0 or 1 for refused or done, and
// reads outside the range give nil. SetData(1, 7) runs before GetValue(1) in the same println,
// which is why 7 is printed; both accessor pairs work on the same slots.
TEST_F(ScriptShadersTest, DataRecordAccessStaysInsideTheRecord) {
  ChannelShaderResource* shader = LoadChannel("range.kav", R"(
sample(d, p, f, t) {
  println(d->SetValue(2, 1), d->SetData(1, 7), d->GetValue(-1), d->GetData(2), " ", d->GetValue(1), " ", t);
  return 1;
}
main() { RegisterChannelShader(7302, 2, "sample", "sample", "sample"); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  // The third float lies just past the declared count. It acts as a guard: SetValue(2, 1) would
  // turn the 9 into 1 if the range check let it through.
  float values[3] = {0, 0, 9};
  ShaderData data{values, 2, 0};
  console.Clear();
  ChannelSample sample;
  sample.time = 1.5f;
  shader->table.Sample(&data, &sample, &shader->call);
  EXPECT_EQ(console.Text(), "01nilnil 7.000000 1.500000\n");
  EXPECT_EQ(values[2], 9.0f);
  // A number comes back through the vector accessor.
  ScriptValue one{};
  // The expected colour is made by the same number-to-vector conversion, so the test does not fix
  // what that conversion yields.
  one.SetLong(1);
  Vector expected;
  one.GetVector(&expected);
  EXPECT_EQ(sample.color.x, expected.x);
  EXPECT_EQ(sample.color.z, expected.z);
}

// A string index makes GetValue fail. The first failure marks the shader, and later calls return
// without entering the script.
TEST_F(ScriptShadersTest, AFailingFunctionSilencesTheShader) {
  ChannelShaderResource* shader = LoadChannel("broken.kav", R"(
sample(d, p, f, t) { println("called"); return d->GetValue("x"); }
main() { RegisterChannelShader(7303, 0, "sample", "sample", "sample"); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  ShaderData data;
  console.Clear();
  for (int i = 0; i < 3; ++i) Sample(shader, &data, 0, 0);
  // First and last occurrence coincide only if the word was not printed twice, although Sample ran
  // three times.
  EXPECT_EQ(console.Text().find("called"), console.Text().rfind("called"));
  EXPECT_EQ(shader->scriptFailed, 1);
  // The mark covers the whole shader and not just the failing slot: Edit now answers 0 as well.
  EXPECT_EQ(shader->table.Edit(&data, &shader->call), 0);
}

TEST_F(ScriptShadersTest, RegistrationsBelongToTheirEngineKinds) {
  // The fixture's own engine is of neither shader kind, so both registrations are refused with a
  // message and return 0. RegisterVolumeShader takes eleven arguments, with nil for an absent
  // optional function; the call with ten throws instead.
  Expect(R"(
test() {
  println(RegisterChannelShader(7304, 1, "a", "b", "c"));  // expect: only channel shaders are allowed here
  // expect: 0
  println(RegisterVolumeShader(7304, 1, 0, "a", "b", "c", "d", nil, nil, nil, nil));  // expect: only volume shaders are allowed here
  // expect: 0
  try { RegisterVolumeShader(1, 1, 0, "a", "b", "c", "d", nil, nil, nil); } catch (ExToLessParameter) { println("count"); }  // expect: count
  println(VOL_COLOR, " ", VOL_REFLECTANCE, " ", VOL_TRANSPARENCY, " ", VOL_SHADOW, " ", VOL_DUDV, " ", VOL_VOLUMETRIC);  // expect: 1 2 4 65536 2097152 536870912
}
)");
  // A shader file whose main registers nothing does not inherit the last
  // file's registration.
  ASSERT_NE(LoadChannel("first.kav", kStripes), nullptr);
  EXPECT_EQ(LoadChannel("silent.kav", "main() { }\n"), nullptr);
}

// A script registering the other kind of shader is named for what it holds;
// one that registers nothing did not start.
TEST_F(ScriptShadersTest, AScriptOfTheOtherKindSaysWhatItHolds) {
  const std::string volume = Write("volume.kav", R"(
f() { }
main() { RegisterVolumeShader(7320, 0, 0, "f", "f", "f", "f", nil, nil, nil, nil); }
)");
  const std::string channel = Write("channel.kav", "f() { }\nmain() { RegisterChannelShader(7321, 0, \"f\", \"f\", \"f\"); }\n");
  const std::string silent = Write("silent.kav", "main() { }\n");
  int32_t error = 0;
  // Called directly because the error code matters here. These loads are expected to return null,
  // so there is nothing to add to the release list.
  EXPECT_EQ(LoadChannelShaderResource(volume.c_str(), &error, &hook), nullptr);
  EXPECT_EQ(error, TEXTURE_HOLDS_VOLUME_SHADER);
  EXPECT_EQ(LoadVolumeShaderResource(channel.c_str(), &error, &hook), nullptr);
  EXPECT_EQ(error, TEXTURE_HOLDS_CHANNEL_SHADER);
  EXPECT_EQ(LoadChannelShaderResource(silent.c_str(), &error, &hook), nullptr);
  EXPECT_EQ(error, TEXTURE_SHADER_NOT_STARTED);
  // The refusal does not stick to the next file of the right kind.
  EXPECT_EQ(LoadChannelShaderResource(volume.c_str(), &error, &hook), nullptr);
  ASSERT_NE(LoadChannel("again.kav", "f() { }\nmain() { RegisterChannelShader(7322, 0, \"f\", \"f\", \"f\"); }\n"), nullptr);
}

// One registration and what the resource should hold afterwards.
struct VolumeCase {
  const char* optional;  // f8, f9, f10, f11
  int32_t flags;         // given to RegisterVolumeShader
  // The given flags plus a bit for some of the optional functions: 0x2000 for the first, 0x4000
  // for the second, 8 for the third, none for the fourth. With flags 1 and the first function
  // named, 1 | 0x2000 = 0x2001.
  int32_t storedFlags;
  // Not in the order of the optional arguments, which are bump, displace, genlock, transparency.
  bool displace, bump, transparency, genlock;
};

TEST_F(ScriptShadersTest, VolumeSlotsFollowTheFunctionsGiven) {
  const VolumeCase cases[] = {
      {"nil, nil, nil, nil", 1, 1, false, false, false, false},
      {"\"f\", nil, nil, nil", 1, 0x2001, false, true, false, false},
      {"nil, \"f\", nil, nil", 0, 0x4000, true, false, false, false},
      {"nil, nil, \"f\", nil", 0, 8, false, false, false, true},
      {"nil, nil, nil, \"f\"", 0, 0, false, false, true, false},
      // Flags that claim functions never named fill no slot.
      {"nil, nil, nil, nil", 0x6008, 0x6008, false, false, false, false},
  };
  // Earlier shaders stay loaded until TearDown, so every case gets its own id and file name, 7310
  // to 7315.
  int32_t id = 7310;
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.optional);
    const std::string source = "f() { }\nmain() { RegisterVolumeShader(" + std::to_string(id) + ", 0, " +
                               std::to_string(c.flags) + ", \"f\", \"f\", \"f\", \"f\", " + c.optional +
                               "); }\n";
    VolumeShaderResource* shader = LoadVolume("v" + std::to_string(id) + ".kav", source);
    ASSERT_NE(shader, nullptr) << console.Text();
    EXPECT_EQ(shader->flags, c.storedFlags);
    EXPECT_EQ(shader->table.Displace != nullptr, c.displace);
    EXPECT_EQ(shader->table.Bump != nullptr, c.bump);
    EXPECT_EQ(shader->table.Transparency != nullptr, c.transparency);
    EXPECT_EQ(shader->table.Genlock != nullptr, c.genlock);
    EXPECT_NE(shader->table.VolumeSample, nullptr);
    ++id;
  }
}

// Follows one volume shader through its whole table: defaults, flags, edit, mean colours and
// sampling, with the sample function reading and writing a hand-built shading record.
TEST_F(ScriptShadersTest, VolumeShaderWritesTheShadingRecord) {
  VolumeShaderResource* shader = LoadVolume("marble.kav", R"(
var keptShader;
defaults(d) { d->SetValue(0, 3); }
edit(d) { return 1; }
mean(d, m) { m->col = vector(d->GetValue(0), 0, 1); m->refl = vector(0.5); }
sample(d, sh, p, dir, t) {
  keptShader = sh;
  var il = new(IllumData);
  println(sh->GetIlluminance1(il, 10), il->diffuse, il->specular, sh->GetIlluminance3(p, 1));
  println(p, dir, sh->GetPB(), sh->GlobalToLocalV(vector(1, 0, 0)), sh->GetAmbient());
  sh->SetColor(vector(d->GetValue(0), t, 0));
  sh->SetBumpN(vector(0, 0, 1));
}
probe() { println(keptShader->GetBumpN(), keptShader->SetColor(vector(1))); }
main() { RegisterVolumeShader(7320, 1, VOL_COLOR, "defaults", "edit", "mean", "sample", nil, nil, nil, nil); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  float values[1] = {};
  ShaderData data{values, 1, 0};
  shader->table.Defaults(&data, &shader->call);
  EXPECT_EQ(shader->table.Flags(&data, &shader->call), VOL_COLOR);
  EXPECT_EQ(shader->table.Edit(&data, &shader->call), 1);
  // Mean colours are three vectors in a row. The script's col lands at 0 to 2 as (3, 0, 1) and
  // refl starts at 6; the script leaves the middle vector alone, so index 3 stays 0.
  float nine[9] = {};
  shader->table.MeanColors(&data, nine, &shader->call);
  EXPECT_EQ(nine[0], 3.0f);
  EXPECT_EQ(nine[2], 1.0f);
  EXPECT_EQ(nine[3], 0.0f);
  EXPECT_EQ(nine[6], 0.5f);

  // A layer that moves everything by (10, 0, 0) and turns x into y.
  ObjectMatrices layer;
  layer.globalToLocal = Matrix(Vector(-10, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1));
  Ray ray;
  ray.origin.Set(10, 0, 0);
  ray.direction.Set(1, 0, 0);
  ShadingRecord hit;
  hit.point = Vector(11, 0, 0);
  hit.time = 0.25f;
  hit.ray = &ray;
  hit.objectMatrices = &layer;
  console.Clear();
  // The script sees layer coordinates. The point (11, 0, 0) becomes (-10, 0, 0) + 11 * (0, 1, 0) =
  // (-10, 11, 0), and the ray origin (10, 0, 0) becomes (-10, 10, 0). Directions skip the offset,
  // so (1, 0, 0) turns into (0, 1, 0).
  shader->table.VolumeSample(&data, &hit, &shader->call);
  EXPECT_EQ(console.Text(),
            "1[1.000000,1.000000,1.000000][0.000000,0.000000,0.000000][1.000000,1.000000,1.000000]\n"
            "[-10.000000,11.000000,0.000000][0.000000,1.000000,0.000000][-10.000000,10.000000,0.000000]"
            "[0.000000,1.000000,0.000000][0.000000,0.000000,0.000000]\n");
  // Red is data value 0, which defaults set to 3; green is the record's time, passed to the script
  // as t.
  EXPECT_EQ(hit.color.x, 3.0f);
  EXPECT_EQ(hit.color.y, 0.25f);
  EXPECT_EQ(hit.bump_n.z, 1.0f);
  console.Clear();
  // After the call the kept VolumeShader is detached from the record: reading gives nil and
  // setting returns 0.
  CallIn(shader->engine, "probe");
  EXPECT_EQ(console.Text(), "nil0\n");
}

// A shader's functions run on render threads, where the live documents are out
// of reach; its main runs on the GUI thread.
TEST_F(ScriptShadersTest, RenderThreadsSeeNoActiveDocument) {
  test::PrepareDocumentTests();
  // Installing the document operations replaces the process-wide hook; the previous one is put
  // back at the end so that later tests are unaffected.
  const OpenFileHook previous = InstallDocumentOperations();
  ASSERT_EQ(CreateNewDocument(), 1);
  ASSERT_NE(ActiveDocument(), nullptr);
  // Cleared before loading, because main's own line is part of the expected text: 0 from main on
  // this thread, then 1 from the sample on the worker.
  console.Clear();
  ChannelShaderResource* shader = LoadChannel("docs.kav", R"(
sample(d, p, f, t) { println(GetActiveDocument() == nil); return 1; }
main() { println(GetActiveDocument() == nil); RegisterChannelShader(7350, 0, "sample", "sample", "sample"); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  ShaderData data;
  std::thread worker([&] { Sample(shader, &data, 0, 0); });
  worker.join();
  EXPECT_EQ(console.Text(), "0\n1\n");
  SetOpenFileHook(previous);
}

// One engine serves every render thread: calls queue on its lock.
TEST_F(ScriptShadersTest, ThreadsSharingOneShaderGetTheSameColours) {
  ChannelShaderResource* shader = LoadChannel("rings.kav", R"(
sample(d, p, f, t) { var r = sqrt(p.x * p.x + p.y * p.y) * d->GetValue(0); return vector(r - floor(r), p.x, p.y); }
main() { RegisterChannelShader(7330, 1, "sample", "sample", "sample"); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  float values[1] = {4.0f};
  ShaderData data{values, 1, 0};
  // A grid of 100 by 100 points: i % 100 gives u and i / 100 gives v, both in steps of 0.01.
  constexpr int kSamples = 10000;
  auto run = [&](std::vector<Vector>* out) {
    out->resize(kSamples);
    for (int i = 0; i < kSamples; ++i) (*out)[size_t(i)] = Sample(shader, &data, float(i % 100) / 100.0f, float(i / 100) / 100.0f);
  };
  // The run on one thread is the reference. Exact equality is right here, since the same script
  // computes the same inputs; a difference would mean that calls mixed up their arguments or
  // results.
  std::vector<Vector> single;
  run(&single);
  std::vector<Vector> results[4];
  std::vector<std::thread> threads;
  // Each thread fills only its own vector, and the lambda's references stay valid because the
  // threads are joined below.
  for (auto& r : results) threads.emplace_back(run, &r);
  for (auto& t : threads) t.join();
  for (const auto& r : results)
    for (int i = 0; i < kSamples; ++i) {
      ASSERT_EQ(r[size_t(i)].x, single[size_t(i)].x) << i;
      ASSERT_EQ(r[size_t(i)].y, single[size_t(i)].y) << i;
    }
  EXPECT_EQ(shader->scriptFailed, 0);
}

// The shader every worker's rows call, as the shading of a surface does.
ChannelShaderResource* rowShader = nullptr;
// Tells when the shader loops: every worker but the last waits for it, so
// that the last holds the engine while the others queue on its lock.
test::ConsoleWatch* shaderLoops = nullptr;

// Stands in for a real tracing worker: it ignores the row and makes a single shader call, which
// does not return until the script is stopped.
class ShadingWorker : public RenderWorker {
 public:
  void TraceRow(int32_t, int32_t) override {
    // With one worker, 0 < 0 is false and it goes straight to the shader. With four, workers 0 to
    // 2 wait and worker 3 enters the loop first.
    if (context.workerIndex < context.workerCount - 1) shaderLoops->Wait();
    ShaderData data;
    ChannelSample sample;
    rowShader->table.Sample(&data, &sample, &rowShader->call);
  }
};

RenderWorker* MakeShadingWorker() { return new ShadingWorker; }

// A render's thread: draws one picture with its workers and is their break thread.
class PictureThread : public Thread {
 public:
  // Ends the thread here, while the members and the Main override still exist; by the time the
  // base destructor runs they are gone.
  ~PictureThread() override { End(); }
  // Renders with a copy of the frame's parameters and passes itself as the break thread, so ending
  // this thread is what stops the workers. The fields below must be set before Start.
  int32_t Main() override {
    RenderParams params = frame->params;
    return RenderPictureOn(workers, "", &params, nullptr, output, nullptr, frame, this);
  }
  PictureWorkers workers;
  Bitmap* output = nullptr;
  RenderFrame* frame = nullptr;
};

// Ending the render stops an endless shader on its workers: a worker in the
// render's own thread, and the last of several on threads of their own while
// the others queue on the shader's engine; the shader fails as after any
// failing call.
TEST_F(ScriptShadersTest, EndingARenderStopsItsWorkersEndlessShader) {
  InitThreads();
  Document scene;
  scene.SetFps(25);
  ASSERT_EQ(scene.CreateDefaultCamera(), 1);
  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  static_cast<SphereData*>(sphere->GetData())->radius = 50.0f;
  scene.InsertObject(sphere, nullptr, nullptr, 0);
  RenderSettings settings;
  settings.width = 24;
  settings.height = 100;
  RenderFrame frame;
  frame.pool = PoolCreate();
  ASSERT_NE(frame.pool, nullptr);
  frame.document = &scene;
  ASSERT_EQ(frame.ConvertScene(&settings, nullptr, 0), 1);
  FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
  frame.params.glow = 0;
  Bitmap output;
  ASSERT_EQ(output.Init(24, 100, 24), 1);

  test::ConsoleWatch looping("looping");
  shaderLoops = &looping;
  for (int32_t processors : {1, 4}) {
    SCOPED_TRACE(processors);
    // Without the reset, the second round would pass its wait on the text printed in the first.
    looping.Reset();
    rowShader = LoadChannel("endless" + std::to_string(processors) + ".kav",
                            "sample(d, p, f, t) { println(\"looping\"); while (1) {} }\n"
                            "main() { RegisterChannelShader(" + std::to_string(7360 + processors) +
                                ", 0, \"sample\", \"sample\", \"sample\"); }\n");
    ASSERT_NE(rowShader, nullptr);
    PictureThread render;
    render.workers.processors = processors;
    render.workers.make = &MakeShadingWorker;
    render.output = &output;
    render.frame = &frame;
    ASSERT_EQ(render.Start(true, 0), 1);
    // Ending the render before the script is in its loop would not exercise the interruption at
    // all.
    ASSERT_TRUE(looping.Wait());
    // The time limit turns a shader that cannot be stopped into a failed check instead of a
    // hanging test run.
    EXPECT_TRUE(test::EndsWithin([&] { render.End(); }));
    EXPECT_EQ(render.Result(), RENDER_STOPPED);
    EXPECT_EQ(rowShader->scriptFailed, 1);
  }
  // Both globals are cleared before the objects they point to go away: the watch is a local of
  // this test, and TearDown releases the shader.
  rowShader = nullptr;
  shaderLoops = nullptr;
  PoolDestroy(&frame.pool);
}

// The script's sine against Python's.
TEST_F(ScriptShadersTest, SineShaderMatchesPython) {
  ChannelShaderResource* shader = LoadChannel("wave.kav", R"(
sample(d, p, f, t) { return vector(0.5 + 0.5 * sin(p.x * 2 * PI)); }
main() { RegisterChannelShader(7340, 0, "sample", "sample", "sample"); }
)");
  ASSERT_NE(shader, nullptr) << console.Text();
  ShaderData data;
  // The samples go through a text file to python3, which counts the lines that differ from its own
  // sine by more than 1e-5 and prints that count.
  const std::string table = dir + "/wave.txt";
  {
    // The inner block closes the file before Python opens it.
    std::ofstream out(table);
    // Nine significant digits are enough to restore a float exactly, so the text adds no error of
    // its own.
    out.precision(9);
    for (int i = 0; i < 100; ++i) {
      // Runs from -1 to about 1.68, covering negative coordinates and more than one period.
      const float u = float(i) / 37.0f - 1.0f;
      out << u << " " << Sample(shader, &data, u, 0).x << "\n";
    }
  }
  const std::string command =
      "python3 -c \"import math,sys\nbad=[l for l in open(sys.argv[1]) if abs(0.5+0.5*math.sin(float(l.split()[0])*2*math.pi)-float(l.split()[1]))>1e-5]\nprint(len(bad))\" " +
      table;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[64] = {};
  ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  // Only the first line of output is read; it must be a count of zero.
  EXPECT_STREQ(line, "0\n");
}

}  // namespace script_shaders_test
}  // namespace
}  // namespace vorlan
