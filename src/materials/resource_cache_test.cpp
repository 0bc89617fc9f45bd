#include "materials/resource_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "alloc_failure.h"
#include "materials/bitmap_resource.h"
#include "materials/texture_binding.h"
#include "materials/texture_file_test_support.h"
#include "materials/texture_sampling.h"
#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "trace_capture.h"

namespace vorlan {
namespace {
namespace resource_cache_test {

// Stands for a shader entry until those exist: kind 2, found for any frame.
class FakeShaderEntry : public CachedResource {
 public:
  int32_t GetType() override { return RESOURCE_CHANNEL_SHADER; }
};

// Notes whether its destruction ran under the global lock, where freeing memory
// (which takes the memory lock) is not allowed.
class WatchedEntry : public FakeShaderEntry {
 public:
  explicit WatchedEntry(int32_t* destroyedUnderLock) : destroyedUnderLock_(destroyedUnderLock) {}
  ~WatchedEntry() override { *destroyedUnderLock_ = GlobalLockHeldHere() ? 1 : 0; }

 private:
  int32_t* destroyedUnderLock_;
};

CachedResource* AddShader(const std::string& path) {
  auto* entry = new (kTagCachedResource) FakeShaderEntry();
  StrCopyBounded(entry->path, path.c_str(), kResourcePathBytes);
  entry->lockCount = 1;
  EXPECT_EQ(AddResource(entry), 1);
  return entry;
}

using ResourceCacheTest = TextureFileTest;

TEST(ResourceKeyTest, KeyIsTheFileNamePart) {
  const std::string longName(300, 'a');
  struct Case {
    const char* name;
    int32_t ok;
    const char* key;
  } cases[] = {
      {"C:\\Tex\\Wood.TIF", 1, "Wood.TIF"},
      {"maps/stone/a.jpg", 1, "a.jpg"},
      {"D:x.tga", 1, "x.tga"},
      {"plain.bmp", 1, "plain.bmp"},
      {"", 0, ""},
      {"folder/", 0, ""},
      {longName.c_str(), 0, ""},
  };
  for (const Case& c : cases) {
    char key[kResourceNameBytes];
    EXPECT_EQ(ResourceKey(c.name, key), c.ok) << c.name;
    EXPECT_STREQ(key, c.key);
  }
  EXPECT_EQ(FindAndLockResource("", 0, -1), nullptr);
}

TEST_F(ResourceCacheTest, EntriesAreSharedByFileAndFrame) {
  const std::string first = SavePicture("one/a.bmp", 4, 4, 255, 0, 0);
  const std::string second = SavePicture("two/A.BMP", 4, 4, 0, 0, 255);
  int32_t error = 1;
  BitmapResource* red = LoadBitmapResource(first.c_str(), 0, -1, &error);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(red->lockCount, 1);
  CachedResource* again = FindAndLockResource(first.c_str(), 0, -1);
  EXPECT_EQ(again, red);
  EXPECT_EQ(red->lockCount, 2);
  EXPECT_EQ(UnlockResource(&again), red);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(UnlockResource(&again), nullptr);
  // The same file name in another folder is another picture.
  EXPECT_EQ(FindAndLockResource(second.c_str(), 0, -1), nullptr);
  BitmapResource* blue = LoadBitmapResource(second.c_str(), 0, -1, &error);
  ASSERT_NE(blue, nullptr);
  EXPECT_NE(blue, red);
  Vector mean;
  EXPECT_FLOAT_EQ(blue->MeanColor(&mean, nullptr)->z, 1.0f);
  CachedResource* holder = blue;
  UnlockResource(&holder);

  // Frames are entries of their own; a single picture is none of them.
  BitmapResource* frame3 = LoadBitmapResource(first.c_str(), 0, 3, &error);
  BitmapResource* frame4 = LoadBitmapResource(first.c_str(), 0, 4, &error);
  ASSERT_TRUE(frame3 && frame4);
  EXPECT_NE(frame3, frame4);
  CachedResource* found = FindAndLockResource(first.c_str(), 0, 3);
  EXPECT_EQ(found, frame3);
  UnlockResource(&found);
  EXPECT_EQ(FindAndLockResource(first.c_str(), 0, 5), nullptr);
  EXPECT_EQ(CountCachedResources(), 4);

  // A shader entry answers every frame.
  CachedResource* shader = AddShader(P("noise.kob"));
  CachedResource* any = FindAndLockResource(P("noise.kob").c_str(), 0, 17);
  EXPECT_EQ(any, shader);
  UnlockResource(&any);
  // A bitmap of a file cached as a shader is the wrong kind.
  const std::string clash = SavePicture("noise.kob", 2, 2, 1, 2, 3);
  EXPECT_EQ(LoadBitmapResource(clash.c_str(), 0, -1, &error), nullptr);
  EXPECT_EQ(error, -105);
  EXPECT_EQ(shader->lockCount, 1);
}

TEST_F(ResourceCacheTest, FilterStructuresAreBuiltOnceOnDemand) {
  const std::string path = SavePicture("wood.bmp", 64, 32, 90, 60, 30);
  int32_t error = 1;
  BitmapResource* entry = LoadBitmapResource(path.c_str(), TEXTURE_NONE, -1, &error);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Table(), nullptr);
  EXPECT_EQ(entry->Pyramid(), nullptr);
  const MemUsage before = MemGetTagUsage(kTagTextureLevels);
  CachedResource* sat = FindAndLockResource(path.c_str(), TEXTURE_SAT, -1);
  ASSERT_EQ(sat, entry);
  const SummedAreaTable* table = entry->Table();
  ASSERT_NE(table, nullptr);
  const MemUsage built = MemGetTagUsage(kTagTextureLevels);
  EXPECT_GT(built.bytes, before.bytes);
  CachedResource* second = FindAndLockResource(path.c_str(), TEXTURE_SAT, -1);
  EXPECT_EQ(entry->Table(), table);
  EXPECT_EQ(MemGetTagUsage(kTagTextureLevels).bytes, built.bytes) << "built nothing more";

