#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/debug_trace.h"
#include "trace_capture.h"
#include "platform/os/memory_chunk_map.h"
#include "platform/os/memory_pool.h"
#include "platform/os/prompt.h"
#include "platform/os/thread.h"

namespace vorlan {
namespace {
namespace memory_test {

TEST(RoundBlockSizeTest, RoundsWithHeaderToMultiplesOf8AndRefusesBadSizes) {
  struct Case {
    int32_t size, header;
    bool ok;
    int32_t rounded;
  } cases[] = {
      {4, 4, true, 8},
      {1, 4, true, 8},
      {5, 4, true, 16},
      {1, 0, true, 8},
      {8, 0, true, 8},
      {252, 4, true, 256},
      {65532, 4, true, 65536},
      {kMaxBlockSize - 12, 4, true, kMaxBlockSize - 8},
      {kMaxBlockSize - 11, 4, false, 0},
      {kMaxBlockSize - 8 - kBlockHeaderBytes + 1, kBlockHeaderBytes, false, 0},
      {std::numeric_limits<int32_t>::max(), 4, false, 0},  // would wrap when added
      {std::numeric_limits<int32_t>::max() - 3, 4, false, 0},
      {0, 4, false, 0},
      {-1, 4, false, 0},
      {std::numeric_limits<int32_t>::min(), 4, false, 0},
  };
  for (const Case& c : cases) {
    int32_t size = c.size;
    EXPECT_EQ(RoundBlockSize(&size, c.header), c.ok) << c.size;
    if (c.ok) {
      EXPECT_EQ(size, c.rounded) << c.size;
    }
  }
}

TEST(RoundBlockSizeTest, OversizeIsReportedButZeroIsQuiet) {
  TraceCapture trace;
  int32_t size = 0;
  EXPECT_FALSE(RoundBlockSize(&size, 4));
  EXPECT_TRUE(trace.texts.empty());
  size = std::numeric_limits<int32_t>::max();
  EXPECT_FALSE(RoundBlockSize(&size, 4));
  EXPECT_EQ(trace.Count("SizeError in MemoryModule....."), 1);
}

TEST(BlockHeaderTest, CheckWordHoldsSizeAndCopiesOfBits8And16) {
  struct Case {
    int32_t rounded;
    uint32_t word;
  } cases[] = {{8, 13}, {256, 0x40000105u}, {65536, 0x80010005u}, {65792, 0xC0010105u}, {32768, 0x8005u}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlockHeaderWord(c.rounded), c.word) << c.rounded;
    EXPECT_TRUE(BlockHeaderValid(c.word));
    EXPECT_EQ(int32_t(c.word & 0x3FFFFFF8u), c.rounded);
  }
  // Wrong low bits, a missing bit-copy, a stray copy, an empty size.
  for (uint32_t bad : {12u, 0x105u, 0x40000005u, 0x10005u, 5u, 0u}) EXPECT_FALSE(BlockHeaderValid(bad)) << bad;

