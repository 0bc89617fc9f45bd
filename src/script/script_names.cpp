#include "script/script_names.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace vorlan {

namespace {

// One table for the whole process. Engines on texture-binding and render
// threads intern names too, hence the mutex.
struct NameTable {
  std::mutex mutex;
  std::map<std::string, int32_t> numbers;  // ordered by case-sensitive byte comparison
  std::deque<std::string> names;           // by number; deque keeps texts in place
};

NameTable& Table() {
  static NameTable* table = new NameTable;  // engines may outlive static teardown
  return *table;
}

int32_t InternLocked(NameTable& t, const char* name) {
  std::string key(name);
  if (key.size() > static_cast<size_t>(kScriptNameLength)) key.resize(kScriptNameLength);
  auto it = t.numbers.find(key);
  if (it != t.numbers.end()) return it->second;
  int32_t number = static_cast<int32_t>(t.names.size());
  t.names.push_back(key);
  t.numbers.emplace(std::move(key), number);
  return number;
}

// The interpreter and the library rely on these four numbers in every engine,
// so the table starts with them whatever is interned first.
void SeedLocked(NameTable& t) {
  if (!t.names.empty()) return;
  for (const char* name : {"main", "constructor", "finalize", "ExLastException"}) InternLocked(t, name);
}

}  // namespace

int32_t InternScriptName(const char* name) {
  if (name == nullptr) return -1;
  NameTable& t = Table();
  std::lock_guard<std::mutex> guard(t.mutex);
  SeedLocked(t);
  try {
    return InternLocked(t, name);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

const char* ScriptNameOf(int32_t number) {
  NameTable& t = Table();
  std::lock_guard<std::mutex> guard(t.mutex);
  if (number < 0 || static_cast<size_t>(number) >= t.names.size()) return nullptr;
  return t.names[static_cast<size_t>(number)].c_str();
}

void FreeScriptNames() {
  NameTable& t = Table();
  std::lock_guard<std::mutex> guard(t.mutex);
  t.numbers.clear();
  t.names.clear();
}

}  // namespace vorlan
