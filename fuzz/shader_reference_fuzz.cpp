// Arbitrary bytes as a shader reference file, read as either kind, and bound as
// a channel and a volume shader (no modules are plugged in, so nothing registers).
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "materials/resource_cache.h"
#include "materials/shader_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string& path = FuzzInputPath("input.shd");
  if (!WriteFuzzInput(path, data, size)) return 0;
  int32_t id = 0;
  ReadShaderReference(path.c_str(), &id, 1);
  ReadShaderReference(path.c_str(), &id, 0);
  int32_t error = 0;
  LoadChannelShaderResource(path.c_str(), &error, nullptr);
  LoadVolumeShaderResource(path.c_str(), &error, nullptr);
  FreeResourceCache();
  return 0;
}
