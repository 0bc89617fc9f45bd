/*
 * Stores and restores the record's fields in one fixed order, so the writer and the reader have to
 * change together, and turns a requested subdivision into one that can be built.
 */
#include "objects/nurbs/nurbs_info.h"

#include "scene/files/data_stream.h"

namespace vorlan {

void WriteNurbsInfo(DataStream* stream, const NURBSInfo& info) {
  stream->WriteLong(info.sub_iso);
  stream->WriteLong(info.sub_shad);
  stream->WriteLong(info.sub_ray);
  // One byte 0 or 1 (the stream's own bool is written as 0xFF).
  stream->WriteChar(info.show_iso ? 1 : 0);
}

void ReadNurbsInfo(DataStream* stream, NURBSInfo* info) {
  stream->ReadLong(&info->sub_iso);
  stream->ReadLong(&info->sub_shad);
  stream->ReadLong(&info->sub_ray);
  stream->ReadBool(&info->show_iso);
}

int32_t EffectiveSubdivision(const NURBSInfo& info, int32_t subdivisions) {
  // Only 0 is replaced: -1 stays negative here and comes out as 2 below.
  const int32_t n = subdivisions == 0 ? info.sub_ray : subdivisions;
  return n < 2 ? 2 : n;
}

}  // namespace vorlan
