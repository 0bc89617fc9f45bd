// Arbitrary bytes as one of the records a document stores beside its objects: the
// first byte picks the record (render settings, document settings, display
// record, texture data, display tag), the second the level; the rest is the stream
// the record reads. What was read is written again.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"

#include "scene/files/file_stream_test_support.h"
#include "objects/camera_object.h"
#include "platform/os/file_table.h"
#include "scene/display_info.h"
#include "scene/tags/display_tag.h"
#include "scene/documents/document.h"
#include "scene/files/file_reader.h"
#include "scene/remap_table.h"
#include "scene/settings/render_settings.h"
#include "scene/tags/texture_tag_data.h"

namespace {

using namespace vorlan;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t registered = RegisterCameraType();
  (void)registered;
  if (size < 2) return 0;
  const int32_t record = data[0] % 5;
  const int32_t level = int32_t(int8_t(data[1]));

  const std::string input = FuzzFolder() + "/input.bin";
  if (!WriteFuzzInput(input, data + 2, size - 2)) return 0;

  RenderSettings settings;
  Document document;
  document.CreateDefaultCamera();
  DisplayInfo display;
  TextureTagData texture;
  DisplayTag tag;
  RemapTable table;
  int material = 0;
  table.Add(reinterpret_cast<void*>(intptr_t(1)), &material);

  auto read = [&](DataStream* s) {
    switch (record) {
      case 0:
        settings.Read(s, level);
        break;
      case 1:
        document.ReadSettings(s, level);
        break;
      case 2:
        display.Read(s);
        break;
      case 3:
        texture.Read(s, level, &table);
        break;
      default:
        tag.Read(s, level, nullptr);
        break;
    }
  };
  auto write = [&](DataStream* s) {
    switch (record) {
      case 0:
        settings.Write(s);
        break;
      case 1:
        document.WriteSettings(s);
        break;
      case 2:
        display.Write(s);
        break;
      case 3:
        texture.Write(s, nullptr);
        break;
      default:
        tag.Write(s, nullptr);
        break;
    }
  };
  WithFileStream(input, 0, int32_t(size - 2), read);
  // What was read must be usable: the frame height and a document time setting.
  ComputeFrameHeight(settings.filmFormat, settings.width, settings.height, settings.filmAspectX,
                     settings.filmAspectY);
  document.SetTime(document.GetTime(), 1, 1, 0, 0);
  WithFileStream(FuzzFolder() + "/output.bin", 1, 0, write);
  return 0;
}
