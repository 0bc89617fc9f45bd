/*
 * Keeps named values in two small files in the user's configuration folder, one for settings and
 * one for file associations. Nothing is cached between calls: a read loads and parses the whole
 * file, and a write does the same, changes one value in the list, serialises the list and replaces
 * the file. One mutex covers that whole sequence, so two threads cannot each write back a list
 * that lacks the other's change.
 */
#include "platform/os/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/text.h"

namespace vorlan {
namespace {
// The store file is the key "SOFTWARE\VEZI". Layout, big-endian: "VREG", value
// count (32 bits), then per value: name length (16 bits), name, data size (32 bits),
// data.
constexpr char kMagic[4] = {'V', 'R', 'E', 'G'};
constexpr char kStoreName[] = "settings.reg";
// The classes-root keys (file association), one default text per key.
constexpr char kClassesStoreName[] = "classes.reg";
// Far above anything the program stores; guards against reading a huge foreign file.
constexpr size_t kMaxStoreSize = 16u << 20;

// An update replaces data only, so name keeps the letter case it was first written with.
struct Value {
  std::string name;
  std::vector<uint8_t> data;
};

// Taken by WriteStoreValue and ReadStoreValue for their whole file access. The helpers they call
// must not lock it again, since one thread cannot take a std::mutex twice.
std::mutex storeMutex;

// A relative XDG_CONFIG_HOME or HOME is passed over, and the user database supplies the home
// folder when HOME does not. An empty result means there is no place for a store, and callers then
// return 0.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/vorlan";
  const char* home = std::getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (const passwd* pw = getpwuid(getuid())) {
    base = pw->pw_dir;
  } else {
    return {};
  }
  return base + "/.config/vorlan";
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // A signal may interrupt the call before any data arrives; it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
    if (out.size() > kMaxStoreSize) break;
  }
  close(fd);
  return true;
}

uint32_t Get32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, so a high bit never lands in the sign of an
  // int.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A damaged store yields the values read before the damage.
std::vector<Value> Parse(const std::vector<uint8_t>& bytes) {
  std::vector<Value> values;
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) return values;
  uint32_t count = Get32(&bytes[4]);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    // at never passes bytes.size(), so the subtraction cannot wrap. Comparing lengths with what
    // remains also avoids adding a huge stored size to at.
    if (bytes.size() - at < 2) break;
    size_t nameLength = (size_t{bytes[at]} << 8) | bytes[at + 1];
    at += 2;
    // The extra 4 cover the data size behind the name, which is read below without another check.
    if (bytes.size() - at < nameLength + 4) break;
    Value v;
    v.name.assign(reinterpret_cast<const char*>(&bytes[at]), nameLength);
    at += nameLength;
    size_t size = Get32(&bytes[at]);
    at += 4;
    if (bytes.size() - at < size) break;
    v.data.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                  bytes.begin() + static_cast<ptrdiff_t>(at + size));
    at += size;
    values.push_back(std::move(v));
  }
  return values;
}

std::vector<uint8_t> Serialise(const std::vector<Value>& values) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  Put32(out, static_cast<uint32_t>(values.size()));
  for (const Value& v : values) {
    // Two bytes are enough because WriteStoreValue refuses names above 0xFFFF; a length of 300 is
    // stored as 1, 44.
    out.push_back(static_cast<uint8_t>(v.name.size() >> 8));
    out.push_back(static_cast<uint8_t>(v.name.size()));
    out.insert(out.end(), v.name.begin(), v.name.end());
    Put32(out, static_cast<uint32_t>(v.data.size()));
    out.insert(out.end(), v.data.begin(), v.data.end());
  }
  return out;
}

bool MakeFolder(const std::string& folder) {
  // Create each missing level; the store's own folder is private.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    // For "/home/u/.config" the parts are "/home", "/home/u" and at last the whole text, since
    // substr with npos takes everything. The search starts at 1 to step over the leading '/'.
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// Write a temporary file beside the store, then rename it over: readers see the old
// store or the new one, never half of it.
bool WriteAtomically(const std::string& folder, const std::string& path,
                     const std::vector<uint8_t>& bytes) {
  // Lies in the store's own folder because rename cannot move a file to another file system.
  // mkstemp replaces the X's in place with a unique ending, so temp then holds the real name.
  std::string temp = folder + "/.settings.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so that the store's name does not come to stand for
  // contents that a crash could still lose.
  bool ok = done == bytes.size() && fsync(fd) == 0;
  // close stands on the left so that the descriptor is released even when ok is already false.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

// The result points into the vector and is valid only until the vector grows.
Value* FindValue(std::vector<Value>& values, const char* name) {
  for (Value& v : values)
    if (StrCompareNoCase(v.name.c_str(), name) == 0) return &v;  // names ignore case
  return nullptr;
}

int32_t WriteStoreValue(const char* storeName, const char* valueName, const void* data,
                        int32_t size) {
  if (!valueName || size < 0 || (size > 0 && !data)) return 0;
  if (std::strlen(valueName) > 0xFFFF) return 0;
  std::lock_guard<std::mutex> lock(storeMutex);
  std::string folder = ConfigFolder();
  if (folder.empty() || !MakeFolder(folder)) return 0;
  std::string path = folder + "/" + storeName;
  std::vector<uint8_t> bytes;
  std::vector<Value> values;
  // On the first write there is no file, so both lists stay empty and the store is created below.
  if (ReadFile(path, bytes)) values = Parse(bytes);
  Value* v = FindValue(values, valueName);
  if (!v) {
    values.push_back({valueName, {}});
    v = &values.back();
  }
  const auto* from = static_cast<const uint8_t*>(data);
  v->data.assign(from, from + size);
  // Start-up writes the same association every run: a store that already holds
  // exactly these bytes is not rewritten (and synced) again.
  std::vector<uint8_t> updated = Serialise(values);
  if (updated == bytes) return 1;
  return WriteAtomically(folder, path, updated) ? 1 : 0;
}

int32_t ReadStoreValue(const char* storeName, const char* valueName, void* buffer, int32_t size) {
  if (!valueName) return 0;
  std::lock_guard<std::mutex> lock(storeMutex);
  std::string folder = ConfigFolder();
  if (folder.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadFile(folder + "/" + storeName, bytes)) return 0;
  std::vector<Value> values = Parse(bytes);
  const Value* v = FindValue(values, valueName);
  if (v && buffer && size > 0) {
    // A value shorter than the buffer fills only its start, and the remaining bytes keep what the
    // caller put there.
    size_t n = std::min(v->data.size(), static_cast<size_t>(size));
    std::memcpy(buffer, v->data.data(), n);
  }
  return 1;
}

}  // namespace

int32_t WriteRegistry(const char* valueName, const void* data, int32_t size) {
  return WriteStoreValue(kStoreName, valueName, data, size);
}

int32_t ReadRegistry(const char* valueName, void* buffer, int32_t size) {
  return ReadStoreValue(kStoreName, valueName, buffer, size);
}

int32_t WriteClassesRoot(const char* key, const char* text) {
  if (!key || !text) return 0;
  // The terminator is stored with the text, so "abc" takes 4 bytes.
  return WriteStoreValue(kClassesStoreName, key, text, int32_t(std::strlen(text) + 1));
}

int32_t ReadClassesRoot(const char* key, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  // Cleared before the read, so the caller gets an empty text when nothing is copied.
  buffer[0] = 0;
  const int32_t found = ReadStoreValue(kClassesStoreName, key, buffer, size);
  // A stored text longer than the buffer is cut without its terminator, so one is set here.
  buffer[size - 1] = 0;
  return found;
}

}  // namespace vorlan
