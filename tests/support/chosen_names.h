#pragma once
// The names a save is tried under, beside the user's files that a wrong name
// would hit: one suffix stripped too many, another letter case, a path cut
// short. Whatever the path that writes, the file chosen is the only one that
// changes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan::test {

// Every file below root, by its path under root, with its bytes.
using FolderFiles = std::map<std::string, std::string>;

inline FolderFiles SnapshotFolder(const std::string& root) {
  namespace fs = std::filesystem;
  FolderFiles files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(it->path(), root).string()] = bytes.str();
  }
  return files;
}

// What differs between two snapshots, the files named in written aside:
// "changed x", "removed x", "new x". Each written file must be there.
inline std::vector<std::string> OtherChanges(const FolderFiles& before, const FolderFiles& after,
                                             const std::vector<std::string>& written) {
  std::vector<std::string> changes;
  const auto isWritten = [&](const std::string& name) {
    return std::find(written.begin(), written.end(), name) != written.end();
  };
  for (const auto& [name, bytes] : before) {
    if (isWritten(name)) continue;
    const auto now = after.find(name);
    if (now == after.end()) changes.push_back("removed " + name);
    else if (now->second != bytes) changes.push_back("changed " + name);
  }
  for (const auto& [name, bytes] : after) {
    if (!isWritten(name) && !before.count(name)) changes.push_back("new " + name);
  }
  for (const std::string& name : written) {
    if (!after.count(name)) changes.push_back("not written " + name);
  }
  return changes;
}

inline std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One name to save under, relative to a case's folder.
struct ChosenName {
  std::string what;
  std::string chosen;
  std::string written;              // empty: refused, nothing written
  std::vector<std::string> beside;  // the user's files already there
};

// The cases for a kind of file whose save gives the suffix ("vlx"; empty
// when it gives none). folder is the case's folder: the long case makes its
// path 300 characters, and the file the old cut to 255 would have named lies
// beside it.
// A bare name gets added ("FCV" for curves), else the suffix.
inline std::vector<ChosenName> ChosenNames(const std::string& suffix, const std::string& folder,
                                           const std::string& added = "") {
  const std::string dot = suffix.empty() ? "" : "." + suffix;
  const std::string DOT = Upper(dot);
  const std::string bare = added.empty() ? dot : "." + added;
  const std::string recased = Upper(bare) == bare ? dot : Upper(bare);
  std::vector<ChosenName> names = {
      {"inner dots", "model.v2" + dot, "model.v2" + dot, {"model" + dot, "model.v2" + DOT}},
      {"capitals", "Model" + DOT, "Model" + DOT, {"model" + dot, "Model" + dot}},
      {"no suffix", "model", "model" + bare, {"model" + recased, "Model" + bare}},
  };
  if (suffix.empty()) names[2].beside = {"Model", "MODEL"};
  // Folders of 100 characters up to about 250, then the name up to 300.
  std::string deep;
  while (folder.size() + deep.size() + 101 < 250) deep += std::string(100, 'd') + "/";
  const size_t used = folder.size() + 1 + deep.size();
  std::string name = "design" + std::string(300 - used - 6 - 3 - dot.size(), 'n') + ".v2" + dot;
  const std::string cut = (deep + name).substr(0, 255 - folder.size() - 1);
  names.push_back({"300 characters", deep + name, "", {cut, cut + dot}});
  return names;
}

// Makes the user's files of a case (folders too), each holding its own name.
inline void PlaceUserFiles(const std::string& folder, const ChosenName& name) {
  namespace fs = std::filesystem;
  for (const std::string& file : name.beside) {
    const fs::path path = fs::path(folder) / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "the user's " << file;
  }
}

}  // namespace vorlan::test
