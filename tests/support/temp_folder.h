#pragma once
// A private folder under /tmp for one test, removed with all it holds when the
// folder object goes. The name says which test left it, should a crash keep it.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vorlan::test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& purpose = "test") {
    std::string pattern = "/tmp/vorlan-" + purpose + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when the folder could not be made; Root is empty then.
  bool Made() const { return !path_.empty(); }
  const std::string& Root() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace vorlan::test