  alignas(16) unsigned char buffer[kBlockHeaderBytes + 16] = {};
  void* block = WriteBlockHeader(buffer, 24);
  EXPECT_EQ(block, buffer + kBlockHeaderBytes);
  int32_t size = 0;
  EXPECT_EQ(CheckBlockHeader(block, &size), buffer);
  EXPECT_EQ(size, 24);
  buffer[kBlockHeaderBytes - 4] ^= 2;
  EXPECT_EQ(CheckBlockHeader(block, &size), nullptr);
}

TEST(MemAllocTest, BlocksComeZeroedAlignedAndCountedUnderTheirTag) {
  constexpr int32_t kTag = 7100001;
  std::vector<void*> blocks;
  for (int32_t size : {1, 4, 15, 16, 100, 4000, kMemPoolLimit - kBlockHeaderBytes, 40000, 1 << 20}) {
    unsigned char* block = static_cast<unsigned char*>(MemAlloc(size, kTag));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size << " at " << i;
    // Dirty it, so that reuse of the memory shows whether zeroing happens again.
    std::memset(block, 0xCD, size_t(size));
    blocks.push_back(block);
  }
  EXPECT_EQ(MemGetTagUsage(kTag).blocks, 9);
  for (void*& block : blocks) MemFreePtr(&block);
  EXPECT_EQ(MemGetTagUsage(kTag).blocks, 0);
  EXPECT_EQ(MemGetTagUsage(kTag).bytes, 0);

  unsigned char* again = static_cast<unsigned char*>(MemAlloc(100, kTag));
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(again[i], 0);
  MemFree(again);
}

TEST(MemAllocTest, RefusesEmptyAndOversizeRequests) {
  TraceCapture trace;
  EXPECT_EQ(MemAlloc(0, 1), nullptr);
  EXPECT_EQ(MemAlloc(-5, 1), nullptr);
  EXPECT_TRUE(trace.texts.empty());
  EXPECT_EQ(MemAlloc(std::numeric_limits<int32_t>::max(), 1), nullptr);
  EXPECT_EQ(trace.texts, (std::vector<std::string>{"SizeError in MemoryModule....."}));
  EXPECT_EQ(MemAllocBlock(std::numeric_limits<int32_t>::max() - 2, 1), nullptr);
  EXPECT_EQ(MemAllocArray(0x10000, 0x10000, 1), nullptr);  // 2^32 would wrap to 0
  EXPECT_EQ(MemAllocArray(-1, 8, 1), nullptr);
  int32_t size = 0;
  EXPECT_FALSE(MemArraySize(1 << 20, 1 << 11, &size));
  EXPECT_TRUE(MemArraySize(1000, 12, &size));
  EXPECT_EQ(size, 12000);
  void* array = MemAllocArray(1000, 12, 1);
  ASSERT_NE(array, nullptr);
  MemFree(array);
}

TEST(MemAllocTest, LargeBlocksComeFromTheSystemSmallOnesFromThePool) {
  const int32_t before = MemSystemBlockCount();
  constexpr int32_t kLargestPooled = kMemPoolLimit - kBlockHeaderBytes;
  void* pooled = MemAlloc(kLargestPooled, 2);
  EXPECT_EQ(MemSystemBlockCount(), before);
  void* system = MemAlloc(kLargestPooled + 1, 2);
  EXPECT_EQ(MemSystemBlockCount(), before + 1);
  void* pooledBlock = MemAllocBlock(kLargestPooled, 2);
  void* systemBlock = MemAllocBlock(kLargestPooled + 1, 2);
  EXPECT_EQ(MemSystemBlockCount(), before + 2);
  int32_t size = 0;
  ASSERT_NE(CheckBlockHeader(pooled, &size), nullptr);
  EXPECT_EQ(size, kMemPoolLimit);
  ASSERT_NE(CheckBlockHeader(system, &size), nullptr);
  EXPECT_EQ(size, kMemPoolLimit + 8);
  MemFree(pooled);
  MemFree(system);
  MemFreeBlock(&pooledBlock);
  MemFreeBlock(&systemBlock);
  EXPECT_EQ(pooledBlock, nullptr);
  EXPECT_EQ(MemSystemBlockCount(), before);
}

TEST(MemFreeTest, DoubleReleaseAndDamagedHeaderAreReportedNotFreed) {
  constexpr int32_t kTag = 7100002;
  TraceCapture trace;
  for (int32_t size : {24, 100000}) {
    void* block = MemAlloc(size, kTag);
    void* copy = block;
    MemFreePtr(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(trace.Count("Memory overwritten"), 0);
    MemFreePtr(&copy);  // second release of the same block
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(trace.Count("Memory overwritten"), 1) << size;
    EXPECT_EQ(MemGetTagUsage(kTag).blocks, 0);
    trace.texts.clear();
  }

  // A damaged check word: the block stays allocated and counted, the pointer is cleared.
  char* block = static_cast<char*>(MemAlloc(40, kTag));
  void* keep = block;
  uint32_t word;
  std::memcpy(&word, block - 4, 4);
  const uint32_t damaged = word ^ 0x100;
  std::memcpy(block - 4, &damaged, 4);
  MemFreePtr(&block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(trace.Count("Memory overwritten"), 1);
  EXPECT_EQ(MemGetTagUsage(kTag).blocks, 1);
  // Mended, it can be released after all.
  std::memcpy(static_cast<char*>(keep) - 4, &word, 4);
  MemFree(keep);
  EXPECT_EQ(MemGetTagUsage(kTag).blocks, 0);

  // Null and pointer-to-null are ignored quietly.
  MemFree(nullptr);
  MemFreePtr(static_cast<void**>(nullptr));
  void* none = nullptr;
  MemFreePtr(&none);
  MemFreeBlock(&none);
  EXPECT_EQ(trace.Count("Memory overwritten"), 1);
}

TEST(MemFreeTest, TypedPointersAreClearedThroughTheirAddress) {
  struct Record {
    int32_t a, b;
  };
  Record* record = static_cast<Record*>(MemAlloc(sizeof(Record), 3));
  ASSERT_NE(record, nullptr);
  MemFreePtr(&record);
  EXPECT_EQ(record, nullptr);
  const Record* constant = static_cast<const Record*>(MemAllocBlock(sizeof(Record), 3));
  MemFreeBlock(&constant);
  EXPECT_EQ(constant, nullptr);
}

TEST(MemLeakTest, ReportNamesEveryTagWithLiveBlocks) {
  void* a = MemAlloc(10, 7100003);
  void* b = MemAlloc(20, 7100003);
  TraceCapture trace;
  EXPECT_GE(MemReportLeaks(), 1);
  EXPECT_EQ(trace.Count("Block type 7100003 hangs with " + std::to_string(MemGetTagUsage(7100003).bytes) +
                        " bytes!"),
            1);
  MemFree(a);
  MemFree(b);
  trace.texts.clear();
  MemReportLeaks();
  for (const std::string& text : trace.texts) EXPECT_EQ(text.find("7100003"), std::string::npos);
}

TEST(MemFailureTest, CountdownFailsTheNthRequestOnly) {
  SetAllocFailureCountdown(2);
  void* first = MemAlloc(10, 4);
  void* second = MemAlloc(10, 4);
  void* third = MemAlloc(10, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  MemFree(first);
  MemFree(third);

  SetAllocFailureCountdown(1, -1);
  MemoryPool* pool = PoolCreate();
  EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(MemAllocBlock(10, 4), nullptr);
  EXPECT_EQ(SystemAlloc(10), nullptr);
  SetAllocFailureCountdown(0);
  void* fine = MemAlloc(10, 4);
  EXPECT_NE(fine, nullptr);
  MemFree(fine);
}

int purgeCalls = 0;
void CountPurge() { ++purgeCalls; }

struct PromptLog {
  std::vector<std::string> texts;
  std::vector<int32_t> answers;  // given in order, then Cancel
  bool otherThreadCouldAllocate = true;
};

int32_t AnswerFromLog(const PromptRequest& request, void* user) {
  PromptLog* log = static_cast<PromptLog*>(user);
  log->texts.emplace_back(request.text);
  // The memory lock must be free while the user is asked: another thread allocates.
  auto other = std::async(std::launch::async, [] {
    void* block = MemAlloc(64, 5);
    MemFree(block);
    return block != nullptr;
  });
  if (other.wait_for(std::chrono::seconds(5)) != std::future_status::ready || !other.get()) {
    log->otherThreadCouldAllocate = false;
  }
  if (log->texts.size() <= log->answers.size()) return log->answers[log->texts.size() - 1];
  return ANSWER_CANCEL;
}

class MemRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    purgeCalls = 0;
    oldPurge = SetPurgeHook(CountPurge);
  }
  void TearDown() override {
    SetPurgeHook(oldPurge);
    SetSystemAllocRefusals(0);
    SetPromptAnswerer(nullptr, nullptr);
  }
  PurgeHook oldPurge = nullptr;
};

TEST_F(MemRefusalTest, WorkerPurgesRetriesOnceAndNeverAsks) {
  PromptLog log;
  SetPromptAnswerer(AnswerFromLog, &log);
  std::thread([&] {
    SetSystemAllocRefusals(1);
    void* block = MemAlloc(100000, 6);
    EXPECT_NE(block, nullptr);
    MemFree(block);
    EXPECT_EQ(purgeCalls, 1);

    SetSystemAllocRefusals(2);
    EXPECT_EQ(MemAlloc(100000, 6), nullptr);
    EXPECT_EQ(purgeCalls, 3);
  }).join();
  EXPECT_TRUE(log.texts.empty());
}

// Only a shortage counts, on the thread that met it: a retry that got memory
// and a size out of range do not.
TEST_F(MemRefusalTest, RefusalCountTellsAShortageFromABadSize) {
  TraceCapture trace;
  std::thread([&] {
    const uint32_t start = MemRefusalCount();
    SetSystemAllocRefusals(1);
    void* retried = MemAlloc(100000, 6);
    EXPECT_NE(retried, nullptr);
    MemFree(retried);
    EXPECT_EQ(MemAlloc(std::numeric_limits<int32_t>::max(), 6), nullptr);
    EXPECT_EQ(MemAllocArray(0x10000, 0x10000, 6), nullptr);
    EXPECT_EQ(MemRefusalCount(), start);

    SetSystemAllocRefusals(2);
    EXPECT_EQ(MemAlloc(100000, 6), nullptr);
    SetAllocFailureCountdown(1, 3);
    EXPECT_EQ(MemAlloc(16, 6), nullptr);
    EXPECT_EQ(MemAllocBlock(16, 6), nullptr);
    EXPECT_EQ(SystemAlloc(16), nullptr);
    SetAllocFailureCountdown(0);
    EXPECT_EQ(MemRefusalCount(), start + 4);
    const uint32_t here = MemRefusalCount();
    std::thread([] {
      SetAllocFailureCountdown(1);
      EXPECT_EQ(MemAlloc(16, 6), nullptr);
      SetAllocFailureCountdown(0);
    }).join();
    EXPECT_EQ(MemRefusalCount(), here);
  }).join();
}

TEST_F(MemRefusalTest, GuiThreadAsksWithoutHoldingTheMemoryLock) {
  InitThreads();  // this thread becomes the GUI thread
  // Keeps a chunk in the general pool, so the other thread needs no system memory.
  void* keepChunk = MemAlloc(64, 5);
  PromptLog log;
  log.answers = {ANSWER_OK, ANSWER_OK};
  SetPromptAnswerer(AnswerFromLog, &log);
  SetSystemAllocRefusals(2);
  void* block = MemAlloc(100000, 6);
  EXPECT_NE(block, nullptr);
  MemFree(block);
  EXPECT_EQ(purgeCalls, 2);
  ASSERT_EQ(log.texts.size(), 2u);
  EXPECT_EQ(log.texts[0], "Not enough memory!\rRepeat?");
  EXPECT_TRUE(log.otherThreadCouldAllocate);

  // Cancel: the notice follows and the request fails.
  log = PromptLog{};
  log.answers = {ANSWER_CANCEL, ANSWER_OK};
  SetSystemAllocRefusals(1);
  EXPECT_EQ(SystemAlloc(64), nullptr);
  ASSERT_EQ(log.texts.size(), 2u);
  EXPECT_EQ(log.texts[1], "Not enough memory...");
  EXPECT_TRUE(log.otherThreadCouldAllocate);
  MemFree(keepChunk);
}

// The pool's own rules, on a private pool.
class MemoryPoolTest : public ::testing::Test {
 protected:
  MemoryPool pool;
};

TEST_F(MemoryPoolTest, AdjacentReleasesMergeInEitherOrder) {
  for (bool lowerFirst : {false, true}) {
    char* high = static_cast<char*>(pool.Alloc(64));  // cut from the chunk's end
    char* low = static_cast<char*>(pool.Alloc(64));
    void* guard = pool.Alloc(64);  // keeps both off the chunk's unused part
    ASSERT_EQ(low + 64, high);
    if (lowerFirst) {
      pool.Free(low, 64);
      pool.Free(high, 64);
    } else {
      pool.Free(high, 64);
      pool.Free(low, 64);
    }
    EXPECT_EQ(pool.FreeBlockCount(), 1) << lowerFirst;
    // The merged block serves a request of both sizes exactly.
    EXPECT_EQ(pool.Alloc(128), low);
    EXPECT_EQ(pool.FreeBlockCount(), 0);
    pool.Free(low, 128);
    pool.Free(guard, 64);
    pool.Compact();
    EXPECT_EQ(pool.ChunkCount(), 0);
  }
}

TEST_F(MemoryPoolTest, BestFitPrefersExactThenSmallestRemainder) {
  // Free blocks of 64, 32 and 48 bytes, separated by blocks in use.
  std::vector<void*> inUse;
  auto hole = [&](int32_t size) {
    void* block = pool.Alloc(size);
    inUse.push_back(pool.Alloc(16));
    return block;
  };
  void* h64 = hole(64);
  void* h32 = hole(32);
  void* h48 = hole(48);
  pool.Free(h64, 64);
  pool.Free(h32, 32);
  pool.Free(h48, 48);
  ASSERT_EQ(pool.FreeBlockCount(), 3);
  EXPECT_EQ(pool.Alloc(48), h48);  // exact
  EXPECT_EQ(pool.Alloc(20), h32);  // rounds to 32: exact
  // 16 from the 64 block, cut from its end.
  EXPECT_EQ(pool.Alloc(16), static_cast<char*>(h64) + 48);
  EXPECT_EQ(pool.FreeBlockCount(), 1);
}

TEST_F(MemoryPoolTest, AmongManyChunksTheBestFittingRoomServesAndAReleaseAtItsEndReturnsToIt) {
  // Forty chunks whose unused rooms differ, made in a shuffled order, and two
  // with the same room: the newer of those serves first, as in the chunk list.
  constexpr int32_t kChunk = MemoryPool::kChunkBytes;
  std::vector<int32_t> rooms;
  for (int32_t i = 0; i < 40; ++i) rooms.push_back(1024 + 32 * i);
  rooms.push_back(1024 + 32 * 7);
  std::mt19937 random(11);
  std::shuffle(rooms.begin(), rooms.end() - 1, random);
  std::vector<char*> starts;  // each chunk's data
  for (int32_t room : rooms) {
    char* block = static_cast<char*>(pool.Alloc(kChunk - room));
    ASSERT_NE(block, nullptr);
    starts.push_back(block - room);
  }
  ASSERT_EQ(pool.ChunkCount(), 41);
  const auto chunkOf = [&](int32_t room, bool newest) {
    size_t found = rooms.size();
    for (size_t i = 0; i < rooms.size(); ++i) {
      if (rooms[i] == room && (found == rooms.size() || newest)) found = i;
    }
    return starts[found];
  };
  const struct {
    int32_t size;
    int32_t room;  // of the chunk that must serve it
  } cases[] = {
      {1024 + 32 * 20, 1024 + 32 * 20},  // exact
      {1024 + 32 * 20 - 16, 1024 + 32 * 21},  // the smallest room that holds it
      {1024 + 32 * 7, 1024 + 32 * 7},  // exact, the newer of two
      {1024 + 32 * 7, 1024 + 32 * 7},  // and then the older
  };
  bool newerTaken = false;
  for (const auto& c : cases) {
    const bool newest = c.room == 1024 + 32 * 7 && !newerTaken;
    if (c.room == 1024 + 32 * 7) newerTaken = true;
    char* block = static_cast<char*>(pool.Alloc(c.size));
    EXPECT_EQ(block, chunkOf(c.room, newest) + (c.room - c.size)) << c.size;
  }
  // Released right before a chunk's unused room, a block returns to it: the
  // same request is served from the same place, and no free block is left.
  char* block = static_cast<char*>(pool.Alloc(1024 + 32 * 30));
  ASSERT_EQ(block, chunkOf(1024 + 32 * 30, true));
  pool.Free(block, 1024 + 32 * 30);
  EXPECT_EQ(pool.FreeBlockCount(), 0);
  EXPECT_EQ(pool.Alloc(1024 + 32 * 30), block);
}

// Carves and returns move a chunk's index entries to its new room and end:
// after every step, through full chunks, chunks emptied again, compaction
// and chunks given back, both indexes hold every chunk under its own keys,
// what the pool hands out never overlaps, and all of it returns to the chunks.
TEST_F(MemoryPoolTest, CarvesAndReturnsKeepBothChunkIndexesInStep) {
  std::mt19937 random(23);
  std::vector<std::pair<char*, int32_t>> live;
  for (int32_t step = 0; step < 6000; ++step) {
    const bool carve = live.empty() || random() % 5 < 3;
    if (carve) {
      // Mostly small, some near a chunk's size so that chunks fill up.
      const int32_t size = random() % 50 == 0 ? MemoryPool::kChunkBytes - int32_t(random() % 4096)
                                               : 16 + int32_t(random() % 20000);
      char* block = static_cast<char*>(pool.Alloc(size));
      ASSERT_NE(block, nullptr);
      live.emplace_back(block, size);
    } else {
      const size_t k = random() % live.size();
      pool.Free(live[k].first, live[k].second);
      live[k] = live.back();
      live.pop_back();
    }
    if (step % 700 == 0) pool.Compact();
    ASSERT_TRUE(pool.IndexesAgree()) << step;
    ASSERT_TRUE(pool.FreeListAgrees()) << step;
  }
  std::sort(live.begin(), live.end());
  for (size_t k = 1; k < live.size(); ++k) {
    ASSERT_LE(live[k - 1].first + MemoryPool::RoundSize(live[k - 1].second), live[k].first);
  }
  EXPECT_GT(pool.ChunkCount(), 10);
  for (const auto& [block, size] : live) pool.Free(block, size);
  pool.Compact();
  EXPECT_TRUE(pool.IndexesAgree());
  EXPECT_EQ(pool.FreeBlockCount(), 0);
}

enum Order { kAscending, kDescending, kEvensThenOdds, kShuffled };

// Indexes 0 .. count - 1 in the order given.
std::vector<size_t> ReleaseSequence(Order order, size_t count, std::mt19937& random) {
  std::vector<size_t> sequence(count);
  for (size_t i = 0; i < count; ++i) sequence[i] = i;
  if (order == kDescending) std::reverse(sequence.begin(), sequence.end());
  if (order == kEvensThenOdds) {
    std::stable_partition(sequence.begin(), sequence.end(), [](size_t i) { return i % 2 == 0; });
  }
  if (order == kShuffled) std::shuffle(sequence.begin(), sequence.end(), random);
  return sequence;
}

// A release starts its walk where the last one ended when it lies above it.
// Whatever the order (a thread cache gives back its surplus newest first, a
// structure its blocks in turn), with requests between that take the walk's
// starting block or cut it, the list stays in order, no free block is larger
// than the size requests skip the list for, and everything merges back.
TEST_F(MemoryPoolTest, ReleasesInAnyOrderKeepTheListInOrderAndMergeBack) {
  for (Order order : {kAscending, kDescending, kEvensThenOdds, kShuffled}) {
    std::vector<std::pair<char*, int32_t>> blocks;
    std::mt19937 random(31 + int(order));
    for (int32_t i = 0; i < 2000; ++i) {
      const int32_t size = 16 * (1 + int32_t(random() % 40));
      blocks.emplace_back(static_cast<char*>(pool.Alloc(size)), size);
      ASSERT_NE(blocks.back().first, nullptr);
    }
    std::sort(blocks.begin(), blocks.end());
    const std::vector<size_t> sequence = ReleaseSequence(order, blocks.size(), random);
    std::vector<std::pair<char*, int32_t>> retaken;
    for (size_t k = 0; k < sequence.size(); ++k) {
      pool.Free(blocks[sequence[k]].first, blocks[sequence[k]].second);
      if (k % 7 == 3) {
        // Of the size just given back: often that very block, the walk's start.
        const int32_t size = blocks[sequence[k]].second;
        char* block = static_cast<char*>(pool.Alloc(size));
        ASSERT_NE(block, nullptr);
        retaken.emplace_back(block, size);
      }
      ASSERT_TRUE(pool.FreeListAgrees()) << order << " " << k;
    }
    for (const auto& [block, size] : retaken) pool.Free(block, size);
    ASSERT_TRUE(pool.FreeListAgrees()) << order;
    pool.Compact();
    EXPECT_EQ(pool.ChunkCount(), 0) << order;
    EXPECT_EQ(pool.FreeBlockCount(), 0) << order;
  }
}

// A release finds the free blocks it merges with through its chunk's bitmap:
// the same few steps each, whatever the order of the releases before it (a
// scene closed in any order), where a walk along the free blocks took as
// many steps as there were.
TEST_F(MemoryPoolTest, AReleaseTakesTheSameFewStepsInAnyOrder) {
  for (Order order : {kAscending, kDescending, kEvensThenOdds, kShuffled}) {
    std::mt19937 random(57 + int(order));
    std::vector<std::pair<char*, int32_t>> blocks;
    for (int32_t i = 0; i < 40000; ++i) {
      const int32_t size = 16 * (1 + int32_t(random() % 6));
      blocks.emplace_back(static_cast<char*>(pool.Alloc(size)), size);
      ASSERT_NE(blocks.back().first, nullptr);
    }
    ASSERT_GE(pool.ChunkCount(), 3);
    std::sort(blocks.begin(), blocks.end());
    const std::vector<size_t> sequence = ReleaseSequence(order, blocks.size(), random);
    int64_t most = 0;
    for (size_t k = 0; k < sequence.size(); ++k) {
      const int64_t before = pool.ReleaseSteps();
      pool.Free(blocks[sequence[k]].first, blocks[sequence[k]].second);
      most = std::max(most, pool.ReleaseSteps() - before);
      if (k % 5000 == 0) {
        ASSERT_TRUE(pool.FreeListAgrees()) << order << " " << k;
      }
    }
    // The chunk's index entry, then up and down the bitmap's three levels.
    EXPECT_LE(most, 6) << order;
    EXPECT_EQ(pool.FreeBlockCount(), 0) << order;
    pool.Compact();
    EXPECT_EQ(pool.ChunkCount(), 0) << order;
  }
}

// Through requests and releases of many sizes over several chunks (one-granule
// scraps among them, ties of equal sizes in different chunks), every request
// a free block can serve is cut from the block a walk over every free block
// chooses: the smallest that fits, the newest chunk's, the lowest start.
TEST_F(MemoryPoolTest, TheTreesChooseAsAWalkOverEveryFreeBlock) {
  std::mt19937 random(71);
  auto size = [&] {
    const uint32_t kind = random() % 10;
    return kind < 2 ? 16 : kind < 9 ? 16 * (1 + int32_t(random() % 24)) : 16 * (1 + int32_t(random() % 2000));
  };
  std::vector<std::pair<char*, int32_t>> live;
  for (int32_t i = 0; i < 6000; ++i) {
    const int32_t bytes = size();
    live.emplace_back(static_cast<char*>(pool.Alloc(bytes)), bytes);
  }
  ASSERT_GE(pool.ChunkCount(), 3);
  int32_t servedFromFree = 0;
  for (int32_t step = 0; step < 20000; ++step) {
    if (random() % 2 == 0 && !live.empty()) {
      const size_t k = random() % live.size();
      pool.Free(live[k].first, live[k].second);
      live[k] = live.back();
      live.pop_back();
    } else {
      const int32_t bytes = size();
      void* expected = pool.WalkedBestFit(bytes);
      char* block = static_cast<char*>(pool.Alloc(bytes));
      ASSERT_NE(block, nullptr);
      if (expected) {
        ++servedFromFree;
        ASSERT_EQ(block, expected) << step << " " << bytes;
      }
      live.emplace_back(block, bytes);
    }
    if (step % 500 == 0) {
      ASSERT_TRUE(pool.FreeListAgrees()) << step;
    }
    if (step % 3000 == 0) pool.Compact();
  }
  EXPECT_GT(servedFromFree, 5000);
  for (const auto& [block, bytes] : live) pool.Free(block, bytes);
  EXPECT_TRUE(pool.FreeListAgrees());
  pool.Compact();
  EXPECT_EQ(pool.ChunkCount(), 0);
}

// N scraps between blocks in use and one larger free block, so that no
// request skips the search: a request and its release look at a few tree
// nodes each whatever N, where a walk looked at every scrap.
TEST_F(MemoryPoolTest, ASearchLooksAtFewBlocksWhateverTheNumberOfScraps) {
  double perRequest[3] = {};
  int64_t mostPerRequest = 0;
  const int32_t counts[3] = {1024, 4096, 16384};
  for (int n = 0; n < 3; ++n) {
    MemoryPool scraps;
    std::vector<std::pair<void*, int32_t>> holes;
    for (int32_t i = 0; i < counts[n]; ++i) {
      const int32_t bytes = 16 * (1 + i % 8);
      holes.emplace_back(scraps.Alloc(bytes), bytes);
      ASSERT_NE(scraps.Alloc(16), nullptr);  // a guard, kept
    }
    holes.emplace_back(scraps.Alloc(8192), 8192);
    ASSERT_NE(scraps.Alloc(16), nullptr);
    for (const auto& [block, bytes] : holes) scraps.Free(block, bytes);
    // A few, at a chunk's unused room, joined it instead.
    const int32_t freeBlocks = scraps.FreeBlockCount();
    ASSERT_GE(freeBlocks, counts[n] - 8);
    constexpr int32_t kRequests = 2000;
    const int64_t before = scraps.SearchSteps();
    for (int32_t r = 0; r < kRequests; ++r) {
      // Exact fits, fits with a rest, and sizes only the large block holds.
      const int32_t bytes = 16 * (1 + r % 16) - (r % 3 == 0 ? 8 : 0);
      const int64_t start = scraps.SearchSteps();
      void* block = scraps.Alloc(bytes);
      ASSERT_NE(block, nullptr);
      scraps.Free(block, bytes);
      mostPerRequest = std::max(mostPerRequest, scraps.SearchSteps() - start);
    }
    perRequest[n] = double(scraps.SearchSteps() - before) / kRequests;
    EXPECT_EQ(scraps.FreeBlockCount(), freeBlocks);
    EXPECT_TRUE(scraps.FreeListAgrees());
  }
  // A tree's depth grows with the logarithm of the scraps of its size (a walk:
  // with their number); a request and its release descend one or two.
  for (int n = 0; n < 3; ++n) {
    EXPECT_LT(perRequest[n], 4 * std::log2(double(counts[n]))) << counts[n];
  }
  EXPECT_LT(mostPerRequest, 160);
}

TEST_F(MemoryPoolTest, ReleasingAWholeChunkAndCompactingGivesItBack) {
  std::vector<void*> blocks;
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const int32_t size = 16 + int32_t(random() % 600);
    void* block = pool.Alloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, i & 0xFF, size_t(size));
    blocks.push_back(block);
    blocks.push_back(reinterpret_cast<void*>(intptr_t(size)));
  }
  EXPECT_GE(pool.ChunkCount(), 2);
  // Release in a shuffled order.
  std::vector<size_t> order(blocks.size() / 2);
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  for (size_t i : order) pool.Free(blocks[2 * i], int32_t(reinterpret_cast<intptr_t>(blocks[2 * i + 1])));
  pool.Compact();
  EXPECT_EQ(pool.ChunkCount(), 0);
  EXPECT_EQ(pool.FreeBlockCount(), 0);
}

TEST_F(MemoryPoolTest, LargeRequestMakesAChunkOfExactlyThatSize) {
  void* small = pool.Alloc(16);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(pool.NewestChunkBytes(), MemoryPool::kChunkBytes);
  void* large = pool.Alloc(MemoryPool::kChunkBytes + 100);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2);
  EXPECT_EQ(pool.NewestChunkBytes(), MemoryPool::RoundSize(MemoryPool::kChunkBytes + 100));
  EXPECT_TRUE(pool.Owns(large));
  EXPECT_FALSE(pool.Owns(&large));
  pool.FreeAll();
  EXPECT_EQ(pool.ChunkCount(), 0);
}

