/*
 * Stores a window placement as one bool and four longs; Read and Write must keep the same order,
 * since no field is labelled in the stream.
 */
#include "platform/os/window_placement.h"
#include "scene/files/data_stream.h"

namespace vorlan {

void WindowPlacement::Read(DataStream* stream) {
  stream->ReadBool(&valid);
  stream->ReadLong(&x);
  stream->ReadLong(&y);
  stream->ReadLong(&width);
  stream->ReadLong(&height);
}

void WindowPlacement::Write(DataStream* stream) const {
  stream->WriteBool(valid);
  stream->WriteLong(x);
  stream->WriteLong(y);
  stream->WriteLong(width);
  stream->WriteLong(height);
}

}  // namespace vorlan
