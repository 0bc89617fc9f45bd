#pragma once
// How fast the brightness r + g + b of a channel's texture changes along u and v
// at a hit: what bump mapping tilts the shading normal by.
namespace vorlan {

class MaterialChannel;
struct ShadingRecord;

// The gradient (gu, gv) of the channel's bound picture or channel shader at the
// record's uvw; (0, 0) without either. Reads only the channel and the record.
void BumpGradient(MaterialChannel* channel, const ShadingRecord* record, float* gu, float* gv);

}  // namespace vorlan
