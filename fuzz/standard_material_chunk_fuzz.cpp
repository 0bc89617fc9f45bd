// Arbitrary bytes as the content of a standard material chunk (its record chunk
// and channel chunks); the first byte is the chunk's level. Whatever is read is
// written again as a chunk.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "fuzz_records.h"
#include "materials/standard_material.h"
#include "scene/documents/document_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  static const int registered = RegisterStandardMaterialType();
  (void)registered;
  if (size < 1) return 0;
  const std::string& input = FuzzInputPath("material.bin");
  if (!WriteFuzzInput(input, data + 1, size - 1)) return 0;

  StandardMaterial material;
  StandardMaterialChunk chunk;
  chunk.material = &material;
  ChunkRoundTrip(&chunk, input, size - 1, int8_t(data[0]), [] {});
  return 0;
}