TEST_F(MemoryPoolTest, VeryLargeRequestsTakeWholeAlignedLargePagesAndShareTheRest) {
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  const int32_t size = 3 * MemoryPool::kLargeRequestBytes + 100;
  auto* first = static_cast<char*>(pool.Alloc(size));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pool.NewestChunkBytes() % int32_t(kLargePage), 0);
  EXPECT_GE(pool.NewestChunkBytes(), size);
  // Cut from the chunk's end, so the chunk's start is the page boundary.
  EXPECT_EQ((reinterpret_cast<uintptr_t>(first) + uintptr_t(MemoryPool::RoundSize(size))) % kLargePage, 0u);
  std::memset(first, 0x5A, size_t(size));
  // The rest of the last page serves the next request without a new chunk.
  const int32_t rest = pool.NewestChunkBytes() - MemoryPool::RoundSize(size);
  ASSERT_GE(rest, 4096);
  auto* second = static_cast<char*>(pool.Alloc(4096));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pool.ChunkCount(), 1);
  EXPECT_EQ(second + 4096, first);
  EXPECT_TRUE(pool.Owns(first + size - 1));
  EXPECT_TRUE(pool.Owns(second));
  pool.Free(first, size);
  pool.Free(second, 4096);
  pool.Compact();
  EXPECT_EQ(pool.ChunkCount(), 0);

  // A refused mapping leaves no chunk behind.
  SetSystemAllocRefusals(1);
  EXPECT_EQ(pool.Alloc(size), nullptr);
  SetSystemAllocRefusals(0);
  EXPECT_EQ(pool.ChunkCount(), 0);
}

