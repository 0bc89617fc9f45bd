// Arbitrary bytes as the stored form of a record: the first byte picks the
// environment, inverse-kinematics or light record, the second the level; the rest
// is the stream the record reads. What was read is written again, and an
// environment's sun is made into a light.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "objects/light_object.h"
#include "platform/os/file_table.h"
#include "scene/files/data_stream.h"
#include "scene/enviroment_info.h"
#include "scene/files/file_reader.h"
#include "scene/tags/kinematic_tag_data.h"
#include "scene/light_data.h"
#include "scene/scene_object.h"

namespace {

using namespace vorlan;

template <class Record>
void ReadAndWrite(Record& record, const std::string& input, size_t size, int32_t level) {
  FileHandle file = FileOpen(input.c_str(), FILE_READ, 0);
  if (file) {
    FileReader stream;
    if (stream.Open(file, int32_t(size), FileReader::kMinBuffer, 0)) record.Read(&stream, level);
    FileClose(file);
  }
  static const std::string output = input.substr(0, input.rfind('/') + 1) + "output.bin";
  FileHandle written = FileOpen(output.c_str(), FILE_WRITE, 0);
  if (!written) return;
  FileReader stream;
  if (stream.Open(written, 0, FileReader::kMinBuffer, 1)) {
    record.Write(&stream);
    stream.FinishSave(0);
  } else {
    FileDiscard(written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t registered = RegisterLightType();
  (void)registered;
  if (size < 2) return 0;
  const int32_t level = int32_t(int8_t(data[1]));
  const std::string& input = FuzzInputPath("input.bin");
  if (!WriteFuzzInput(input, data + 2, size - 2)) return 0;

  switch (data[0] % 3) {
    case 0: {
      EnviromentInfo info;
      ReadAndWrite(info, input, size - 2, level);
      float values[EnviromentInfo::kValueCount];
      info.GetValues(values);
      info.SetValues(values);
      if (SceneObject* sun = CreateSunLight(info.sun)) sun->Delete(1);
      break;
    }
    case 1: {
      KinematicTagData kinematic;
      ReadAndWrite(kinematic, input, size - 2, level);
      break;
    }
    default: {
      LightData light;
      ReadAndWrite(light, input, size - 2, level);
      float values[LightData::kValueCount];
      light.ToValues(values);
      light.FromValues(values);
    }
  }
  return 0;
}
