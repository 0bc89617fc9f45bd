#include "vrml/vrml_own_files.h"

#include <cstring>
#include <fstream>
#include <string>

namespace vorlan {

namespace {

// The header, an empty line and the comment fit easily.
constexpr std::streamsize kHeadBytes = 256;

}  // namespace

bool IsOwnVrmlFile(const char* path) {
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  char head[kHeadBytes] = {};
  in.read(head, kHeadBytes);
  const std::string text(head, size_t(in.gcount()));
  // The comment must be a line of its own among the first ones.
  const std::string line = std::string("\n") + kVrmlOwnComment;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    const size_t end = at + line.size();
    if (end < text.size() && (text[end] == '\n' || text[end] == '\r')) return true;
  }
  return false;
}

const char* StripOwnMaterialPrefix(const char* name) {
  const size_t length = sizeof kVrmlMaterialPrefix - 1;
  if (name && std::strncmp(name, kVrmlMaterialPrefix, length) == 0 && name[length]) return name + length;
  return name;
}

}  // namespace vorlan