TEST(LargeMappingTest, AGivenBackMappingServesTheNextOfItsLengthUntilTrimmed) {
  MemTrim();
  constexpr size_t kLargePage = size_t(2) << 20;
  size_t mapped = 0;
  auto* first = static_cast<char*>(SystemTryMapLarge(3 * kLargePage / 2, &mapped));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(mapped, 2 * kLargePage);
  std::memset(first, 0x5A, mapped);
  SystemUnmap(first, mapped);
  // Another length gets a mapping of its own.
  size_t otherMapped = 0;
  auto* other = static_cast<char*>(SystemTryMapLarge(5 * kLargePage / 2, &otherMapped));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(otherMapped, 3 * kLargePage);
  // The same length takes the kept one, still readable and writable.
  size_t againMapped = 0;
  auto* again = static_cast<char*>(SystemTryMapLarge(2 * kLargePage, &againMapped));
  EXPECT_EQ(again, first);
  EXPECT_EQ(againMapped, mapped);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again[mapped - 1], 0x5A);
  again[0] = 1;
  // A refusal of the system is not hidden by a kept mapping.
  SystemUnmap(again, againMapped);
  SetSystemAllocRefusals(1);
  EXPECT_EQ(SystemTryMapLarge(2 * kLargePage, &againMapped), nullptr);
  SetSystemAllocRefusals(0);
  SystemUnmap(other, otherMapped);
  MemTrim();
  // Trimmed: a fresh mapping, cleared by the system.
  auto* fresh = static_cast<char*>(SystemTryMapLarge(2 * kLargePage, &againMapped));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh[0], 0);
  EXPECT_EQ(fresh[againMapped - 1], 0);
  SystemUnmap(fresh, againMapped);
  MemTrim();
}

