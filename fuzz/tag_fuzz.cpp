// Arbitrary bytes as the stored form of a built-in data tag: the first byte picks
// the tag type, the second its element count and the third the record level; the
// rest is the stream the tag reads. What was read is written again.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "platform/os/file_table.h"
#include "platform/os/type_registry.h"
#include "scene/files/data_stream.h"
#include "scene/tags/data_tag_types.h"
#include "scene/element_factories.h"
#include "scene/files/file_reader.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"

namespace {

using namespace vorlan;

constexpr int32_t kTypes[] = {TAG_POINT,  TAG_TANGENT,   TAG_UV,          TAG_UVW,
                              TAG_ANCHOR, TAG_PROTECTION, TAG_ACTIVATION,  TAG_POINT_SELECTION,
                              TAG_SURFACE_INDEX, TAG_5640, TAG_SMOOTHING, TAG_MOTIONBLUR,
                              TAG_SHADOW, TAG_URL};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t registered = RegisterDataTagTypes();
  (void)registered;
  if (size < 3) return 0;
  const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const int32_t count = data[1];
  const int32_t level = int32_t(int8_t(data[2]));

  const std::string& input = FuzzInputPath("input.bin");
  if (!WriteFuzzInput(input, data + 3, size - 3)) return 0;

  Tag* tag = AllocTag(type, count);
  if (!tag) return 0;
  FileHandle file = FileOpen(input.c_str(), FILE_READ, 0);
  if (file) {
    FileReader stream;
    if (stream.Open(file, int32_t(size - 3), FileReader::kMinBuffer, 0)) tag->Read(&stream, level, nullptr);
    FileClose(file);
  }

  const std::string output = FuzzFolder() + "/output.bin";
  FileHandle written = FileOpen(output.c_str(), FILE_WRITE, 0);
  if (written) {
    FileReader stream;
    if (stream.Open(written, 0, FileReader::kMinBuffer, 1)) {
      tag->Write(&stream, nullptr);
      stream.FinishSave(0);
    } else {
      FileDiscard(written);
    }
  }
  tag->Delete(1);
  return 0;
}
