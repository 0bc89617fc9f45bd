#include "script/script_space.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vorlan {

namespace script_space_detail {
unsigned char* base = nullptr;
}

namespace {

// 32-bit offsets reach 4 GiB; when the system refuses such a reservation we
// halve it down to this floor before giving up.
constexpr uint64_t kWantedSpace = uint64_t(1) << 32;
constexpr uint64_t kSmallestSpace = uint64_t(64) << 20;

struct Space {
  std::mutex mutex;
  uint64_t size = 0;       // bytes reserved
  uint64_t page = 4096;
  uint64_t inUse = 0;
  uint64_t cap = 0;        // 0: no cap below size
  bool tried = false;
  std::map<uint64_t, uint64_t> free;  // offset -> bytes, coalesced
  std::map<uint64_t, uint64_t> used;  // offset -> bytes
};

Space& TheSpace() {
  static Space* space = new Space;  // lives for the process: engines may outlive static teardown
  return *space;
}

bool Reserve(Space& s) {
  if (s.tried) return s.size != 0;
  s.tried = true;
  s.page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  for (uint64_t size = kWantedSpace; size >= kSmallestSpace; size /= 2) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) continue;
    script_space_detail::base = static_cast<unsigned char*>(p);
    s.size = size;
    // The first page is never handed out, so offset 0 means "no block". It
    // reads as zeros, as an empty block would: a reader that finds no block
    // there sees a length of 0 and needs no test of its own. Writes fault.
    if (mprotect(p, s.page, PROT_READ) != 0) {
      munmap(p, size);
      continue;
    }
    s.free[s.page] = size - s.page;
    return true;
  }
  return false;
}

}  // namespace

void* ScriptSpaceAlloc(uint64_t bytes) {
  Space& s = TheSpace();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (!Reserve(s) || bytes == 0 || bytes > s.size) return nullptr;
  uint64_t want = (bytes + s.page - 1) / s.page * s.page;
  uint64_t limit = s.cap != 0 && s.cap < s.size ? s.cap : s.size;
  if (s.inUse + want > limit) return nullptr;
  for (auto it = s.free.begin(); it != s.free.end(); ++it) {
    if (it->second < want) continue;
    uint64_t offset = it->first;
    uint64_t rest = it->second - want;
    s.free.erase(it);
    if (rest != 0) s.free[offset + want] = rest;
    unsigned char* p = script_space_detail::base + offset;
    if (mprotect(p, want, PROT_READ | PROT_WRITE) != 0) {
      s.free[offset] = want;  // coalescing is restored on the next free
      return nullptr;
    }
    s.used[offset] = want;
    s.inUse += want;
    return p;  // fresh or discarded pages read as zero
  }
  return nullptr;
}

void ScriptSpaceFree(void* region) {
  if (region == nullptr) return;
  Space& s = TheSpace();
  std::lock_guard<std::mutex> guard(s.mutex);
  uint64_t offset = static_cast<uint64_t>(static_cast<unsigned char*>(region) - script_space_detail::base);
  auto it = s.used.find(offset);
  if (it == s.used.end()) return;
  uint64_t bytes = it->second;
  s.used.erase(it);
  s.inUse -= bytes;
  // Drop the pages' contents and access, so a stale offset faults at once.
  madvise(region, bytes, MADV_DONTNEED);
  mprotect(region, bytes, PROT_NONE);
  auto next = s.free.lower_bound(offset);
  if (next != s.free.end() && offset + bytes == next->first) {
    bytes += next->second;
    next = s.free.erase(next);
  }
  if (next != s.free.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == offset) {
      prev->second += bytes;
      return;
    }
  }
  s.free[offset] = bytes;
}

uint64_t ScriptSpaceInUse() {
  Space& s = TheSpace();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.inUse;
}

uint64_t SetScriptSpaceCap(uint64_t bytes) {
  Space& s = TheSpace();
  std::lock_guard<std::mutex> guard(s.mutex);
  uint64_t old = s.cap;
  s.cap = bytes;
  return old;
}

namespace script_space_detail {
std::atomic<ScriptHandler> handlers[kMaxScriptHandlers] = {};
std::atomic<uint32_t> handlerCount{0};
std::atomic<ScriptInPlace2> inPlaceForms[kMaxScriptHandlers + 1] = {};
std::atomic<ScriptInPlace2> inPlaceZeroForms[kMaxScriptHandlers + 1] = {};
}  // namespace script_space_detail

namespace {
struct HandlerTable {
  std::mutex mutex;  // serialises appends
  std::map<ScriptHandler, uint32_t> index;
};
HandlerTable& Handlers() {
  static HandlerTable* table = new HandlerTable;
  return *table;
}
}  // namespace

uint32_t ScriptHandlerIndex(ScriptHandler handler) {
  if (handler == nullptr) return 0;
  HandlerTable& t = Handlers();
  std::lock_guard<std::mutex> guard(t.mutex);
  auto it = t.index.find(handler);
  if (it != t.index.end()) return it->second;
  using namespace script_space_detail;
  uint32_t n = handlerCount.load();
  if (n >= kMaxScriptHandlers) return 0;
  handlers[n].store(handler);
  handlerCount.store(n + 1);
  t.index[handler] = n + 1;
  return n + 1;
}

void SetScriptInPlaceForm(ScriptHandler handler, ScriptInPlace2 exact, ScriptInPlace2 zero) {
  if (const uint32_t index = ScriptHandlerIndex(handler)) {
    script_space_detail::inPlaceForms[index].store(exact, std::memory_order_relaxed);
    script_space_detail::inPlaceZeroForms[index].store(zero != nullptr ? zero : exact, std::memory_order_relaxed);
  }
}

}  // namespace vorlan