// Below the large chunks' size a pool's own chunk size holds as well.
TEST(PrivatePoolTest, ChunksBetweenTheStandardAndTheLargeSizeHoldThePoolsSize) {
  const int32_t chunkBytes = MemoryPool::kChunkBytes + MemoryPool::kChunkBytes / 2;
  ASSERT_LT(chunkBytes, MemoryPool::kLargeRequestBytes);
  MemoryPool pool(chunkBytes);
  ASSERT_NE(pool.Alloc(16), nullptr);
  EXPECT_EQ(pool.NewestChunkBytes(), chunkBytes);
  ASSERT_NE(pool.Alloc(chunkBytes - 16), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 1);
}

TEST(PrivatePoolTest, APoolOfLargeChunksPutsSmallRequestsOnAlignedLargePages) {
  MemoryPool* pool = PoolCreate(kLargePoolChunkBytes);
  ASSERT_NE(pool, nullptr);
  auto* block = static_cast<char*>(PoolAlloc(pool, 64, false));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(pool->NewestChunkBytes(), kLargePoolChunkBytes);
  // Cut from the end of a chunk that starts on a 2 MB boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block + 64) % uintptr_t(kLargePoolChunkBytes), 0u);
  EXPECT_NE(PoolAlloc(pool, kLargePoolChunkBytes - 64, false), nullptr);
  EXPECT_EQ(pool->ChunkCount(), 1);
  PoolDestroy(&pool);
}

