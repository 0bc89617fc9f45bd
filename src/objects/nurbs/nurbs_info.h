#pragma once
// The record every NURBS generator starts with: how finely its polygon form is
// made for the editor and the renderer, and whether the editor shows isoparm
// lines instead of that form.
#include <cstdint>

namespace vorlan {

class DataStream;

struct NURBSInfo {
  int32_t sub_iso = 5;    // intervals between the isoparm lines
  int32_t sub_shad = 20;  // subdivision of the form the editor draws
  int32_t sub_ray = 30;   // subdivision when the form is asked for with 0
  int32_t show_iso = 1;   // 1: isoparm lines; 0: the polygon form
};

// Stored as three longs and a one-byte flag; nothing is read for a negative level.
void WriteNurbsInfo(DataStream* stream, const NURBSInfo& info);
void ReadNurbsInfo(DataStream* stream, NURBSInfo* info);

// The subdivision a request stands for: 0 means sub_ray, and below 2 counts as 2.
int32_t EffectiveSubdivision(const NURBSInfo& info, int32_t subdivisions);

}  // namespace vorlan
