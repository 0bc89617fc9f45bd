// Writes one shader reference file per built-in shader id into the given folder,
// so that every built-in shader can be picked from a file requester and found
// again by its file name. The file name is the shader's name and kind.
#include <cstdio>
#include <string>

#include "materials/shaders/shader_interface.h"

namespace {

// "Marble 2D-Shader" -> "Marble 2D.shd"; a shader without a name gets its id.
std::string FileName(const vorlan::BuiltinShaderInfo& info, const char* kind) {
  std::string base = info.name;
  const std::string suffix = std::string(" ") + kind + "-Shader";
  if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
    base.resize(base.size() - suffix.size());
  }
  if (base.empty()) base = "Shader " + std::to_string(info.id);
  return base + " " + kind + ".shd";
}

bool WriteReference(const std::string& folder, const vorlan::BuiltinShaderInfo& info, const char* kind) {
  char text[16];
  std::snprintf(text, sizeof text, "SHADER%s %04d", kind, int(info.id));
  const std::string path = folder + "/" + FileName(info, kind);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // The kind, one blank and four digits: 13 bytes, nothing after them.
  const bool written = std::fwrite(text, 1, 13, file) == 13;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  for (const auto& info : vorlan::kChannelShaders) {
    if (!WriteReference(argv[1], info, "2D")) return 1;
  }
  for (const auto& info : vorlan::kVolumeShaders) {
    if (!WriteReference(argv[1], info, "3D")) return 1;
  }
  return 0;
}
