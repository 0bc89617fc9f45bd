// The entity builders' entry points. The reader hands every completed entity
// here; until the geometry is built they make nothing.
#include "filters/dxf/dxf_reader.h"

namespace vorlan {

struct DxfFaceGroup {
  DxfFaceGroup* next = nullptr;
};

void AddDxfFace(DxfReader*, const char*, const Vector&, const Vector&, const Vector&, const Vector&, int32_t,
                DxfEntity*) {}

void AddDxfLine(DxfReader*, const char*, const Vector&, const Vector&, DxfEntity*) {}

void AddDxfCircle(DxfReader*, const char*, const Vector&, float, float, float, DxfEntity*) {}

void BuildDxfPolyline(DxfReader*, const DxfVertex*, DxfEntity*, const char*) {}

void BuildDxfFaceGroup(DxfReader*, DxfFaceGroup*) {}

void FreeDxfFaceGroup(DxfFaceGroup* group) { delete group; }

DxfFaceGroup* NextDxfFaceGroup(const DxfFaceGroup* group) { return group ? group->next : nullptr; }

}  // namespace vorlan