  // A cached entry whose structure cannot be built is not handed out.
  SetAllocFailureCountdown(1, -1);
  EXPECT_EQ(FindAndLockResource(path.c_str(), TEXTURE_MIP, -1), nullptr);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(entry->lockCount, 3);
  UnlockResource(&sat);
  UnlockResource(&second);
  CachedResource* holder = entry;
  UnlockResource(&holder);
  EXPECT_EQ(entry->lockCount, 0);
}

TEST_F(ResourceCacheTest, PurgesSpareWhatIsHeld) {
  const std::string path = SavePicture("brick.bmp", 4, 4, 1, 1, 1);
  int32_t error;
  BitmapResource* frame = LoadBitmapResource(path.c_str(), 0, 2, &error);
  ASSERT_NE(frame, nullptr);
  CachedResource* holder = frame;
  UnlockResource(&holder);
  // Purged by the file name, in whatever folder.
  CachedResource* shader = AddShader(P("other/brick.bmp"));

  PurgeResourcesByName("C:\\anywhere\\BRICK.BMP");
  EXPECT_EQ(CountCachedResources(), 2) << "the newest is held: nothing goes";
  UnlockResource(&shader);
  PurgeResourcesByName("brick.bmp");
  EXPECT_EQ(CountCachedResources(), 1) << "the shader goes, the sequence frame stays";
  BitmapResource* single = LoadBitmapResource(path.c_str(), 0, -1, &error);
  holder = single;
  UnlockResource(&holder);
  PurgeResourcesByName("brick.bmp");
  EXPECT_EQ(CountCachedResources(), 1) << "the single picture goes";
  EXPECT_EQ(frame->lockCount, 0);

  // The memory manager's purge hook drops what nobody holds.
  InstallResourceCache();
  BitmapResource* held =
      LoadBitmapResource(SavePicture("held.bmp", 2, 2, 0, 0, 0).c_str(), 0, -1, &error);
  ASSERT_NE(held, nullptr);
  PurgeUnusedResources();
  EXPECT_EQ(CountCachedResources(), 1);
  EXPECT_EQ(FindAndLockResource(path.c_str(), 0, 2), nullptr);
  SetPurgeHook(nullptr);

  // The end of the program destroys held entries too, with a developer note.
  TraceCapture trace;
  FreeResourceCache();
  EXPECT_EQ(CountCachedResources(), 0);
  EXPECT_TRUE(trace.Saw("Resource " + P("held.bmp") + " still held at the end"));
  CachedResource* gone = nullptr;
  EXPECT_EQ(UnlockResource(&gone), nullptr);
}

TEST_F(ResourceCacheTest, EntriesAreDestroyedOutsideTheGlobalLock) {
  using Drop = void (*)();
  const Drop drops[] = {
      [] { PurgeResourceCache(); },
      [] { PurgeResourcesByName("watched.tex"); },
      [] { FreeResourceCache(); },
  };
  for (Drop drop : drops) {
    int32_t underLock = -1;
    auto* entry = new (kTagCachedResource) WatchedEntry(&underLock);
    StrCopyBounded(entry->path, "watched.tex", kResourcePathBytes);
    ASSERT_EQ(AddResource(entry), 1);
    drop();
    EXPECT_EQ(underLock, 0);
    EXPECT_EQ(CountCachedResources(), 0);
  }
}

TEST_F(ResourceCacheTest, BadPicturesCacheNothing) {
  const std::string longName = P(std::string(1000, 'n') + ".bmp");
  std::string zero(54, '\0');
  zero[0] = 'B', zero[1] = 'M', zero[2] = 54, zero[10] = 54, zero[14] = 40, zero[26] = 1,
  zero[28] = 24;
  const std::string fixtures = VORLAN_SOURCE_DIR "/tests/fixtures/pictures/";
  struct Case {
    std::string path;
    int32_t error;
  } cases[] = {
      {WriteBytes("garbage.bmp", std::string(300, '\x5a')), -102},
      // Pictures found but not readable; no memory was short.
      {WriteBytes("zero.bmp", zero), -109},
      {WriteBytes("cut.bmp", zero.substr(0, 30)), -109},
      {WriteBytes("noise.jpg", "\xFF\xD8\xFF\xE0" + std::string(300, '\x5a')), -109},
      {WriteBytes("noise.avi", std::string(300, '\x5a')), -109},
      {fixtures + "tiff/truncated.tif", -109},
      {fixtures + "iff/truncated.iff", -109},
      {P("missing.bmp"), -101},
      {longName, -101},
  };
  const MemUsage before = MemGetTotalUsage();
  for (const Case& c : cases) {
    for (int32_t mode : {TEXTURE_NONE, TEXTURE_MIP, TEXTURE_SAT}) {
      int32_t error = 0;
      BitmapResource* entry = LoadBitmapResource(c.path.c_str(), mode, -1, &error);
      if (entry) {
        // A cut picture may still load what it holds.
        CachedResource* holder = entry;
        UnlockResource(&holder);
        FreeResourceCache();
        continue;
      }
      EXPECT_EQ(error, c.error) << c.path;
      EXPECT_EQ(CountCachedResources(), 0);
    }
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

TEST_F(ResourceCacheTest, AllocationFailuresLeaveNothingBehind) {
  const std::string path = SavePicture("stone.bmp", 40, 30, 10, 20, 30);
  const MemUsage before = MemGetTotalUsage();
  for (int32_t mode : {TEXTURE_MIP, TEXTURE_SAT}) {
    int32_t error = 0;
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] { error = 0; }, [&] { return LoadBitmapResource(path.c_str(), mode, -1, &error); },
        [&](int32_t n, BitmapResource* entry) {
          if (!entry) {
            EXPECT_EQ(error, -100) << n;
            EXPECT_EQ(CountCachedResources(), 0) << n;
            return false;
          }
          EXPECT_EQ(error, 0);
          EXPECT_TRUE(mode == TEXTURE_MIP ? entry->Pyramid() != nullptr : entry->Table() != nullptr);
          FreeResourceCache();
          return true;
        });
    EXPECT_TRUE(runs.succeeded) << mode;
    EXPECT_GE(runs.failed, 1) << mode;
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

// Pictures of other depths become 24-bit texels once, with the bitmap's colours.
TEST_F(ResourceCacheTest, OtherDepthsAreConvertedAtLoad) {
  const std::string fixtures = VORLAN_SOURCE_DIR "/tests/fixtures/pictures/";
  for (const char* name : {"bmp/pal4.bmp", "bmp/mono1.bmp", "tga/mono8.tga", "tga/rgba32.tga"}) {
    const std::string path = fixtures + name;
    Bitmap original;
    ASSERT_EQ(original.Load(path.c_str(), -1, nullptr), 1) << name;
    int32_t error;
    BitmapResource* entry = LoadBitmapResource(path.c_str(), 0, -1, &error);
    ASSERT_NE(entry, nullptr) << name;
    ASSERT_EQ(entry->width, original.width);
    for (int32_t y = 0; y < original.height; ++y) {
      for (int32_t x = 0; x < original.width; ++x) {
        int16_t r, g, b;
        original.GetRgb(x, y, &r, &g, &b);
        const uint8_t* texel = entry->Picture().At(x, y);
        ASSERT_TRUE(texel[2] == r && texel[1] == g && texel[0] == b)
            << name << " " << x << "," << y;
      }
    }
  }
}

// A one-bit BMP of the size with a black and white palette and the given bytes
// of pixel data.
std::string OneBitBmp(int32_t width, int32_t height, size_t dataBytes) {
  std::string f(62, '\0');
  const auto put = [&f](size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B', f[1] = 'M';
  put(2, uint32_t(62 + dataBytes));
  put(10, 62);
  put(14, 40);
  put(18, uint32_t(width));
  put(22, uint32_t(height));
  f[26] = 1, f[28] = 1;
  put(46, 2);
  f[58] = f[59] = f[60] = char(0xFF);
  return f + std::string(dataBytes, '\x55');
}

// A tiny file must not make a gigabyte of texels: the reader refuses a picture
// its data cannot describe, and the conversion one too large to convert quickly.
// Neither is a shortage of memory: the picture cannot be used.
TEST_F(ResourceCacheTest, PicturesTooLargeToConvertAreRefused) {
  // 66 bytes declaring 32 x 11,000,000 one-bit pixels, with one row of data.
  const std::string tiny = WriteBytes("tiny.bmp", OneBitBmp(32, 11000000, 4));
  // 8193 x 8192 with an eighth of its rows of 1,028 bytes: the reader takes it.
  const std::string wide = WriteBytes("wide.bmp", OneBitBmp(8193, 8192, 1028 * 8192 / 8));
  Bitmap plain;
  ASSERT_EQ(plain.Load(wide.c_str(), -1, nullptr), 1) << "the plain picture loads";
  plain.Free();
  const MemUsage before = MemGetTotalUsage();
  for (const std::string& path : {tiny, wide}) {
    int32_t error = 0;
    EXPECT_EQ(LoadBitmapResource(path.c_str(), TEXTURE_NONE, -1, &error), nullptr) << path;
    EXPECT_EQ(error, -109) << path;
    EXPECT_EQ(CountCachedResources(), 0) << path;
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

// A thread that loses the race to insert gets the winner's entry, with the
// structure its filter needs.
TEST_F(ResourceCacheTest, LosingTheInsertionRaceGivesTheCachedEntry) {
  const std::string path = SavePicture("race.bmp", 8, 8, 5, 5, 5);
  int32_t error;
  BitmapResource* first = LoadBitmapResource(path.c_str(), 0, -1, &error);
  ASSERT_NE(first, nullptr);
  // The second load reads its picture, finds the name cached when it inserts,
  // and gives the cached entry with the table its filter needs.
  BitmapResource* second = LoadBitmapResource(path.c_str(), TEXTURE_SAT, -1, &error);
  EXPECT_EQ(second, first);
  EXPECT_EQ(error, 0);
  EXPECT_NE(first->Table(), nullptr);
  EXPECT_EQ(first->lockCount, 2);
}

TEST_F(ResourceCacheTest, EightThreadsBindOnePictureOnce) {
  const std::string path = SavePicture("tex/shared.bmp", 128, 64, 200, 100, 50);
  const std::string document = P("scene.vlx");
  constexpr int32_t kThreads = 8;
  CachedResource* entries[kThreads] = {};
  int32_t errors[kThreads];
  std::atomic<int32_t> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      errors[i] =
          BindChannelTexture(document.c_str(), "shared.bmp", TEXTURE_MIP, -1, nullptr, &entries[i]);
      if (entries[i]) {
        Vector uvw(0.3f, 0.6f, 0), footprint(0.2f, 0.2f, 0), out;
        entries[i]->Sample(&out, nullptr, TEXTURE_MIP, 0, 1, &uvw, &footprint, nullptr, 0, 0);
        EXPECT_NEAR(out.x, 200 / 255.0f, 1e-5f);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CountCachedResources(), 1);
  auto* entry = static_cast<BitmapResource*>(entries[0]);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->lockCount, kThreads);
  for (int32_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(errors[i], 0);
    EXPECT_EQ(entries[i], entry);
  }
  EXPECT_EQ(entry->Pyramid()->levelCount, 6);
  // One pyramid: six levels, nothing more under the levels' tag.
  EXPECT_EQ(MemGetTagUsage(kTagTextureLevels).blocks, 6);
  for (CachedResource*& held : entries) UnlockResource(&held);
  EXPECT_EQ(entry->lockCount, 0);
}

}  // namespace resource_cache_test
}  // namespace
}  // namespace vorlan
