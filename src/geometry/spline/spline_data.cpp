/*
 * Gives a spline record its default name and moves its fields to and from a data stream, one after
 * another.
 */
#include "geometry/spline/spline_data.h"

#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

constexpr int32_t kDefaultSplineName = 6404;

}  // namespace

SplineData::SplineData() {
  if (const char* text = FindResString(kDefaultSplineName)) StrCopyBounded(name, text, kSplineNameLength);
}

int32_t SplineData::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  // The fields carry no markers, so this order and these types must stay the same as in Write. A
  // negative level has already left the record as it was.
  stream->ReadString(name, kSplineNameLength - 1);
  stream->ReadLong(&type);
  stream->ReadBool(&closed);
  stream->ReadLong(&inter);
  stream->ReadLong(&number);
  stream->ReadReal(&angle);
  return 1;
}

void SplineData::Write(DataStream* stream) const {
  stream->WriteString(name, kSplineNameLength - 1);
  stream->WriteLong(type);
  stream->WriteBool(closed);
  stream->WriteLong(inter);
  stream->WriteLong(number);
  stream->WriteReal(angle);
}

}  // namespace vorlan
