#pragma once
// The files Inlines name in one load. Each is read once, into nodes of its
// own. Which file an Inline takes depends on the chain of files above it (a
// file never holds itself; Inlines nested too deeply take none), and the same
// nodes are reached through many chains: so the choice is made again wherever
// the Inline is converted, and only the reading is shared.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vrml/vrml2/vrml2_graph.h"

namespace vorlan {

// Inlines nested deeper than this take no file.
inline constexpr size_t kVrml2MaxInlineDepth = 16;

struct Vrml2InlineFile {
  enum State : int32_t { UNREAD, READING, READ, FAILED };
  std::string path;  // as found, to open
  State state = UNREAD;
  // Its top level once read; the nodes of every Inline taking the file.
  Vrml2List nodes;
};

// The files by number; the numbers stay, and so do the records.
class Vrml2InlineFiles {
 public:
  // The number of the file of that identity (its canonical path), found at path.
  int32_t Number(const std::string& identity, const char* path);
  Vrml2InlineFile& At(int32_t file) { return *files_[size_t(file)]; }
  // Every file's nodes, before the PROTOs they were read with go.
  void Clear() { files_.clear(); numbers_.clear(); }

 private:
  std::unordered_map<std::string, int32_t> numbers_;
  std::vector<std::unique_ptr<Vrml2InlineFile>> files_;
};

class Vrml2Parser;

// The file whose nodes the loading parser is converting: the innermost
// Inline's file, else the loaded file. Urls in it are taken from its folder.
const char* ConvertingFile(Vrml2Parser* parser);

}  // namespace vorlan
