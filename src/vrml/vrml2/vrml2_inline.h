#pragma once
// What the Inline files of one load share. A file read through an Inline
// leaves out the files inlining it (a file never holds itself) and Inlines
// nested too deeply, so its nodes depend on the chain of files above it; a
// read is used again wherever that chain makes no difference to it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlan {

class Vrml2Inline;

// Inlines nested deeper than this read nothing.
inline constexpr size_t kVrml2MaxInlineDepth = 16;

// What a read of a file (with everything it inlines) depended on.
struct Vrml2InlineTrace {
  // A bit per file number: the files its Inlines looked for.
  std::vector<uint64_t> reached;
  // Levels below the file down to the deepest one whose Inlines were read;
  // -1 without Inlines.
  int32_t height = -1;
  // Inlines were left out for their depth.
  bool cut = false;

  void Reach(int32_t file);
  bool Reaches(int32_t file) const;
  // What a file read below this one depended on.
  void Take(const Vrml2InlineTrace& below);
};

// One read of a file: the Inline holding its nodes and what they depend on.
struct Vrml2InlineRead {
  Vrml2Inline* reader = nullptr;
  Vrml2InlineTrace trace;
  // The files of the chain above that the read looked for (and left out).
  std::vector<int32_t> met;
  size_t chainLength = 0;
};

// The files read through Inlines in one load, by number.
class Vrml2InlineFiles {
 public:
  int32_t Number(const std::string& identity);
  // An earlier read of the file that comes out the same under the chain of
  // files above it (outermost first), or null.
  const Vrml2InlineRead* Find(int32_t file, const std::vector<int32_t>& chain) const;
  void Add(int32_t file, Vrml2Inline* reader, const Vrml2InlineTrace& trace, const std::vector<int32_t>& chain);

 private:
  std::unordered_map<std::string, int32_t> numbers_;
  std::vector<std::vector<Vrml2InlineRead>> reads_;
};

}  // namespace vorlan
