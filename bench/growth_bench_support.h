#pragma once
// What the growth benchmarks share: the types they register, the filter options
// they read and write with, saving through a hook, the own format's hooks and
// the big-endian IFF bytes of the LightWave, Imagine and legacy files they make,
// and one temporary folder for the files.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/animation_types.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene_load_support.h"

namespace vorlan::growth_bench {

inline void Register() {
  static const bool done = [] {
    RegisterSceneLoading();
    RegisterAnimationTypes();
    RegisterCameraLightTracks();
    RegisterDocumentFileType();
    return true;
  }();
  (void)done;
}

inline FilterSettings& Settings() {
  static FilterSettings settings = [] {
    FilterSettings s;
    s.dxf.connectMode = 0;
    s.vrml2.factor = 1.0f;
    s.vrml2.spheres = s.vrml2.conesCylinders = 8;
    return s;
  }();
  return settings;
}

inline FileResult Save(FileResult (*save)(FileContext*), Document* document, const std::string& path) {
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.settings = &Settings();
  context.document = document;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  return save(&context);
}

inline FileResult SaveOwn(FileContext* context) { return DocumentWriter(context); }
inline FileResult LoadOwn(FileContext* context) {
  context->loadEnvironment = 1;
  context->mode = 0;
  return DocumentReader(context);
}

// One folder for the whole process, made at the first call.
inline std::string Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vorlan-growth-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

inline std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = Folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::string B16(uint32_t v) { return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)}; }
inline std::string B32(uint32_t v) { return B16(v >> 16) + B16(v & 0xFFFF); }
inline std::string BFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return B32(bits);
}
inline std::string Iff(const char* id, const std::string& content) {
  std::string out = std::string(id, 4) + B32(uint32_t(content.size())) + content;
  if (content.size() & 1) out += '\0';
  return out;
}

}  // namespace vorlan::growth_bench