TEST(PrivatePoolTest, ClearZeroesOnlyTheRequestedBytes) {
  MemoryPool* pool = PoolCreate();
  ASSERT_NE(pool, nullptr);
  unsigned char* dirty = static_cast<unsigned char*>(PoolAlloc(pool, 16, false));
  std::memset(dirty, 0xAB, 16);
  PoolFree(pool, &dirty, 16);
  EXPECT_EQ(dirty, nullptr);
  unsigned char* block = static_cast<unsigned char*>(PoolAlloc(pool, 10, true));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], 0) << i;
  // The same memory came back: the rest of its 16 bytes was left alone.
  for (int i = 10; i < 16; ++i) EXPECT_EQ(block[i], 0xAB) << i;
  EXPECT_EQ(PoolAlloc(nullptr, 10, true), nullptr);
  PoolDestroy(&pool);
  EXPECT_EQ(pool, nullptr);
}

TEST(PrivatePoolTest, DestroyReleasesEverythingAtOnce) {
  const MemUsage before = MemGetTotalUsage();
  MemoryPool* pool = PoolCreate();
  for (int i = 0; i < 20000; ++i) ASSERT_NE(PoolAlloc(pool, 8 + i % 200, true), nullptr);
  void* tracked = PoolAllocTracked(pool, 100000, true);
  ASSERT_NE(tracked, nullptr);
  EXPECT_TRUE(pool->Owns(tracked));
  PoolDestroy(&pool);
  EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
  EXPECT_EQ(MemGetTotalUsage().bytes, before.bytes);
}

