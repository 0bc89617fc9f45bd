#pragma once
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace krt {

// First line of a sysfs or proc attribute, without trailing white space;
// false when the file cannot be read or is empty.
inline bool ReadFirstLine(const std::filesystem::path& path, std::string& line) {
  std::ifstream in(path);
  if (!in || !std::getline(in, line)) return false;
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return true;
}

}  // namespace krt