TEST(PrivatePoolTest, TrackedBlocksGoBackOnlyToTheirOwnPool) {
  MemoryPool* a = PoolCreate();
  MemoryPool* b = PoolCreate();
  TraceCapture trace;
  unsigned char* block = static_cast<unsigned char*>(PoolAllocTracked(a, 10, true));
  ASSERT_NE(block, nullptr);
  int32_t size = 0;
  ASSERT_NE(CheckBlockHeader(block, &size), nullptr);
  EXPECT_EQ(size, 32);  // 10 + 16 rounded to 8
  void* wrong = block;
  PoolFreeTracked(b, &wrong);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(trace.Count("Memory overwritten"), 1);
  PoolFreeTracked(a, &block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(trace.Count("Memory overwritten"), 1);
  // A private pool's block is no MemAlloc block.
  void* other = PoolAllocTracked(a, 10, false);
  void* copy = other;
  MemFree(other);
  EXPECT_EQ(trace.Count("Memory overwritten"), 2);
  PoolFreeTracked(a, &copy);
  PoolDestroy(&a);
  PoolDestroy(&b);
}

TEST(MemConcurrencyTest, ThreadsAllocatingAtOnceKeepTheirBlocksIntact) {
  const MemUsage before = MemGetTotalUsage();
  std::atomic<int> damaged{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &damaged] {
      std::mt19937 random{uint32_t(t)};
      std::vector<std::pair<unsigned char*, int32_t>> live;
      for (int i = 0; i < 20000; ++i) {
        if (live.size() > 200 || (!live.empty() && random() % 3 == 0)) {
          const size_t pick = random() % live.size();
          auto [block, size] = live[pick];
          for (int32_t k = 0; k < size; ++k) damaged += block[k] != uint8_t(t + size);
          if (random() % 2) MemFree(block);
          else MemFreeBlock(&block);
          live[pick] = live.back();
          live.pop_back();
        } else {
          const int32_t size = 1 + int32_t(random() % (random() % 50 ? 300 : 40000));
          unsigned char* block = static_cast<unsigned char*>(random() % 2 ? MemAlloc(size, 100 + t)
                                                                          : MemAllocBlock(size, 100 + t));
          if (!block) {
            ++damaged;
            continue;
          }
          std::memset(block, uint8_t(t + size), size_t(size));
          live.emplace_back(block, size);
        }
      }
      for (auto& [block, size] : live) MemFree(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(damaged.load(), 0);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

std::atomic<int> concurrentPurges{0};
void CountConcurrentPurge() { ++concurrentPurges; }

// Blocks handed between threads: each worker releases what others took, while
// another thread reads the figures and a memory shortage purges in between.
TEST(MemConcurrencyTest, ReleasesAcrossThreadsKeepTheFiguresWhileTheyAreReadAndPurged) {
  constexpr int kWorkers = 8;
  constexpr int32_t kFirstTag = 7100100;
  const MemUsage before = MemGetTotalUsage();
  concurrentPurges = 0;
  const PurgeHook oldPurge = SetPurgeHook(CountConcurrentPurge);
  std::mutex handOverLock;
  std::vector<std::pair<unsigned char*, int32_t>> handOver;
  std::atomic<int> damaged{0}, negative{0}, running{kWorkers};

  std::vector<std::thread> threads;
  for (int t = 0; t < kWorkers; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random{uint32_t(t) + 11};
      for (int i = 0; i < 6000; ++i) {
        const int32_t size = 1 + int32_t(random() % (random() % 64 ? 400 : 40000));
        auto* block = static_cast<unsigned char*>(i % 2 ? MemAlloc(size, kFirstTag + t)
                                                        : MemAllocBlock(size, kFirstTag + t));
        if (!block) {
          ++damaged;
          continue;
        }
        std::memset(block, uint8_t(size), size_t(size));
        std::pair<unsigned char*, int32_t> other{nullptr, 0};
        {
          std::lock_guard<std::mutex> guard(handOverLock);
          handOver.emplace_back(block, size);
          if (handOver.size() > 64) {
            const size_t pick = random() % handOver.size();
            other = handOver[pick];
            handOver[pick] = handOver.back();
            handOver.pop_back();
          }
        }
        if (!other.first) continue;
        for (int32_t k = 0; k < other.second; ++k) damaged += other.first[k] != uint8_t(other.second);
        MemFree(other.first);
      }
      --running;
    });
  }
  threads.emplace_back([&] {
    bool purged = false;
    while (running > 0) {
      for (int32_t t = 0; t < kWorkers; ++t) {
        const MemUsage usage = MemGetTagUsage(kFirstTag + t);
        negative += usage.blocks < 0 || usage.bytes < 0;
      }
      negative += MemGetTotalUsage().blocks < 0;
      if (!purged && running < kWorkers) {
        // One refused request: whichever thread meets it purges, and its retry succeeds.
        SetSystemAllocRefusals(1);
        void* large = MemAlloc(100000, kFirstTag);
        damaged += large == nullptr;
        MemFree(large);
        purged = true;
      }
      MemCompact();
    }
  });
  for (std::thread& thread : threads) thread.join();
  for (auto& [block, size] : handOver) MemFree(block);
  SetSystemAllocRefusals(0);
  SetPurgeHook(oldPurge);

  EXPECT_EQ(damaged.load(), 0);
  EXPECT_EQ(negative.load(), 0);
  EXPECT_EQ(concurrentPurges.load(), 1);
  for (int32_t t = 0; t < kWorkers; ++t) EXPECT_EQ(MemGetTagUsage(kFirstTag + t).blocks, 0) << t;
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
  EXPECT_EQ(MemGetTotalUsage().bytes, before.bytes);
}

// Cached blocks go back to their pool on compaction, so a chunk whose blocks
// were all released can be given back while the releasing thread still lives:
// the pools then look as they do once the thread has ended.
TEST(MemConcurrencyTest, CompactionTakesBackWhatThreadsKeep) {
  TraceCapture trace;
  std::vector<std::string> whileAlive;
  std::thread([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 4000; ++i) blocks.push_back(MemAllocBlock(100 + i % 300, 8));
    for (void*& block : blocks) MemFreeBlock(&block);
    MemCompactBlocks();
    trace.texts.clear();
    MemReportStatus();
    whileAlive = trace.texts;
  }).join();
  MemCompactBlocks();
  trace.texts.clear();
  MemReportStatus();
  ASSERT_EQ(whileAlive.size(), trace.texts.size());
  // The block pool's chunk and free-block counts are the last two lines.
  for (size_t i = trace.texts.size() - 2; i < trace.texts.size(); ++i) EXPECT_EQ(whileAlive[i], trace.texts[i]);
}

// Chunks sharing a granule form one run of slots; removing some, in any
// order, must leave the others findable and free the run's end again.
TEST(ChunkMapTest, RemovalKeepsTheRestOfARunFindable) {
  constexpr size_t kSpan = 4096;
  auto map = std::make_unique<ChunkMap>(kSpan);
  const auto at = [](uintptr_t address) { return reinterpret_cast<const void*>(address); };
  constexpr uintptr_t kBase = uintptr_t(0x12345) << ChunkMap::kGranuleShift;
  const uintptr_t chunks[] = {kBase, kBase + 0x2000, kBase + 0x4000, kBase + 0x6000};
  for (size_t i = 0; i < 4; ++i) map->Insert(at(chunks[i]), kSpan, int32_t(i % 2));
  map->Insert(at(kBase + 0x8000), kSpan + 16, 0);  // another size: not entered
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(map->PoolAt(at(chunks[i] + 100), 16), int32_t(i % 2)) << i;
    EXPECT_EQ(map->PoolAt(at(chunks[i] + kSpan - 16), 16), int32_t(i % 2)) << i;
    EXPECT_EQ(map->PoolAt(at(chunks[i] + kSpan - 8), 16), -1) << i;  // crosses the end
    EXPECT_EQ(map->PoolAt(at(chunks[i] + kSpan + 100), 16), -1) << i;
  }
  EXPECT_EQ(map->PoolAt(at(kBase + 0x8000 + 100), 16), -1);
  map->Remove(at(chunks[1]), kSpan, 1);
  map->Remove(at(chunks[3]), kSpan, 1);
  EXPECT_EQ(map->PoolAt(at(chunks[0] + 100), 16), 0);
  EXPECT_EQ(map->PoolAt(at(chunks[1] + 100), 16), -1);
  EXPECT_EQ(map->PoolAt(at(chunks[2] + 100), 16), 0);
  EXPECT_EQ(map->PoolAt(at(chunks[3] + 100), 16), -1);
  map->Remove(at(chunks[2]), kSpan, 0);
  map->Insert(at(chunks[3]), kSpan, 0);
  EXPECT_EQ(map->PoolAt(at(chunks[0] + 100), 16), 0);
  EXPECT_EQ(map->PoolAt(at(chunks[2] + 100), 16), -1);
  EXPECT_EQ(map->PoolAt(at(chunks[3] + 100), 16), 0);
  // A chunk across a granule border is found from both sides.
  const uintptr_t across = (kBase + (uintptr_t(1) << ChunkMap::kGranuleShift)) - 2048;
  map->Insert(at(across), kSpan, 1);
  EXPECT_EQ(map->PoolAt(at(across + 16), 16), 1);
  EXPECT_EQ(map->PoolAt(at(across + 3000), 16), 1);
}

TEST(MemStatusTest, ReportsPoolFigures) {
  void* block = MemAlloc(10, 1);
  TraceCapture trace;
  MemReportStatus();
  MemFree(block);
  int chunkLines = 0;
  for (const std::string& text : trace.texts) chunkLines += text.rfind("SBlocks ", 0) == 0;
  EXPECT_EQ(chunkLines, 2);
  EXPECT_EQ(InitMemory(), 1);
}

}  // namespace memory_test
}  // namespace
}  // namespace vorlan
